// The screensaver program on a machine without a display (DISPLAY and
// QT_QPA_PLATFORM unset, no X server started): a run that needs a screen ends
// at once with "no display to draw on", and an offscreen run that cannot have
// OpenGL without a display (no EGL vendor library, no Mesa driver) says so and
// fails instead of saving anything. That the headless offscreen run draws the
// same frames as under X is the gl test Show_Frames's to prove.
#include "E2e_Support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A run that cannot start ends within this time, in milliseconds: it ends
// before it loads anything, so this bound only absorbs a busy machine.
constexpr int End_Ms = 5000;

class Headless : public ::testing::Test {
 protected:
  // Starts the program with no display to reach, per-user folders and an
  // install folder of this test's own, and `env` on top (an empty value
  // removes the variable).
  std::unique_ptr<Child_Process> Start(const std::vector<std::string>& args,
                                       const std::map<std::string, std::string>& env = {}) {
    const fs::path home = Home.Path();
    const std::string store = (home / "keys.ini").string();
    Make_Own_Install_Folder((home / "install").string(), store);
    std::map<std::string, std::string> all = {
        {"DISPLAY", ""},
        {"QT_QPA_PLATFORM", ""},
        {"WAYLAND_DISPLAY", ""},
        {"XSCREENSAVER_WINDOW", ""},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"GLOWSAVER_KEY_STORE", store},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_CACHE_HOME", (home / "cache").string()},
    };
    for (const auto& [name, value] : env) all[name] = value;
    return std::make_unique<Child_Process>(Tree_Folder() + "/glowsaver", args, all);
  }

  static std::string Output(Child_Process& saver) {
    return "stdout:\n" + saver.Stdout() + "stderr:\n" + saver.Stderr();
  }

  Temp_Folder Home;
};

TEST_F(Headless, Run_That_Needs_A_Screen_Ends_At_Once_With_No_Display_To_Draw_On) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
  };
  const Case cases[] = {
      {"full_screen", {"/s"}},
      {"settings_dialog", {"/c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto saver = Start(c.Args);
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << "the run did not end at once\n" << Output(*saver);
    EXPECT_NE(saver->Exit_Code(), 0) << Output(*saver);
    EXPECT_NE(saver->Stderr().find("no display to draw on"), std::string::npos) << Output(*saver);
  }
}

TEST_F(Headless, Offscreen_Run_Without_Any_OpenGL_Says_So_And_Fails) {
  struct Case {
    const char* Name;
    std::map<std::string, std::string> Env;
  };
  const Case cases[] = {
      // GLVND's libEGL finds no vendor library: no surfaceless platform at all.
      {"no_egl_vendor", {{"__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json"}}},
      // Mesa's EGL is there but cannot load its driver: the display does not initialise.
      {"no_mesa_driver", {{"LIBGL_DRIVERS_PATH", "/nonexistent"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path frames = fs::path(Home.Path()) / c.Name;
    auto saver = Start({"--seed", "7", "--frames", "5", "--offscreen", "--size", "160x120", "--save-frames", "5",
                        "--save-dir", frames.string()},
                       c.Env);
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
    EXPECT_NE(saver->Exit_Code(), 0) << Output(*saver);
    EXPECT_NE(saver->Stderr().find("no display, and no OpenGL without one"), std::string::npos) << Output(*saver);
    EXPECT_FALSE(fs::exists(frames)) << "a run without OpenGL saved frames\n" << Output(*saver);
  }
}

} // namespace
