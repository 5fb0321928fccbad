// Start_Bench: how fast a full-screen glowsaver covers the screen with its
// splash and shows its first moving frame, and how much memory it takes,
// beside XScreenSaver's atunnel (a textured tunnel hack, Debian's
// xscreensaver-gl) drawing on the root window of the same 1920x1080 Xvfb,
// both with llvmpipe. Each run is started with the first-swap probe
// (First_Swap_Probe.c) preloaded, which writes when the program's first
// buffer swap was called and returned and the resident memory then; the
// screen is watched meanwhile for the first time its picture changes (the
// splash, or atunnel's first frame); the run is watched until 3 s after its
// start for its peak memory (VmHWM) and then ended with SIGTERM.
//
// "warm" runs share one Mesa shader cache, primed by one untimed run of each
// program; "cold" runs each get an empty one. The programs alternate run by
// run, so load from elsewhere on the machine falls on both alike. glowsaver
// is also run with skins pack 6, and each pack's time is set beside the time
// libjpeg-turbo needs just to decode that run's pictures on one core.
// Prints figures; asserts nothing, and exits 0 whatever they are.
//
// Usage: start_bench [runs]   (default 5 runs of each; GLOWSAVER_TREE names
// the install tree whose glowsaver is measured)
#include "E2e_Support.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Resource_Module.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Where Debian's xscreensaver-gl installs the hack.
const char* const Start_Atunnel = "/usr/libexec/xscreensaver/atunnel";
// Each run is watched this long from its start for its peak memory.
constexpr long long Start_Hold_Ns = 3'000'000'000;
// A run that has shown no frame by then is counted as failed.
constexpr int Start_First_Frame_Timeout_Ms = 60000;
constexpr int Start_Width = 1920, Start_Height = 1080;

long long Monotonic_Ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000ll + t.tv_nsec;
}

std::string Two_Digits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The JPEG pictures a full-screen run decodes with skins pack `pack` (all its
// skins, random skins on): background, one star burst, the nine frames, the 20
// blob pictures, the help panel, the five UFO pictures, the pack's skins.
std::vector<std::string> Run_Pictures(int pack) {
  static const int First[] = {1, 18, 35, 52, 69, 86}, Last[] = {17, 34, 51, 68, 85, 99};
  std::vector<std::string> names{"BCKGRND", "Starburst_01", "Help_Panel"};
  for (int n = 15; n <= 23; ++n) names.push_back("Starburst_" + Two_Digits(n));
  for (int n = 1; n <= 20; ++n) names.push_back("BlobPlasmaTex_" + Two_Digits(n));
  for (int n = 1; n <= 5; ++n) names.push_back("ufo_texx_0" + std::to_string(n));
  for (int n = First[pack - 1]; n <= Last[pack - 1]; ++n) names.push_back("Texx_" + Two_Digits(n));
  if (pack == 1) names.push_back("Texx_01");
  return names;
}

// Best of three: decoding the run's pictures one after the other on one core.
double Decode_Limit_Ms(const Resource_Module& library, int pack, double* megapixels) {
  std::vector<std::vector<uint8_t>> files;
  for (const auto& name : Run_Pictures(pack))
    if (auto bytes = library.Read("JPEG", name)) files.push_back(std::move(*bytes));
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    long long start = Monotonic_Ns();
    double pixels = 0;
    for (const auto& f : files)
      if (auto p = Decode_Jpeg(f)) pixels += double(p->Width) * p->Height;
    best = std::min(best, (Monotonic_Ns() - start) / 1e6);
    *megapixels = pixels / 1e6;
  }
  return best;
}

std::string Start_Read_File(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Bytes of every file under `folder`.
long long Start_Folder_Bytes(const std::string& folder) {
  long long bytes = 0;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error)) bytes += static_cast<long long>(it->file_size(error));
  return bytes;
}

// Where the screen is looked at for its first change: five blocks of 8 x 8
// pixels, at the middle and halfway to each corner.
constexpr int Start_Block = 8;
constexpr double Start_Block_Places[5][2] = {{0.5, 0.5}, {0.25, 0.25}, {0.75, 0.25}, {0.25, 0.75}, {0.75, 0.75}};

