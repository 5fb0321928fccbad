// The installed programs run from their prefix as a user of a system-wide
// install meets them: P/bin/glowsaver full screen and as XScreenSaver's
// preview inside a window it is given, P/bin/saverdeck with its window, each
// with a home and XDG folders of the test's own and a prefix it may not
// write to (Install_Support.h). They find their data (and their icon) in
// P/share, keep what they write in the user's folders and write nothing into
// the prefix. And both programs' command-line conventions: --help, -h,
// --version and an unknown switch, answered without a display. And user
// folders that cannot be used: XDG folders naming a file, no HOME.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's None and Bool macros break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"
#include "Install_Support.h"

#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace install_test;
using glowsaver_e2e::Hex;
using glowsaver_e2e::Show_Ms;
using glowsaver_e2e::Sigterm_Ms;

// The manager's window: its title, and its size once it has grown.
const std::string Deck_Title = "Tarvik RovoduRazoze ZIZEZIV";
constexpr int Deck_Width = 789, Deck_Height = 554;
// The manager's skin (brushed steel, glass, ornaments) has far more colours
// than a window the toolkit fills plain.
constexpr size_t Deck_Skin_Least_Colours = 1000;
// Longest wait for a run to end once asked to, or for an answer on the
// command line, milliseconds; it only absorbs a busy machine.
constexpr int End_Ms = 5000;

// The e2e fixture of the saver gives the server, its waits for the
// program's windows and the reports of a run; the programs come from the
// prefix instead of the build's tree, as the user the prefix is not writable
// for.
class Installed_Programs : public glowsaver_e2e::Glowsaver {
 protected:
  void SetUp() override { Prefix_Before = Entries_Under(Prefix()); }
  void TearDown() override {
    const auto after = Entries_Under(Prefix());
    std::string changed;
    for (const auto& [path, what] : after) {
      auto was = Prefix_Before.find(path);
      if (was == Prefix_Before.end() || was->second != what) changed += "  " + path + "\n";
    }
    for (const auto& [path, what] : Prefix_Before) {
      if (!after.count(path)) changed += "  " + path + " (gone)\n";
    }
    EXPECT_EQ(changed, "") << "the run wrote into the installed prefix";
  }

  std::unique_ptr<Child_Process> Start_Installed(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> command = {Prefix() + "/bin/" + program};
    command.insert(command.end(), args.begin(), args.end());
    return Start_As_User(command, User.Environment(Server.Display_Name()));
  }

  User_Home User;
  std::map<std::string, std::string> Prefix_Before;
};

TEST_F(Installed_Programs, Full_Screen_Run_Draws_And_Keeps_Its_Settings_In_The_User_Data_Folder) {
  auto saver = Start_Installed("glowsaver", {});
  ASSERT_TRUE(Wait_Fullscreen_Window(*saver)) << "no full-screen window\n" << Output(*saver);
  Show_Watch screen(X, DefaultRootWindow(X));
  EXPECT_TRUE(Wait_Until([&] { return screen.Look() || !saver->Running(); }, Show_Ms) && saver->Running())
      << "the screen never showed the show's frames" << Keep_Shot(screen.Last(), "full-screen") << "\n"
      << Output(*saver);

  saver->Signal(SIGTERM);
  ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << "still running after SIGTERM\n" << Output(*saver);
  EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
  // The orderly end wrote the settings into the user's own install folder.
  EXPECT_TRUE(fs::is_regular_file(User.Data() / "glowsaver" / "Config.navigator")) << Output(*saver);
  // Its Info/ offers the installed help page and its pictures, where Help opens them.
  const fs::path info = User.Data() / "glowsaver" / "Info";
  for (const auto& entry : fs::directory_iterator(Prefix() + "/share/glowsaver/Info"))
    EXPECT_TRUE(fs::is_regular_file(info / entry.path().filename())) << "not offered: " << entry.path().filename();
  EXPECT_TRUE(fs::is_regular_file(info / "help.html"));
}

TEST_F(Installed_Programs, Preview_With_Window_Id_Draws_Into_The_Given_Window) {
  const Window host = Create_Test_Window(X, 100, 100, 320, 240, glowsaver_e2e::White, "install preview host");
  auto saver = Start_Installed("glowsaver", {"--root", "--window-id", Hex(host)});
  Show_Watch preview(X, host);
  EXPECT_TRUE(Wait_Until([&] { return preview.Look() || !saver->Running(); }, Show_Ms) && saver->Running())
      << "the given window never showed the show's frames" << Keep_Shot(preview.Last(), "preview") << "\n"
      << Output(*saver);

  saver->Signal(SIGTERM);
  ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << "still running after SIGTERM\n" << Output(*saver);
  EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
  // A preview saves nothing.
  EXPECT_FALSE(fs::exists(User.Data() / "glowsaver" / "Config.navigator"));
}

