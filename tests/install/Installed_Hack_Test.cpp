// XScreenSaver's own daemon runs the installed hack: the user's
// ~/.xscreensaver lists P/libexec/xscreensaver/glowsaver --root (the entry
// a user or the settings program makes for an installed hack), and
// `xscreensaver-command -select 1` makes the daemon blank the screen with
// it. The screen then shows the show's frames, drawn by a process started
// from that path that runs the installed program; -exit ends the daemon and
// the hack.
//
// The daemon refuses to run hacks as root: when the tests run as root, the
// daemon and its command run as the user 65534 (Install_Support.h). Needs
// xscreensaver, xscreensaver-command and setpriv.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's None and Bool macros break its headers.
#include <X11/Xlib.h>

#include "Install_Support.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace install_test;

// Bounds of the waits, in milliseconds; they only absorb a busy machine
// (software GL on two cores: the hack's first frames take seconds).
constexpr int Daemon_Ready_Ms = 20000;
constexpr int Hack_Started_Ms = 20000;
constexpr int Frames_Ms = 30000;
constexpr int Command_Ms = 10000;

std::string Read_Text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The arguments a process was started with; empty once it has gone.
std::vector<std::string> Command_Line(int pid) {
  const std::string text = Read_Text("/proc/" + std::to_string(pid) + "/cmdline");
  std::vector<std::string> args;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\0', start);
    args.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return args;
}

// The running processes (not zombies) whose first argument is `program`.
std::vector<int> Processes_Started_As(const std::string& program) {
  std::vector<int> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const int pid = std::stoi(name);
    const auto args = Command_Line(pid);
    if (!args.empty() && args.front() == program) found.push_back(pid);
  }
  return found;
}

class Installed_Hack : public ::testing::Test {
 protected:
  std::unique_ptr<Child_Process> Start(const std::vector<std::string>& command) const {
    return Start_As_User(command, User.Environment(Server.Display_Name()));
  }
  // Runs `xscreensaver-command ARGS` to its end; true when it succeeded.
  bool Command(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"xscreensaver-command"};
    command.insert(command.end(), args.begin(), args.end());
    auto process = Start(command);
    return process->Wait_Exit(Command_Ms) && process->Exit_Code() == 0;
  }
  std::string Daemon_Log() const { return "\ndaemon log:\n" + Read_Text(User.Home() / "log"); }

  // The software rasteriser draws a smaller screen sooner.
  Xvfb_Server Server{640, 480};
  User_Home User;
};

TEST_F(Installed_Hack, Daemon_Runs_The_Installed_Hack_Which_Draws_The_Show) {
  const std::string hack = Prefix() + "/libexec/xscreensaver/glowsaver";
  // The user's settings: no fading, no splash, no lock; one display mode,
  // the installed hack (its path quoted for the shell that runs it).
  const fs::path settings = User.Home() / ".xscreensaver";
  std::ofstream(settings) << "fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\nlock:\t\tFalse\nmode:\t\tone\n"
                             "selected:\t0\nprograms:\t\t\"Glowsaver\" '"
                          << hack << "' --root\n";
  if (geteuid() == 0) {
    ASSERT_EQ(chown(settings.c_str(), Test_User, Test_User), 0);
  }

  auto daemon = Start({"xscreensaver", "--no-splash", "--log", (User.Home() / "log").string()});
  // The daemon takes the command once it has started.
  ASSERT_TRUE(Wait_Until(
      [&] {
        return !daemon->Running() || Command({"-select", "1"});
      },
      Daemon_Ready_Ms))
      << "xscreensaver-command -select 1 was not taken" << Daemon_Log();
  ASSERT_TRUE(daemon->Running()) << "the daemon ended\n" << daemon->Stderr() << Daemon_Log();

  // The hack runs from the path the list names, and it is the installed program.
  std::vector<int> hacks;
  ASSERT_TRUE(Wait_Until([&] { return !(hacks = Processes_Started_As(hack)).empty(); }, Hack_Started_Ms))
      << "the daemon started no process from " << hack << Daemon_Log();
  // One hack runs: a hack the daemon replaced at once (a -select it took
  // twice while it started up) is gone within its second.
  ASSERT_TRUE(Wait_Until([&] { return (hacks = Processes_Started_As(hack)).size() == 1; }, Command_Ms))
      << hacks.size() << " processes started from " << hack << Daemon_Log();
  std::error_code error;
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(hacks[0]) + "/exe", error),
            fs::canonical(Prefix() + "/bin/glowsaver"));
  EXPECT_EQ(Command_Line(hacks[0]), (std::vector<std::string>{hack, "--root"}));

  Show_Watch screen(Server.X(), DefaultRootWindow(Server.X()));
  EXPECT_TRUE(Wait_Until([&] { return screen.Look(); }, Frames_Ms))
      << "the screen never showed the show's frames" << Keep_Shot(screen.Last(), "xscreensaver") << Daemon_Log();

  EXPECT_TRUE(Command({"-exit"})) << Daemon_Log();
  EXPECT_TRUE(daemon->Wait_Exit(Command_Ms)) << "the daemon did not end on -exit" << Daemon_Log();
  EXPECT_TRUE(Wait_Until([&] { return Processes_Started_As(hack).empty(); }, Command_Ms))
      << "the hack still runs after the daemon's end" << Daemon_Log();
}

}  // namespace
