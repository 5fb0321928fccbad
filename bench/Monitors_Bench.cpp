// Monitors_Bench: what a second monitor costs. glowsaver runs full screen on
// one 1920x1080 monitor (a 1920x1080 Xvfb), and on two (a 3840x1080 Xvfb
// screen made into the monitors "left" and "right" with xrandr
// --setmonitor), where the run draws its own show on one and starts its own
// program for the other; each show's frames per second are set beside the
// one-monitor figure of the same run of this bench. XScreenSaver's atunnel
// (Debian's xscreensaver-gl) is measured the same way, the way its daemon
// runs one hack per monitor: one 1920x1080 window of its own, against two
// side by side, each with its own atunnel drawing into it (-window-id). Its
// frames are counted with the swap-count probe (Swap_Count_Probe.c)
// preloaded.
//
// glowsaver: `--frames N --print-frame-rate` ends the run after N frames
// and prints each show's frames, seconds and fps (the shows on other
// monitors add "monitor NAME"), counted from each show's own loop start.
// atunnel: the swaps over a window of S seconds, which starts once every
// atunnel has shown 10 frames. Everything is drawn by llvmpipe
// (LIBGL_ALWAYS_SOFTWARE=1); all runs share one Mesa shader cache, primed by
// one short untimed run of each program. The configurations take turns
// round by round (the order reversed every other round), so load from
// elsewhere on the machine falls on each alike; the load average is printed
// with every run. Prints figures; asserts nothing, and exits 0 whatever
// they are.
//
// Usage: monitors_bench [frames] [rounds] [atunnel seconds]
//   (default 150 frames per glowsaver run, 2 rounds, 10 s per atunnel run;
//   GLOWSAVER_TREE names the install tree whose glowsaver is measured)
#include "E2e_Support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Where Debian's xscreensaver-gl installs the hack.
const char* const Monitors_Atunnel = "/usr/libexec/xscreensaver/atunnel";
constexpr int Monitors_Width = 1920, Monitors_Height = 1080;
// An atunnel's measured window starts once each has shown this many frames.
constexpr long long Monitors_Warm_Swaps = 10;
// A program that has shown no frame by then (or, for glowsaver, not ended
// after its frames at 1 fps and this much more) counts as failed.
constexpr int Monitors_Start_Timeout_Ms = 60000;

long long Monotonic_Ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000ll + t.tv_nsec;
}

// The 1, 5 and 15 minute load averages, as /proc/loadavg gives them.
std::string Monitors_Load() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  if (!(file >> one >> five >> fifteen)) return "?";
  return one + " " + five + " " + fifteen;
}

std::string Monitors_Tail(std::string text) {
  if (text.size() > 400) text = "..." + text.substr(text.size() - 400);
  return text;
}

// One show's line of `--print-frame-rate`.
struct Show_Report {
  std::string Monitor;  // empty for the run's own show
  long long Frames = 0;
  double Seconds = 0;
  double Fps = 0;
};

// Every report line in a run's stdout (other lines, such as the first
// frame's time, are skipped).
std::vector<Show_Report> Parse_Show_Reports(const std::string& text) {
  std::vector<Show_Report> reports;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Show_Report report;
    long long peak_kb = 0;
    int end = 0;
    if (std::sscanf(line.c_str(), "frames %lld seconds %lf fps %lf peak-memory-kb %lld%n", &report.Frames,
                    &report.Seconds, &report.Fps, &peak_kb, &end) != 4)
      continue;
    const std::string rest = line.substr(static_cast<size_t>(end));
    const std::string tag = " monitor ";
    if (rest.starts_with(tag)) report.Monitor = rest.substr(tag.size());
    reports.push_back(report);
  }
  return reports;
}

