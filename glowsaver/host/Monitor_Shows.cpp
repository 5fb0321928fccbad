#include "glowsaver/host/Monitor_Shows.h"

#include "glowsaver/host/Host_State.h"
#include "platform/File_Lock.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Messages.h"
#include "platform/Platform_Process.h"

#include <signal.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// How often the shows and the monitors are looked at, milliseconds.
constexpr uint32_t Watch_Interval_Ms = 250;
// The most shows one run starts (a display has far fewer monitors).
constexpr size_t Max_Shows = 32;

// How long a run that finds the show lead held keeps trying, from its first
// try: a show that is ending lets go within a second, and XScreenSaver
// starts the next hack as soon as it has asked the last one to end.
constexpr int Show_Lead_Wait_Ms = 1000;
constexpr int Show_Lead_Retry_Ms = 20;

struct Lead_State {
  bool Pending = false;  // held by another at the first try; tried again until Give_Up
  std::string Path;
  std::chrono::steady_clock::time_point Give_Up;
};

Lead_State& Lead() {
  static Lead_State state;
  return state;
}

struct Monitor_Show {
  std::string Monitor;
  int64_t Pid = 0;
  bool Stopping = false;  // asked to end: its end ends nothing else
};

struct Shows_State {
  std::string Own;  // the monitor of this process's show
  std::vector<Monitor_Show> Shows;
  // Monitors whose show could not be started: not tried again while they stay.
  std::vector<std::string> Failed;
  std::vector<std::string> Switches;
  std::unique_ptr<Platform_Timer> Watch;
};

Shows_State& Shows() {
  static Shows_State state;
  return state;
}

// The pids of the running shows, for Monitor_Shows_Stop on any thread.
std::atomic<int64_t> Show_Pids[Max_Shows];

void Remember_Pid(int64_t pid) {
  for (auto& slot : Show_Pids) {
    int64_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) return;
  }
}

void Forget_Pid(int64_t pid) {
  for (auto& slot : Show_Pids) {
    int64_t held = pid;
    if (slot.compare_exchange_strong(held, 0)) return;
  }
}

bool Has_Monitor(const std::vector<Monitor_Info>& monitors, const std::string& name) {
  return std::any_of(monitors.begin(), monitors.end(), [&](const Monitor_Info& m) { return m.Name == name; });
}

std::string This_Program() {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  // A program replaced while it runs (a package update) is gone under its
  // name; the image this process runs is still there.
  if (error || path.empty() || path.ends_with(" (deleted)")) path = "/proc/self/exe";
  return path;
}

void Start_Show(const std::string& monitor) {
  auto& state = Shows();
  if (state.Shows.size() >= Max_Shows) return;
  std::vector<std::string> arguments = state.Switches;
  arguments.push_back("--monitor=" + monitor);
  arguments.push_back("/s");
  std::string why;
  const int64_t pid = Process_Start_Child(This_Program(), arguments, &why);
  if (pid < 0) {
    std::fprintf(stderr, "glowsaver: the monitor %s stays uncovered: %s\n", monitor.c_str(), why.c_str());
    state.Failed.push_back(monitor);
    return;
  }
  Remember_Pid(pid);
  state.Shows.push_back({monitor, pid, false});
}

// The monitors a show can be started for: a show finds its monitor by name,
// so one without a name of its own (a display that names none, or two the
// same) is left as it is.
std::vector<Monitor_Info> Named_Monitors() {
  const std::vector<Monitor_Info> all = Desktop().Monitors();
  std::vector<Monitor_Info> named;
  for (const Monitor_Info& m : all) {
    auto same = [&](const Monitor_Info& other) { return other.Name == m.Name; };
    if (!m.Name.empty() && std::count_if(all.begin(), all.end(), same) == 1) named.push_back(m);
  }
  return named;
}

