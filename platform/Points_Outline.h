// Points_Outline: the POINTS outline format of the shaped windows (the
// manager's main window and its TV-out panel, the screensaver's settings
// dialog): a closed polygon in pixels, stored as two texts, one with the x
// and one with the y of each point.
//
// A text holds one decimal integer per line (digits, an optional leading
// minus), lines separated by CR LF; a final CR LF after the last number is
// optional and makes no extra line. Line i of the X text and line i of the
// Y text form point i, in order along the outline; the polygon closes from
// the last point back to the first. The point count is the number of lines
// of the Y text; an outline holds at most Outline_Capacity points.
//
// The texts come from the programs' resource files, which a user can
// replace: anything else (a blank line, a line that is not a number, a
// number outside 32 bits, a lone LF, more lines than the capacity, X and Y
// of different lengths) is refused with a reason that names the line.
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Most points an outline holds.
inline constexpr int32_t Outline_Capacity = 5001;

struct Outline_Point {
  int32_t X = 0, Y = 0;
  bool operator==(const Outline_Point&) const = default;
};

// The numbers of one POINTS text, or nothing with *why (when given) saying
// which line is wrong and how.
std::optional<std::vector<int32_t>> Parse_Points_Text(std::string_view text, std::string* why = nullptr);

// The outline of an X and a Y text, or nothing with *why naming the text
// and the line.
std::optional<std::vector<Outline_Point>> Parse_Outline(std::string_view x_text, std::string_view y_text,
                                                        std::string* why = nullptr);
