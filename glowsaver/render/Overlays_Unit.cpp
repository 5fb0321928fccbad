#include "glowsaver/render/Overlays_Unit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/render/Scaled_Frame_Unit.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_GL.h"

#include <QDateTime>

#include <cstdio>

namespace {

// The width of one cell in texture coordinates, as a 32-bit float.
constexpr float Cell_U = 1.0f / static_cast<float>(Font_Cells);

// The local time the clock shows. Runs on the virtual clock (deterministic
// runs, tests) show a fixed day moved on by that clock, so their frames are
// the same every time.
QDateTime Overlay_Local_Time() {
  if (Clock_Is_Virtual())
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0)).addMSecs(static_cast<qint64>(Clock_Now_Us() / 1000));
  return QDateTime::currentDateTime();
}

std::string Fps_Line() { return "FPS:" + std::to_string(All.Current_FPS); }

} // namespace

std::u32string Overlay_Characters(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool whole = extra > 0 && i + static_cast<size_t>(extra) < utf8.size();
    for (int k = 1; whole && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
      whole = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (extra == 0 || whole) {
      out.push_back(c);
      i += static_cast<size_t>(extra) + 1;
    } else {
      out.push_back(0xFFFD);  // a stray byte: a character without a glyph
      i += 1;
    }
  }
  return out;
}

namespace {

// The quad of character c in the cell whose centre is at x, z (no quad for a
// character outside the strip: the cell stays empty, never another glyph,
// never a texture coordinate past the strip). Inside Begin/End.
void Glyph_Quad(char32_t c, float x, float z) {
  if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
  if (c < static_cast<char32_t>(Font_First_Code) || c >= static_cast<char32_t>(Font_First_Code + Font_Cells)) return;
  const float u = static_cast<float>(c - Font_First_Code) * Cell_U;
  Gl.TexCoord2f(u, 0);
  Gl.Vertex3f(x - 0.04f, -0.04f, z);
  Gl.TexCoord2f(u + Cell_U, 0);
  Gl.Vertex3f(x + 0.04f, -0.04f, z);
  Gl.TexCoord2f(u + Cell_U, 1);
  Gl.Vertex3f(x + 0.04f, 0.04f, z);
  Gl.TexCoord2f(u, 1);
  Gl.Vertex3f(x - 0.04f, 0.04f, z);
}

} // namespace

void Draw_Glyphs(std::u32string_view text) {
  const auto n = static_cast<float>(text.size());
  Gl.Begin(GL_QUADS);
  for (size_t i = 0; i < text.size(); ++i) Glyph_Quad(text[i], Font_Cell_Advance * static_cast<float>(i) - 0.04f * n, 0);
  Gl.End();
}

void Draw_Text_Line(std::string_view text, int style, float x, float y) {
  const Text_Style_Placement& p = Text_Styles[static_cast<size_t>(style < 0 || style > 3 ? 0 : style)];
  Gl.PushMatrix();
  Gl.LoadIdentity();
  Bind_Scene_Texture(All.Font_Texture);
  Gl.Enable(GL_TEXTURE_2D);
  // Only texels with alpha above 0.9 (the function set at start) are drawn.
  Gl.Enable(GL_ALPHA_TEST);
  Gl.Color3f(1, 1, 1);
  Gl.Translatef(x, y, p.Translate_Z);
  Gl.Scalef(p.Scale_X, p.Scale_Y, p.Scale_Z);
  // Each character one cell further right, 0.5 deeper, as one glyph drawn
  // alone at its cell's place; all of them in one batch (a draw call per
  // glyph costs the software rasteriser more than the glyphs themselves).
  const std::u32string characters = Overlay_Characters(text);
  Gl.Begin(GL_QUADS);
  for (size_t k = 0; k < characters.size(); ++k)
    Glyph_Quad(characters[k], Font_Cell_Advance * static_cast<float>(k + 1) - 0.04f, -0.5f);
  Gl.End();
  Gl.Disable(GL_ALPHA_TEST);
  Gl.PopMatrix();
}

void Draw_Help_Panel(float x, float y) {
  const auto& s = All;
  const float size = s.Help_Panel_Size, t = s.Help_Panel_Tex_Scale;
  Gl.PushMatrix();
  Gl.LoadIdentity();
  Bind_Scene_Texture(s.Help_Panel_Texture);
  Gl.Enable(GL_TEXTURE_2D);
  Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Gl.Enable(GL_BLEND);
  Gl.Color4f(1, 1, 1, s.Help_Panel_Alpha);
  Gl.Translatef(x, y - 1.4f, -1.1f);
  Gl.Scalef(0.1f, 0.125f, 0);
  Gl.Begin(GL_QUADS);
  Gl.TexCoord2f(0, 0);
  Gl.Vertex3f(-size, -size, 0);
  Gl.TexCoord2f(0, t);
  Gl.Vertex3f(-size, 0, 0);
  Gl.TexCoord2f(t, t);
  Gl.Vertex3f(size, 0, 0);
  Gl.TexCoord2f(t, 0);
  Gl.Vertex3f(size, -size, 0);
  Gl.End();
  Gl.PopMatrix();
}

