// The GL window unit on a real context under Xvfb with llvmpipe: the show's
// window made once for its GL format, the fixed projection, the viewport of
// a zero-height window, a frame drawn smaller and scaled up, and the
// preview's movie fallback playing inside a foreign parent window.
#include <gtest/gtest.h>

#include "Gl_Test_Support.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Main_Loop_Unit.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/render/Scaled_Frame_Unit.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_GL.h"
#include "platform/Resource_Module.h"

#include <cstdlib>
#include <memory>

namespace {

class Gl_Window : public Gl_Display_Test {
 protected:
  static void SetUpTestSuite() { Start_Display(800, 600); }
  static void TearDownTestSuite() { Stop_Display(); }
  void SetUp() override {
    ASSERT_TRUE(Have_Qt_Display());
    Reset_All_Variables();
    Host = Host_State{};
  }
  // Pumps native events until `cond` holds or 5 s pass.
  bool Pump_Until(const std::function<bool()>& cond) {
    return Wait_Until([&] {
      Window_Message m;
      while (Peek_Message(m)) Dispatch_Message(m);
      return cond();
    }, 5000);
  }
};

TEST_F(Gl_Window, The_Projection_Keeps_Its_Fixed_Aspect_On_Any_Window) {
  All.Run_Mode_Fullscreen = True32;
  Host.Options.Offscreen = true;
  All.View_Width = 320;
  All.View_Height = 200; // 16:10
  All.GL_Window = Create_Fullscreen_Window(All.View_Width, All.View_Height);
  ASSERT_TRUE(Setup_Pixel_Format(All.View_Width, All.View_Height));
  ASSERT_TRUE(Gl_Is_Bound());
  GLfloat m[16];
  Gl.GetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[5] / m[0], 1.333, 1e-4) << "x is scaled by 1/aspect whatever the window's shape";
  GLint viewport[4];
  Gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 200);
  Resize_View(320, 0);
  Gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[3], 1) << "a height of 0 counts as 1";
  Gl.GetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_NEAR(m[5] / m[0], 1.333, 1e-4);
  Shutdown_GL();
  EXPECT_FALSE(Gl_Is_Bound());
}

TEST_F(Gl_Window, The_Show_Window_Is_Made_For_Its_GL_Format_And_Not_Made_Again_For_Its_Context) {
  All.Run_Mode_Fullscreen = True32;
  All.Desktop_Bpp = 24;
  All.GL_Window = Create_Fullscreen_Window(320, 200);
  ASSERT_NE(All.GL_Window, 0u);
  const uint32_t made = Desktop().X11_Window_Id(All.GL_Window);
  ASSERT_NE(made, 0u);
  ASSERT_TRUE(Setup_Pixel_Format(320, 200));
  EXPECT_EQ(Desktop().X11_Window_Id(All.GL_Window), made) << "the window was destroyed and made again";
  Shutdown_GL();
  Desktop().Destroy_Window(All.GL_Window);
}

TEST_F(Gl_Window, A_Cleared_Frame_Reads_Back_As_The_Clear_Colour) {
  All.Run_Mode_Fullscreen = True32;
  Host.Options.Offscreen = true;
  All.View_Width = 64;
  All.View_Height = 48;
  All.GL_Window = Create_Fullscreen_Window(64, 48);
  ASSERT_TRUE(Setup_Pixel_Format(64, 48));
  Gl.ClearColor(1, 0.5f, 0, 1);
  Gl.Clear(GL_COLOR_BUFFER_BIT);
  Pixel_Picture p;
  ASSERT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, p));
  ASSERT_EQ(p.Width, 64);
  ASSERT_EQ(p.Height, 48);
  // Blue, green, red: 0, 128, 255 (one step of tolerance for the half).
  EXPECT_EQ(p.Pixels[0], 0);
  EXPECT_NEAR(p.Pixels[1], 128, 1);
  EXPECT_EQ(p.Pixels[2], 255);
  Shutdown_GL();
}

