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
// every other overlay, in a preview too. Every clock and date form, the help
// panel's resolution and frame-rate lines and the frame-rate line are drawn
// whole and inside the frame at 5:4, 4:3, 16:9 and 21:9.
#include <gtest/gtest.h>

#include "Gl_Test_Support.h"
#include "Glowsaver_Fixture.h"
#include "Overlays_Slid_In.h"
#include "Saver_Frames.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/render/Compose_Frame_Unit.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/render/Overlays_Unit.h"
#include "glowsaver/render/Tunnel_Unit.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_GL.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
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

// ---- The clock and the date inside the frame ---------------------------------

// Each clock form (the locale's 24-hour lines: zero-padded, with a day-half
// marker, with words, the longest of any locale; the 12-hour form) with its
// date, then the help panel's resolution line and the frame-rate line beside
// it, and the frame-rate line of its own, at 5:4, 4:3, 16:9 and 21:9, where
// the slides leave them, drawn with a font strip whose every texel is opaque
// white, so each line is one solid bar of its cells on black. Measured on
// the frame: the whole bar is there (nothing cut) and it ends inside the
// frame, away from its edges.
class Clock_Fit_Gl : public Gl_Display_Test {
 protected:
  static void SetUpTestSuite() { Start_Display(1120, 480); }
  static void TearDownTestSuite() { Stop_Display(); }
  void TearDown() override {
    QLocale::setDefault(QLocale::system());
    Clock_Use_Real();
  }

  struct Bar {
    int Left = 1 << 20, Right = -1;
    long Count = 0;
  };
  static bool Lit(const Pixel_Picture& q, int x, int y) {
    const uint8_t* c = &q.Pixels[static_cast<size_t>(y) * q.Row_Bytes() + static_cast<size_t>(x) * q.Bytes_Per_Pixel()];
    return std::max({c[0], c[1], c[2]}) > 128;
  }
  // The lit pixels of the rows `top` to `bottom` (by default the frame's
  // lower half, the clock's and date's row) that are not lit in `except`.
  static Bar Lit_Bar(const Pixel_Picture& p, const Pixel_Picture* except, int top = -1, int bottom = -1) {
    Bar bar;
    if (top < 0) top = p.Height / 2, bottom = p.Height - 1;
    for (int y = std::max(top, 0); y <= std::min(bottom, p.Height - 1); ++y)
      for (int x = 0; x < p.Width; ++x)
        if (Lit(p, x, y) && !(except && Lit(*except, x, y))) {
          bar.Left = std::min(bar.Left, x), bar.Right = std::max(bar.Right, x);
          ++bar.Count;
        }
    return bar;
  }
  // The bars of lit pixels in the rows `top` to `bottom`, left to right,
  // each ending where a gap of more than `gap` unlit columns begins.
  static std::vector<Bar> Lit_Bars(const Pixel_Picture& p, int top, int bottom, int gap) {
    std::vector<Bar> bars;
    int unlit = gap + 1;
    for (int x = 0; x < p.Width; ++x) {
      long count = 0;
      for (int y = std::max(top, 0); y <= std::min(bottom, p.Height - 1); ++y) count += Lit(p, x, y);
      if (count == 0) {
        ++unlit;
        continue;
      }
      if (unlit > gap) bars.emplace_back();
      unlit = 0;
      bars.back().Left = std::min(bars.back().Left, x), bars.back().Right = x;
      bars.back().Count += count;
    }
    return bars;
  }
  // The rows of a line of style `style` drawn at `y`, with a row more on
  // each side: the projection maps the half height at the texts' depth to
  // half the frame.
  static std::pair<int, int> Line_Rows(int style, float y, int height) {
    const double half_height = std::tan(22.5 * std::numbers::pi / 180);
    const double half_cell = 0.04 * Text_Styles[static_cast<size_t>(style)].Scale_Y;
    const auto row = [&](double at) { return static_cast<int>(std::floor((1 - at / half_height) / 2 * height)); };
    return {row(y + half_cell) - 1, row(y - half_cell) + 1};
  }
};

