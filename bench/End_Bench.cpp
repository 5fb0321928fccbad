// End_Bench: how soon a full-screen show is gone once it is told to end
// (SIGTERM, as XScreenSaver and the idle daemons end it; Esc takes the same
// way out of the loop), beside XScreenSaver's atunnel told the same in the
// same run, on three machines: a quiet one; a busy one, whose two processors
// are shared with five endless loops each; and one whose disk is busy
// writing (two writers of 1.5 GB files, each ended with fsync).
//
// Each run is a full-screen show of 1280x720 under Xvfb with Mesa's
// llvmpipe, its music played through SDL's disk driver, ended after
// `seconds` of show: the time until its window is gone from the screen and
// until the process has ended. atunnel draws into a window of the same size.
// The figures are the median of the rounds; each line carries the load
// average when it was measured. Prints figures; asserts nothing.
//
// Usage: end_bench [rounds] [seconds]   (default 3 rounds, 20 s of show;
//   GLOWSAVER_TREE names the install tree)
#include "Show_Runs.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Screen_Width = 1280;
constexpr int Screen_Height = 720;
// The longest a run may take to show its window, and to end, in ms.
constexpr int Start_Ms = 60000;
constexpr int End_Wait_Ms = 30000;

struct Machine {
  const char* Name;
  int Loads;              // processes beside the runs
  const char* Load_Line;  // what each of them runs (sh -c)
};

const Machine Machines[] = {
    {"quiet", 0, ""},
    {"busy processors", 10, "while :; do :; done"},
    {"busy disk", 2,
     "while :; do dd if=/dev/zero of=\"$BENCH_FOLDER/write-$$\" bs=1M count=1500 conv=fsync status=none; done"},
};

struct End_Figures {
  double Window_Gone_Ms = NAN;
  double Ended_Ms = NAN;
};

double Ms_Since(long long start_ns) { return static_cast<double>(Bench_Monotonic_Ns() - start_ns) / 1e6; }

bool Show_Window_Up(Display* x) {
  for (Window w : Find_Windows_By_Name(x, "Quenloth ScreenSaver", true)) {
    const Window_Rect r = Window_Geometry(x, w);
    if (r.Width == Screen_Width && r.Height == Screen_Height) return true;
  }
  return false;
}

// One full-screen show, ended after `seconds`.
End_Figures Run_Glowsaver(const Xvfb_Server& server, const std::string& tree, double seconds) {
  End_Figures figures;
  Temp_Folder home;
  const std::string install = home.Path() + "/install", keys = home.Path() + "/keys.ini";
  Make_Own_Install_Folder(install, keys);
  for (const char* folder : {"/config", "/data", "/cache", "/runtime"}) mkdir((home.Path() + folder).c_str(), 0700);
  Child_Process run(tree + "/glowsaver", {"/s"},
                    {{"DISPLAY", server.Display_Name()},
                     {"LIBGL_ALWAYS_SOFTWARE", "1"},
                     {"XDG_CONFIG_HOME", home.Path() + "/config"},
                     {"XDG_DATA_HOME", home.Path() + "/data"},
                     {"XDG_CACHE_HOME", home.Path() + "/cache"},
                     {"XDG_RUNTIME_DIR", home.Path() + "/runtime"},
                     {"XSCREENSAVER_WINDOW", ""},
                     {"GLOWSAVER_KEY_STORE", keys},
                     {"SDL_AUDIODRIVER", "disk"},
                     {"SDL_DISKAUDIOFILE", home.Path() + "/sound.raw"}});
  if (!Wait_Until([&] { return Show_Window_Up(server.X()) || !run.Running(); }, Start_Ms) || !run.Running()) {
    std::fprintf(stderr, "end_bench: the show did not start: %s\n", Bench_Tail(run.Stderr()).c_str());
    return figures;
  }
  Wait_Until([&] { return !run.Running(); }, static_cast<int>(seconds * 1000));
  const long long start = Bench_Monotonic_Ns();
  run.Signal(SIGTERM);
  Wait_Until([&] { return !Show_Window_Up(server.X()); }, End_Wait_Ms);
  figures.Window_Gone_Ms = Ms_Since(start);
  if (run.Wait_Exit(End_Wait_Ms)) figures.Ended_Ms = Ms_Since(start);
  return figures;
}

