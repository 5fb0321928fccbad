// Frame_Outlines: outline paths sampled to exact point counts.
#include "resources/frame/Frame_Outlines.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

constexpr double Frame_Pi = 3.14159265358979323846;

struct Frame_Float_Point {
  double X, Y;
};

// One piece of an outline path: a straight line contributes only its end
// point; a curve is sampled along its parameter 0..1 (the start is the end
// of the piece before).
struct Frame_Path_Piece {
  bool Straight;
  std::function<Frame_Float_Point(double)> At;  // t in 0..1
  double Length;                                // pixels, for the sample count
};

Frame_Path_Piece Frame_Line(Frame_Float_Point a, Frame_Float_Point b) {
  return {true,
          [a, b](double t) {
            return Frame_Float_Point{a.X + (b.X - a.X) * t, a.Y + (b.Y - a.Y) * t};
          },
          std::hypot(b.X - a.X, b.Y - a.Y)};
}

// Arc round (cx, cy) from angle a0 to a1 (radians; y downwards, so growing
// angles turn clockwise on the screen).
Frame_Path_Piece Frame_Arc(double cx, double cy, double r, double a0, double a1) {
  return {false,
          [=](double t) {
            const double a = a0 + (a1 - a0) * t;
            return Frame_Float_Point{cx + r * std::cos(a), cy + r * std::sin(a)};
          },
          std::fabs(a1 - a0) * r};
}

Frame_Path_Piece Frame_Quadratic(Frame_Float_Point a, Frame_Float_Point c, Frame_Float_Point b) {
  const double length = std::hypot(c.X - a.X, c.Y - a.Y) + std::hypot(b.X - c.X, b.Y - c.Y);
  return {false,
          [=](double t) {
            const double u = 1.0 - t;
            return Frame_Float_Point{u * u * a.X + 2 * u * t * c.X + t * t * b.X,
                                     u * u * a.Y + 2 * u * t * c.Y + t * t * b.Y};
          },
          length};
}

Frame_Path_Piece Frame_Cubic(Frame_Float_Point a, Frame_Float_Point c1, Frame_Float_Point c2, Frame_Float_Point b) {
  const double length =
      std::hypot(c1.X - a.X, c1.Y - a.Y) + std::hypot(c2.X - c1.X, c2.Y - c1.Y) + std::hypot(b.X - c2.X, b.Y - c2.Y);
  return {false,
          [=](double t) {
            const double u = 1.0 - t;
            return Frame_Float_Point{u * u * u * a.X + 3 * u * u * t * c1.X + 3 * u * t * t * c2.X + t * t * t * b.X,
                                     u * u * u * a.Y + 3 * u * u * t * c1.Y + 3 * u * t * t * c2.Y + t * t * t * b.Y};
          },
          length};
}

bool Frame_Same(Frame_Point a, Frame_Point b) { return a.X == b.X && a.Y == b.Y; }

// The fixed start points, then the path's pieces with curves sampled every
// `spacing` pixels; rounded to whole pixels, repeated points dropped.
Frame_Polygon Frame_Sample(const Frame_Polygon& start, const std::vector<Frame_Path_Piece>& pieces, double spacing) {
  Frame_Polygon points = start;
  auto add = [&](Frame_Float_Point p) {
    const Frame_Point q{static_cast<int32_t>(std::lround(p.X)), static_cast<int32_t>(std::lround(p.Y))};
    if (points.empty() || !Frame_Same(points.back(), q)) points.push_back(q);
  };
  for (const Frame_Path_Piece& piece : pieces) {
    if (piece.Straight) {
      add(piece.At(1.0));
      continue;
    }
    const int steps = std::max(1, static_cast<int>(std::ceil(piece.Length / spacing)));
    for (int i = 1; i <= steps; ++i) add(piece.At(static_cast<double>(i) / steps));
  }
  while (points.size() > 1 && Frame_Same(points.back(), points.front())) points.pop_back();
  return points;
}

// Samples the path to exactly `count` points: the widest curve spacing that
// gives no more than `count`, then extra points on the longest edges (after
// the fixed start points), which keeps the shape as it is.
Frame_Polygon Frame_Build(const Frame_Polygon& start, const std::vector<Frame_Path_Piece>& pieces, int32_t count) {
  double lo = 0.05, hi = 200.0;  // Frame_Sample(lo) has too many points, Frame_Sample(hi) few enough
  if (static_cast<int32_t>(Frame_Sample(start, pieces, hi).size()) > count) {
    throw std::runtime_error("outline: the path has more corners than points");
  }
  for (int i = 0; i < 60; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (static_cast<int32_t>(Frame_Sample(start, pieces, mid).size()) > count)
      lo = mid;
    else
      hi = mid;
  }
  Frame_Polygon points = Frame_Sample(start, pieces, hi);
  while (static_cast<int32_t>(points.size()) < count) {
    size_t best = points.size();
    double best_length = 0.0;
    for (size_t i = start.size() - 1; i < points.size(); ++i) {
      const Frame_Point a = points[i], b = points[(i + 1) % points.size()];
      const double length = std::hypot(b.X - a.X, b.Y - a.Y);
      if (length >= 2.0 && length > best_length) {
        best_length = length;
        best = i;
      }
    }
    if (best == points.size()) throw std::runtime_error("outline: no edge left to split");
    const Frame_Point a = points[best], b = points[(best + 1) % points.size()];
    const Frame_Point m{static_cast<int32_t>(std::lround(0.5 * (a.X + b.X))),
                        static_cast<int32_t>(std::lround(0.5 * (a.Y + b.Y)))};
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(best) + 1, m);
  }
  return points;
}

}  // namespace

