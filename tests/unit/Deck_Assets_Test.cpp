// Deck_Assets: the manager's resource module holds the two outlines as
// POINTS text (point counts, first points, ranges and line ends as the
// manager's data has them; each a simple closed polygon) and every skin
// bitmap at its size as a 24-bit BMP; the skin's transparent green lies
// wherever a piece reaches outside the window's outline, and pieces that
// overlap in the window show the same pixels there, for every variation.
#include "platform/Bmp_File.h"
#include "platform/Resource_Module.h"

#include "Skin_Piece_Cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::unique_ptr<Resource_Module> Open_Deck_Module() {
  const char* tree = std::getenv("GLOWSAVER_TREE");
  if (tree == nullptr) {
    ADD_FAILURE() << "GLOWSAVER_TREE is not set";
    return nullptr;
  }
  std::string error;
  auto module = Resource_Module::Open(std::string(tree) + "/Manager/saverdeck.res", &error);
  if (module == nullptr) ADD_FAILURE() << error;
  return module;
}

std::string Read_Text(const Resource_Module& module, const std::string& name) {
  const std::optional<std::vector<uint8_t>> bytes = module.Read("POINTS", name);
  if (!bytes) {
    ADD_FAILURE() << "no POINTS/" << name;
    return {};
  }
  return std::string(bytes->begin(), bytes->end());
}

// Lines separated by CR LF; one final CR LF ends the last line without
// starting another.
std::vector<std::string> Split_Lines(std::string text) {
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  std::vector<std::string> lines;
  size_t at = 0;
  while (true) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return lines;
}

struct Point {
  int64_t X, Y;
};

struct Outline_Case {
  std::string Name;        // what the outline is
  std::string X_Resource;  // POINTS names
  std::string Y_Resource;
  size_t Count;            // points
  bool Final_Line_End;     // a CR LF after the last number
  std::vector<Point> First;
  int64_t Max_X, Max_Y;    // coordinates lie in 0..Max
};

const std::vector<Outline_Case>& Outline_Cases() {
  static const std::vector<Outline_Case> cases = {
      {"Window", "pApp_X", "pApp_Y", 410, false, {{32, 501}, {33, 500}, {32, 499}, {32, 406}}, 789, 553},
      {"TV_Out", "pTVOut_X", "pTVOut_Y", 135, true, {{48, 238}, {49, 237}, {43, 236}}, 283, 238},
  };
  return cases;
}

// Reads an outline; every line must be a plain decimal number.
std::vector<Point> Read_Outline(const Resource_Module& module, const Outline_Case& c) {
  const std::vector<std::string> xs = Split_Lines(Read_Text(module, c.X_Resource));
  const std::vector<std::string> ys = Split_Lines(Read_Text(module, c.Y_Resource));
  EXPECT_EQ(xs.size(), ys.size());
  std::vector<Point> points;
  for (size_t i = 0; i < xs.size() && i < ys.size(); ++i) {
    for (const std::string* line : {&xs[i], &ys[i]}) {
      EXPECT_FALSE(line->empty()) << c.Name << " line " << i;
      EXPECT_EQ(line->find_first_not_of("-0123456789"), std::string::npos) << c.Name << " line " << i << ": \"" << *line << "\"";
    }
    points.push_back({std::stoll(xs[i]), std::stoll(ys[i])});
  }
  return points;
}

int Orientation(Point a, Point b, Point c) {
  const int64_t v = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X);
  return (v > 0) - (v < 0);
}
bool Within(Point a, Point b, Point c) {
  return std::min(a.X, b.X) <= c.X && c.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= c.Y && c.Y <= std::max(a.Y, b.Y);
}
// Closed segments meet: crossing, touching or overlapping.
bool Segments_Meet(Point a, Point b, Point c, Point d) {
  const int o1 = Orientation(a, b, c), o2 = Orientation(a, b, d), o3 = Orientation(c, d, a), o4 = Orientation(c, d, b);
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) || (o3 == 0 && Within(c, d, a)) || (o4 == 0 && Within(c, d, b));
}

// The crossing rule the window's region follows for pixel centres.
bool Inside(const std::vector<Point>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const double xi = static_cast<double>(polygon[i].X), yi = static_cast<double>(polygon[i].Y);
    const double xj = static_cast<double>(polygon[j].X), yj = static_cast<double>(polygon[j].Y);
    if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
  }
  return inside;
}