// atunnel in a window of the screen's size, ended after `seconds`.
double Run_Atunnel(const Xvfb_Server& server, double seconds) {
  const Window window = Create_Test_Window(server.X(), 0, 0, Screen_Width, Screen_Height, 0, "end bench atunnel");
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", window);
  Temp_Folder cache;
  Child_Process run(Atunnel_Program, {"-window-id", id},
                    {{"DISPLAY", server.Display_Name()},
                     {"LIBGL_ALWAYS_SOFTWARE", "1"},
                     {"MESA_SHADER_CACHE_DIR", cache.Path()},
                     {"XSCREENSAVER_WINDOW", ""}});
  Wait_Until([&] { return !run.Running(); }, static_cast<int>(seconds * 1000));
  double ended = NAN;
  if (run.Running()) {
    const long long start = Bench_Monotonic_Ns();
    run.Signal(SIGTERM);
    if (run.Wait_Exit(End_Wait_Ms)) ended = Ms_Since(start);
  } else {
    std::fprintf(stderr, "end_bench: atunnel ended by itself: %s\n", Bench_Tail(run.Stderr()).c_str());
  }
  Destroy_Window(server.X(), window);
  return ended;
}

double Median(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return std::isnan(v); }), values.end());
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 20.0;
  const char* tree_variable = std::getenv("GLOWSAVER_TREE");
  const std::string tree = tree_variable && *tree_variable ? tree_variable : GLOWSAVER_TREE_DEFAULT;
  // The install folders of the runs are made from this tree.
  setenv("GLOWSAVER_TREE", tree.c_str(), 1);
  std::printf("end_bench: %d round(s), %.0f s of show before the end, %dx%d, software GL\n", rounds, seconds,
              Screen_Width, Screen_Height);
  std::printf("%-16s %14s %14s %14s %8s  %s\n", "machine", "window gone", "glowsaver end", "atunnel end", "ratio",
              "load (1, 5, 15 min)");
  for (const Machine& machine : Machines) {
    std::vector<double> gone, ended, anchor;
    std::string load;
    for (int round = 0; round < rounds; ++round) {
      Xvfb_Server server(Screen_Width, Screen_Height);
      Temp_Folder scratch;
      std::vector<std::unique_ptr<Child_Process>> loads;
      for (int i = 0; i < machine.Loads; ++i)
        loads.push_back(
            std::make_unique<Child_Process>("sh", std::vector<std::string>{"-c", machine.Load_Line},
                                            std::map<std::string, std::string>{{"BENCH_FOLDER", scratch.Path()}}));
      // The runs take turns; the order is reversed every other round.
      if (round % 2 == 0) {
        const End_Figures figures = Run_Glowsaver(server, tree, seconds);
        gone.push_back(figures.Window_Gone_Ms);
        ended.push_back(figures.Ended_Ms);
        anchor.push_back(Run_Atunnel(server, seconds));
      } else {
        anchor.push_back(Run_Atunnel(server, seconds));
        const End_Figures figures = Run_Glowsaver(server, tree, seconds);
        gone.push_back(figures.Window_Gone_Ms);
        ended.push_back(figures.Ended_Ms);
      }
      load = Bench_Load();
      loads.clear();  // each with its process group
    }
    const double end = Median(ended), atunnel = Median(anchor);
    std::printf("%-16s %11.0f ms %11.0f ms %11.0f ms %7.2fx  %s\n", machine.Name, Median(gone), end, atunnel,
                end / atunnel, load.c_str());
    std::fflush(stdout);
  }
  return 0;
}
