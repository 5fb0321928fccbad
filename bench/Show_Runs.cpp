/*
 * Gives the benches their shared helpers: a monotonic clock in nanoseconds, the load average, the
 * tail of a program's output, a process's processor seconds from /proc, and the parsing of
 * glowsaver's report lines. Swap_Counter makes a file in a folder of its own, sizes it and maps it
 * shared, so the preloaded probe in a child can write a record there that Read copies out whole.
 * Run_Atunnels starts one atunnel per rectangle in a window made for it, waits until every counter
 * is warm, takes each run's starting swaps and processor time, waits the measured time, reads them
 * again, then ends every run and destroys the windows before deciding whether to return figures.
 */
#include "Show_Runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

long long Bench_Monotonic_Ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000ll + t.tv_nsec;
}

std::string Bench_Load() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  // Fewer than three fields, or no file, gives "?" so the printed line still has something in that
  // place.
  if (!(file >> one >> five >> fifteen)) return "?";
  return one + " " + five + " " + fifteen;
}

std::string Bench_Tail(std::string text) {
  // Example: 1000 characters become "..." followed by the last 400, 403 in all.
  if (text.size() > 400) text = "..." + text.substr(text.size() - 400);
  return text;
}

double Process_Cpu_Seconds(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  // An unreadable file, as for a process that has ended, gives -1; callers test for a negative
  // value before subtracting.
  if (!std::getline(file, stat)) return -1;
  // The fields after the command's name, which ends with the last ')':
  // utime and stime are the 12th and 13th of them.
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  unsigned long long user = 0, system = 0;
  // Counting starts at 1 with the state field after the name; a line with fewer fields leaves user
  // and system at 0.
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) user = std::stoull(field);
    if (i == 13) system = std::stoull(field);
  }
  // Clock ticks over ticks per second: 250 ticks at 100 a second give 2.5 s.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::vector<Show_Report> Parse_Show_Reports(const std::string& text) {
  std::vector<Show_Report> reports;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    Show_Report report;
    long long peak_kb = 0;
    int end = 0;
    // %n is not counted among the conversions, so 4 means every number was read and end marks
    // where the rest of the line starts; without " monitor " after it, Monitor stays empty.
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

Swap_Counter::Swap_Counter() {
  Path_ = Folder_.Path() + "/swaps";
  // O_EXCL makes the file fresh in its new folder; O_CLOEXEC keeps this descriptor out of the
  // children, and the mapping outlives the close below.
  const int fd = open(Path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot make " + Path_);
  void* memory = MAP_FAILED;
  // The file is sized before mapping so the whole record is backed; it starts zero-filled, with
  // sequence 0 and no swaps.
  if (ftruncate(fd, Record_Bytes) == 0) memory = mmap(nullptr, Record_Bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (memory == MAP_FAILED) throw std::runtime_error("cannot map " + Path_);
  Record_ = static_cast<long long*>(memory);
}

Swap_Counter::~Swap_Counter() { munmap(Record_, Record_Bytes); }

void Swap_Counter::Read(long long* swaps, long long* last_ns) const {
  for (;;) {
    const long long before = std::atomic_ref<long long>(Record_[0]).load();
    *swaps = std::atomic_ref<long long>(Record_[1]).load();
    *last_ns = std::atomic_ref<long long>(Record_[2]).load();
    // An odd sequence means the probe is writing, and a changed one means it wrote meanwhile;
    // either way the copy is retried, so swaps and last_ns come from one write.
    if (before % 2 == 0 && std::atomic_ref<long long>(Record_[0]).load() == before) return;
  }
}

long long Swap_Counter::Swaps() const {
  long long swaps = 0, last_ns = 0;
  Read(&swaps, &last_ns);
  return swaps;
}

std::vector<Atunnel_Figures> Run_Atunnels(const Xvfb_Server& x, const std::vector<Window_Rect>& rects, double seconds,
                                          const std::string& shader_cache, const char* bench) {
  std::vector<Window> windows;
  std::vector<std::unique_ptr<Swap_Counter>> counters;
  std::vector<std::unique_ptr<Child_Process>> runs;
  for (size_t i = 0; i < rects.size(); ++i) {
    const Window_Rect& r = rects[i];
    windows.push_back(Create_Test_Window(x.X(), r.X, r.Y, r.Width, r.Height, 0x000000, "atunnel " + std::to_string(i)));
    counters.push_back(std::make_unique<Swap_Counter>());
    char id[32];
    // atunnel takes its window id in hex.
    std::snprintf(id, sizeof id, "0x%lx", windows.back());
    runs.push_back(
        std::make_unique<Child_Process>(Atunnel_Program, std::vector<std::string>{"-window-id", id},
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
  // The wait ends early when any run exits, so a dead run does not cost the whole timeout.
  Wait_Until(
      [&] {
        return !all_running() || std::all_of(counters.begin(), counters.end(), [](const auto& counter) {
          return counter->Swaps() >= Atunnel_Warm_Swaps;
        });
      },
      Show_Start_Timeout_Ms);
  // Checked again because the wait may have ended by timeout or by an exit.
  bool warm = std::all_of(counters.begin(), counters.end(),
                          [](const auto& counter) { return counter->Swaps() >= Atunnel_Warm_Swaps; });
  std::vector<long long> first_swaps(runs.size()), first_ns(runs.size());
  std::vector<double> first_cpu(runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    counters[i]->Read(&first_swaps[i], &first_ns[i]);
    first_cpu[i] = Process_Cpu_Seconds(runs[i]->Pid());
  }
  const long long start = Bench_Monotonic_Ns();
  // With seconds at 0 or no warm start there is no measured wait.
  if (warm && seconds > 0) {
    const auto window_ms = static_cast<long long>(seconds * 1000);
    Wait_Until([&] { return Bench_Monotonic_Ns() - start >= window_ms * 1000000 || !all_running(); },
               static_cast<int>(window_ms) + 10000);
  }
  const double elapsed = (Bench_Monotonic_Ns() - start) / 1e9;
  const bool ran = all_running();
  std::vector<Atunnel_Figures> figures;
  for (size_t i = 0; i < runs.size(); ++i) {
    long long swaps = 0, last_ns = 0;
    counters[i]->Read(&swaps, &last_ns);
    const double cpu = Process_Cpu_Seconds(runs[i]->Pid());
    // Frames per second use the time between the first and last recorded swaps, not elapsed: 300
    // swaps over 9.9 s give about 30.3; a run with no swap since the start gets no figure.
    if (last_ns > first_ns[i])
      figures.push_back({(swaps - first_swaps[i]) / ((last_ns - first_ns[i]) / 1e9),
                         elapsed > 0 && cpu >= 0 && first_cpu[i] >= 0 ? (cpu - first_cpu[i]) / elapsed : 0});
  }
  for (auto& run : runs) {
    run->Signal(SIGTERM);
    run->Wait_Exit(15000);  // else the destructor kills it
  }
  // The windows go only after every run has been told to end.
  for (Window window : windows) Destroy_Window(x.X(), window);
  if (!warm || !ran) {
    for (auto& run : runs)
      std::fprintf(stderr, "%s: atunnel %s; its stderr:\n%s\n", bench,
                   warm ? "ended before its time was over" : "showed too few frames",
                   Bench_Tail(run->Stderr()).c_str());
    return {};
  }
  // One run missing its figure leaves the vector short, and then none are returned.
  if (seconds <= 0 || figures.size() != runs.size()) return {};
  return figures;
}