// Makes the shows follow `monitors`, the named monitors as they are now.
void Follow_Monitors(const std::vector<Monitor_Info>& monitors) {
  auto& state = Shows();
  std::erase_if(state.Failed, [&](const std::string& name) { return !Has_Monitor(monitors, name); });
  std::vector<std::string> running;
  for (const Monitor_Show& show : state.Shows)
    if (!show.Stopping) running.push_back(show.Monitor);
  const Monitor_Plan plan = Plan_Monitor_Shows(monitors, state.Own, running);
  for (Monitor_Show& show : state.Shows) {
    if (show.Stopping || std::find(plan.Stop.begin(), plan.Stop.end(), show.Monitor) == plan.Stop.end()) continue;
    show.Stopping = true;
    Process_Signal(show.Pid, SIGTERM);
  }
  if (plan.Own != state.Own) {
    state.Own = plan.Own;
    Desktop().Use_Monitor(state.Own);
  }
  for (const std::string& monitor : plan.Start)
    if (std::find(state.Failed.begin(), state.Failed.end(), monitor) == state.Failed.end()) Start_Show(monitor);
}

// The watch: reaps the shows that ended, ends the run when one ended on its
// own (the user ended it, or it died), and follows the monitors.
void Watch_Shows() {
  auto& state = Shows();
  const std::vector<Monitor_Info> monitors = Named_Monitors();
  for (auto it = state.Shows.begin(); it != state.Shows.end();) {
    const int code = Process_Child_Ended(it->Pid);
    if (code < 0) {
      ++it;
      continue;
    }
    Forget_Pid(it->Pid);
    // A show that ended while its monitor is there and nothing asked it to
    // ends them all; one whose monitor has gone just goes.
    if (!it->Stopping && Has_Monitor(monitors, it->Monitor) && !Host.Termination_Requested) {
      // A show that failed (a crash, SIGKILL) makes the whole run a failure.
      if (code != 0) {
        std::fprintf(stderr, "glowsaver: the show on monitor %s ended with exit code %d; ending every show\n",
                     it->Monitor.c_str(), code);
        Host.Exit_Code = 1;
      }
      Request_Termination();
    }
    it = state.Shows.erase(it);
  }
  if (Host.Termination_Requested || Host.Terminated) return;
  Follow_Monitors(monitors);
}

std::string File_Name_Part(const std::string& text) {
  std::string part;
  for (char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                       c == ':' || c == '-';
    part += plain ? c : '_';
  }
  return part;
}

}  // namespace

std::string Session_Display_Id(const char* wayland_display, const char* x_display) {
  if (wayland_display && *wayland_display) {
    const std::string name = wayland_display;
    const size_t slash = name.rfind('/');
    return "wayland-" + File_Name_Part(slash == std::string::npos ? name : name.substr(slash + 1));
  }
  if (x_display && *x_display) {
    std::string name = x_display;
    // ":1.0" and ":1.1" are two screens of one display.
    const size_t colon = name.rfind(':');
    const size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && dot != std::string::npos) name.resize(dot);
    return "x11-" + File_Name_Part(name);
  }
  return "none";
}

std::string Show_Lead_Lock_Path(const std::string& folder, const std::string& display_id) {
  return folder + "show-lead-" + display_id + ".lock";
}

