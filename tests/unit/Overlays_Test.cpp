// The text overlays: the clock line in both forms, the date over locales,
// every clock and date line inside the frame,
// the glyph quads of the font strip (corners, texture coordinates, cells
// without a glyph), and which lines each overlay draws where.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/render/Overlays_Unit.h"
#include "platform/Platform_GL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// What the overlays asked of the GL: quads as (u, v, x, y) corners, and the
// x of each text origin (the accumulated translation of Draw_Text_Line).
struct Corner {
  float U, V, X, Y;
};
struct Gl_Record {
  std::vector<Corner> Corners;
  float Next_U = 0, Next_V = 0;
  std::vector<std::array<float, 3>> Translations;
  int Pushes = 0, Pops = 0;
  std::vector<GLenum> Enabled, Disabled;
};
Gl_Record* Log = nullptr;

void Install_Recording_Gl() {
  Gl.TexCoord2f = [](GLfloat u, GLfloat v) { Log->Next_U = u, Log->Next_V = v; };
  Gl.Vertex3f = [](GLfloat x, GLfloat y, GLfloat) { Log->Corners.push_back({Log->Next_U, Log->Next_V, x, y}); };
  Gl.Translatef = [](GLfloat x, GLfloat y, GLfloat z) { Log->Translations.push_back({x, y, z}); };
  Gl.PushMatrix = [] { ++Log->Pushes; };
  Gl.PopMatrix = [] { ++Log->Pops; };
  Gl.Enable = [](GLenum cap) { Log->Enabled.push_back(cap); };
  Gl.Disable = [](GLenum cap) { Log->Disabled.push_back(cap); };
}

class Overlays : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_All_Variables();
    Log = &Record;
    Install_Recording_Gl();
  }
  void TearDown() override {
    Gl_Unbind();
    Log = nullptr;
  }
  Gl_Record Record;
};

TEST(Clock_Line, Twelve_Hour_Form_Matches_Noon_Midnight_And_The_Lead_Blank) {
  struct Case {
    int H, M, S;
    const char* Text;
  };
  const Case cases[] = {
      {21, 5, 7, " 9:05:07 pm"}, {12, 30, 0, "12:30:00 am"}, {0, 30, 0, "12:30:00 am"},
      {10, 0, 0, "10:00:00 am"}, {9, 0, 0, " 9:00:00 am"},   {13, 0, 9, " 1:00:09 pm"},
      {23, 59, 59, "11:59:59 pm"},
  };
  for (const auto& c : cases) EXPECT_EQ(Clock_Line_12h(c.H, c.M, c.S), c.Text) << c.H << ":" << c.M << ":" << c.S;
}

// The 24-hour form and the date follow the locale: hours, minutes and
// seconds without a time zone, a lead blank before one-digit hours, the
// short date. Over a table of locales and times, every character is either
// drawn from the strip or takes an empty cell.
TEST(Clock_Line, Locale_Forms_Have_No_Time_Zone_And_A_Lead_Blank_Below_Ten) {
  const QTime times[] = {QTime(0, 0, 0), QTime(9, 5, 7), QTime(10, 0, 0), QTime(12, 30, 0), QTime(23, 59, 59)};
  const QDate dates[] = {QDate(2026, 1, 5), QDate(1999, 12, 31), QDate(2030, 8, 17)};
  for (const char* name : {"C", "en_GB", "en_US", "de_DE", "fr_FR", "ru_RU", "ja_JP", "ar_EG", "fa_IR", "pt_BR"}) {
    SCOPED_TRACE(name);
    const QLocale locale(QString::fromLatin1(name));
    for (const QTime& t : times) {
      const std::string line = Clock_Line_24h(t, locale);
      EXPECT_EQ(line.rfind(" ", 0) == 0, t.hour() < 10) << line;
      // The seconds are there, the zone is not.
      EXPECT_NE(line.find(locale.toString(t, QStringLiteral("ss")).toStdString()), std::string::npos) << line;
      EXPECT_EQ(line.find("UTC"), std::string::npos) << line;
      EXPECT_EQ(line.find("GMT"), std::string::npos) << line;
    }
    for (const QDate& d : dates) {
      const std::string line = Date_Line(d, locale);
      EXPECT_FALSE(line.empty());
      EXPECT_EQ(line, locale.toString(d, QLocale::ShortFormat).toStdString());
    }
  }
  EXPECT_EQ(Clock_Line_24h(QTime(9, 5, 7), QLocale(QStringLiteral("en_GB"))), " 09:05:07");
  EXPECT_EQ(Date_Line(QDate(2026, 1, 5), QLocale(QStringLiteral("de_DE"))), "05.01.26");
}