TEST_F(Gl_Window, A_Frame_Drawn_Smaller_Covers_The_Whole_Window_To_Its_Edges_And_Leaves_The_State_As_It_Was) {
  All.Run_Mode_Fullscreen = True32;
  Host.Options.Offscreen = true;
  All.GL_Window = Create_Fullscreen_Window(200, 100);
  ASSERT_TRUE(Setup_Pixel_Format(200, 100));
  Gl.ClearColor(0, 0, 0, 1);
  Gl.Clear(GL_COLOR_BUFFER_BIT);
  Scaled_Frame_Use_Scale(0.5);
  int drawn_width = 0, drawn_height = 0;
  Scaled_Frame_Drawn_Size(drawn_width, drawn_height);
  EXPECT_EQ(drawn_width, 100);
  EXPECT_EQ(drawn_height, 50);
  GLfloat projection_before[16], projection_after[16];
  Gl.GetFloatv(GL_PROJECTION_MATRIX, projection_before);
  // The frame: the drawn part's left half red, its right half blue, drawn
  // with the show's depth test on.
  Scaled_Frame_Begin();
  Gl.ClearColor(1, 0, 0, 1);
  Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Gl.Enable(GL_DEPTH_TEST);
  Gl.MatrixMode(GL_PROJECTION);
  Gl.PushMatrix();
  Gl.LoadIdentity();
  Gl.MatrixMode(GL_MODELVIEW);
  Gl.PushMatrix();
  Gl.LoadIdentity();
  Gl.Color3f(0, 0, 1);
  Gl.Begin(GL_QUADS);
  Gl.Vertex2f(0, -1);
  Gl.Vertex2f(1, -1);
  Gl.Vertex2f(1, 1);
  Gl.Vertex2f(0, 1);
  Gl.End();
  Gl.PopMatrix();
  Gl.MatrixMode(GL_PROJECTION);
  Gl.PopMatrix();
  Gl.MatrixMode(GL_MODELVIEW);
  Scaled_Frame_Finish();
  Pixel_Picture p;
  ASSERT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, p));
  ASSERT_EQ(p.Width, 200);
  auto rgb = [&](int x, int y) {
    const uint8_t* px = &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes() + static_cast<size_t>(x) * 4];
    return (uint32_t{px[2]} << 16) | (uint32_t{px[1]} << 8) | px[0];
  };
  // Every corner of the window, and each half's middle, has its colour:
  // nothing of the texels beyond the drawn part shows at the edges.
  const struct {
    int X, Y;
    uint32_t Rgb;
  } points[] = {{0, 0, 0xFF0000}, {0, 99, 0xFF0000}, {199, 0, 0x0000FF}, {199, 99, 0x0000FF},
                {50, 50, 0xFF0000}, {150, 50, 0x0000FF}, {102, 0, 0x0000FF}, {97, 99, 0xFF0000}};
  for (const auto& point : points)
    EXPECT_EQ(rgb(point.X, point.Y), point.Rgb) << point.X << "," << point.Y;
  // The show's state is as it left it: its viewport at the drawn size, its
  // depth test, its projection.
  GLint viewport[4];
  Gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 100);
  EXPECT_EQ(viewport[3], 50);
  EXPECT_TRUE(Gl.IsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(Gl.IsEnabled(GL_TEXTURE_2D));
  Gl.GetFloatv(GL_PROJECTION_MATRIX, projection_after);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(projection_after[i], projection_before[i]);
  Shutdown_GL();
  EXPECT_FALSE(Scaled_Frame_Is_Scaled()) << "the next context starts at full size";
}

