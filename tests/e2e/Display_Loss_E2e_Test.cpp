// A run whose X server goes away under it, as at a logout or when the server
// crashes: in each mode a desktop runs it in, it ends once, quietly, with
// exit code 1 and one line on stderr, its music playing until then, nothing
// of the run left behind and the settings file as it was.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace glowsaver_e2e;

enum class Run_Kind { Full_Screen, Xscreensaver_Window, Settings_Dialog };

struct Loss_Case {
  const char* Name;
  std::vector<std::string> Args;
  Run_Kind Kind;
};

void PrintTo(const Loss_Case& c, std::ostream* out) { *out << c.Name; }

class Display_Loss : public Glowsaver, public ::testing::WithParamInterface<Loss_Case> {};

// The processes of process group `group` but its leader (which the test
// reaps only at its end), "pid name" each, one a line.
std::string Group_Processes(pid_t group) {
  std::string found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = Read_File(entry.path() / "stat");
    const size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    int pid = 0, parent = 0, pgrp = 0;
    char state = 0;
    if (std::sscanf(stat.c_str() + name_end + 1, " %c %d %d", &state, &parent, &pgrp) != 3 || pgrp != group) continue;
    pid = std::atoi(stat.c_str());
    if (pid == group) continue;
    found += std::to_string(pid) + " " + stat.substr(stat.find('(') + 1, name_end - stat.find('(') - 1) + "\n";
  }
  return found;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST_P(Display_Loss, The_Run_Ends_Once_With_Exit_Code_1_And_Leaves_Nothing_Behind) {
  const Loss_Case& c = GetParam();
  Use_Own_Install_Folder();
  // Music on, through SDL's disk driver: the sound engine's threads run
  // when the server goes.
  std::map<std::string, std::string> env = {{"SDL_AUDIODRIVER", "disk"},
                                            {"SDL_DISKAUDIOFILE", Home.Path() + "/sound.raw"}};
  std::unique_ptr<Child_Process> run;
  if (c.Kind == Run_Kind::Xscreensaver_Window) {
    const Window host = Create_Test_Window(X, 0, 0, 400, 300, White, "e2e xscreensaver window");
    env["XSCREENSAVER_WINDOW"] = Hex(host);
    run = Start(c.Args, env);
    ASSERT_TRUE(Wait_Drawn(host, *run)) << Output(*run);
  } else if (c.Kind == Run_Kind::Full_Screen) {
    run = Start(c.Args, env);
    ASSERT_TRUE(Wait_Fullscreen_Window(*run)) << Output(*run);
    ASSERT_TRUE(Wait_Run_Progress(*run)) << Output(*run);
  } else {
    run = Start(c.Args, env);
    ASSERT_TRUE(Wait_Window_Named(*run, "Quenloth ScreenSaver Settings")) << Output(*run);
  }
  const fs::path settings = fs::path(Install_Folder()) / "Config.navigator";
  const bool had_settings = fs::exists(settings);
  const std::string settings_before = had_settings ? Read_File(settings) : "";
  const fs::path run_folder = Cache_Folder() / "glowsaver" / ("run-" + std::to_string(run->Pid()));

  Server.Stop();
  ASSERT_TRUE(run->Wait_Exit(End_Ms)) << "still running after its X server went\n" << Output(*run);
  EXPECT_EQ(run->Exit_Code(), 1) << "(a negative code is the signal that ended it)\n" << Output(*run);
  const std::string err = run->Stderr();
  EXPECT_EQ(Count(err, "the display went away"), 1u) << Output(*run);
  for (const char* noise : {"XIO", "connection broke (error", "terminate", "malloc", "Aborted"})
    EXPECT_EQ(err.find(noise), std::string::npos) << noise << "\n" << Output(*run);
  EXPECT_FALSE(fs::exists(run_folder)) << run_folder;
  EXPECT_EQ(fs::exists(settings), had_settings);
  if (had_settings) {
    EXPECT_EQ(Read_File(settings), settings_before) << "the settings changed";
  }
  // Nothing of the run's process group stays behind.
  EXPECT_TRUE(Wait_Until([&] { return Group_Processes(run->Pid()).empty(); }, End_Ms))
      << "a process of the run's group still runs:\n" << Group_Processes(run->Pid());
}

INSTANTIATE_TEST_SUITE_P(Runs, Display_Loss,
                         ::testing::Values(Loss_Case{"full_screen", {"/s"}, Run_Kind::Full_Screen},
                                           Loss_Case{"xscreensaver_root", {"-root"}, Run_Kind::Xscreensaver_Window},
                                           Loss_Case{"settings_dialog", {"/c"}, Run_Kind::Settings_Dialog}),
                         [](const ::testing::TestParamInfo<Loss_Case>& info) { return std::string(info.param.Name); });

}  // namespace
