// The text overlays on a real context (Mesa llvmpipe under an Xvfb of the
// test's own), two ways.
//
// The real program in its deterministic mode (fixed seed, virtual clock,
// offscreen at 640x480, the calm show of the key tests) gets F1, D, F and T
// after chosen frames, each key twice. Once a slide in has ended, every area
// of the overlay's lines has changed and nothing else of the frame differs
// from the same frame of a run without presses, bit for bit: both runs are
// drawn by the same program on the same rasteriser from the same state. Once
// the slide out has ended, the frame is the one without presses again. A
// failing comparison leaves both frames in the build folder
// (overlays-actual/).
//
// Composed here, with small textures the test makes: the texts after the
// help panel are blended (the panel leaves blending on for them), and in
// credits mode the three credit lines are drawn over the scene in place of
// every other overlay, in a preview too.
#include <gtest/gtest.h>

#include "Gl_Test_Support.h"
#include "Glowsaver_Fixture.h"
#include "Overlays_Slid_In.h"
#include "Saver_Frames.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/render/Compose_Frame_Unit.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/render/Tunnel_Unit.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_GL.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using glowsaver_e2e::Overlay_Area;

// ---- The overlays' keys in the deterministic run ----------------------------

constexpr int Frame_Width = 640;
constexpr int Frame_Height = 480;
// The first press comes after this frame; the calm show is still fading in
// then, which changes nothing for the overlays.
constexpr int First_Press = 20;
// Frames from a press to the end of its slide in: the longest, the help
// panel's resolution line, takes 115 ticks of the 15.625 ms timer grid, and
// a timer ticks at most once per 16 ms frame.
constexpr int Slide_In_Frames = 140;
// Frames from the second press to the end of the slide out: the longest, the
// help panel's rise back up, takes 77 ticks.
constexpr int Slide_Out_Frames = 100;

struct Overlay_Key {
  const char* Name;
  int Key;  // virtual-key code
  std::vector<Overlay_Area> Areas;
};

// In this order: each key's second press ends with all keys ready, and T
// finds the clock hidden again, so it shows the clock rather than hiding it.
std::vector<Overlay_Key> Overlay_Keys() {
  using namespace glowsaver_e2e;
  return {
      {"F1_help_panel", 112, {Help_Panel_Area, Resolution_Area, Panel_Rate_Area}},
      {"D_clock_with_date", 68, {Clock_Area, Date_Area, Rate_Area}},
      {"F_frame_rate", 70, {Rate_Area}},
      {"T_clock_without_date", 84, {Clock_Area}},
  };
}

// The frames of key k: its first press after Press(k), the slide in over by
// Shown(k) (the second press follows that frame), the slide out by Gone(k).
int Press(size_t k) { return First_Press + static_cast<int>(k) * (Slide_In_Frames + Slide_Out_Frames + 10); }
int Shown(size_t k) { return Press(k) + Slide_In_Frames; }
int Gone(size_t k) { return Shown(k) + Slide_Out_Frames; }

