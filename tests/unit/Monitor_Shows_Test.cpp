// The shows of several monitors: which monitors get a show of their own as
// monitors come and go, the display name of the show lead's lock, and the
// --monitor switch.
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Monitor_Shows.h"
#include "glowsaver/host/WinMainUnit.h"
#include "platform/File_Lock.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Names = std::vector<std::string>;

// Each case gives the monitors present, the monitor this run shows on and the monitors that
// already have a show. The expected plan names the monitor this run keeps, the monitors to start a
// show on and the shows to stop, as the cases' names and values show.
TEST(Monitor_Plan, Every_Monitor_Gets_One_Show_As_Monitors_Come_And_Go) {
  // The last field marks the primary monitor; only `left` is primary here, which is why the case
  // without `left` gets a primary `right` of its own.
  const Monitor_Info left{"left", 0, 0, 1920, 1080, true}, right{"right", 1920, 0, 1920, 1080, false},
      top{"top", 0, -1080, 1280, 1024, false};
  struct Case {
    const char* Name;
    std::vector<Monitor_Info> Monitors;
    std::string Own;
    Names Running;
    Monitor_Plan Plan;
  } cases[] = {
      {"one monitor: nothing to start", {left}, "left", {}, {"left", {}, {}}},
      {"a second monitor gets a show", {left, right}, "left", {}, {"left", {"right"}, {}}},
      {"shows already there stay", {left, right, top}, "left", {"right", "top"}, {"left", {}, {}}},
      {"a monitor plugged in during the show", {left, right, top}, "left", {"right"}, {"left", {"top"}, {}}},
      {"an unplugged monitor takes its show away", {left, top}, "left", {"right", "top"}, {"left", {}, {"right"}}},
      {"this show's monitor goes: it takes the primary in place of the show there",
       {{"right", 1920, 0, 1920, 1080, true}, top},
       "left",
       {"right", "top"},
       {"right", {}, {"right"}}},
      {"no primary left: the first monitor", {right, top}, "left", {"right", "top"}, {"right", {}, {"right"}}},
      {"no monitors at all (the display has none for a moment): nothing changes", {}, "left", {"right"}, {"left", {}, {}}},
  };
  // The case name labels any failing case, since every case runs through the same check.
  for (const Case& c : cases) EXPECT_EQ(Plan_Monitor_Shows(c.Monitors, c.Own, c.Running), c.Plan) << c.Name;
}

// A Wayland name wins over DISPLAY, but only when it is not empty, and only its last path part is
// kept. For X the screen number is dropped and each slash becomes an underscore, so `../../etc/x`
// gives `x11-.._.._etc_x`.
TEST(Show_Lead, One_Lock_Per_Display_Of_The_Session) {
  struct Case {
    const char* Wayland;
    const char* X;
    const char* Id;
  } cases[] = {
      {nullptr, ":1", "x11-:1"},
      {nullptr, ":1.0", "x11-:1"},  // the screens of one display share it
      {nullptr, ":1.1", "x11-:1"},
      {"", "localhost:10.0", "x11-localhost:10"},
      {"wayland-0", ":0", "wayland-wayland-0"},  // XWayland programs of a Wayland session
      {"/run/user/1000/wayland-1", nullptr, "wayland-wayland-1"},
      {nullptr, "../../etc/x", "x11-.._.._etc_x"},
      {nullptr, nullptr, "none"},
  };
  // Only the X name is streamed, and an empty string when it is null.
  for (const Case& c : cases) EXPECT_EQ(Session_Display_Id(c.Wayland, c.X), c.Id) << (c.X ? c.X : "");
  // The folder is passed with its trailing slash; the path is that folder, then `show-lead-`, the
  // id and `.lock`.
  EXPECT_EQ(Show_Lead_Lock_Path("/run/user/1000/glowsaver/", "x11-:1"), "/run/user/1000/glowsaver/show-lead-x11-:1.lock");
}

