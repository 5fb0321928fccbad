// XScreenSaver's own daemon accepts the list Screensaver_Register writes:
// with the user's ~/.xscreensaver as we wrote it, `xscreensaver-command
// -select N` (N our entry's place in the list) makes the daemon start the
// program our entry names, with --root and its window in
// $XSCREENSAVER_WINDOW. A stand-in script takes glowsaver's place (in a
// folder whose name has a space, so the entry's sh quoting is tried too):
// it writes down its arguments and environment and ends.
//
// The daemon refuses to run hacks as root: when the test runs as root, the
// daemon and its command run as the user 65534 (setpriv), with a home folder
// of the test's own. Needs xscreensaver, xscreensaver-command and setpriv.
#include "E2e_Support.h"

#include "platform/Screensaver_Registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t Test_User = 65534;

// Bounds of the waits, in milliseconds; they only absorb a busy machine.
constexpr int Daemon_Ready_Ms = 20000;
constexpr int Hack_Started_Ms = 20000;
constexpr int Command_Ms = 10000;

std::string Read_Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Screensaver_Registration_E2e : public ::testing::Test {
 protected:
  // `program` and its arguments, run as the test user when we are root.
  std::vector<std::string> As_Test_User(std::vector<std::string> command) const {
    if (geteuid() != 0) return command;
    std::vector<std::string> args = {"--reuid=" + std::to_string(Test_User), "--regid=" + std::to_string(Test_User),
                                     "--clear-groups"};
    args.insert(args.end(), command.begin(), command.end());
    return args;
  }
  std::unique_ptr<Child_Process> Start(const std::vector<std::string>& command) const {
    std::vector<std::string> args = As_Test_User(command);
    const std::string program = geteuid() == 0 ? "setpriv" : args.front();
    if (geteuid() != 0) args.erase(args.begin());
    return std::make_unique<Child_Process>(
        program, args,
        std::map<std::string, std::string>{
            {"DISPLAY", Server.Display_Name()}, {"HOME", Home}, {"XSCREENSAVER_WINDOW", ""}});
  }
  // Runs `xscreensaver-command ARGS` to its end; true when it succeeded.
  bool Command(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"xscreensaver-command"};
    command.insert(command.end(), args.begin(), args.end());
    auto process = Start(command);
    return process->Wait_Exit(Command_Ms) && process->Exit_Code() == 0;
  }
  std::string Daemon_Log() const { return "daemon log:\n" + Read_Text(Home + "/log"); }

  Xvfb_Server Server;
  Temp_Folder Folder;
  std::string Home;
};

TEST_F(Screensaver_Registration_E2e, Daemon_Starts_Our_Entry_From_The_List_Register_Wrote) {
  // Folders the test user can reach; its home its own.
  fs::permissions(Folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  Home = Folder.Path() + "/home";
  fs::create_directory(Home);
  const std::string stand_in_folder = Folder.Path() + "/stand in";
  fs::create_directory(stand_in_folder);
  const std::string stand_in = stand_in_folder + "/glowsaver";
  std::ofstream(stand_in) << "#!/bin/sh\n"
                             "{ printf 'args:'; for a in \"$@\"; do printf ' [%s]' \"$a\"; done\n"
                             "  printf '\\nwindow: %s\\nprogram: %s\\n' \"$XSCREENSAVER_WINDOW\" \"$0\"\n"
                             "} > \"$HOME/record.new\" && mv \"$HOME/record.new\" \"$HOME/record\"\n";
  fs::permissions(stand_in, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);

  // The user's settings: no fading, no splash, no lock; no list of their own.
  const std::string user_file = Home + "/.xscreensaver";
  std::ofstream(user_file) << "fade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\nlock:\t\tFalse\nmode:\t\trandom\n";
  Screensaver_Registration_Places places = Screensaver_Registration_Default_Places();
  places.User_File = user_file;
  const auto result = Screensaver_Register(stand_in, places);
  ASSERT_EQ(result.Status, Screensaver_Registration_Status::Added)
      << Screensaver_Registration_Status_Name(result.Status) << ": " << result.Reason;

  // Our entry's number in the list the daemon uses.
  const std::string written = Read_Text(user_file);
  const std::string defaults = Read_Text(places.App_Defaults);
  const auto list = Screensaver_Effective_List(written, defaults);
  ASSERT_FALSE(list.empty());
  ASSERT_TRUE(Screensaver_Hack_Runs(list.back(), stand_in));
  const std::string number = std::to_string(list.size());
  if (geteuid() == 0) {
    for (const auto& path : {Home, user_file}) ASSERT_EQ(chown(path.c_str(), Test_User, Test_User), 0) << path;
  }

  auto daemon = Start({"xscreensaver", "--no-splash", "--log", Home + "/log"});
  // The daemon takes the command once it has started.
  ASSERT_TRUE(Wait_Until(
      [&] {
        return !daemon->Running() || Command({"-select", number});
      },
      Daemon_Ready_Ms))
      << "xscreensaver-command -select " << number << " was not taken\n"
      << Daemon_Log();
  ASSERT_TRUE(daemon->Running()) << "the daemon ended\n" << daemon->Stderr() << Daemon_Log();

  const std::string record = Home + "/record";
  ASSERT_TRUE(Wait_Until([&] { return fs::exists(record); }, Hack_Started_Ms)) << "the daemon did not start our entry\n"
                                                                               << Daemon_Log();
  const std::string text = Read_Text(record);
  EXPECT_NE(text.find("args: [--root]\n"), std::string::npos) << text;
  EXPECT_NE(text.find("window: 0x"), std::string::npos) << text;
  EXPECT_NE(text.find("program: " + stand_in + "\n"), std::string::npos) << text;

  EXPECT_TRUE(Command({"-exit"})) << Daemon_Log();
  EXPECT_TRUE(daemon->Wait_Exit(Command_Ms)) << "the daemon did not end on -exit\n" << Daemon_Log();
}

}  // namespace