Frame_Polygon Frame_App_Outline() {
  // Bottom-left corner, up the narrow lower left side, out to the wide upper
  // left column, round the top-left corner, along the top with its raised
  // middle, round the top-right corner and the shoulder of the right column,
  // out again to the wider lower right column with its grip, round the
  // bottom-right corner, along the bottom, up the step at the bottom's left
  // end and round the wide bottom-left corner back to the start.
  const Frame_Polygon start = {{32, 501}, {33, 500}, {32, 499}, {32, 406}};
  const double h = Frame_Pi / 2.0;
  const std::vector<Frame_Path_Piece> pieces = {
      Frame_Line({32, 406}, {32, 372}),
      Frame_Cubic({32, 372}, {32, 354}, {0, 354}, {0, 336}),
      Frame_Line({0, 336}, {0, 30}),
      Frame_Arc(24, 30, 24, 2 * h, 3 * h),
      Frame_Line({24, 6}, {228, 6}),
      Frame_Quadratic({228, 6}, {233, 6}, {236, 1}),
      Frame_Quadratic({236, 1}, {238, 0}, {242, 0}),
      Frame_Line({242, 0}, {547, 0}),
      Frame_Quadratic({547, 0}, {551, 0}, {553, 1}),
      Frame_Quadratic({553, 1}, {556, 6}, {561, 6}),
      Frame_Line({561, 6}, {728, 6}),
      Frame_Arc(728, 26, 20, 3 * h, 4 * h),
      Frame_Line({748, 26}, {748, 35}),
      Frame_Line({748, 35}, {767, 35}),
      Frame_Arc(767, 49, 14, 3 * h, 4 * h),
      Frame_Line({781, 49}, {781, 321}),
      Frame_Line({781, 321}, {789, 329}),
      Frame_Line({789, 329}, {789, 410}),
      Frame_Line({789, 410}, {784, 415}),
      Frame_Line({784, 415}, {784, 459}),
      Frame_Line({784, 459}, {789, 464}),
      Frame_Line({789, 464}, {789, 530}),
      Frame_Arc(766, 530, 23, 0, h),
      Frame_Line({766, 553}, {108, 553}),
      Frame_Line({108, 553}, {100, 545}),
      Frame_Line({100, 545}, {76, 545}),
      Frame_Arc(76, 501, 44, h, 2 * h),
  };
  return Frame_Build(start, pieces, Frame_App_Points);
}

Frame_Polygon Frame_TV_Outline() {
  // A picture tube's face: a flat foot, big rounded corners and sides that
  // bulge out a little. Starts on the foot near the bottom-left corner and
  // runs up the left side.
  const Frame_Polygon start = {{48, 238}, {49, 237}, {43, 236}};
  const double h = Frame_Pi / 2.0;
  // The bottom-left corner's arc is taken up where it has left the start
  // points' little step behind (x below 42).
  const double corner_from = Frame_Pi - std::acos((51.0 - 41.5) / 48.0);
  const std::vector<Frame_Path_Piece> pieces = {
      Frame_Arc(51, 190, 48, corner_from, 2 * h),
      Frame_Quadratic({3, 190}, {-3, 122.5}, {3, 55}),
      Frame_Arc(55, 55, 52, 2 * h, 3 * h),
      Frame_Quadratic({55, 3}, {141.5, -3}, {228, 3}),
      Frame_Arc(228, 55, 52, 3 * h, 4 * h),
      Frame_Quadratic({280, 55}, {286, 122.5}, {280, 190}),
      Frame_Arc(232, 190, 48, 0, h),
      Frame_Line({232, 238}, {60, 238}),
  };
  return Frame_Build(start, pieces, Frame_TV_Points);
}

void Frame_Check_Simple(const Frame_Polygon& p, const char* what) {
  const size_t n = p.size();
  auto orient = [](Frame_Point a, Frame_Point b, Frame_Point c) {
    const long long v =
        static_cast<long long>(b.X - a.X) * (c.Y - a.Y) - static_cast<long long>(b.Y - a.Y) * (c.X - a.X);
    return (v > 0) - (v < 0);
  };
  auto on = [](Frame_Point a, Frame_Point b, Frame_Point c) {
    return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y &&
           c.Y <= std::max(a.Y, b.Y);
  };
  for (size_t i = 0; i < n; ++i) {
    const Frame_Point a = p[i], b = p[(i + 1) % n];
    if (a.X == b.X && a.Y == b.Y) throw std::runtime_error(std::string(what) + ": repeated point");
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const Frame_Point c = p[j], d = p[(j + 1) % n];
      const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
      const bool meet = (o1 != o2 && o3 != o4) || (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) ||
                        (o3 == 0 && on(c, d, a)) || (o4 == 0 && on(c, d, b));
      if (meet) {
        throw std::runtime_error(std::string(what) + ": edges " + std::to_string(i) + " and " + std::to_string(j) +
                                 " meet");
      }
    }
  }
}

bool Frame_Inside(const Frame_Polygon& polygon, double x, double y) {
  bool inside = false;
  const size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double xi = polygon[i].X, yi = polygon[i].Y, xj = polygon[j].X, yj = polygon[j].Y;
    if ((yi > y) != (yj > y)) {
      const double cross = xi + (y - yi) * (xj - xi) / (yj - yi);
      if (x < cross) inside = !inside;
    }
  }
  return inside;
}

std::string Frame_Points_Text(const Frame_Polygon& polygon, bool x_coordinates, bool final_line_end) {
  std::string text;
  for (size_t i = 0; i < polygon.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += std::to_string(x_coordinates ? polygon[i].X : polygon[i].Y);
  }
  if (final_line_end) text += "\r\n";
  return text;
}