// Every clock line (both forms, every locale, hours below and above 10, the
// longest minutes and seconds; no empty brackets or comma left where the time
// zone was) and every short date, where the slides leave
// them (clock at 0.30, the 12-hour form 0.07 left of it, date at -0.53),
// lies inside the frame at the texts' depth, a quarter cell from its edges.
// The projection's aspect is fixed, so this holds at every window aspect.
TEST(Clock_Line, Every_Clock_And_Date_Line_Of_Every_Locale_Rests_Inside_The_Frame) {
  const double half_width = std::tan(22.5 * std::numbers::pi / 180) * View_Aspect;
  const double cell = static_cast<double>(Font_Cell_Advance * Text_Styles[0].Scale_X);
  const double margin = cell / 4;
  const auto check = [&](const std::string& what, const std::string& line, double x) {
    const double right = x + cell * static_cast<double>(Overlay_Characters(line).size());
    EXPECT_GE(x, -half_width + margin) << what << " \"" << line << "\" starts past the left edge";
    EXPECT_LE(right, half_width - margin) << what << " \"" << line << "\" ends past the right edge";
  };
  const QTime times[] = {QTime(0, 0, 0), QTime(9, 55, 55), QTime(12, 0, 0), QTime(21, 55, 55), QTime(23, 59, 59)};
  const QDate dates[] = {QDate(2001, 1, 1), QDate(2026, 12, 31), QDate(2030, 9, 28)};
  const QList<QLocale> locales =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  ASSERT_GT(locales.size(), 100);
  size_t longest = 0;
  for (const QLocale& locale : locales) {
    const std::string name = locale.name().toStdString();
    for (const QTime& t : times) {
      const std::string line = Clock_Line_24h(t, locale);
      // Nothing is left of the time zone's frame.
      EXPECT_EQ(line.find("()"), std::string::npos) << name << " \"" << line << "\"";
      EXPECT_EQ(line.find("[]"), std::string::npos) << name << " \"" << line << "\"";
      EXPECT_NE(line.back(), ',') << name << " \"" << line << "\"";
      const size_t cells = Overlay_Characters(line).size();
      longest = std::max(longest, cells);
      check(name + " clock", line, Clock_Line_24h_X(0.30f, cells));
    }
    for (const QDate& d : dates) check(name + " date", Date_Line(d, locale), -0.53);
  }
  EXPECT_GT(longest, Clock_Layout_Cells + 4) << "no locale with a long clock line was tried";
  for (int h = 0; h < 24; ++h) check("12-hour clock", Clock_Line_12h(h, 55, 55), 0.30 - 0.07);
}

TEST(Clock_Line, A_Line_Of_The_Layout_Stays_Where_The_Slides_Put_It_And_A_Longer_One_Grows_Left) {
  EXPECT_EQ(Clock_Line_24h_X(0.30f, 8), 0.30f);
  EXPECT_EQ(Clock_Line_24h_X(0.30f, 7), 0.30f);
  const float cell = Font_Cell_Advance * Text_Styles[0].Scale_X;
  EXPECT_FLOAT_EQ(Clock_Line_24h_X(0.30f, 11), 0.30f - 3 * cell);
  EXPECT_FLOAT_EQ(Clock_Line_24h_X(0.62f, 9), 0.62f - cell);  // the same shift while sliding
}

TEST(Overlay_Texts, Resolution_Line_Reads_As_The_Panel_Shows_It) {
  EXPECT_EQ(Resolution_Line(1280, 720, 24), "Current Resolution: 1280 x 720 x 24 Bpp");
}

