// Frame pacing and the drawn size, driven by simulated machines: a frame's
// cost is what the machine takes to draw it, the pacer says how long it
// waits, and the scale control answers to a second of frames at a time.
#include "glowsaver/host/Frame_Pacing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

struct Paced_Run {
  std::vector<uint64_t> Starts;
  uint64_t Waited_Us = 0;
};

// Frames of the given cost (drawing, and a swap that holds them where the
// driver syncs); a wait ends late by wake_late_us, as a sleep does.
Paced_Run Run_Frames(Frame_Pacer& pacer, int frames, const std::function<uint64_t(uint64_t now)>& cost,
                     uint64_t wake_late_us = 0) {
  Paced_Run run;
  uint64_t now = 1'000'000;
  for (int i = 0; i < frames; ++i) {
    for (uint64_t wait = pacer.Wait_Us(now); wait > 0; wait = pacer.Wait_Us(now)) {
      now += wait + wake_late_us;
      run.Waited_Us += wait + wake_late_us;
    }
    pacer.Frame_Started(now);
    run.Starts.push_back(now);
    now += cost(now);
  }
  return run;
}

// A frame of 5 ms drawing whose swap returns at the monitor's next refresh
// (every period_us), and a loop that wakes up to 0.4 ms after it.
uint64_t Vertical_Sync_Cost(uint64_t now, uint64_t period_us) {
  const uint64_t drawn = now + 5'000;
  const uint64_t refresh = (drawn / period_us + 1) * period_us;
  return refresh - now + (now / 7) % 400;
}

double Frames_Per_Second(const Paced_Run& run) {
  return (run.Starts.size() - 1) * 1e6 / static_cast<double>(run.Starts.back() - run.Starts.front());
}

}  // namespace

TEST(Frame_Pacing, The_Refresh_Rate_Is_The_Displays_When_Plausible_Else_60) {
  const struct {
    double Reported, Used;
  } cases[] = {{59.95, 59.95},
               {144, 144},
               {75, 75},
               {0, 60},
               {-1, 60},
               {5, 60},
               {1000, 60},
               {std::numeric_limits<double>::quiet_NaN(), 60},
               {std::numeric_limits<double>::infinity(), 60}};
  for (const auto& c : cases) EXPECT_EQ(Pacing_Refresh_Hz(c.Reported), c.Used) << c.Reported;
}

