// Frame_Pacing: when the render loop may start its next frame, and at what
// share of the window's size the show draws it.
//
// Frame_Pacer: frames no faster than the monitor shows them. A driver with
// vertical sync holds each buffer swap until the monitor's next refresh, so
// its frames come a refresh period apart and the pacer never waits. Where the
// swap returns at once (software rendering, virtual X servers), a frame that
// comes clearly early waits for its turn on a grid of the refresh period, so
// the show draws the frames the monitor can show and no more. It also tells
// what each frame cost: the time from its start until the loop was ready for
// the next, the pacer's own wait left out.
//
// Render_Scale_Control: full-size frames while they keep 30 a second; when
// they stay slower for a few seconds, a smaller drawn size (at least half the
// window's width and height), chosen from the measured cost; back up again in
// steps while frames have room at the larger size.
//
// Both are plain arithmetic on microsecond times the loop passes in.
#pragma once

#include <cstdint>

// The refresh rate the pacer keeps to: the display's figure when it is a
// plausible one, else 60.
double Pacing_Refresh_Hz(double reported_hz);

class Frame_Pacer {
 public:
  // paced false: never waits, still measures.
  Frame_Pacer(double refresh_hz, bool paced);

  // Microseconds a frame asked for at now_us must still wait (0: it may
  // start). The first ask after a frame decides whether the next one is paced.
  uint64_t Wait_Us(uint64_t now_us);
  // The frame starts at now_us.
  void Frame_Started(uint64_t now_us);
  // What the last frame cost (0 before the second frame starts).
  uint64_t Last_Cost_Us() const { return Last_Cost_Us_; }
  uint64_t Period_Us() const { return Period_Us_; }

 private:
  uint64_t Period_Us_;
  bool Paced_;
  bool Started_ = false;
  bool Asked_ = false;  // the frame since the last start has been asked for
  uint64_t Last_Start_Us_ = 0;
  uint64_t Target_Us_ = 0;  // the paced start of the next frame; 0 when not paced
  uint64_t Last_Cost_Us_ = 0;
};

class Render_Scale_Control {
 public:
  // Scales are multiples of 1/16 from 1/2 to 1.
  static constexpr int Steps = 16;
  static constexpr int Min_Step = 8;
  // A frame of 30 per second.
  static constexpr uint64_t Target_Cost_Us = 33'333;
  // Frames are judged a second at a time; the first step down comes after
  // two slow seconds in a row, a step up after three with room to spare.
  static constexpr uint64_t Window_Us = 1'000'000;
  static constexpr int Slow_Windows_To_Shrink = 2;
  static constexpr int Roomy_Windows_To_Grow = 3;

  // The frame that cost cost_us ended at now_us.
  void Frame_Cost(uint64_t now_us, uint64_t cost_us);
  // The drawn share of each side, Step()/Steps.
  int Step() const { return Step_; }
  double Scale() const { return static_cast<double>(Step_) / Steps; }
  // True once after each change of the scale.
  bool Take_Change();

 private:
  void Judge(uint64_t mean_cost_us);

  int Step_ = Steps;
  bool Changed_ = false;
  uint64_t Window_Start_Us_ = 0;
  bool Window_Open_ = false;
  uint64_t Window_Cost_Us_ = 0;
  int Window_Frames_ = 0;
  int Slow_Windows_ = 0;
  int Roomy_Windows_ = 0;
  bool Ignore_Next_Frame_ = false;  // the first frame at a new size pays for the change
};