// The pixels of the watched blocks of the root window, one after the other.
std::vector<unsigned long> Start_Screen_Blocks(Display* display, int width, int height) {
  std::vector<unsigned long> pixels;
  const Window root = DefaultRootWindow(display);
  for (const auto& place : Start_Block_Places) {
    XImage* image = XGetImage(display, root, static_cast<int>(place[0] * width), static_cast<int>(place[1] * height),
                              Start_Block, Start_Block, AllPlanes, ZPixmap);
    if (!image) continue;
    for (int y = 0; y < Start_Block; ++y)
      for (int x = 0; x < Start_Block; ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
  }
  return pixels;
}

// What one run measured.
struct Start_Sample {
  double Screen_Ms = 0;     // from just before the fork to the first change of the screen's picture
  double First_Ms = 0;      // from just before the fork to the call of the first buffer swap
  double Swap_Ms = 0;       // spent inside that swap (llvmpipe draws the frame there)
  double Shown_Ms = 0;      // from just before the fork to the return of that swap
  double First_Rss_Mb = 0;  // resident when that swap returned
  double Peak_Mb = 0;       // VmHWM 3 s after the start (or at the first frame, if later)
};

// A program as one run starts it.
struct Start_Program {
  std::string Name;
  std::string Path;
  std::vector<std::string> Args;
  std::map<std::string, std::string> Env;
};

// A glowsaver home of the run's own: the key store naming an install folder
// whose Plugins/ is the tree's, a settings file there naming the skins pack
// (every other setting at its default), and empty XDG folders.
class Start_Glowsaver_Home {
 public:
  Start_Glowsaver_Home(const std::string& tree, int pack) {
    const std::string install = Home_.Path() + "/install";
    std::filesystem::create_directories(install);
    std::filesystem::create_directory_symlink(tree + "/Plugins", install + "/Plugins");
    std::ofstream(install + "/Config.navigator")
        << "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]\r\ncurr_Skins_Pack=" << pack
        << "\r\n";
    std::ofstream(Home_.Path() + "/keys.ini")
        << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=" << install << "\n";
  }
  Start_Program Program(const std::string& tree) const {
    return {"glowsaver",
            tree + "/glowsaver",
            {},
            {{"GLOWSAVER_KEY_STORE", Home_.Path() + "/keys.ini"},
             {"XDG_CONFIG_HOME", Home_.Path() + "/config"},
             {"XDG_DATA_HOME", Home_.Path() + "/data"},
             {"XDG_CACHE_HOME", Home_.Path() + "/cache"},
             // A sound device that always opens, so the music starts as on a
             // machine with sound.
             {"SDL_AUDIODRIVER", "dummy"}}};
  }

 private:
  Temp_Folder Home_;
};

Start_Program Start_Atunnel_Program() { return {"atunnel", Start_Atunnel, {"-root"}, {}}; }

// One run of `program` on `x` with the probe preloaded and `shader_cache` as
// Mesa's shader cache. False (and a line on stderr) when it showed no frame
// or ended before the hold was over.
bool Start_Measure(const Start_Program& program, const Xvfb_Server& x, const std::string& shader_cache,
                   Start_Sample* sample) {
  Temp_Folder folder;
  const std::string swap_file = folder.Path() + "/first-swap";
  std::map<std::string, std::string> env = program.Env;
  env["DISPLAY"] = x.Display_Name();
  env["LIBGL_ALWAYS_SOFTWARE"] = "1";
  env["LD_PRELOAD"] = FIRST_SWAP_PROBE;
  env["FIRST_SWAP_FILE"] = swap_file;
  env["MESA_SHADER_CACHE_DIR"] = shader_cache;
  env["XSCREENSAVER_WINDOW"] = "";  // removed: draw on the root window / full screen

  // The screen as the run finds it (black, or what the last run left).
  Display* display = x.X();
  const std::vector<unsigned long> before = Start_Screen_Blocks(display, x.Width(), x.Height());
  const long long start = Monotonic_Ns();
  Child_Process run(program.Path, program.Args, env);
  long long call_ns = 0, return_ns = 0, rss_kb = 0, screen_ns = 0;
  auto first_swap_written = [&] {
    const std::string line = Start_Read_File(swap_file);
    return !line.empty() && line.back() == '\n' &&
           std::sscanf(line.c_str(), "%lld %lld %lld", &call_ns, &return_ns, &rss_kb) == 3;
  };
  // The screen is looked at every 2 ms until it changes, the first swap
  // every 20 ms until it is written.
  bool swapped = false;
  for (int round = 0; Monotonic_Ns() - start < Start_First_Frame_Timeout_Ms * 1000000ll; ++round) {
    if (screen_ns == 0 && Start_Screen_Blocks(display, x.Width(), x.Height()) != before) screen_ns = Monotonic_Ns();
    if (round % 10 == 0) {
      swapped = first_swap_written();
      if ((swapped && screen_ns != 0) || !run.Running()) break;
    }
    usleep(2000);
  }
  const bool shown = swapped || first_swap_written();
  // VmHWM is a high-water mark: the last look before the end is the peak so far.
  if (shown) Wait_Until([&] { return Monotonic_Ns() - start >= Start_Hold_Ns || !run.Running(); }, 10000);
  const bool ran = run.Running();
  const long long peak_kb = run.Peak_Memory_Kb();
  run.Signal(SIGTERM);
  run.Wait_Exit(15000);  // else the destructor kills it
  if (!shown || !ran) {
    std::string error = run.Stderr();
    if (error.size() > 400) error = "..." + error.substr(error.size() - 400);
    std::fprintf(stderr, "start_bench: %s %s; its stderr:\n%s\n", program.Name.c_str(),
                 shown ? "ended before 3 s" : "showed no frame", error.c_str());
    return false;
  }
  sample->Screen_Ms = screen_ns ? (screen_ns - start) / 1e6 : 0;
  sample->First_Ms = (call_ns - start) / 1e6;
  sample->Swap_Ms = (return_ns - call_ns) / 1e6;
  sample->Shown_Ms = (return_ns - start) / 1e6;
  sample->First_Rss_Mb = rss_kb / 1024.0;
  sample->Peak_Mb = peak_kb / 1024.0;
  return true;
}

// The samples of one program and case.
struct Start_Series {
  std::vector<Start_Sample> Samples;
  int Failed = 0;

  void Add(bool ok, const Start_Sample& sample) {
    if (ok) {
      Samples.push_back(sample);
    } else {
      ++Failed;
    }
  }
  double Median(double Start_Sample::*field) const {
    std::vector<double> values;
    for (const auto& s : Samples) values.push_back(s.*field);
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
  }
  double Min(double Start_Sample::*field) const {
    double least = 0;
    for (size_t i = 0; i < Samples.size(); ++i) least = i ? std::min(least, Samples[i].*field) : Samples[i].*field;
    return least;
  }
  double Max(double Start_Sample::*field) const {
    double most = 0;
    for (const auto& s : Samples) most = std::max(most, s.*field);
    return most;
  }
};

void Start_Print_Row(const char* program, const char* cache, const Start_Series& series) {
  if (series.Samples.empty()) {
    std::printf("%-10s %-5s %10s   (all %d runs failed)\n", program, cache, "-", series.Failed);
    return;
  }
  std::printf("%-10s %-5s %10.1f %10.1f %8.1f %10.1f %12.1f %11.1f %9.1f", program, cache,
              series.Median(&Start_Sample::Screen_Ms), series.Median(&Start_Sample::First_Ms),
              series.Min(&Start_Sample::First_Ms),
              series.Median(&Start_Sample::Swap_Ms), series.Median(&Start_Sample::First_Rss_Mb),
              series.Median(&Start_Sample::Peak_Mb), series.Max(&Start_Sample::Peak_Mb));
  if (series.Failed) std::printf("   (%d runs failed)", series.Failed);
  std::printf("\n");
}

// "4.93x", or "-" when either side has no figure.
std::string Start_Ratio(double ours, double theirs) {
  if (ours <= 0 || theirs <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ours / theirs);
  return text;
}

int Start_Bench_Main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  setenv("GLOWSAVER_TREE", GLOWSAVER_TREE_DEFAULT, 0);
  const std::string tree = Tree_Folder();
  auto library = Resource_Module::Open(tree + "/Plugins/ServiceFullSet.bioTarvik");
  if (!library) {
    std::printf("no resource library in %s\n", tree.c_str());
    return 1;
  }
  const bool atunnel = access(Start_Atunnel, X_OK) == 0;
  if (!atunnel)
    std::printf(
        "atunnel is not installed (%s): install xscreensaver-gl (apt-get install xscreensaver-gl) "
        "to see glowsaver beside it; glowsaver's own figures follow\n",
        Start_Atunnel);
  Xvfb_Server x(Start_Width, Start_Height);

  // Priming: one untimed run of each program fills the shared cache.
  Temp_Folder warm_cache;
  Start_Sample ignored;
  if (atunnel) Start_Measure(Start_Atunnel_Program(), x, warm_cache.Path(), &ignored);
  {
    Start_Glowsaver_Home home(tree, 1);
    Start_Measure(home.Program(tree), x, warm_cache.Path(), &ignored);
  }
  const double primed_mb = Start_Folder_Bytes(warm_cache.Path()) / 1e6;

  // Each round: atunnel and glowsaver warm, then both cold, then glowsaver
  // with pack 6 (warm).
  Start_Series atunnel_warm, atunnel_cold, glowsaver_warm, glowsaver_cold, glowsaver_pack_6;
  for (int round = 0; round < runs; ++round) {
    for (bool cold : {false, true}) {
      if (atunnel) {
        Temp_Folder fresh;
        Start_Sample sample;
        const bool ok = Start_Measure(Start_Atunnel_Program(), x, cold ? fresh.Path() : warm_cache.Path(), &sample);
        (cold ? atunnel_cold : atunnel_warm).Add(ok, sample);
      }
      Temp_Folder fresh;
      Start_Glowsaver_Home home(tree, 1);
      Start_Sample sample;
      const bool ok = Start_Measure(home.Program(tree), x, cold ? fresh.Path() : warm_cache.Path(), &sample);
      (cold ? glowsaver_cold : glowsaver_warm).Add(ok, sample);
    }
    Start_Glowsaver_Home home(tree, 6);
    Start_Sample sample;
    glowsaver_pack_6.Add(Start_Measure(home.Program(tree), x, warm_cache.Path(), &sample), sample);
    std::fprintf(stderr, "start_bench: round %d of %d done\n", round + 1, runs);
  }

  std::printf(
      "start-up, full screen %dx%d on Xvfb with llvmpipe (LIBGL_ALWAYS_SOFTWARE=1), default settings;\n"
      "median of %d runs each, %s. warm: one shader cache shared by the runs,\n"
      "primed by one untimed run of each program (%.1f MB); cold: an empty shader cache each run.\n",
      Start_Width, Start_Height, runs, atunnel ? "the programs alternating" : "glowsaver alone", primed_mb);
  std::printf("%-10s %-5s %10s %10s %8s %10s %12s %11s %9s\n", "program", "cache", "screen ms", "first ms", "min",
              "in swap ms", "RSS first MB", "peak 3s MB", "max");
  if (atunnel) Start_Print_Row("atunnel", "warm", atunnel_warm);
  Start_Print_Row("glowsaver", "warm", glowsaver_warm);
  if (atunnel) Start_Print_Row("atunnel", "cold", atunnel_cold);
  Start_Print_Row("glowsaver", "cold", glowsaver_cold);
  std::printf(
      "screen ms: from just before the fork to the first change of the screen's picture (glowsaver's splash,\n"
      "atunnel's first frame); first ms: to the call of the first buffer swap (glowsaver's first moving frame);\n"
      "in swap: inside that swap;\n"
      "RSS first: resident when it returned; peak 3s: VmHWM 3 s after the start (median, and max of the runs)\n");
  if (atunnel) {
    auto ratios = [&](const char* what, double Start_Sample::*field) {
      std::printf("glowsaver/atunnel, %s: warm %s (of the mins %s), cold %s (of the mins %s)\n", what,
                  Start_Ratio(glowsaver_warm.Median(field), atunnel_warm.Median(field)).c_str(),
                  Start_Ratio(glowsaver_warm.Min(field), atunnel_warm.Min(field)).c_str(),
                  Start_Ratio(glowsaver_cold.Median(field), atunnel_cold.Median(field)).c_str(),
                  Start_Ratio(glowsaver_cold.Min(field), atunnel_cold.Min(field)).c_str());
    };
    ratios("screen covered (glowsaver's splash, atunnel's first frame)", &Start_Sample::Screen_Ms);
    std::printf("glowsaver's splash beside atunnel's first frame (the swap's call): warm %s, cold %s\n",
                Start_Ratio(glowsaver_warm.Median(&Start_Sample::Screen_Ms), atunnel_warm.Median(&Start_Sample::First_Ms)).c_str(),
                Start_Ratio(glowsaver_cold.Median(&Start_Sample::Screen_Ms), atunnel_cold.Median(&Start_Sample::First_Ms)).c_str());
    ratios("first frame (the swap's call)", &Start_Sample::First_Ms);
    ratios("first frame shown (the swap's return)", &Start_Sample::Shown_Ms);
    ratios("peak memory", &Start_Sample::Peak_Mb);
  }
  std::printf("target: within 1.2x atunnel warm, 1.5x cold; peak under 150 MB\n\n");

  std::printf("glowsaver by skins pack (warm), beside decoding the run's pictures on one core (best of 3)\n");
  std::printf("%-5s %10s %8s %10s %12s %13s %11s\n", "pack", "first ms", "min", "decode ms", "decode Mpix",
              "first/decode", "peak 3s MB");
  for (int pack : {1, 6}) {
    const Start_Series& series = pack == 1 ? glowsaver_warm : glowsaver_pack_6;
    double megapixels = 0;
    const double limit = Decode_Limit_Ms(*library, pack, &megapixels);
    const double first = series.Median(&Start_Sample::First_Ms);
    std::printf("%-5d %10.1f %8.1f %10.1f %12.2f %13s %11.1f\n", pack, first, series.Min(&Start_Sample::First_Ms),
                limit, megapixels, Start_Ratio(first, limit).c_str(), series.Median(&Start_Sample::Peak_Mb));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Start_Bench_Main(argc, argv);
  } catch (const std::exception& error) {  // no X server, a program that cannot start ...
    std::fprintf(stderr, "start_bench: %s\n", error.what());
    return 1;
  }
}