void Take_Show_Lead(bool started_for_monitor) {
  auto& lead = Lead();
  // The runtime folder's glowsaver/ while the runtime folder is there (the
  // system empties it at log-out), else the cache folder's.
  const std::string runtime = Runtime_Runs_Parent();
  std::error_code error;
  const bool has_runtime = !runtime.empty() && std::filesystem::is_directory(std::getenv("XDG_RUNTIME_DIR"), error);
  const std::string folder = has_runtime ? runtime : Runs_Parent();
  lead.Path = Show_Lead_Lock_Path(folder, Session_Display_Id(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")));
  std::string why = "cannot make the folder " + folder;
  const Process_Lock lock = Make_Folders(folder) ? Hold_Process_Lock(lead.Path, &why) : Process_Lock::Unusable;
  if (lock == Process_Lock::Unusable) {
    std::fprintf(stderr, "glowsaver: no lock to share the music between shows (%s); %s\n", why.c_str(),
                 started_for_monitor ? "this show is silent" : "this show plays it");
    Host.Show_Lead = !started_for_monitor;
    return;
  }
  Host.Show_Lead = lock == Process_Lock::Held;
  // The shows started for the other monitors never wait: the show that
  // started them holds the lead for as long as they run.
  if (!Host.Show_Lead && !started_for_monitor) {
    lead.Pending = true;
    lead.Give_Up = std::chrono::steady_clock::now() + std::chrono::milliseconds(Show_Lead_Wait_Ms);
  }
}

bool Show_Lead_Settled() {
  auto& lead = Lead();
  while (lead.Pending && std::chrono::steady_clock::now() < lead.Give_Up) {
    // A run asked to end meanwhile must end within its second: one more try.
    const bool ending = Signals_Termination_Pending() || Host.Termination_Requested;
    if (!ending) std::this_thread::sleep_for(std::chrono::milliseconds(Show_Lead_Retry_Ms));
    const Process_Lock lock = Hold_Process_Lock(lead.Path, nullptr);
    if (lock == Process_Lock::Taken_By_Another && !ending) continue;
    Host.Show_Lead = lock == Process_Lock::Held;
    break;
  }
  lead.Pending = false;
  return Host.Show_Lead;
}

Monitor_Plan Plan_Monitor_Shows(const std::vector<Monitor_Info>& monitors, const std::string& own,
                                const std::vector<std::string>& running) {
  Monitor_Plan plan;
  plan.Own = own;
  if (monitors.empty()) return plan;
  if (!Has_Monitor(monitors, own)) {
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor_Info& m) { return m.Primary; });
    plan.Own = (primary != monitors.end() ? *primary : monitors.front()).Name;
  }
  for (const std::string& monitor : running)
    if (monitor == plan.Own || !Has_Monitor(monitors, monitor)) plan.Stop.push_back(monitor);
  for (const Monitor_Info& m : monitors) {
    const bool covered = m.Name == plan.Own || (std::find(running.begin(), running.end(), m.Name) != running.end() &&
                                                std::find(plan.Stop.begin(), plan.Stop.end(), m.Name) == plan.Stop.end());
    if (!covered && std::find(plan.Start.begin(), plan.Start.end(), m.Name) == plan.Start.end())
      plan.Start.push_back(m.Name);
  }
  return plan;
}

void Monitor_Shows_Start(const std::vector<std::string>& switches) {
  auto& state = Shows();
  state.Switches = switches;
  const std::vector<Monitor_Info> monitors = Named_Monitors();
  auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor_Info& m) { return m.Primary; });
  if (primary == monitors.end()) primary = monitors.begin();
  if (primary != monitors.end()) {
    state.Own = primary->Name;
    // With several monitors the run's windows keep to this one.
    if (monitors.size() > 1) Desktop().Use_Monitor(state.Own);
  }
  Follow_Monitors(monitors);
  state.Watch = std::make_unique<Platform_Timer>("Monitor_Shows_Watch", Watch_Interval_Ms, Watch_Shows);
  state.Watch->Set_Enabled(true);
}

void Monitor_Shows_Stop() {
  for (auto& slot : Show_Pids) Process_Signal(slot.load(), SIGTERM);
}

void Monitor_Shows_Wait(int deadline_ms) {
  auto& state = Shows();
  if (state.Watch) state.Watch->Set_Enabled(false);
  const timespec pause{0, 10'000'000};
  for (int waited = 0;; waited += 10) {
    for (auto it = state.Shows.begin(); it != state.Shows.end();) {
      if (Process_Child_Ended(it->Pid) < 0) {
        ++it;
        continue;
      }
      Forget_Pid(it->Pid);
      it = state.Shows.erase(it);
    }
    if (state.Shows.empty()) return;
    if (waited >= deadline_ms) break;
    nanosleep(&pause, nullptr);
  }
  for (const Monitor_Show& show : state.Shows) {
    std::fprintf(stderr, "glowsaver: the show on monitor %s did not end in time; killed\n", show.Monitor.c_str());
    Process_Signal(show.Pid, SIGKILL);
    for (int tries = 0; tries < 100 && Process_Child_Ended(show.Pid) < 0; ++tries) nanosleep(&pause, nullptr);
    Forget_Pid(show.Pid);
  }
  state.Shows.clear();
}