TEST(Deck_Assets, Outlines_Have_Their_Counts_First_Points_Ranges_And_Line_Ends) {
  const auto module = Open_Deck_Module();
  ASSERT_NE(module, nullptr);
  for (const Outline_Case& c : Outline_Cases()) {
    SCOPED_TRACE(c.Name);
    for (const std::string& name : {c.X_Resource, c.Y_Resource}) {
      const std::string text = Read_Text(*module, name);
      ASSERT_GE(text.size(), 2u);
      EXPECT_EQ(text.compare(text.size() - 2, 2, "\r\n") == 0, c.Final_Line_End) << name;
      // Line ends are CR LF only: no bare CR or LF, no blank line.
      size_t crlf = 0;
      for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++crlf;
      size_t cr = 0, lf = 0;
      for (char ch : text) {
        cr += ch == '\r';
        lf += ch == '\n';
      }
      EXPECT_EQ(cr, crlf) << name;
      EXPECT_EQ(lf, crlf) << name;
      EXPECT_EQ(text.find("\r\n\r\n"), std::string::npos) << name;
      EXPECT_EQ(crlf, c.Final_Line_End ? c.Count : c.Count - 1) << name;
    }
    const std::vector<Point> points = Read_Outline(*module, c);
    ASSERT_EQ(points.size(), c.Count);
    for (size_t i = 0; i < c.First.size(); ++i) {
      EXPECT_EQ(points[i].X, c.First[i].X) << "point " << i;
      EXPECT_EQ(points[i].Y, c.First[i].Y) << "point " << i;
    }
    int64_t min_x = INT64_MAX, max_x = INT64_MIN, min_y = INT64_MAX, max_y = INT64_MIN;
    for (const Point& p : points) {
      min_x = std::min(min_x, p.X);
      max_x = std::max(max_x, p.X);
      min_y = std::min(min_y, p.Y);
      max_y = std::max(max_y, p.Y);
    }
    EXPECT_EQ(min_x, 0);
    EXPECT_EQ(max_x, c.Max_X);
    EXPECT_EQ(min_y, 0);
    EXPECT_EQ(max_y, c.Max_Y);
  }
}

TEST(Deck_Assets, Outlines_Are_Simple_Polygons) {
  const auto module = Open_Deck_Module();
  ASSERT_NE(module, nullptr);
  for (const Outline_Case& c : Outline_Cases()) {
    SCOPED_TRACE(c.Name);
    const std::vector<Point> p = Read_Outline(*module, c);
    const size_t n = p.size();
    ASSERT_GE(n, 3u);
    for (size_t i = 0; i < n; ++i) {
      const Point a = p[i], b = p[(i + 1) % n];
      EXPECT_FALSE(a.X == b.X && a.Y == b.Y) << "edge " << i << " has no length";
      for (size_t j = i + 2; j < n; ++j) {
        if (i == 0 && j == n - 1) continue; // the closing edge follows edge 0
        EXPECT_FALSE(Segments_Meet(a, b, p[j], p[(j + 1) % n])) << "edges " << i << " and " << j << " meet";
      }
    }
  }
}

std::vector<Piece> Read_Pieces(const Resource_Module& module) {
  std::vector<Piece> pieces;
  for (const Piece_Case& c : Piece_Cases()) {
    const std::optional<std::vector<uint8_t>> bytes = module.Read("BITMAP", c.Name);
    if (!bytes) {
      ADD_FAILURE() << "no BITMAP/" << c.Name;
      continue;
    }
    std::string error;
    const std::optional<Pixel_Picture> picture =
        Bmp_Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
    if (!picture) {
      ADD_FAILURE() << c.Name << ": " << error;
      continue;
    }
    pieces.push_back({c, *picture});
  }
  return pieces;
}

TEST(Deck_Assets, Every_Skin_Bitmap_Is_A_24_Bit_Bmp_Of_Its_Size) {
  const auto module = Open_Deck_Module();
  ASSERT_NE(module, nullptr);
  for (const Piece_Case& c : Piece_Cases()) {
    SCOPED_TRACE(c.Name);
    const std::optional<std::vector<uint8_t>> bytes = module->Read("BITMAP", c.Name);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_GE(bytes->size(), 54u);
    const auto u16 = [&](size_t at) { return static_cast<uint32_t>((*bytes)[at]) | static_cast<uint32_t>((*bytes)[at + 1]) << 8; };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    EXPECT_EQ((*bytes)[0], 'B');
    EXPECT_EQ((*bytes)[1], 'M');
    EXPECT_EQ(u32(18), static_cast<uint32_t>(c.Width));
    EXPECT_EQ(u32(22), static_cast<uint32_t>(c.Height)); // positive: bottom-up rows
    EXPECT_EQ(u16(28), 24u);
    EXPECT_EQ(u32(30), 0u); // uncompressed
    const uint32_t row = (static_cast<uint32_t>(c.Width) * 3u + 3u) & ~3u;
    EXPECT_EQ(bytes->size(), u32(10) + row * static_cast<uint32_t>(c.Height));
  }
}