// One full-screen glowsaver run on `x`, ended by its own `--frames`, in a
// home of its own (settings at their defaults, a runtime folder for the
// show lead's lock, a sound device that always opens so the music plays as
// on a machine with sound). The reports of its shows; empty (and a line on
// stderr) when it failed.
std::vector<Show_Report> Run_Glowsaver(const std::string& saver, const Xvfb_Server& x, int frames,
                                       const std::string& shader_cache) {
  Temp_Folder home;
  std::filesystem::create_directory(home.Path() + "/run");
  std::filesystem::permissions(home.Path() + "/run", std::filesystem::perms::owner_all);
  Child_Process run(saver, {"--frames", std::to_string(frames), "--print-frame-rate"},
                    {{"DISPLAY", x.Display_Name()},
                     {"WAYLAND_DISPLAY", ""},
                     {"LIBGL_ALWAYS_SOFTWARE", "1"},
                     {"MESA_SHADER_CACHE_DIR", shader_cache},
                     {"XDG_CONFIG_HOME", home.Path() + "/config"},
                     {"XDG_DATA_HOME", home.Path() + "/data"},
                     {"XDG_CACHE_HOME", home.Path() + "/cache"},
                     {"XDG_RUNTIME_DIR", home.Path() + "/run"},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"XSCREENSAVER_WINDOW", ""}});
  if (!run.Wait_Exit(frames * 1000 + Monitors_Start_Timeout_Ms)) {
    std::fprintf(stderr, "monitors_bench: glowsaver did not finish; its stderr:\n%s\n",
                 Monitors_Tail(run.Stderr()).c_str());
    return {};
  }
  std::vector<Show_Report> reports = Parse_Show_Reports(run.Stdout());
  if (reports.empty())
    std::fprintf(stderr, "monitors_bench: glowsaver ended with %d and no report; its stderr:\n%s\n", run.Exit_Code(),
                 Monitors_Tail(run.Stderr()).c_str());
  return reports;
}

