// Show_Runs: what the benches that run whole programs share: the clock and
// the load average they print, the `--print-frame-rate` lines of glowsaver's
// runs, a process's processor time, and XScreenSaver's atunnel (Debian's
// xscreensaver-gl) run in windows of the bench's with its buffer swaps
// counted by the swap-count probe (Swap_Count_Probe.c, preloaded).
#pragma once

#include "E2e_Support.h"

#include <string>
#include <vector>

// Where Debian's xscreensaver-gl installs the hack.
inline constexpr const char* Atunnel_Program = "/usr/libexec/xscreensaver/atunnel";

long long Bench_Monotonic_Ns();
// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
std::string Bench_Load();
// The last 400 characters of a program's output, for a line on stderr.
std::string Bench_Tail(std::string text);
// The processor time (user and system, all threads) the process has used so
// far; negative when it cannot be read.
double Process_Cpu_Seconds(int pid);

// One show's line of `--print-frame-rate`.
struct Show_Report {
  std::string Monitor;  // empty for the run's own show
  long long Frames = 0;
  double Seconds = 0;
  double Fps = 0;
};
// Every report line in a run's stdout (other lines, such as the first
// frame's time, are skipped).
std::vector<Show_Report> Parse_Show_Reports(const std::string& text);

// The record the swap-count probe keeps in a file of the bench's, mapped
// here too: a sequence number (odd while the probe writes), the swaps so far
// and the CLOCK_MONOTONIC ns when the last one returned.
class Swap_Counter {
 public:
  Swap_Counter();
  ~Swap_Counter();
  Swap_Counter(const Swap_Counter&) = delete;
  Swap_Counter& operator=(const Swap_Counter&) = delete;

  // The value of SWAP_COUNT_FILE for the probe.
  const std::string& Path() const { return Path_; }
  // The swaps so far and when the last returned, read whole.
  void Read(long long* swaps, long long* last_ns) const;
  long long Swaps() const;

 private:
  static constexpr size_t Record_Bytes = 4096;
  Temp_Folder Folder_;
  std::string Path_;
  long long* Record_ = nullptr;
};

// What one atunnel showed over the measured time.
struct Atunnel_Figures {
  double Fps = 0;
  double Cpu_Per_Second = 0;  // processor seconds per second of its run
};

// An atunnel's measured time starts once each has shown this many frames.
inline constexpr long long Atunnel_Warm_Swaps = 10;
// A program that has shown no frame by then counts as failed.
inline constexpr int Show_Start_Timeout_Ms = 60000;

// One atunnel per rectangle of `x`, each drawing into a window of the
// bench's made there (as XScreenSaver's daemon gives each monitor a window
// and a hack), all at once. Once each has shown Atunnel_Warm_Swaps frames,
// the frames each shows over `seconds` and its processor time give its
// figures, in the rectangles' order; none (and a line on stderr, tagged
// with `bench`) when one showed nothing or ended. With `seconds` 0 it only
// runs them until they are warm.
std::vector<Atunnel_Figures> Run_Atunnels(const Xvfb_Server& x, const std::vector<Window_Rect>& rects, double seconds,
                                          const std::string& shader_cache, const char* bench);