// A process of its own that holds the show lead of `display_id` in
// `runtime` until it is killed (or a minute has passed, so that none is ever
// left behind).
pid_t Hold_Lead_Elsewhere(const std::string& runtime, const std::string& display_id) {
  // The child reports through this pipe whether it got the lock, so the parent goes on only once
  // the lock is really held.
  int report[2];
  if (pipe(report) != 0) return -1;
  const pid_t holder = fork();
  if (holder == 0) {
    // SIGALRM's default action ends the child after 60 seconds if the parent never kills it.
    alarm(60);
    const std::string path = Show_Lead_Lock_Path(runtime + "/glowsaver/", display_id);
    const char held = Hold_Process_Lock(path, nullptr) == Process_Lock::Held ? 'y' : 'n';
    (void)!write(report[1], &held, 1);
    // The child sleeps here, keeping the lock until a signal ends it.
    if (held == 'y') pause();
    // `_exit` leaves the child without running the test framework's exit handlers, which belong to
    // the parent.
    _exit(0);
  }
  // With its own write end closed, the parent's read returns 0 instead of blocking if the child
  // dies without writing.
  close(report[1]);
  char held = 0;
  const bool ok = read(report[0], &held, 1) == 1 && held == 'y';
  close(report[0]);
  // A child that failed to take the lock exits at once after writing 'n', so it is reaped here and
  // not left behind.
  if (!ok) waitpid(holder, nullptr, 0);
  return ok ? holder : -1;
}

// SIGKILL cannot be caught, and the wait reaps the child, so its lock is released before the
// caller checks the lead again.
void End(pid_t holder) {
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

TEST(Show_Lead, A_Run_Takes_It_When_The_Show_Holding_It_Ends_Meanwhile_But_A_Monitors_Show_Never_Waits) {
  const Scratch_Folder runtime;
  // The lock lives in `glowsaver` under the runtime folder, as in `Hold_Lead_Elsewhere`, so that
  // folder must exist first.
  ASSERT_EQ(mkdir((runtime.Path + "/glowsaver").c_str(), 0700), 0);
  setenv("XDG_RUNTIME_DIR", runtime.Path.c_str(), 1);
  // Without WAYLAND_DISPLAY the display id comes from DISPLAY alone, the same id the holder was
  // given.
  unsetenv("WAYLAND_DISPLAY");
  struct Case {
    const char* Name;
    const char* Display;  // one each: a lead this process takes stays taken
    bool Started_For_Monitor;
    bool Holder_Ends;
    bool Lead;
  } cases[] = {
      // XScreenSaver asks the last hack to end and starts the next at once.
      {"the holder ends while this run loads", ":51", false, true, true},
      {"the holder goes on", ":52", false, false, false},
      {"a show started for a monitor", ":53", true, true, false},
  };
  for (const Case& c : cases) {
    setenv("DISPLAY", c.Display, 1);
    const pid_t holder = Hold_Lead_Elsewhere(runtime.Path, Session_Display_Id(nullptr, c.Display));
    ASSERT_GT(holder, 0) << c.Name;
    // Set first, so the next check shows that `Take_Show_Lead` cleared it while another process
    // holds the lock.
    Host.Show_Lead = true;
    Take_Show_Lead(c.Started_For_Monitor);
    EXPECT_FALSE(Host.Show_Lead) << c.Name;
    // In the first and third cases the holder is gone before the lead is settled; only a run not
    // started for a monitor then takes it.
    if (c.Holder_Ends) End(holder);
    EXPECT_EQ(Show_Lead_Settled(), c.Lead) << c.Name;
    EXPECT_EQ(Host.Show_Lead, c.Lead) << c.Name;
    // A holder that goes on is ended only after the check, so it holds the lock the whole time.
    if (!c.Holder_Ends) End(holder);
  }
  // The environment is cleared and `Show_Lead` set back, so later tests see none of this test's
  // display or runtime folder.
  unsetenv("XDG_RUNTIME_DIR");
  unsetenv("DISPLAY");
  Host.Show_Lead = true;
}

TEST(Monitor_Switch, Names_The_One_Monitor_Of_A_Run) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"--monitor=HDMI-1", "/s"}, {"--monitor", "HDMI-1", "/s"}}) {
    Run_Options o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(Parse_Run_Options(arguments, nullptr, o, rest, &error)) << error;
    EXPECT_EQ(o.Monitor, "HDMI-1");
    // Both the joined and the split form consume the switch and its value, and leave `/s` for the
    // caller.
    EXPECT_EQ(rest, Names{"/s"});
  }
  // A switch without a value and one with an empty value are both refused, and the error names the
  // switch.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{{"--monitor"}, {"--monitor="}}) {
    Run_Options o;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_FALSE(Parse_Run_Options(bad, nullptr, o, rest, &error));
    EXPECT_NE(error.find("--monitor"), std::string::npos);
  }
}

}  // namespace