int Largest_Difference(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

class Overlays_Key_Frames : public ::testing::Test {
 protected:
  // Runs the saver in deterministic mode with `presses` ("frame:key,..."),
  // saving `frames`; each run has an install folder of its own with the calm
  // show's settings.
  std::map<int, QImage> Run_Saver(const std::string& run, const std::string& presses, const std::vector<int>& frames) {
    const fs::path root = fs::path(Home.Path()) / run;
    const std::string store = (root / "keys.ini").string();
    Make_Own_Install_Folder((root / "install").string(), store);
    std::ofstream(root / "install" / "Config.navigator", std::ios::binary) << glowsaver_e2e::Still_Show_Settings;
    return Run_Deterministic_Saver(run, root, Server.Display_Name(), Frame_Width, Frame_Height, presses, frames);
  }

  // Keeps both frames for a look, and says where.
  static std::string Keep(const std::string& name, const QImage& with, const QImage& without) {
    const fs::path actual = GLOWSAVER_ACTUAL_DIR;
    fs::create_directories(actual);
    with.save((actual / (name + ".png")).string().c_str(), "PNG");
    without.save((actual / (name + "-without-presses.png")).string().c_str(), "PNG");
    return "; both frames are in " + actual.string();
  }

  Xvfb_Server Server{Frame_Width, Frame_Height};
  Temp_Folder Home;
};

TEST_F(Overlays_Key_Frames, Each_Key_Shows_Its_Lines_In_Their_Places_And_Nothing_Else_And_Takes_Them_Away) {
  const std::vector<Overlay_Key> keys = Overlay_Keys();
  std::string presses;
  std::vector<int> frames;
  for (size_t k = 0; k < keys.size(); ++k) {
    for (int n : {Press(k), Shown(k)})
      presses += (presses.empty() ? "" : ",") + std::to_string(n) + ":" + std::to_string(keys[k].Key);
    frames.insert(frames.end(), {Shown(k), Gone(k)});
  }
  const std::map<int, QImage> without = Run_Saver("without-presses", "", frames);
  const std::map<int, QImage> with = Run_Saver("with-presses", presses, frames);
  if (without.size() != frames.size() || with.size() != frames.size()) return;  // reported by Run_Saver

  for (size_t k = 0; k < keys.size(); ++k) {
    const Overlay_Key& key = keys[k];
    SCOPED_TRACE(key.Name);
    // Shown: each area holds the overlay's lines; outside them nothing differs.
    const QImage& a = with.at(Shown(k));
    const QImage& b = without.at(Shown(k));
    std::vector<long> in_area(key.Areas.size(), 0), area_pixels(key.Areas.size(), 0);
    long outside = 0;
    for (int y = 0; y < Frame_Height; ++y)
      for (int x = 0; x < Frame_Width; ++x) {
        const int d = Largest_Difference(a.pixel(x, y), b.pixel(x, y));
        bool inside = false;
        for (size_t i = 0; i < key.Areas.size(); ++i)
          if (key.Areas[i].Contains(x, y, Frame_Width, Frame_Height)) {
            inside = true;
            ++area_pixels[i];
            in_area[i] += d > glowsaver_e2e::Text_Levels;
          }
        outside += !inside && d > 0;
      }
    bool failed = outside > 0;
    EXPECT_EQ(outside, 0) << "pixels outside the overlay's areas differ in frame " << Shown(k);
    for (size_t i = 0; i < key.Areas.size(); ++i) {
      const double share = static_cast<double>(in_area[i]) / static_cast<double>(area_pixels[i]);
      failed |= share < key.Areas[i].Least_Share;
      EXPECT_GE(share, key.Areas[i].Least_Share) << key.Areas[i].Name << " in frame " << Shown(k);
    }
    if (failed) ADD_FAILURE() << Keep(std::string(key.Name) + "-shown", a, b);
    // Gone: the frame is the one without presses again.
    const QImage& c = with.at(Gone(k));
    const QImage& e = without.at(Gone(k));
    if (c != e)
      ADD_FAILURE() << "frame " << Gone(k) << " still differs after the slide out"
                    << Keep(std::string(key.Name) + "-gone", c, e);
  }
}

// ---- Composed here -----------------------------------------------------------

using Rgb = std::array<int, 3>;

constexpr int Tolerance = 3;  // colour levels
// Every texel of the font strip made here: black, alpha 235 of 255, so it
// passes the alpha test (above 0.9) and, when blended, lets 20 of 255 of
// the scene show through.
constexpr int Glyph_Alpha = 235;

class Overlays_Gl : public Gl_Display_Test {
 protected:
  static void SetUpTestSuite() { Start_Display(Width, Height); }
  static void TearDownTestSuite() { Stop_Display(); }
  void SetUp() override {
    ASSERT_TRUE(Have_Qt_Display());
    Tunnel() = Tunnel_Geometry{};
    ASSERT_TRUE(Open_Offscreen_Scene(Width, Height));
    All.Desktop_Bpp = 24;
    // The start state of the scene set-up, the alpha test's function included.
    Gl.ClearColor(0, 0, 0, 1);
    Gl.ClearDepth(1.0);
    Gl.Enable(GL_DEPTH_TEST);
    Gl.DepthFunc(GL_LESS);
    Gl.AlphaFunc(GL_GREATER, 0.9f);
    Random_Set_State(3);
    Build_Tunnel_Grids();
    // A white tube before a white plate, the intro over.
    All.Tunnel_Tinted = False32;
    All.Intro_Finished = True32;
    All.Background_Texture = Plain(255, 255, 255, 255);
    All.Tunnel_Texture_A = Plain(255, 255, 255, 255);
    All.Font_Texture = Plain(0, 0, 0, Glyph_Alpha);
  }
  void TearDown() override { Shutdown_GL(); }

  static uint32_t Plain(int r, int g, int b, int a) {
    std::vector<uint8_t> pixels;
    for (int n = 0; n < 66 * 4; ++n)
      pixels.insert(pixels.end(),
                    {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), static_cast<uint8_t>(a)});
    return Create_Texture(66, 4, GL_RGBA, pixels.data());
  }


  Pixel_Picture Frame() {
    Compose_Frame();
    EXPECT_EQ(Gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    Pixel_Picture shot;
    EXPECT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, shot));
    EXPECT_EQ(shot.Width, Width);
    EXPECT_EQ(shot.Height, Height);
    return shot;
  }
  // Pixel n (rows from the top) as red, green, blue.
  static Rgb At(const Pixel_Picture& p, size_t n) {
    const uint8_t* s = &p.Pixels[n * static_cast<size_t>(p.Bytes_Per_Pixel())];
    return {s[2], s[1], s[0]};
  }
  // The pixels that differ between two frames, by number.
  static std::vector<size_t> Changed(const Pixel_Picture& a, const Pixel_Picture& b) {
    std::vector<size_t> changed;
    for (size_t n = 0; n < static_cast<size_t>(a.Width) * static_cast<size_t>(a.Height); ++n)
      if (At(a, n) != At(b, n)) changed.push_back(n);
    return changed;
  }
  // How many of `pixels` are not `want(n)` within Tolerance; the first such
  // pixel goes to `first`.
  template <class Want>
  static size_t Off(const Pixel_Picture& p, const std::vector<size_t>& pixels, Want want, std::string& first) {
    size_t off = 0;
    for (size_t n : pixels) {
      const Rgb got = At(p, n), w = want(n);
      bool near = true;
      for (int c = 0; c < 3; ++c) near &= std::abs(got[c] - w[c]) <= Tolerance;
      if (!near && off++ == 0)
        first = "pixel " + std::to_string(n % Width) + "," + std::to_string(n / Width) + " is " +
                std::to_string(got[0]) + "," + std::to_string(got[1]) + "," + std::to_string(got[2]) + ", not " +
                std::to_string(w[0]) + "," + std::to_string(w[1]) + "," + std::to_string(w[2]);
    }
    return off;
  }

  static constexpr int Width = 640;
  static constexpr int Height = 480;
};