TEST_F(Installed_Programs, Saverdeck_Opens_Its_Skinned_Window_And_Ends_On_Sigterm) {
  auto deck = Start_Installed("saverdeck", {});
  Rgb_Image shot;
  Window shown = 0;
  EXPECT_TRUE(Wait_Until(
                  [&] {
                    for (Window window : Find_Windows_By_Name(X, Deck_Title, true)) {
                      const Window_Rect where = Window_Geometry(X, window);
                      if (where.Width != Deck_Width || where.Height != Deck_Height) continue;
                      shot = Capture_Window(X, window);
                      shown = window;
                      if (install_test::Colour_Count(shot) >= Deck_Skin_Least_Colours) return true;
                    }
                    return !deck->Running();
                  },
                  Show_Ms) &&
              deck->Running())
      << "no window \"" << Deck_Title << "\" of full size showing its skin" << Keep_Shot(shot, "saverdeck") << "\n"
      << Output(*deck);
  // Its icon is the one installed in share/icons/hicolor/: every size there,
  // not the few the program carries for when the files are missing.
  EXPECT_EQ(Window_Icons(X, shown).size(), 8u);
  // The movies shipped in the prefix are offered in the user's own folder.
  EXPECT_TRUE(fs::exists(User.Data() / "Tarvik" / "RovoduRazoze ZIZEZIV" / "data" / "stub" / "nightish.swf"));

  deck->Signal(SIGTERM);
  ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << "still running after SIGTERM\n" << Output(*deck);
  EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
}

// ---- The command line, without a display: a user on a terminal asks the
// programs what they take and which version they are.

