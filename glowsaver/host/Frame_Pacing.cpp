#include "glowsaver/host/Frame_Pacing.h"

#include <algorithm>
#include <cmath>

double Pacing_Refresh_Hz(double reported_hz) {
  // Displays without a mode of their own (virtual servers, some remote
  // desktops) report nothing, or a figure no monitor runs at.
  return reported_hz >= 20 && reported_hz <= 500 ? reported_hz : 60.0;
}

Frame_Pacer::Frame_Pacer(double refresh_hz, bool paced)
    : Period_Us_(static_cast<uint64_t>(std::llround(1e6 / Pacing_Refresh_Hz(refresh_hz)))), Paced_(paced) {}

uint64_t Frame_Pacer::Wait_Us(uint64_t now_us) {
  if (!Started_) return 0;
  if (!Asked_) {
    Asked_ = true;
    Last_Cost_Us_ = now_us - Last_Start_Us_;
    // A frame that took most of a period was held by the driver's vertical
    // sync, or is slow: the next one starts at once. One that came clearly
    // early waits for its place on the grid.
    Target_Us_ = Paced_ && Last_Cost_Us_ < Period_Us_ * 7 / 8 ? Last_Start_Us_ + Period_Us_ : 0;
  }
  return Target_Us_ > now_us ? Target_Us_ - now_us : 0;
}

void Frame_Pacer::Frame_Started(uint64_t now_us) {
  // A paced frame woken a little late keeps the grid, so the frames keep
  // the refresh rate on average; one far behind starts a new grid.
  if (Target_Us_ != 0 && now_us >= Target_Us_ && now_us - Target_Us_ < Period_Us_ / 2)
    Last_Start_Us_ = Target_Us_;
  else
    Last_Start_Us_ = now_us;
  Started_ = true;
  Asked_ = false;
  Target_Us_ = 0;
}

void Render_Scale_Control::Frame_Cost(uint64_t now_us, uint64_t cost_us) {
  if (Ignore_Next_Frame_ || !Window_Open_) {
    Window_Open_ = true;
    Window_Start_Us_ = now_us;
    Window_Cost_Us_ = 0;
    Window_Frames_ = 0;
    if (Ignore_Next_Frame_) {
      Ignore_Next_Frame_ = false;
      return;
    }
  }
  Window_Cost_Us_ += cost_us;
  Window_Frames_ += 1;
  if (now_us - Window_Start_Us_ >= Window_Us && Window_Frames_ >= 2) {
    Judge(Window_Cost_Us_ / static_cast<uint64_t>(Window_Frames_));
    Window_Start_Us_ = now_us;
    Window_Cost_Us_ = 0;
    Window_Frames_ = 0;
  }
}

void Render_Scale_Control::Judge(uint64_t mean_cost_us) {
  const double mean = static_cast<double>(std::max<uint64_t>(mean_cost_us, 1));
  const double target = static_cast<double>(Target_Cost_Us);
  auto change_to = [&](int step) {
    Step_ = step;
    Changed_ = true;
    Ignore_Next_Frame_ = true;
    Slow_Windows_ = Roomy_Windows_ = 0;
  };
  if (mean > target) {
    Roomy_Windows_ = 0;
    // Once frames have been slow for a while, each slow second may shrink.
    const int needed = Step_ == Steps ? Slow_Windows_To_Shrink : 1;
    if (++Slow_Windows_ < needed || Step_ == Min_Step) return;
    // The cost goes with the pixels drawn, the side's square; aim a tenth
    // below 30 frames a second, and always at least one step down.
    const int step = static_cast<int>(std::floor(Step_ * std::sqrt(0.9 * target / mean)));
    change_to(std::clamp(step, Min_Step, Step_ - 1));
    return;
  }
  Slow_Windows_ = 0;
  // Up only while the next size would still keep well below the limit.
  const double grown = mean * std::pow(static_cast<double>(Step_ + 1) / Step_, 2);
  if (Step_ == Steps || grown > 0.85 * target) {
    Roomy_Windows_ = 0;
    return;
  }
  if (++Roomy_Windows_ < Roomy_Windows_To_Grow) return;
  const int step = static_cast<int>(std::floor(Step_ * std::sqrt(0.85 * target / mean)));
  change_to(std::clamp(step, Step_ + 1, Steps));
}

bool Render_Scale_Control::Take_Change() {
  const bool changed = Changed_;
  Changed_ = false;
  return changed;
}