TEST_F(Overlays, A_Glyph_Quad_Has_The_Corners_And_Texture_Coordinates_Of_Its_Cell) {
  const float u = 1.0f / 66.0f;
  Draw_Glyphs(U"A");  // cell 33
  ASSERT_EQ(Record.Corners.size(), 4u);
  const Corner one[4] = {{33 * u, 0, -0.08f, -0.04f}, {33 * u + u, 0, 0, -0.04f}, {33 * u + u, 1, 0, 0.04f},
                         {33 * u, 1, -0.08f, 0.04f}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(Record.Corners[k].U, one[k].U) << k;
    EXPECT_FLOAT_EQ(Record.Corners[k].V, one[k].V) << k;
    EXPECT_NEAR(Record.Corners[k].X, one[k].X, 1e-6) << k;
    EXPECT_FLOAT_EQ(Record.Corners[k].Y, one[k].Y) << k;
  }
  // Three characters, lower case drawn upper case: centred on the origin.
  Record.Corners.clear();
  Draw_Glyphs(U"b0?");
  ASSERT_EQ(Record.Corners.size(), 12u);
  const int cells[3] = {'B' - 32, '0' - 32, '?' - 32};
  const float left[3] = {-0.16f, -0.08f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Record.Corners[4 * i].U, cells[i] * u) << i;
    EXPECT_NEAR(Record.Corners[4 * i].X, left[i], 1e-6) << i;
    EXPECT_NEAR(Record.Corners[4 * i + 1].X, left[i] + 0.08f, 1e-6) << i;
  }
}

// A control character, a character past the strip and a non-ASCII letter
// each take a cell and draw nothing; no texture coordinate leaves the strip.
TEST_F(Overlays, Characters_Outside_The_Strip_Take_A_Cell_And_Draw_No_Quad) {
  const std::string text = "A\tB{C\xC3\xA9" "D\xFF" "E";  // tab, '{' (123), e-acute, a stray byte
  Draw_Text_Line(text, 0, 0, 0);
  // Nine cells: A tab B { C e-acute D stray E; five of them have glyphs, in
  // cells 1, 3, 5, 7 and 9 (cell k spans (k - 1) x 0.08 .. k x 0.08).
  ASSERT_EQ(Record.Corners.size(), 5u * 4u);
  for (size_t q = 0; q < 5; ++q)
    EXPECT_NEAR(Record.Corners[4 * q].X, Font_Cell_Advance * static_cast<float>(2 * q), 1e-6) << "glyph " << q;
  for (const auto& c : Record.Corners) EXPECT_LE(c.U, 1.0f);
  EXPECT_EQ(Record.Pushes, Record.Pops);
  // A date in a locale whose month names are not ASCII: cells, no wrong glyphs.
  Record.Corners.clear();
  const std::string date = QLocale(QStringLiteral("ru_RU")).toString(QDate(2026, 3, 5), QStringLiteral("d MMMM")).toStdString();
  Draw_Text_Line(date, 0, 0, 0);
  EXPECT_EQ(Record.Corners.size(), 4u * 2u) << date;  // "5" and the blank
}

TEST_F(Overlays, Each_Overlay_Draws_Its_Lines_And_Credits_Replace_Them_All) {
  auto lines = [&] {
    Record = Gl_Record{};
    Draw_Overlays();
    int texts = 0;
    for (GLenum cap : Record.Enabled) texts += cap == GL_ALPHA_TEST;
    return texts;
  };
  All.Run_Mode_Fullscreen = True32;
  All.Intro_Finished = True32;
  EXPECT_EQ(lines(), 0);
  All.Help_Panel_Visible = True32;
  EXPECT_EQ(lines(), 2) << "the resolution and frame-rate lines";
  const bool blend_stays =
      std::find(Record.Enabled.begin(), Record.Enabled.end(), GLenum(GL_BLEND)) != Record.Enabled.end() &&
      std::find(Record.Disabled.begin(), Record.Disabled.end(), GLenum(GL_BLEND)) == Record.Disabled.end();
  EXPECT_TRUE(blend_stays) << "blending stays enabled for the texts after the panel";
  All.Help_Panel_Visible = False32;
  All.Time_Overlay_Visible = True32;
  EXPECT_EQ(lines(), 3) << "clock, date and the frame-rate line, with FPS_Overlay_Visible false";
  All.Date_Hidden = True32;
  EXPECT_EQ(lines(), 1) << "the clock alone";
  All.FPS_Overlay_Visible = True32;
  EXPECT_EQ(lines(), 2);
  All.Credits_Mode = True32;
  EXPECT_EQ(lines(), 3) << "the three credit lines and nothing else";
  All.Credits_Mode = False32;
  All.Run_Mode_Fullscreen = False32;
  All.Run_Mode_Preview = True32;
  EXPECT_EQ(lines(), 0) << "a preview shows no overlay";
}

}  // namespace