void Draw_Overlays() {
  const auto& s = All;
  if (s.Credits_Mode) {
    Draw_Text_Line(Credit_Lines[0], 1, -0.5f, 0.2f);
    Draw_Text_Line(Credit_Lines[1], 1, -0.5f, -0.1f);
    Draw_Text_Line(Credit_Lines[2], 2, -0.5f, -0.2f);
    return;
  }
  if (!s.Run_Mode_Fullscreen) return;
  if (s.Help_Panel_Visible && s.Intro_Finished) {
    Draw_Help_Panel(s.Help_Panel_X, s.Help_Panel_Y);
    int drawn_width = 0, drawn_height = 0;
    Scaled_Frame_Drawn_Size(drawn_width, drawn_height);
    const std::string line = Scaled_Frame_Is_Scaled()
                                 ? Resolution_Line(s.View_Width, s.View_Height, s.Desktop_Bpp, drawn_width, drawn_height)
                                 : Resolution_Line(s.View_Width, s.View_Height, s.Desktop_Bpp);
    Draw_Text_Line(line, 3, s.Res_Text_X, s.Res_Text_Y);
    Draw_Text_Line(Fps_Line(), 3, s.Res_Text_X + 0.92f, s.Res_Text_Y);
  }
  if (s.FPS_Overlay_Visible) Draw_Text_Line(Fps_Line(), 0, s.FPS_Text_X, s.FPS_Text_Y);
  if (s.Time_Overlay_Visible) {
    const QLocale locale;
    const QTime now = Overlay_Local_Time().time();
    if (s.Clock_24h) {
      const std::string line = Clock_Line_24h(now, locale);
      Draw_Text_Line(line, 0, Clock_Line_24h_X(s.Time_Text_X, Overlay_Characters(line).size()), s.Time_Text_Y);
    } else {
      Draw_Text_Line(Clock_Line_12h(now.hour(), now.minute(), now.second()), 0, s.Time_Text_X - 0.07f, s.Time_Text_Y);
    }
    if (!s.Date_Hidden) {
      Draw_Text_Line(Date_Line(Overlay_Local_Time().date(), locale), 0, s.Date_Text_X, s.Date_Text_Y);
      Draw_Text_Line(Fps_Line(), 0, s.FPS_Text_X, s.FPS_Text_Y);
    }
  }
}

std::string Clock_Line_12h(int hour, int minute, int second) {
  int h = hour;
  const char* suffix = "am";
  if (h > 12) {
    suffix = "pm";
    h -= 12;
  }
  std::string lead = " ";
  if (h >= 10) lead.clear();
  if (h == 0) {
    h = 12;
    lead.clear();
  }
  char text[32];
  std::snprintf(text, sizeof text, "%s%d:%02d:%02d %s", lead.c_str(), h, minute, second, suffix);
  return text;
}

std::string Clock_Line_24h(const QTime& time, const QLocale& locale) {
  // The long format with its time zone taken out: hours, minutes, seconds
  // (and the locale's day-half marker where it has one). What only framed
  // the zone goes with it: brackets left empty ("HH:mm:ss (t)"), a comma
  // left at an end ("h:mm:ss AP, t").
  const QString long_format = locale.timeFormat(QLocale::LongFormat);
  QString format;
  bool quoted = false;
  for (QChar c : long_format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (quoted || c != QLatin1Char('t')) format += c;
  }
  format.remove(QStringLiteral("()"));
  format.remove(QStringLiteral("[]"));
  const auto framing = [](QChar c) { return c == QLatin1Char(',') || c.isSpace(); };
  while (!format.isEmpty() && framing(format.back())) format.chop(1);
  while (!format.isEmpty() && framing(format.front())) format.remove(0, 1);
  format = format.simplified();
  return (time.hour() < 10 ? " " : "") + locale.toString(time, format).toStdString();
}

float Clock_Line_24h_X(float x, size_t cells) {
  if (cells <= Clock_Layout_Cells) return x;
  const float cell = Font_Cell_Advance * Text_Styles[0].Scale_X;
  return x - cell * static_cast<float>(cells - Clock_Layout_Cells);
}

std::string Date_Line(const QDate& date, const QLocale& locale) {
  return locale.toString(date, QLocale::ShortFormat).toStdString();
}

std::string Resolution_Line(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t drawn_width,
                            int32_t drawn_height) {
  return "Drawn: " + std::to_string(drawn_width) + " x " + std::to_string(drawn_height) + " of " +
         std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(bits_per_pixel) + " Bpp";
}

std::string Resolution_Line(int32_t width, int32_t height, int32_t bits_per_pixel) {
  return "Current Resolution: " + std::to_string(width) + " x " + std::to_string(height) + " x " +
         std::to_string(bits_per_pixel) + " Bpp";
}