TEST(Deck_Assets, Pieces_Are_Green_Outside_The_Window_Outline) {
  const auto module = Open_Deck_Module();
  ASSERT_NE(module, nullptr);
  const std::vector<Point> outline = Read_Outline(*module, Outline_Cases()[0]);
  for (const Piece& piece : Read_Pieces(*module)) {
    if (piece.Place.Name == "Ball_Shato") continue; // keyed by its own corner colour
    SCOPED_TRACE(piece.Place.Name);
    int64_t outside = 0, wrong = 0;
    for (int32_t y = 0; y < piece.Picture.Height; ++y) {
      for (int32_t x = 0; x < piece.Picture.Width; ++x) {
        if (Inside(outline, piece.Place.Left + x + 0.5, piece.Place.Top + y + 0.5)) continue;
        ++outside;
        wrong += !piece.Green(x, y);
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << outside << " pixels outside the outline";
  }
}

TEST(Deck_Assets, Ball_Key_Is_Its_Corner_Colour_And_Not_Its_Glass) {
  const auto module = Open_Deck_Module();
  ASSERT_NE(module, nullptr);
  for (const Piece& piece : Read_Pieces(*module)) {
    if (piece.Place.Name != "Ball_Shato") continue;
    const int32_t w = piece.Picture.Width, h = piece.Picture.Height;
    const uint8_t* key = piece.At(0, h - 1);
    auto is_key = [&](int32_t x, int32_t y) {
      const uint8_t* p = piece.At(x, y);
      return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
    };
    EXPECT_FALSE(key[0] == 0 && key[1] == 255 && key[2] == 0) << "the ball's key is not the skin's green";
    for (auto corner : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{w - 1, h - 1}}) EXPECT_TRUE(is_key(corner.first, corner.second));
    // The disc the pod's window shows (radius 22 round the middle) has no key colour.
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0) < 22.0) {
          EXPECT_FALSE(is_key(x, y)) << x << "," << y;
        }
      }
    }
    return;
  }
  ADD_FAILURE() << "no Ball_Shato";
}

// Pieces that overlap in the window are cut from one frame: where both are
// painted they agree, whichever left and right column variation is chosen,
// so the frame has no seams. (The exit control and the ball lie over the
// frame as pictures of their own.)
TEST(Deck_Assets, Overlapping_Pieces_Agree_Where_Both_Are_Painted) {
  const auto module = Open_Deck_Module();
  ASSERT_NE(module, nullptr);
  const std::vector<Piece> pieces = Read_Pieces(*module);
  // The exit control, the ball and the logo are pictures of their own; two
  // variations of one column replace each other and never lie together.
  auto own_picture = [](const std::string& n) { return n == "Ball_Shato" || n.rfind("Exit_Image", 0) == 0 || n == "Main_Logo_Image"; };
  auto same_column = [](const Piece_Case& a, const Piece_Case& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
  };
  int64_t compared = 0;
  for (size_t a = 0; a < pieces.size(); ++a) {
    for (size_t b = a + 1; b < pieces.size(); ++b) {
      const Piece& p = pieces[a];
      const Piece& q = pieces[b];
      if (own_picture(p.Place.Name) || own_picture(q.Place.Name) || same_column(p.Place, q.Place)) continue;
      SCOPED_TRACE(p.Place.Name + " and " + q.Place.Name);
      const int32_t x0 = std::max(p.Place.Left, q.Place.Left), x1 = std::min(p.Place.Left + p.Place.Width, q.Place.Left + q.Place.Width);
      const int32_t y0 = std::max(p.Place.Top, q.Place.Top), y1 = std::min(p.Place.Top + p.Place.Height, q.Place.Top + q.Place.Height);
      int64_t differ = 0;
      for (int32_t y = y0; y < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          const int32_t px = x - p.Place.Left, py = y - p.Place.Top, qx = x - q.Place.Left, qy = y - q.Place.Top;
          if (p.Green(px, py) || q.Green(qx, qy)) continue;
          ++compared;
          const uint8_t* c = p.At(px, py);
          const uint8_t* d = q.At(qx, qy);
          differ += c[0] != d[0] || c[1] != d[1] || c[2] != d[2];
        }
      }
      EXPECT_EQ(differ, 0);
    }
  }
  EXPECT_GT(compared, 1000);
}

} // namespace