// The record the swap-count probe keeps in a file of the bench's, mapped
// here too: a sequence number (odd while the probe writes), the swaps so far
// and the CLOCK_MONOTONIC ns when the last one returned.
class Swap_Counter {
 public:
  Swap_Counter() {
    Path_ = Folder_.Path() + "/swaps";
    const int fd = open(Path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot make " + Path_);
    void* memory = MAP_FAILED;
    if (ftruncate(fd, Record_Bytes) == 0)
      memory = mmap(nullptr, Record_Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (memory == MAP_FAILED) throw std::runtime_error("cannot map " + Path_);
    Record_ = static_cast<long long*>(memory);
  }
  ~Swap_Counter() { munmap(Record_, Record_Bytes); }
  Swap_Counter(const Swap_Counter&) = delete;
  Swap_Counter& operator=(const Swap_Counter&) = delete;

  // The value of SWAP_COUNT_FILE for the probe.
  const std::string& Path() const { return Path_; }
  // The swaps so far and when the last returned, read whole.
  void Read(long long* swaps, long long* last_ns) const {
    for (;;) {
      const long long before = std::atomic_ref<long long>(Record_[0]).load();
      *swaps = std::atomic_ref<long long>(Record_[1]).load();
      *last_ns = std::atomic_ref<long long>(Record_[2]).load();
      if (before % 2 == 0 && std::atomic_ref<long long>(Record_[0]).load() == before) return;
    }
  }
  long long Swaps() const {
    long long swaps = 0, last_ns = 0;
    Read(&swaps, &last_ns);
    return swaps;
  }

 private:
  static constexpr size_t Record_Bytes = 4096;
  Temp_Folder Folder_;
  std::string Path_;
  long long* Record_ = nullptr;
};

// One atunnel per rectangle of `x`, each drawing into a window of the
// bench's made there (as XScreenSaver's daemon gives each monitor a window
// and a hack), all at once. Once each has shown Monitors_Warm_Swaps frames,
// the frames each shows over `seconds` give its fps, in the rectangles'
// order; no figures (and a line on stderr) when one showed nothing or
// ended. With `seconds` 0 it only runs them until they are warm.
std::vector<double> Run_Atunnels(const Xvfb_Server& x, const std::vector<Window_Rect>& rects, double seconds,
                                 const std::string& shader_cache) {
  std::vector<Window> windows;
  std::vector<std::unique_ptr<Swap_Counter>> counters;
  std::vector<std::unique_ptr<Child_Process>> runs;
  for (size_t i = 0; i < rects.size(); ++i) {
    const Window_Rect& r = rects[i];
    windows.push_back(Create_Test_Window(x.X(), r.X, r.Y, r.Width, r.Height, 0x000000, "atunnel " + std::to_string(i)));
    counters.push_back(std::make_unique<Swap_Counter>());
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", windows.back());
    runs.push_back(
        std::make_unique<Child_Process>(Monitors_Atunnel, std::vector<std::string>{"-window-id", id},
                                        std::map<std::string, std::string>{{"DISPLAY", x.Display_Name()},
                                                                           {"LIBGL_ALWAYS_SOFTWARE", "1"},
                                                                           {"MESA_SHADER_CACHE_DIR", shader_cache},
                                                                           {"LD_PRELOAD", SWAP_COUNT_PROBE},
                                                                           {"SWAP_COUNT_FILE", counters.back()->Path()},
                                                                           {"XSCREENSAVER_WINDOW", ""}}));
  }
  auto all_running = [&] {
    return std::all_of(runs.begin(), runs.end(), [](const auto& run) { return run->Running(); });
  };
  Wait_Until(
      [&] {
        return !all_running() || std::all_of(counters.begin(), counters.end(), [](const auto& counter) {
          return counter->Swaps() >= Monitors_Warm_Swaps;
        });
      },
      Monitors_Start_Timeout_Ms);
  bool warm = std::all_of(counters.begin(), counters.end(),
                          [](const auto& counter) { return counter->Swaps() >= Monitors_Warm_Swaps; });
  std::vector<long long> first_swaps(runs.size()), first_ns(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) counters[i]->Read(&first_swaps[i], &first_ns[i]);
  if (warm && seconds > 0) {
    const long long start = Monotonic_Ns();
    const auto window_ms = static_cast<long long>(seconds * 1000);
    Wait_Until([&] { return Monotonic_Ns() - start >= window_ms * 1000000 || !all_running(); },
               static_cast<int>(window_ms) + 10000);
  }
  const bool ran = all_running();
  std::vector<double> fps;
  for (size_t i = 0; i < runs.size(); ++i) {
    long long swaps = 0, last_ns = 0;
    counters[i]->Read(&swaps, &last_ns);
    if (last_ns > first_ns[i]) fps.push_back((swaps - first_swaps[i]) / ((last_ns - first_ns[i]) / 1e9));
  }
  for (auto& run : runs) {
    run->Signal(SIGTERM);
    run->Wait_Exit(15000);  // else the destructor kills it
  }
  for (Window window : windows) Destroy_Window(x.X(), window);
  if (!warm || !ran) {
    for (auto& run : runs)
      std::fprintf(stderr, "monitors_bench: atunnel %s; its stderr:\n%s\n",
                   warm ? "ended before its time was over" : "showed too few frames",
                   Monitors_Tail(run->Stderr()).c_str());
    return {};
  }
  if (seconds <= 0) return {};
  if (fps.size() != runs.size()) return {};
  return fps;
}

// Makes the server's one screen into two monitors side by side, "left" (on
// the server's output) and "right", as xrandr --setmonitor does.
void Split_Into_Two_Monitors(const Xvfb_Server& x) {
  const std::string half = std::to_string(x.Width() / 2);
  const std::string size = half + "/508x" + std::to_string(x.Height()) + "/286";
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--setmonitor", "left", size + "+0+0", "screen"},
                                             {"--setmonitor", "right", size + "+" + half + "+0", "none"}}) {
    Child_Process xrandr("xrandr", args, {{"DISPLAY", x.Display_Name()}});
    if (!xrandr.Wait_Exit(10000) || xrandr.Exit_Code() != 0)
      throw std::runtime_error("xrandr " + args[0] + " " + args[1] + " failed: " + xrandr.Stderr());
  }
}