TEST_F(Gl_Window, A_Show_Grown_Back_To_Full_Size_Draws_Its_Frames_Over_The_Whole_Window_Again) {
  All.Run_Mode_Fullscreen = True32;
  Host.Options.Offscreen = true;
  All.GL_Window = Create_Fullscreen_Window(200, 100);
  ASSERT_TRUE(Setup_Pixel_Format(200, 100));
  // A few frames drawn smaller, then the full size again, as a machine
  // whose frames got cheaper sees it.
  Scaled_Frame_Use_Scale(0.5);
  for (int frame = 0; frame < 2; ++frame) {
    Scaled_Frame_Begin();
    Gl.ClearColor(1, 0, 0, 1);
    Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scaled_Frame_Finish();
  }
  Scaled_Frame_Use_Scale(1.0);
  EXPECT_FALSE(Scaled_Frame_Is_Scaled());
  Scaled_Frame_Begin();
  Gl.ClearColor(0, 0, 1, 1);
  Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Scaled_Frame_Finish();
  Pixel_Picture p;
  ASSERT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, p));
  ASSERT_EQ(p.Width, 200);
  ASSERT_EQ(p.Height, 100);
  // The clear reached every pixel: none keeps the red of the smaller frames.
  int stale = 0;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t* px = &p.Pixels[static_cast<size_t>(y) * p.Row_Bytes() + static_cast<size_t>(x) * 4];
      if (px[0] != 255 || px[1] != 0 || px[2] != 0) ++stale;
    }
  }
  EXPECT_EQ(stale, 0) << "pixels left from the frames drawn smaller";
  GLint viewport[4];
  Gl.GetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 200);
  EXPECT_EQ(viewport[3], 100);
  Shutdown_GL();
}

TEST_F(Gl_Window, The_Movie_Fallback_Plays_Inside_The_Preview_Parent) {
  std::string error;
  Host.Resource_Library = Resource_Module::Open(std::string(std::getenv("GLOWSAVER_TREE")) +
                                                    "/Plugins/ServiceFullSet.bioTarvik", &error);
  ASSERT_TRUE(Host.Resource_Library) << error;
  Window parent = Create_Test_Window(Server->X(), 0, 0, 320, 240, 0xFFFFFF, "control panel");
  All.Run_Mode_Preview = True32;
  All.View_Width = 320;
  All.View_Height = 240;
  Show_Flash_Fallback(static_cast<Window_Handle>(parent));
  // The white window fills with the movie's picture.
  EXPECT_TRUE(Pump_Until([&] {
    Rgb_Image shot = Capture_Window(Server->X(), parent);
    return shot.Width == 320 && shot.Fraction_Of_Color(0xFFFFFF, 8) < 0.5;
  }));
  EXPECT_NE(All.Flash_Temp_File.find("Wish916.PQ17"), std::string::npos);
  Remove_Process_Temp_Folder();
}

TEST_F(Gl_Window, The_About_Animation_Cycles_Logo_And_Movies_Inside_Its_Parent) {
  std::string error;
  Host.Resource_Library = Resource_Module::Open(std::string(std::getenv("GLOWSAVER_TREE")) +
                                                    "/Plugins/ServiceFullSet.bioTarvik", &error);
  ASSERT_TRUE(Host.Resource_Library) << error;
  for (int variant = 1; variant <= 3; ++variant) {
    SCOPED_TRACE(variant);
    Window parent = Create_Test_Window(Server->X(), 0, 0, 208, 158, 0xFFFFFF, "about page");
    EXPECT_EQ(All.About_Anim_Variant, variant);
    Play_About_Animation(static_cast<Window_Handle>(parent), 200, 150);
    EXPECT_TRUE(Pump_Until([&] {
      Rgb_Image shot = Capture_Window(Server->X(), parent);
      return shot.Width == 208 && shot.Fraction_Of_Color(0xFFFFFF, 8) < 0.5;
    }));
    Destroy_Window(Server->X(), parent);
  }
  EXPECT_EQ(All.About_Anim_Variant, 1) << "the variant cycles 1, 2, 3, 1";
  Remove_Process_Temp_Folder();
}

} // namespace