TEST(Frame_Pacing, Cheap_Frames_Without_Vertical_Sync_Keep_The_Refresh_Rate_Even_When_Woken_Late) {
  for (const uint64_t late : {uint64_t{0}, uint64_t{300}, uint64_t{1500}}) {
    Frame_Pacer pacer(60, true);
    const Paced_Run run = Run_Frames(
        pacer, 601, [](uint64_t) { return 4'000; }, late);
    EXPECT_NEAR(Frames_Per_Second(run), 60.0, 0.05) << late;
    // Each frame still cost what it cost, the waits left out.
    EXPECT_EQ(pacer.Last_Cost_Us(), 4'000u + late);
  }
}

TEST(Frame_Pacing, Frames_Held_By_The_Driver_Or_Slow_Ones_Never_Wait) {
  const struct {
    const char* Machine;
    std::function<uint64_t(uint64_t)> Cost;
  } machines[] = {
      // A swap that waits for the monitor's next refresh after 5 ms of
      // drawing, woken with a little jitter; monitors a little slower and
      // faster than the rate the display reports.
      {"vertical sync 59.94 Hz", [](uint64_t now) { return Vertical_Sync_Cost(now, 16'683); }},
      {"vertical sync 60.05 Hz", [](uint64_t now) { return Vertical_Sync_Cost(now, 16'653); }},
      {"slow frames", [](uint64_t) { return 45'000; }},
      {"just under a period", [](uint64_t) { return 15'500; }},
  };
  for (const auto& m : machines) {
    Frame_Pacer pacer(60, true);
    // At most the first frames wait, in step with the monitor, until the
    // driver's own pacing shows; every refresh after them gets its frame.
    Run_Frames(pacer, 60, m.Cost);
    const Paced_Run run = Run_Frames(pacer, 300, m.Cost);
    EXPECT_EQ(run.Waited_Us, 0u) << m.Machine;
  }
  // Right from the start, a monitor in sync: at most one refresh goes
  // without a frame while the pacer learns that the driver paces.
  for (const uint64_t period : {uint64_t{16'683}, uint64_t{16'653}}) {
    Frame_Pacer pacer(60, true);
    const Paced_Run run = Run_Frames(pacer, 600, [&](uint64_t now) { return Vertical_Sync_Cost(now, period); });
    int missed = 0;
    for (size_t i = 1; i < run.Starts.size(); ++i) missed += run.Starts[i] - run.Starts[i - 1] > period * 3 / 2;
    EXPECT_LE(missed, 1) << period;
  }
  // Unpaced: cheap frames come as fast as they are drawn, and are measured.
  Frame_Pacer unpaced(60, false);
  const Paced_Run run = Run_Frames(unpaced, 100, [](uint64_t) { return 2'000; });
  EXPECT_EQ(run.Waited_Us, 0u);
  EXPECT_NEAR(Frames_Per_Second(run), 500.0, 0.5);
  EXPECT_EQ(unpaced.Last_Cost_Us(), 2'000u);
}

namespace {

struct Scaled_Run {
  std::vector<std::pair<double, int>> Changes;  // (seconds, step)
  int Final_Step = 0;
  double Last_Second_Fps = 0;
};

// A machine whose frame costs fixed_us plus pixels_us for the whole window,
// scaled by the drawn share of the pixels; the pixel cost may change over
// time (a heavy intro, then the lighter show).
Scaled_Run Run_Scaled(double seconds, uint64_t fixed_us, const std::function<double(double seconds)>& pixels_us) {
  Render_Scale_Control control;
  Scaled_Run run;
  uint64_t now = 0;
  std::vector<uint64_t> frame_ends;
  while (now < static_cast<uint64_t>(seconds * 1e6)) {
    const double s = control.Scale();
    const auto cost = static_cast<uint64_t>(fixed_us + pixels_us(now / 1e6) * s * s);
    now += cost;
    frame_ends.push_back(now);
    control.Frame_Cost(now, cost);
    if (control.Take_Change()) run.Changes.emplace_back(now / 1e6, control.Step());
  }
  run.Final_Step = control.Step();
  int last_second = 0;
  for (uint64_t end : frame_ends) last_second += end + 1'000'000 >= now;
  run.Last_Second_Fps = last_second;
  return run;
}

}  // namespace

TEST(Frame_Pacing, A_Slow_Show_Draws_Smaller_Until_It_Holds_30_Frames_And_Never_Below_Half) {
  // Full size at 15 frames a second, as a large window on software rendering.
  const Scaled_Run slow = Run_Scaled(30, 6'000, [](double) { return 60'000.0; });
  ASSERT_FALSE(slow.Changes.empty());
  // A few slow seconds first, then a size that holds 30 frames a second,
  // reached in a few steps and kept.
  EXPECT_GE(slow.Changes.front().first, 2.0);
  EXPECT_LT(slow.Changes.back().first, 6.0);
  EXPECT_LE(slow.Changes.size(), 3u);
  EXPECT_GE(slow.Last_Second_Fps, 30);
  const double s = slow.Final_Step / 16.0;
  EXPECT_LE(6'000 + 60'000 * s * s, Render_Scale_Control::Target_Cost_Us);
  // The next step up would not hold it: the size is as large as it can be.
  const double up = (slow.Final_Step + 1) / 16.0;
  EXPECT_GT(6'000 + 60'000 * up * up, 0.85 * Render_Scale_Control::Target_Cost_Us);

  // Too slow even at half size: half size, and no further.
  const Scaled_Run hopeless = Run_Scaled(30, 30'000, [](double) { return 200'000.0; });
  EXPECT_EQ(hopeless.Final_Step, Render_Scale_Control::Min_Step);

  // Fast enough at full size, or slow for less than the seconds it takes: full size.
  EXPECT_TRUE(Run_Scaled(30, 5'000, [](double) { return 20'000.0; }).Changes.empty());
  EXPECT_TRUE(Run_Scaled(30, 5'000, [](double t) { return t < 0.8 ? 80'000.0 : 20'000.0; }).Changes.empty());
}

TEST(Frame_Pacing, When_Frames_Get_Cheaper_The_Size_Grows_Back_To_Full_Without_Swinging) {
  // A heavy first 20 s, then frames of an eighth of the pixel cost.
  const Scaled_Run run = Run_Scaled(60, 6'000, [](double t) { return t < 20 ? 100'000.0 : 12'000.0; });
  ASSERT_GE(run.Changes.size(), 2u);
  EXPECT_EQ(run.Final_Step, Render_Scale_Control::Steps);
  // Down while heavy, up after, each way in one direction only.
  size_t i = 0;
  for (; i + 1 < run.Changes.size() && run.Changes[i + 1].second < run.Changes[i].second; ++i) {
  }
  for (; i + 1 < run.Changes.size(); ++i) EXPECT_GT(run.Changes[i + 1].second, run.Changes[i].second);
  for (const auto& [at, step] : run.Changes) {
    if (at > 20.5) {
      EXPECT_GT(step, Render_Scale_Control::Min_Step);
    }
  }
}