// `xrandr --listmonitors` of the server, its lines indented.
std::string List_Monitors(const Xvfb_Server& x) {
  Child_Process xrandr("xrandr", {"--listmonitors"}, {{"DISPLAY", x.Display_Name()}});
  if (!xrandr.Wait_Exit(10000)) return "  (xrandr --listmonitors did not answer)\n";
  std::istringstream lines(xrandr.Stdout());
  std::string text;
  for (std::string line; std::getline(lines, line);) text += "  " + line + "\n";
  return text;
}

// One line of the summary: a show's fps in each round.
struct Monitors_Row {
  std::string Label;
  std::vector<double> Fps;  // one per round; NaN where the run failed

  double Mean() const {
    double sum = 0;
    int n = 0;
    for (double f : Fps)
      if (!std::isnan(f)) sum += f, ++n;
    return n ? sum / n : NAN;
  }
};

std::string Figure(double value, const char* format) {
  if (std::isnan(value) || value <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void Print_Rows(const std::vector<Monitors_Row>& rows, int rounds, double one) {
  std::printf("%-36s", "");
  for (int r = 0; r < rounds; ++r) std::printf(" %8s", ("round " + std::to_string(r + 1)).c_str());
  std::printf(" %8s %16s\n", "mean", "of one monitor");
  for (const Monitors_Row& row : rows) {
    std::printf("%-36s", row.Label.c_str());
    for (double f : row.Fps) std::printf(" %8s", Figure(f, "%.2f").c_str());
    std::printf(" %8s %16s\n", Figure(row.Mean(), "%.2f").c_str(), Figure(100 * row.Mean() / one, "%.0f%%").c_str());
  }
}

int Monitors_Bench_Main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const double seconds = argc > 3 ? std::max(1.0, std::atof(argv[3])) : 10.0;
  setenv("GLOWSAVER_TREE", GLOWSAVER_TREE_DEFAULT, 0);
  const std::string saver = Tree_Folder() + "/glowsaver";
  const bool atunnel = access(Monitors_Atunnel, X_OK) == 0;
  const long long bench_start = Monotonic_Ns();

  Xvfb_Server one(Monitors_Width, Monitors_Height);
  Xvfb_Server two(2 * Monitors_Width, Monitors_Height);
  Split_Into_Two_Monitors(two);
  const std::vector<Window_Rect> one_window{{0, 0, Monitors_Width, Monitors_Height}};
  const std::vector<Window_Rect> two_windows{{0, 0, Monitors_Width, Monitors_Height},
                                             {Monitors_Width, 0, Monitors_Width, Monitors_Height}};

  std::printf("what a second monitor costs: llvmpipe (LIBGL_ALWAYS_SOFTWARE=1) under Xvfb, %ld cores\n",
              sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("one monitor: a %dx%d screen; two monitors: a %dx%d screen made into two:\n%s", Monitors_Width,
              Monitors_Height, 2 * Monitors_Width, Monitors_Height, List_Monitors(two).c_str());
  std::printf(
      "glowsaver: full screen, default settings, music on a dummy sound device, --frames %d --print-frame-rate;\n"
      "  each show's frames over its own run (start-up included); on two monitors the run ends after its %d frames\n"
      "  and then ends the show it started for the other monitor\n",
      frames, frames);
  if (atunnel)
    std::printf(
        "atunnel: one %dx%d window, or two side by side with an atunnel each (XScreenSaver runs one hack per\n"
        "  monitor), default options; buffer swaps counted over %.0f s, once each has shown %lld frames\n",
        Monitors_Width, Monitors_Height, seconds, Monitors_Warm_Swaps);
  else
    std::printf("atunnel is not installed (%s): install xscreensaver-gl to see it beside glowsaver; left out\n",
                Monitors_Atunnel);
  std::printf("%d rounds, the configurations in turns (order reversed every other round); load average %s at start\n\n",
              rounds, Monitors_Load().c_str());
  std::fflush(stdout);

  // Priming: one short untimed run of each program fills the shared cache.
  Temp_Folder shader_cache;
  Run_Glowsaver(saver, one, 5, shader_cache.Path());
  if (atunnel) Run_Atunnels(one, one_window, 0, shader_cache.Path());

  std::vector<Monitors_Row> glowsaver_rows{{"glowsaver, one monitor", {}},
                                           {"glowsaver, two monitors: left (own)", {}},
                                           {"glowsaver, two monitors: right", {}},
                                           {"glowsaver, two monitors: both", {}}};
  std::vector<Monitors_Row> atunnel_rows{{"atunnel, one window", {}},
                                         {"atunnel, two windows: left", {}},
                                         {"atunnel, two windows: right", {}},
                                         {"atunnel, two windows: both", {}}};
  for (auto* rows : {&glowsaver_rows, &atunnel_rows})
    for (Monitors_Row& row : *rows) row.Fps.assign(static_cast<size_t>(rounds), NAN);

  for (int round = 0; round < rounds; ++round) {
    const auto r = static_cast<size_t>(round);
    std::vector<int> order{0, 1, 2, 3};  // glowsaver one, two; atunnel one, two
    if (round % 2) order = {3, 2, 1, 0};
    for (int configuration : order) {
      if (configuration >= 2 && !atunnel) continue;
      std::string what;
      if (configuration == 0) {
        const std::vector<Show_Report> reports = Run_Glowsaver(saver, one, frames, shader_cache.Path());
        if (!reports.empty()) glowsaver_rows[0].Fps[r] = reports.front().Fps;
        for (const Show_Report& report : reports)
          what += "  " + Figure(report.Fps, "%.2f") + " fps (" + std::to_string(report.Frames) + " frames in " +
                  Figure(report.Seconds, "%.1f") + " s)";
        std::printf("round %d  glowsaver one monitor  %s", round + 1, what.c_str());
      } else if (configuration == 1) {
        const std::vector<Show_Report> reports = Run_Glowsaver(saver, two, frames, shader_cache.Path());
        for (const Show_Report& report : reports) {
          if (report.Monitor.empty()) glowsaver_rows[1].Fps[r] = report.Fps;
          if (report.Monitor == "right") glowsaver_rows[2].Fps[r] = report.Fps;
          what += "  " + (report.Monitor.empty() ? std::string("own") : report.Monitor) + " " +
                  Figure(report.Fps, "%.2f") + " fps (" + std::to_string(report.Frames) + " frames in " +
                  Figure(report.Seconds, "%.1f") + " s)";
        }
        glowsaver_rows[3].Fps[r] = glowsaver_rows[1].Fps[r] + glowsaver_rows[2].Fps[r];
        std::printf("round %d  glowsaver two monitors %s", round + 1, what.c_str());
      } else {
        const bool both = configuration == 3;
        const std::vector<double> fps =
            Run_Atunnels(both ? two : one, both ? two_windows : one_window, seconds, shader_cache.Path());
        for (size_t i = 0; i < fps.size(); ++i) {
          atunnel_rows[both ? 1 + i : 0].Fps[r] = fps[i];
          what += "  " + Figure(fps[i], "%.2f") + " fps";
        }
        if (both) atunnel_rows[3].Fps[r] = atunnel_rows[1].Fps[r] + atunnel_rows[2].Fps[r];
        std::printf("round %d  atunnel %s %s", round + 1, both ? "two windows   " : "one window    ",
                    fps.empty() ? "  failed" : what.c_str());
      }
      std::printf("   [load %s]\n", Monitors_Load().c_str());
      std::fflush(stdout);
    }
  }

  std::printf("\nframes per second of each show, and as a share of the same program on one monitor\n");
  Print_Rows(glowsaver_rows, rounds, glowsaver_rows[0].Mean());
  if (atunnel) Print_Rows(atunnel_rows, rounds, atunnel_rows[0].Mean());
  std::printf("both: the frames per second drawn on the two monitors together\n");
  std::printf("load average %s at the end; the bench took %.0f s\n", Monitors_Load().c_str(),
              (Monotonic_Ns() - bench_start) / 1e9);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Monitors_Bench_Main(argc, argv);
  } catch (const std::exception& error) {  // no X server, no xrandr, a program that cannot start ...
    std::fprintf(stderr, "monitors_bench: %s\n", error.what());
    return 1;
  }
}
