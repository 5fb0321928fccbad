// Pacing_Bench: whole full-screen runs of glowsaver under Xvfb with Mesa's
// llvmpipe, beside XScreenSaver's atunnel on the same server in the same run.
//
// Pacing: on a 320x180 screen, where software rendering draws the show far
// faster than a monitor refreshes, a run as it runs (its frames paced to the
// 60 Hz a display without a refresh rate of its own is taken to have) beside
// the same run with --unpaced: frames per second and processor seconds per
// second. atunnel in a window of that size (it waits its own frame delay).
//
// Drawn size: at 1920x1080, where its frames are slow, a run as it runs (it
// draws smaller and scales up while frames stay below 30 a second) beside
// the same run with --full-resolution: when its intro ended, its frames per
// second and processor time once the intro is over, and the sizes it drew
// at. atunnel in a 1920x1080 window: frames per second.
//
// glowsaver's frames per second are its own samples, one a second (what
// --fps shows; a frame drawn smaller may reach the window without a buffer
// swap), atunnel's its buffer swaps, counted by the swap-count probe, over a
// measured time that starts once the program has shown its first frames. The runs take turns (the
// order reversed every other round) and each line carries the load average
// when it was measured. Prints figures; asserts nothing.
//
// Usage: pacing_bench [rounds] [seconds]   (default 1 round, 10 s measured
//   per run; GLOWSAVER_TREE names the install tree)
#include "Show_Runs.h"

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The longest a run at full size may take for its intro to end.
constexpr double Intro_Wait_Cap_Seconds = 150;

struct Run_Figures {
  bool Ok = false;
  double Fps = 0;
  double Cpu_Per_Second = 0;
  double Intro_Seconds = NAN;  // from the loop's start; NaN when it did not end
  long long Intro_Frames = 0;
  std::string Drawn_Sizes;  // "960x540 at 2.5 s, ..."
};

// The intro's end and the drawn-size changes a --print-frame-rate run printed.
void Read_Run_Lines(const std::string& text, Run_Figures& figures) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    long long frame = 0;
    double seconds = 0;
    int width = 0, height = 0;
    if (std::sscanf(line.c_str(), "intro-over frame %lld seconds %lf", &frame, &seconds) == 2) {
      figures.Intro_Frames = frame;
      figures.Intro_Seconds = seconds;
    } else if (std::sscanf(line.c_str(), "drawn-size %d %d frame %lld seconds %lf", &width, &height, &frame,
                           &seconds) == 4) {
      char entry[64];
      std::snprintf(entry, sizeof entry, "%s%dx%d at %.1f s", figures.Drawn_Sizes.empty() ? "" : ", ", width, height,
                    seconds);
      figures.Drawn_Sizes += entry;
    }
  }
}

// One full-screen glowsaver run on `x` with `switches`, in a home of its
// own (default settings, music on a dummy sound device). When wait_intro,
// the measured time starts once the intro is over (at most
// Intro_Wait_Cap_Seconds after the start), else once it has shown 10 frames.
Run_Figures Run_Glowsaver(const std::string& saver, const Xvfb_Server& x, const std::vector<std::string>& switches,
                          double seconds, bool wait_intro, const std::string& shader_cache) {
  Run_Figures figures;
  Temp_Folder home;
  Swap_Counter counter;
  std::vector<std::string> args{"--print-frame-rate"};
  args.insert(args.end(), switches.begin(), switches.end());
  Child_Process run(saver, args,
                    {{"DISPLAY", x.Display_Name()},
                     {"WAYLAND_DISPLAY", ""},
                     {"LIBGL_ALWAYS_SOFTWARE", "1"},
                     {"MESA_SHADER_CACHE_DIR", shader_cache},
                     {"LD_PRELOAD", SWAP_COUNT_PROBE},
                     {"SWAP_COUNT_FILE", counter.Path()},
                     {"XDG_CONFIG_HOME", home.Path() + "/config"},
                     {"XDG_DATA_HOME", home.Path() + "/data"},
                     {"XDG_CACHE_HOME", home.Path() + "/cache"},
                     {"XDG_RUNTIME_DIR", ""},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"XSCREENSAVER_WINDOW", ""},
                     {"GLOWSAVER_UNPACED", ""},
                     {"GLOWSAVER_FULL_RESOLUTION", ""}});
  auto fail = [&](const char* why) {
    std::fprintf(stderr, "pacing_bench: glowsaver %s; its stderr:\n%s\n", why, Bench_Tail(run.Stderr()).c_str());
    return figures;
  };
  if (!Wait_Until([&] { return !run.Running() || counter.Swaps() >= Atunnel_Warm_Swaps; }, Show_Start_Timeout_Ms) ||
      !run.Running())
    return fail("showed too few frames");
  if (wait_intro) {
    Wait_Until([&] { return !run.Running() || run.Stdout().find("intro-over") != std::string::npos; },
               static_cast<int>(Intro_Wait_Cap_Seconds * 1000));
    if (!run.Running()) return fail("ended early");
  }
  // The run's own frame-rate samples (what --fps shows), one a second: a
  // frame drawn smaller may reach the window without a buffer swap.
  auto samples = [&] {
    std::vector<int> rates;
    std::istringstream lines(run.Stdout());
    for (std::string line; std::getline(lines, line);) {
      int rate = 0;
      if (std::sscanf(line.c_str(), "frame-rate %d", &rate) == 1) rates.push_back(rate);
    }
    return rates;
  };
  const size_t first_sample = samples().size();
  const double first_cpu = Process_Cpu_Seconds(run.Pid());
  const long long start = Bench_Monotonic_Ns();
  Wait_Until([&] { return !run.Running() || Bench_Monotonic_Ns() - start >= seconds * 1e9; },
             static_cast<int>(seconds * 1000) + 10000);
  if (!run.Running()) return fail("ended early");
  const std::vector<int> rates = samples();
  const double cpu = Process_Cpu_Seconds(run.Pid());
  const double elapsed = (Bench_Monotonic_Ns() - start) / 1e9;
  run.Signal(SIGTERM);
  run.Wait_Exit(15000);
  Read_Run_Lines(run.Stdout(), figures);
  // The whole seconds inside the measured time.
  if (rates.size() < first_sample + 3) return fail("gave too few frame-rate samples in the measured time");
  double sum = 0;
  for (size_t i = first_sample + 1; i < rates.size(); ++i) sum += rates[i];
  figures.Fps = sum / static_cast<double>(rates.size() - first_sample - 1);
  figures.Cpu_Per_Second = cpu >= 0 && first_cpu >= 0 ? (cpu - first_cpu) / elapsed : NAN;
  figures.Ok = true;
  return figures;
}

