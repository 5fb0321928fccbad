// Frame_Outlines: the two outlines of a skinned window (the manager's main
// window and the saver's settings dialog have the same), made from a few
// lines, arcs and curves and stored as POINTS text: the window's outline
// (410 points around the 789 x 554 skin) and the TV-out panel's rounded
// screen (135 points, relative to the panel's top-left corner).
//
// The outlines start at the fixed points the program's data begins with and
// run clockwise on the screen (up the left side first). Every point is an
// integer pixel corner; no two consecutive points are equal. The skin
// painter cuts its pieces with the same polygons (pixel centres inside are
// the window), so the bitmaps and the window's shape agree.
// Pure functions; called by the generators' mains and the skin painter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Frame_Point {
  int32_t X = 0;  // pixels, to the right
  int32_t Y = 0;  // pixels, downwards
};
using Frame_Polygon = std::vector<Frame_Point>;

inline constexpr int32_t Frame_Window_Width = 789;   // pixels
inline constexpr int32_t Frame_Window_Height = 554;  // pixels
inline constexpr int32_t Frame_App_Points = 410;     // points of the main window outline
inline constexpr int32_t Frame_TV_Points = 135;      // points of the TV-out outline
inline constexpr int32_t Frame_TV_Left = 49;         // TV-out panel's place in the window, pixels
inline constexpr int32_t Frame_TV_Top = 43;
inline constexpr int32_t Frame_TV_Width = 285;  // TV-out panel's size, pixels
inline constexpr int32_t Frame_TV_Height = 240;

// The main window outline, window coordinates.
Frame_Polygon Frame_App_Outline();
// The TV-out outline, panel coordinates.
Frame_Polygon Frame_TV_Outline();

// True when the point lies inside the polygon (crossing rule: a point on a
// left or top edge is inside, on a right or bottom edge outside). A pixel
// (x, y) belongs to the window when (x + 0.5, y + 0.5) is inside.
bool Frame_Inside(const Frame_Polygon& polygon, double x, double y);

// Throws std::runtime_error starting with `what` unless the polygon is
// simple: no two edges that do not follow each other meet, and no two
// consecutive points are the same.
void Frame_Check_Simple(const Frame_Polygon& polygon, const char* what);

// The POINTS text of one coordinate: one decimal number per line, CR LF
// between lines, and a final CR LF when `final_line_end` is set.
std::string Frame_Points_Text(const Frame_Polygon& polygon, bool x_coordinates, bool final_line_end);