// The cells of a line from its first to its last character with a glyph
// (other characters take a cell and draw nothing); 0 when none has one.
size_t Drawn_Cells(const std::string& line) {
  const std::u32string text = Overlay_Characters(line);
  size_t first = text.size(), last = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';  // drawn with the upper-case glyph
    if (c >= char32_t{Font_First_Code} && c < char32_t{Font_First_Code + Font_Cells})
      first = std::min(first, i), last = i;
  }
  return first < text.size() ? last - first + 1 : 0;
}

TEST_F(Clock_Fit_Gl, Every_Overlay_Line_Is_Whole_Inside_The_Frame_At_5_4_4_3_16_9_And_21_9) {
  ASSERT_TRUE(Have_Qt_Display());
  // The locales with the longest 24-hour line and the longest short date
  // the font draws whole.
  const QTime late(21, 55, 55);
  const QDate day(2001, 1, 1);  // the virtual clock's day
  QLocale longest_clock = QLocale::c(), longest_date = QLocale::c();
  const auto longer = [](const std::string& a, const std::string& b) {
    return Drawn_Cells(a) == Overlay_Characters(a).size() && Drawn_Cells(a) > Drawn_Cells(b);
  };
  for (const QLocale& l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory)) {
    if (longer(Clock_Line_24h(late, l), Clock_Line_24h(late, longest_clock))) longest_clock = l;
    if (longer(Date_Line(day, l), Date_Line(day, longest_date))) longest_date = l;
  }
  struct Form {
    std::string Name;
    QLocale Locale;
    bool Clock_24h;
    int Hour;
  };
  const Form forms[] = {
      {"24-hour, zero-padded, before 10", QLocale::c(), true, 9},
      {"24-hour, zero-padded", QLocale::c(), true, 21},
      {"24-hour with a day-half marker, before 10", QLocale(QStringLiteral("en_US")), true, 9},
      {"24-hour with words", QLocale(QStringLiteral("fr_CA")), true, 21},
      {"the longest 24-hour line (" + longest_clock.name().toStdString() + ")", longest_clock, true, 21},
      {"the longest short date (" + longest_date.name().toStdString() + ")", longest_date, true, 21},
      {"12-hour form, before 10", QLocale::c(), false, 9},
      {"12-hour form", QLocale::c(), false, 21},
  };
  // Each frame at 480 rows; its resolution line names a large screen of
  // that aspect.
  struct Aspect {
    const char* Name;
    int Width, Height;
    int Screen_Width, Screen_Height;
  };
  for (const Aspect& aspect : {Aspect{"5:4", 600, 480, 1280, 1024}, Aspect{"4:3", 640, 480, 2048, 1536},
                               Aspect{"16:9", 854, 480, 3840, 2160}, Aspect{"21:9", 1120, 480, 5120, 2160}}) {
    SCOPED_TRACE(aspect.Name);
    ASSERT_TRUE(Open_Offscreen_Scene(aspect.Width, aspect.Height));
    Gl.ClearColor(0, 0, 0, 1);
    Gl.Enable(GL_DEPTH_TEST);
    Gl.DepthFunc(GL_LESS);
    Gl.AlphaFunc(GL_GREATER, 0.9f);
    std::vector<uint8_t> white(66 * 4 * 4, 255);
    All.Font_Texture = Create_Texture(66, 4, GL_RGBA, white.data());
    // A cell of the clock's style in pixels: the projection maps the frame's
    // half width at the texts' depth to half the frame.
    const double half_width = std::tan(22.5 * std::numbers::pi / 180) * View_Aspect;
    const double cell = Font_Cell_Advance * Text_Styles[0].Scale_X / (2 * half_width) * aspect.Width;
    const int margin = aspect.Width / 200;
    for (const Form& form : forms) {
      SCOPED_TRACE(form.Name);
      QLocale::setDefault(form.Locale);
      const QTime time(form.Hour, 55, 55);
      Clock_Use_Virtual(static_cast<uint64_t>(time.msecsSinceStartOfDay()) * 1000);
      Show_Overlays_Slid_In(true, false);
      All.FPS_Overlay_Visible = False32;
      All.Clock_24h = To_Bool32(form.Clock_24h);
      const auto frame = [] {
        Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Gl.LoadIdentity();
        Draw_Overlays();
        Pixel_Picture shot;
        EXPECT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, shot));
        return shot;
      };
      All.Date_Hidden = True32;
      const Pixel_Picture clock_only = frame();
      All.Date_Hidden = False32;
      const Pixel_Picture with_date = frame();
      const std::string clock_line = form.Clock_24h ? Clock_Line_24h(time, form.Locale)
                                                    : Clock_Line_12h(time.hour(), time.minute(), time.second());
      const std::string date_line = Date_Line(day, form.Locale);
      const struct {
        const char* What;
        std::string Line;
        Bar Drawn;
      } lines[] = {{"clock", clock_line, Lit_Bar(clock_only, nullptr)},
                   {"date", date_line, Lit_Bar(with_date, &clock_only)}};
      for (const auto& line : lines) {
        SCOPED_TRACE(std::string(line.What) + " \"" + line.Line + "\"");
        const double want = cell * static_cast<double>(Drawn_Cells(line.Line));
        ASSERT_GT(line.Drawn.Count, 0) << "not drawn";
        EXPECT_GE(line.Drawn.Right - line.Drawn.Left + 1, want - 2) << "cut: narrower than its cells";
        EXPECT_GE(line.Drawn.Left, margin) << "starts at the left edge";
        EXPECT_LE(line.Drawn.Right, aspect.Width - 1 - margin) << "ends at the right edge";
      }
    }

    // The help panel's two lines (the resolution of that aspect's screen, a
    // four-digit frame rate), then the frame-rate line of its own.
    SCOPED_TRACE("help panel");
    All.View_Width = aspect.Screen_Width;
    All.View_Height = aspect.Screen_Height;
    All.Desktop_Bpp = 32;
    All.Current_FPS = 9999;
    All.Intro_Finished = True32;
    Show_Overlays_Slid_In(true, true);
    All.Time_Overlay_Visible = All.FPS_Overlay_Visible = False32;
    Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gl.LoadIdentity();
    Draw_Overlays();
    Pixel_Picture panel;
    ASSERT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, panel));
    const auto [top, bottom] = Line_Rows(3, All.Res_Text_Y, aspect.Height);
    const double panel_cell = Font_Cell_Advance * Text_Styles[3].Scale_X / (2 * half_width) * aspect.Width;
    const std::vector<Bar> bars = Lit_Bars(panel, top, bottom, static_cast<int>(panel_cell));
    const std::string panel_lines[] = {Resolution_Line(All.View_Width, All.View_Height, All.Desktop_Bpp), "FPS:9999"};
    ASSERT_EQ(bars.size(), 2u) << "the resolution line and the frame-rate line, apart";
    for (size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE("\"" + panel_lines[k] + "\"");
      EXPECT_GE(bars[k].Right - bars[k].Left + 1, panel_cell * static_cast<double>(Drawn_Cells(panel_lines[k])) - 2)
          << "cut: narrower than its cells";
      EXPECT_GE(bars[k].Left, margin) << "starts at the left edge";
      EXPECT_LE(bars[k].Right, aspect.Width - 1 - margin) << "ends at the right edge";
    }

    SCOPED_TRACE("frame-rate line");
    Show_Overlays_Slid_In(true, false);
    All.Time_Overlay_Visible = False32;
    Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gl.LoadIdentity();
    Draw_Overlays();
    Pixel_Picture rate;
    ASSERT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, rate));
    const Bar drawn = Lit_Bar(rate, nullptr, 0, aspect.Height - 1);
    EXPECT_GE(drawn.Right - drawn.Left + 1, cell * static_cast<double>(Drawn_Cells("FPS:9999")) - 2)
        << "cut: narrower than its cells";
    EXPECT_GE(drawn.Left, margin) << "starts at the left edge";
    EXPECT_LE(drawn.Right, aspect.Width - 1 - margin) << "ends at the right edge";
    Shutdown_GL();
  }
}

}  // namespace