TEST_F(Overlays_Gl, Texts_Drawn_After_The_Help_Panel_Are_Blended) {
  // A panel without a visible texel: only the texts change the picture.
  All.Help_Panel_Texture = Plain(0, 0, 0, 0);
  const Pixel_Picture plain = Frame();
  Show_Overlays_Slid_In(true);
  All.Help_Panel_Visible = All.Time_Overlay_Visible = False32;
  // Without the panel the opaque tube leaves blending off: the frame-rate
  // line is drawn in the glyphs' own black.
  const Pixel_Picture opaque = Frame();
  const std::vector<size_t> line = Changed(plain, opaque);
  ASSERT_GT(line.size(), 100u) << "the frame-rate line is not drawn";
  std::string first;
  EXPECT_EQ(Off(opaque, line, [](size_t) { return Rgb{0, 0, 0}; }, first), 0u) << first;

  // With the panel every text after it is blended over the scene: the panel's
  // resolution and frame-rate lines and the frame-rate line.
  All.Help_Panel_Visible = True32;
  const Pixel_Picture blended = Frame();
  EXPECT_TRUE(Gl.IsEnabled(GL_BLEND)) << "blending is off at the end of the frame";
  const std::vector<size_t> texts = Changed(plain, blended);
  EXPECT_GT(texts.size(), line.size() + 100) << "the panel's resolution and frame-rate lines are not drawn";
  const auto see_through = [&](size_t n) {
    Rgb c = At(plain, n);
    for (int& v : c) v = v * (255 - Glyph_Alpha) / 255;
    return c;
  };
  EXPECT_EQ(Off(blended, texts, see_through, first), 0u) << "text pixels not blended over the scene; " << first;
}

TEST_F(Overlays_Gl, Credit_Lines_Replace_Every_Other_Overlay_In_Any_Run_Mode) {
  All.Help_Panel_Texture = Plain(255, 0, 0, 255);
  const Pixel_Picture plain = Frame();
  All.Credits_Mode = True32;
  const Pixel_Picture credits = Frame();
  // Over the unchanged scene, three lines of glyphs and nothing else.
  const std::vector<size_t> lines = Changed(plain, credits);
  std::string first;
  EXPECT_EQ(Off(credits, lines, [](size_t) { return Rgb{0, 0, 0}; }, first), 0u)
      << "a pixel besides the credit lines changed; " << first;
  std::vector<int> bands;  // the first row of each run of rows with glyphs
  int last_row = -2;
  for (size_t n : lines) {
    const int row = static_cast<int>(n / Width);
    if (row > last_row + 1) bands.push_back(row);
    last_row = row;
  }
  EXPECT_EQ(bands.size(), 3u) << "bands of rows with glyphs";

  struct Case {
    const char* Name;
    void (*Set)();
  } cases[] = {
      {"the help panel, the frame-rate line and the clock with its date shown", [] { Show_Overlays_Slid_In(true); }},
      {"in a preview",
       [] {
         All.Run_Mode_Fullscreen = False32;
         All.Run_Mode_Preview = True32;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    All.Credits_Mode = False32;
    All.Run_Mode_Fullscreen = True32;
    All.Run_Mode_Preview = False32;
    All.Help_Panel_Visible = All.FPS_Overlay_Visible = All.Time_Overlay_Visible = False32;
    c.Set();
    const Pixel_Picture without_credits = Frame();
    All.Credits_Mode = True32;
    const Pixel_Picture with_credits = Frame();
    EXPECT_EQ(Changed(credits, with_credits).size(), 0u) << "pixels that differ from the credits alone";
    if (All.Run_Mode_Fullscreen) {
      EXPECT_GT(Changed(plain, without_credits).size(), Changed(plain, credits).size())
          << "without the credits the overlays show";
    }
  }
}

}  // namespace
