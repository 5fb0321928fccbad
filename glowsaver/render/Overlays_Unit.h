// Overlays_Unit: the text overlays drawn on top of the scene — the help
// panel with the resolution and frame-rate lines, the frame-rate line, the
// clock with the date, and the three credit lines of the credits chord —
// with the program's own bitmap font (the strip Font_Texture, one textured
// quad per character).
//
// Draw_Overlays is the last layer of Compose_Frame. It reads the positions
// and visibility flags that the overlay slides and the keys maintain in the
// shared record; it changes none of them. The texts are made by pure
// functions (the clock line in both forms, the date, the resolution line),
// so they test without GL. GUI thread only, inside a frame.
#pragma once

#include <QDate>
#include <QLocale>
#include <QTime>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The font strip: 66 cells of equal width, cell k holding the character of
// code 32 + k. A character outside 32..97 has no cell.
inline constexpr int Font_First_Code = 32;
inline constexpr int Font_Cells = 66;
// One character advances the text origin by this much (before the style's scale).
inline constexpr float Font_Cell_Advance = 0.08f;

// Placement and scale of the four text styles.
struct Text_Style_Placement {
  float Translate_Z;
  float Scale_X, Scale_Y, Scale_Z;
};
inline constexpr std::array<Text_Style_Placement, 4> Text_Styles = {{
    {-0.5f, 0.35f, 0.35f, 1.0f},  // 0: clock, date, frame-rate line
    {-1.0f, 0.5f, 0.7f, 0.0f},    // 1: first and second credit line
    {-1.0f, 0.2f, 0.5f, 0.0f},    // 2: third credit line
    {-1.0f, 0.22f, 0.22f, 0.0f},  // 3: resolution and frame-rate lines of the help panel
}};

// The three credit lines (styles 1, 1 and 2).
inline constexpr std::array<const char*, 3> Credit_Lines = {
    "QUENLOTH SCREENSAVER", "PLASMA TUNNEL OF LIGHT", "MADE WITH CARE FOR LONG NIGHTS"};

// The characters of a UTF-8 text, one code point each; a byte that is not
// part of a valid sequence is a character of its own (and has no glyph).
std::u32string Overlay_Characters(std::string_view utf8);

// One line of text: `style` 0..3 places and scales it, (x, y) is its origin.
void Draw_Text_Line(std::string_view text, int style, float x, float y);
// The glyph quads of `text` at the current matrix, centred on the origin:
// ASCII letters in upper case; a character outside the strip takes its cell
// and draws nothing.
void Draw_Glyphs(std::u32string_view text);
// The help panel picture at (x, y), blended with Help_Panel_Alpha; blending
// stays enabled afterwards.
void Draw_Help_Panel(float x, float y);
// Every overlay the flags ask for, in their order.
void Draw_Overlays();

// The clock line in the 12-hour form for hour 0..23: "am" up to and with
// noon (midnight too), a lead blank for one-digit hours, zero-padded
// minutes and seconds: 21:05:07 gives " 9:05:07 pm", 00:30:00 "12:30:00 am".
std::string Clock_Line_12h(int hour, int minute, int second);
// The clock line in the 24-hour form: a blank before hours below 10, then
// the time in the locale's long time format without its time zone.
std::string Clock_Line_24h(const QTime& time, const QLocale& locale);
// The cells of the 24-hour clock line the overlay's layout was made for:
// "HH:MM:SS", or a blank and "H:MM:SS".
inline constexpr size_t Clock_Layout_Cells = 8;
// The x at which a 24-hour clock line of `cells` characters is drawn when
// the slides place the clock at x. A locale's longer line (a day-half
// marker, words between the numbers) grows to the left instead of past the
// right edge: its right end stays where the layout's line ends, a cell
// inside the frame at its resting place (0.30). The projection's aspect is
// fixed, so this holds at every window aspect (4:3, 16:9, 21:9 alike). The
// 12-hour form is placed by its own offset and always fits.
float Clock_Line_24h_X(float x, size_t cells);
// The date in the locale's short date format.
std::string Date_Line(const QDate& date, const QLocale& locale);
// "Current Resolution: W x H x BPP Bpp".
std::string Resolution_Line(int32_t width, int32_t height, int32_t bits_per_pixel);
// The same line while the show draws smaller than the screen and scales the
// frames up: "Drawn: 960 x 540 of 1920 x 1080 x 32 Bpp".
std::string Resolution_Line(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t drawn_width,
                            int32_t drawn_height);