std::string Figure(double value, const char* format) {
  if (std::isnan(value)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// One screen size: glowsaver as it runs, glowsaver with one switch, and
// atunnel, in turns round by round (the order reversed every other round).
struct Screen_Section {
  int Width, Height;
  const char* Heading;
  const char* Switch;  // the second glowsaver run's
  bool Intro;          // measure after the intro, and print its length
};

void Measure_Screen(const Screen_Section& section, const std::string& saver, int rounds, double seconds, bool atunnel,
                    const std::string& shader_cache) {
  Xvfb_Server x(section.Width, section.Height);
  std::printf("%s", section.Heading);
  // Priming: the shared shader cache filled by one untimed run.
  Run_Glowsaver(saver, x, {}, 3, false, shader_cache);
  for (int round = 0; round < rounds; ++round) {
    std::vector<int> order{0, 1, 2};
    if (round % 2) order = {2, 1, 0};
    for (int which : order) {
      if (which == 2) {
        if (!atunnel) continue;
        const auto figures =
            Run_Atunnels(x, {{0, 0, section.Width, section.Height}}, seconds, shader_cache, "pacing_bench");
        if (figures.empty())
          std::printf("  %-28s  failed", "atunnel");
        else
          std::printf("  %-28s  %*s%7.1f fps  %5.2f cpu-s/s", "atunnel", section.Intro ? 29 : 0, "", figures[0].Fps,
                      figures[0].Cpu_Per_Second);
      } else {
        const std::vector<std::string> switches =
            which == 0 ? std::vector<std::string>{} : std::vector<std::string>{section.Switch};
        const Run_Figures figures = Run_Glowsaver(saver, x, switches, seconds, section.Intro, shader_cache);
        const std::string label = which == 0 ? "glowsaver (as it runs)" : std::string("glowsaver ") + section.Switch;
        if (!figures.Ok) {
          std::printf("  %-28s  failed", label.c_str());
        } else {
          std::printf("  %-28s  ", label.c_str());
          if (section.Intro)
            std::printf("intro %6s s (%4lld frames) ", Figure(figures.Intro_Seconds, "%.1f").c_str(),
                        figures.Intro_Frames);
          std::printf("%7.1f fps  %5.2f cpu-s/s", figures.Fps, figures.Cpu_Per_Second);
          if (!figures.Drawn_Sizes.empty()) std::printf("  drawn %s", figures.Drawn_Sizes.c_str());
        }
      }
      std::printf("   [load %s]\n", Bench_Load().c_str());
      std::fflush(stdout);
    }
  }
}

int Pacing_Bench_Main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const double seconds = argc > 2 ? std::max(2.0, std::atof(argv[2])) : 10.0;
  setenv("GLOWSAVER_TREE", GLOWSAVER_TREE_DEFAULT, 0);
  const std::string saver = Tree_Folder() + "/glowsaver";
  const bool atunnel = access(Atunnel_Program, X_OK) == 0;
  const long long bench_start = Bench_Monotonic_Ns();
  std::printf(
      "whole full-screen runs, llvmpipe (LIBGL_ALWAYS_SOFTWARE=1) under Xvfb, %ld cores, %.0f s measured per "
      "run, %d round(s); load average %s at start\n",
      sysconf(_SC_NPROCESSORS_ONLN), seconds, rounds, Bench_Load().c_str());
  if (!atunnel)
    std::printf("atunnel is not installed (%s): install xscreensaver-gl to see it beside glowsaver\n", Atunnel_Program);
  Temp_Folder shader_cache;

  Measure_Screen(
      {320, 180, "\npacing, 320x180 screen: frames per second and processor seconds per second\n", "--unpaced", false},
      saver, rounds, seconds, atunnel, shader_cache.Path());
  Measure_Screen({1920, 1080,
                  "\ndrawn size, 1920x1080 screen: the intro's length from the loop's start, then frames per second "
                  "and\nprocessor seconds per second over the measured time after the intro\n",
                  "--full-resolution", true},
                 saver, rounds, seconds, atunnel, shader_cache.Path());
  std::printf("\nload average %s at the end; the bench took %.0f s\n", Bench_Load().c_str(),
              (Bench_Monotonic_Ns() - bench_start) / 1e9);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Pacing_Bench_Main(argc, argv);
  } catch (const std::exception& error) {  // no X server, a program that cannot start ...
    std::fprintf(stderr, "pacing_bench: %s\n", error.what());
    return 1;
  }
}
