// Dialog_Bench: the settings dialog's time from process start to its first
// preview frame, beside the same run as a plain preview in a window of the
// panel's size (the show alone, without the dialog); then the dialog's
// resident memory over a long stay with random skins on (the preview changes
// skin every 15 to 30 s), sampled every 10 s, beside the plain preview's
// over the same time. Prints figures; asserts nothing.
//
// Usage: dialog_bench [runs] [seconds]   (defaults 3 and 600; GLOWSAVER_TREE
// names the install tree)
#include "E2e_Support.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

long long Monotonic_Ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000ll + t.tv_nsec;
}

// Resident memory of a process, MB (0 when it is gone).
double Resident_MB(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// A home of its own: key store, install folder with the build's Plugins.
struct Bench_Home {
  Temp_Folder Home;
  std::string Keys;
  Bench_Home(const std::string& tree) {
    const std::string install = Home.Path() + "/install";
    Make_Own_Install_Folder(install, Home.Path() + "/keys.ini");
    Keys = Home.Path() + "/keys.ini";
    (void)tree;
  }
  std::map<std::string, std::string> Env(const Xvfb_Server& x) const {
    return {{"DISPLAY", x.Display_Name()},
            {"LIBGL_ALWAYS_SOFTWARE", "1"},
            {"GLOWSAVER_KEY_STORE", Keys},
            {"XDG_CONFIG_HOME", Home.Path() + "/config"},
            {"XDG_DATA_HOME", Home.Path() + "/data"},
            {"XDG_CACHE_HOME", Home.Path() + "/cache"},
            {"SDL_AUDIODRIVER", "dummy"},
            {"XSCREENSAVER_WINDOW", ""},
            // Every frame the machine can draw.
            {"GLOWSAVER_UNPACED", "1"}};
  }
};

// Waits for the run's first frame; its time from `start`, ms, or -1.
double First_Frame_Ms(Child_Process& run, long long start) {
  long long first = 0;
  Wait_Until(
      [&] {
        const std::string out = run.Stdout();
        const size_t at = out.find("first-frame monotonic-ns ");
        if (at != std::string::npos) first = std::atoll(out.c_str() + at + 25);
        return first != 0 || !run.Running();
      },
      120000);
  return first ? (first - start) / 1e6 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const int seconds = argc > 2 ? std::max(10, std::atoi(argv[2])) : 600;
  setenv("GLOWSAVER_TREE", GLOWSAVER_TREE_DEFAULT, 0);
  const std::string tree = Tree_Folder();
  const std::string program = tree + "/glowsaver";
  Xvfb_Server x(1280, 800);
  Window panel = Create_Test_Window(x.X(), 900, 500, 285, 240, 0xFFFFFF, "panel");

  std::printf("start to the first preview frame, llvmpipe under Xvfb (best of %d runs)\n", runs);
  double dialog_best = 1e30, preview_best = 1e30;
  for (int r = 0; r < runs; ++r) {
    {
      Bench_Home home(tree);
      const long long start = Monotonic_Ns();
      Child_Process run(program, {"--print-frame-rate", "/c"}, home.Env(x));
      const double ms = First_Frame_Ms(run, start);
      if (ms > 0) dialog_best = std::min(dialog_best, ms);
      run.Signal(SIGTERM);
      run.Wait_Exit(10000);
    }
    {
      Bench_Home home(tree);
      const long long start = Monotonic_Ns();
      Child_Process run(program, {"--print-frame-rate", "/p", std::to_string(panel)}, home.Env(x));
      const double ms = First_Frame_Ms(run, start);
      if (ms > 0) preview_best = std::min(preview_best, ms);
      run.Signal(SIGTERM);
      run.Wait_Exit(10000);
    }
  }
  std::printf("%-40s %10.1f ms\n", "settings dialog, first preview frame", dialog_best);
  std::printf("%-40s %10.1f ms\n", "plain preview 285x240 (anchor)", preview_best);
  std::printf("%-40s %10.2f\n", "ratio", dialog_best / preview_best);

  // The long stay: random skins switched off and on again, so the preview's
  // skin changer runs (a dialog that opens with the box checked starts none).
  Bench_Home dialog_home(tree), preview_home(tree);
  Child_Process dialog(program, {"/c"}, dialog_home.Env(x));
  Child_Process preview(program, {"/p", std::to_string(panel)}, preview_home.Env(x));
  Window window = 0;
  Wait_Until(
      [&] {
        auto found = Find_Windows_By_Name(x.X(), "Quenloth ScreenSaver Settings", true);
        if (!found.empty()) window = found.front();
        return window && Window_Geometry(x.X(), window).Width == 789;
      },
      60000);
  std::this_thread::sleep_for(std::chrono::seconds(5));  // the preview starts
  const Window_Rect where = Window_Geometry(x.X(), window);
  for (int click = 0; click < 2; ++click) {
    Move_Mouse(x, where.X + 429 + click, where.Y + 291);
    Click_Mouse(x, 1);
  }
  std::printf("\nresident memory, MB, every 10 s for %d s with random skins on\n", seconds);
  std::printf("%8s %12s %12s\n", "second", "dialog", "preview");
  double dialog_first = 0, dialog_last = 0, dialog_max = 0, preview_last = 0;
  for (int t = 0; t <= seconds; t += 10) {
    const double d = Resident_MB(dialog.Pid()), p = Resident_MB(preview.Pid());
    if (t == 0) dialog_first = d;
    dialog_last = d;
    preview_last = p;
    dialog_max = std::max(dialog_max, d);
    std::printf("%8d %12.1f %12.1f\n", t, d, p);
    std::fflush(stdout);
    if (t < seconds) std::this_thread::sleep_for(std::chrono::seconds(10));
  }
  std::printf("dialog: first %.1f, last %.1f, peak %.1f, growth %.1f MB; plain preview (anchor) at the end %.1f MB\n",
              dialog_first, dialog_last, dialog_max, dialog_last - dialog_first, preview_last);
  dialog.Signal(SIGTERM);
  preview.Signal(SIGTERM);
  dialog.Wait_Exit(10000);
  preview.Wait_Exit(10000);
  return 0;
}