TEST(Installed_Command_Line, Help_Version_And_Unknown_Switches_Answer_Without_A_Display) {
  const std::vector<std::string> saver_switches = {"/s",          "/p",          "/c",        "--root",
                                                   "--window-id", "--fps",       "--monitor", "--seed",
                                                   "--frames",    "--offscreen", "--help",    "--version"};
  const std::vector<std::string> deck_switches = {"/p", "--help", "--version"};
  struct Case {
    const char* Name;
    std::string Program;
    std::string Switch;
    int Exit_Code;
    // Texts the usage on stdout names; empty for the other cases.
    std::vector<std::string> Usage;
  };
  const Case cases[] = {
      {"glowsaver_help", "glowsaver", "--help", 0, saver_switches},
      {"glowsaver_h", "glowsaver", "-h", 0, saver_switches},
      {"glowsaver_version", "glowsaver", "--version", 0, {}},
      {"glowsaver_unknown", "glowsaver", "--bogus", 2, {}},
      {"saverdeck_help", "saverdeck", "--help", 0, deck_switches},
      {"saverdeck_h", "saverdeck", "-h", 0, deck_switches},
      {"saverdeck_version", "saverdeck", "--version", 0, {}},
      {"saverdeck_unknown", "saverdeck", "--bogus", 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Child_Process run(Prefix() + "/bin/" + c.Program, {c.Switch}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    ASSERT_TRUE(run.Wait_Exit(End_Ms)) << "no answer to " << c.Switch;
    EXPECT_EQ(run.Exit_Code(), c.Exit_Code) << "stdout:\n" << run.Stdout() << "stderr:\n" << run.Stderr();
    if (c.Switch == "--bogus") {
      EXPECT_EQ(run.Stdout(), "");
      const std::string error = run.Stderr();
      EXPECT_TRUE(error.find('\n') == error.size() - 1 && error.find("--bogus") != std::string::npos)
          << "not one line naming the switch:\n"
          << error;
    } else if (c.Switch == "--version") {
      EXPECT_EQ(run.Stdout(), c.Program + " " GLOWSAVER_VERSION "\n");
      EXPECT_EQ(run.Stderr(), "");
    } else {
      const std::string usage = run.Stdout();
      for (const std::string& name : c.Usage)
        EXPECT_NE(usage.find(name), std::string::npos) << name << " in\n" << usage;
      EXPECT_EQ(run.Stderr(), "");
    }
  }
}

// ---- User folders the environment gives wrong: an offscreen run (no
// display needed) with an XDG folder naming a file, or without HOME.

// A short offscreen run of the installed saver as the test user, in `home`
// with `env` on top (an empty value removes the variable).
std::unique_ptr<Child_Process> Start_Offscreen(const User_Home& home, const std::map<std::string, std::string>& env) {
  auto all = home.Environment("");
  all["WAYLAND_DISPLAY"] = "";
  all["QT_QPA_PLATFORM"] = "";
  for (const auto& [name, value] : env) all[name] = value;
  return Start_As_User(
      {Prefix() + "/bin/glowsaver", "--seed", "1", "--frames", "2", "--offscreen", "--size", "160x120"}, all);
}

std::string Output(Child_Process& run) { return "stdout:\n" + run.Stdout() + "stderr:\n" + run.Stderr(); }

// A folder that cannot be used is named with why and what set it. The data
// folder has no safe stand-in: the run ends (not with the reinstall message,
// the installed data is whole). The cache folder has one: the run goes on in
// the runtime folder, and says so.
TEST(Installed_User_Folders, An_Xdg_Folder_Naming_A_File_Is_Named_And_The_Cache_Falls_Back_To_The_Runtime_Folder) {
  struct Case {
    const char* Name;
    const char* Variable;  // set to a file
    bool Runtime;          // XDG_RUNTIME_DIR set
    int Exit_Code;
    const char* Folder;  // the folder named unusable
    std::string Then;    // said after the folder's reason
  };
  const Case cases[] = {
      {"data_home_a_file", "XDG_DATA_HOME", true, 1, "data", ""},
      {"cache_home_a_file", "XDG_CACHE_HOME", true, 0, "cache", "; the run's files go to "},
      {"cache_home_a_file_and_no_runtime_folder", "XDG_CACHE_HOME", false, 1, "cache",
       ", and XDG_RUNTIME_DIR names no folder to use instead"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    User_Home home;
    const fs::path file = home.Home() / "a-file";
    std::ofstream(file) << "not a folder";
    std::map<std::string, std::string> env = {{c.Variable, file.string()}};
    if (!c.Runtime) env["XDG_RUNTIME_DIR"] = "";
    auto saver = Start_Offscreen(home, env);
    ASSERT_TRUE(saver->Wait_Exit(glowsaver_e2e::Show_Ms)) << "the run did not end\n" << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), c.Exit_Code) << Output(*saver);
    const std::string said = "glowsaver: the " + std::string(c.Folder) + " folder " + file.string() +
                             "/glowsaver/ cannot be used: Not a directory (" + c.Variable + ")" + c.Then;
    EXPECT_NE(saver->Stderr().find(said), std::string::npos) << "not said: " << said << "\n" << Output(*saver);
    EXPECT_EQ(saver->Stderr().find("MISSING"), std::string::npos) << Output(*saver);
    if (c.Exit_Code == 0) {
      EXPECT_NE(saver->Stderr().find(c.Then + (home.Runtime() / "glowsaver" / "run-").string()), std::string::npos)
          << Output(*saver);
      EXPECT_TRUE(fs::is_directory(home.Runtime() / "glowsaver")) << "the run's folder was not in the runtime folder";
    }
  }
}

// Without HOME the user's folders are under the home the password database
// gives (never /tmp, where another user could have placed links first);
// without one there either, both programs refuse with one line. The test
// user's home must not be the tests' own: run as root only.
TEST(Installed_User_Folders, Without_Home_The_Password_Database_Home_Is_Used_Or_The_Programs_Refuse) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as a user whose home is not the tests' own";
  const std::map<std::string, std::string> no_home = {{"HOME", ""},
                                                      {"XDG_CONFIG_HOME", ""},
                                                      {"XDG_DATA_HOME", ""},
                                                      {"XDG_CACHE_HOME", ""},
                                                      {"XDG_RUNTIME_DIR", ""},
                                                      {"DISPLAY", ""},
                                                      {"WAYLAND_DISPLAY", ""},
                                                      {"QT_QPA_PLATFORM", ""},
                                                      {"GLOWSAVER_KEY_STORE", ""},
                                                      {"LIBGL_ALWAYS_SOFTWARE", "1"}};
  {
    SCOPED_TRACE("the test user's home from the password database");
    const passwd* entry = getpwuid(Test_User);
    ASSERT_NE(entry, nullptr);
    const std::string passwd_home = entry->pw_dir;
    ASSERT_FALSE(fs::is_directory(passwd_home)) << "the test user's home exists: the run would write there";
    User_Home home;
    auto saver = Start_Offscreen(home, no_home);
    ASSERT_TRUE(saver->Wait_Exit(glowsaver_e2e::Show_Ms)) << "the run did not end\n" << Output(*saver);
    // That home does not exist: the run names the folder under it and ends.
    EXPECT_EQ(saver->Exit_Code(), 1) << Output(*saver);
    const std::string said = "glowsaver: the data folder " + passwd_home + "/.local/share/glowsaver/ cannot be used: ";
    EXPECT_NE(saver->Stderr().find(said), std::string::npos) << "not said: " << said << "\n" << Output(*saver);
    EXPECT_NE(saver->Stderr().find("(the password database's home)"), std::string::npos) << Output(*saver);
    EXPECT_EQ(saver->Stderr().find("/tmp/"), std::string::npos) << Output(*saver);
  }
  // A user id the password database does not know.
  uid_t stranger = 54321;
  while (getpwuid(stranger)) ++stranger;
  for (const std::string program : {"glowsaver", "saverdeck"}) {
    SCOPED_TRACE(program + " as a user with no home");
    std::vector<std::string> args = {"--reuid=" + std::to_string(stranger), "--regid=" + std::to_string(stranger),
                                     "--clear-groups", Prefix() + "/bin/" + program};
    if (program == "glowsaver") args.insert(args.end(), {"--seed", "1", "--frames", "2", "--offscreen"});
    Child_Process run("setpriv", args, no_home);
    ASSERT_TRUE(run.Wait_Exit(End_Ms)) << "no answer\n" << Output(run);
    EXPECT_EQ(run.Exit_Code(), 1) << Output(run);
    EXPECT_EQ(run.Stderr(), program +
                                ": no home folder: HOME is not set and the password database has no home for "
                                "the user id " +
                                std::to_string(stranger) + "\n");
  }
}

}  // namespace
