// Gl_Test_Support: the base of the gl test suites: an Xvfb server of the
// suite's own with Mesa's software rasteriser, and the program's Qt display
// on it, so the suite's tests get real GL contexts and real windows.
#pragma once

#include <gtest/gtest.h>

#include "E2e_Support.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "platform/Platform_Display.h"
#include "platform/Resource_Module.h"

#include <cstdlib>
#include <memory>

class Gl_Display_Test : public ::testing::Test {
 protected:
  static inline std::unique_ptr<Xvfb_Server> Server;

  // Call from the suite's SetUpTestSuite / TearDownTestSuite.
  static void Start_Display(int width, int height) {
    static int argc = 1;
    static char arg0[] = "gl_test";
    static char* argv[] = {arg0, nullptr};
    Server = std::make_unique<Xvfb_Server>(width, height);
    setenv("DISPLAY", Server->Display_Name().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // No session bus for the suite's own Qt either, as for the programs
    // the tests start: the same on a desktop that has one as without.
    setenv("DBUS_SESSION_BUS_ADDRESS", E2e_No_Session_Bus, 1);
    Desktop_Use(Make_Qt_Display(argc, argv, "Quenloth ScreenSaver"));
  }
  static void Stop_Display() {
    Desktop_Use(nullptr);
    Server.reset();
  }
  static bool Have_Qt_Display() { return dynamic_cast<Null_Display*>(&Desktop()) == nullptr; }
  // A fresh full-screen run that draws offscreen at w x h: its GL window made
  // and the context current (Shutdown_GL ends it). False when GL cannot be set up.
  static bool Open_Offscreen_Scene(int w, int h) {
    Reset_All_Variables();
    Host = Host_State{};
    All.Run_Mode_Fullscreen = True32;
    Host.Options.Offscreen = true;
    All.View_Width = w;
    All.View_Height = h;
    All.GL_Window = Create_Fullscreen_Window(w, h);
    return Setup_Pixel_Format(w, h);
  }
};
