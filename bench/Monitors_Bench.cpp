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
#include "Show_Runs.h"

#include <unistd.h>

#include <algorithm>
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

constexpr int Monitors_Width = 1920, Monitors_Height = 1080;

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
                     {"XSCREENSAVER_WINDOW", ""},
                     // Every frame the machine can draw, at full size.
                     {"GLOWSAVER_UNPACED", "1"},
                     {"GLOWSAVER_FULL_RESOLUTION", "1"}});
  if (!run.Wait_Exit(frames * 1000 + Show_Start_Timeout_Ms)) {
    std::fprintf(stderr, "monitors_bench: glowsaver did not finish; its stderr:\n%s\n",
                 Bench_Tail(run.Stderr()).c_str());
    return {};
  }
  std::vector<Show_Report> reports = Parse_Show_Reports(run.Stdout());
  if (reports.empty())
    std::fprintf(stderr, "monitors_bench: glowsaver ended with %d and no report; its stderr:\n%s\n", run.Exit_Code(),
                 Bench_Tail(run.Stderr()).c_str());
  return reports;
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
  const bool atunnel = access(Atunnel_Program, X_OK) == 0;
  const long long bench_start = Bench_Monotonic_Ns();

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
        Monitors_Width, Monitors_Height, seconds, Atunnel_Warm_Swaps);
  else
    std::printf("atunnel is not installed (%s): install xscreensaver-gl to see it beside glowsaver; left out\n",
                Atunnel_Program);
  std::printf("%d rounds, the configurations in turns (order reversed every other round); load average %s at start\n\n",
              rounds, Bench_Load().c_str());
  std::fflush(stdout);

  // Priming: one short untimed run of each program fills the shared cache.
  Temp_Folder shader_cache;
  Run_Glowsaver(saver, one, 5, shader_cache.Path());
  if (atunnel) Run_Atunnels(one, one_window, 0, shader_cache.Path(), "monitors_bench");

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
        const std::vector<Atunnel_Figures> figures = Run_Atunnels(both ? two : one, both ? two_windows : one_window,
                                                                  seconds, shader_cache.Path(), "monitors_bench");
        for (size_t i = 0; i < figures.size(); ++i) {
          atunnel_rows[both ? 1 + i : 0].Fps[r] = figures[i].Fps;
          what += "  " + Figure(figures[i].Fps, "%.2f") + " fps";
        }
        if (both) atunnel_rows[3].Fps[r] = atunnel_rows[1].Fps[r] + atunnel_rows[2].Fps[r];
        std::printf("round %d  atunnel %s %s", round + 1, both ? "two windows   " : "one window    ",
                    figures.empty() ? "  failed" : what.c_str());
      }
      std::printf("   [load %s]\n", Bench_Load().c_str());
      std::fflush(stdout);
    }
  }

  std::printf("\nframes per second of each show, and as a share of the same program on one monitor\n");
  Print_Rows(glowsaver_rows, rounds, glowsaver_rows[0].Mean());
  if (atunnel) Print_Rows(atunnel_rows, rounds, atunnel_rows[0].Mean());
  std::printf("both: the frames per second drawn on the two monitors together\n");
  std::printf("load average %s at the end; the bench took %.0f s\n", Bench_Load().c_str(),
              (Bench_Monotonic_Ns() - bench_start) / 1e9);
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
