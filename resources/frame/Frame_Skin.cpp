// Frame_Skin: the frame's geometry (materials and edge distances on a grid
// of 2 x 2 samples per pixel), its shading, the ornament designs, and the
// separately painted ball, exit control and logo, each in the colours of the
// style.
#include "resources/frame/Frame_Skin.h"

#include "resources/Bmp_Writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

#include "resources/Pictures_Canvas.h"
#include "resources/Pictures_Text.h"
#include "resources/Procedural.h"
#include "resources/Splitmix64.h"
#include "resources/frame/Frame_Outlines.h"

namespace {

using namespace Proc;

constexpr int Frame_S = 2;  // samples per pixel along each axis
constexpr int Frame_W = Frame_Window_Width;
constexpr int Frame_H = Frame_Window_Height;
constexpr int Frame_W2 = Frame_W * Frame_S;
constexpr int Frame_H2 = Frame_H * Frame_S;

struct Frame_Rect {
  int32_t Left, Top, Width, Height;  // pixels, window coordinates
};

// Where the pieces lie (the window's skin layout with these bitmaps).
constexpr Frame_Rect Frame_Left_Top{0, 0, 105, 372};
constexpr Frame_Rect Frame_Top{33, 0, 716, 109};
constexpr Frame_Rect Frame_Left_Middle{105, 189, 302, 202};
constexpr Frame_Rect Frame_Left_Bottom{32, 372, 73, 174};
constexpr Frame_Rect Frame_Right_Top{738, 35, 44, 287};
constexpr Frame_Rect Frame_Right_Bottom{738, 321, 52, 233};
constexpr Frame_Rect Frame_Bottom{100, 517, 638, 37};
constexpr Frame_Rect Frame_Ball_Panel{320, 76, 92, 113};
constexpr Frame_Rect Frame_Ball{341, 81, 50, 50};
constexpr Frame_Rect Frame_Exit{708, 38, 35, 28};
constexpr Frame_Rect Frame_Logo{64, 411, 120, 94};  // 94 high: the layout puts it 12 above the bottom piece, at 411

// Shapes inside the outline, window pixels.
constexpr float Frame_Ball_X = 366.0f, Frame_Ball_Y = 106.0f;  // ball centre
constexpr float Frame_Ball_Window = 22.0f;                     // radius of the pod's glass opening
constexpr float Frame_Ball_Pod = 31.0f;                        // radius of the pod
constexpr float Frame_Bezel = 11.0f;                           // TV bezel width outside the screen's outline
constexpr float Frame_Under_Screen = 3.0f;                     // bezel reach under the screen's edge
constexpr float Frame_Groove = 8.0f;                           // neon groove's distance from the inner edge

// Transparent colours.
constexpr uint8_t Frame_Key[3] = {0, 255, 0};
constexpr uint8_t Frame_Ball_Key[3] = {255, 0, 255};

enum class Frame_Material : uint8_t { Outside, Hole, Screen, Frame, Slot };

float Frame_Box_Sd(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = 0.5f * (x0 + x1), cy = 0.5f * (y0 + y1);
  const float qx = std::fabs(x - cx) - (0.5f * (x1 - x0) - r), qy = std::fabs(y - cy) - (0.5f * (y1 - y0) - r);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Frame_Segment_Distance(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float len2 = dx * dx + dy * dy;
  const float t = len2 > 0.0f ? Saturate(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
  const float ex = px - (ax + t * dx), ey = py - (ay + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Inside mask of a polygon moved by (dx, dy) on a grid of `scale` samples per
// pixel (sample centres), by the same crossing rule as Frame_Inside.
std::vector<uint8_t> Frame_Polygon_Mask(const Frame_Polygon& polygon, float dx, float dy, int scale) {
  const int w = Frame_W * scale, h = Frame_H * scale;
  std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  std::vector<double> crossings;
  for (int j = 0; j < h; ++j) {
    const double y = (j + 0.5) / scale;
    crossings.clear();
    const size_t n = polygon.size();
    for (size_t i = 0, k = n - 1; i < n; k = i++) {
      const double xi = polygon[i].X + dx, yi = polygon[i].Y + dy, xk = polygon[k].X + dx, yk = polygon[k].Y + dy;
      if ((yi > y) != (yk > y)) crossings.push_back(xi + (y - yi) * (xk - xi) / (yk - yi));
    }
    std::sort(crossings.begin(), crossings.end());
    for (int i = 0; i < w; ++i) {
      const double x = (i + 0.5) / scale;
      const size_t right =
          static_cast<size_t>(crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), x));
      mask[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] = (right & 1u) ? 1 : 0;
    }
  }
  return mask;
}

// Exact Euclidean distance (in samples) to the nearest seed, by the
// lower-envelope method, one axis after the other.
void Frame_Edt_Line(const std::vector<float>& f, int n, std::vector<float>& d, std::vector<int>& v,
                    std::vector<float>& z) {
  constexpr float Inf = 1e20f;
  int k = 0;
  v[0] = 0;
  z[0] = -Inf;
  z[1] = Inf;
  for (int q = 1; q < n; ++q) {
    float s;
    while (true) {
      const int p = v[static_cast<size_t>(k)];
      s = ((f[static_cast<size_t>(q)] + static_cast<float>(q * q)) -
           (f[static_cast<size_t>(p)] + static_cast<float>(p * p))) /
          static_cast<float>(2 * q - 2 * p);
      if (s <= z[static_cast<size_t>(k)] && k > 0) {
        --k;
        continue;
      }
      break;
    }
    ++k;
    v[static_cast<size_t>(k)] = q;
    z[static_cast<size_t>(k)] = s;
    z[static_cast<size_t>(k) + 1] = Inf;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[static_cast<size_t>(k) + 1] < static_cast<float>(q)) ++k;
    const int p = v[static_cast<size_t>(k)];
    d[static_cast<size_t>(q)] = static_cast<float>((q - p) * (q - p)) + f[static_cast<size_t>(p)];
  }
}

std::vector<float> Frame_Distance(const std::vector<uint8_t>& seed, int w, int h, float unit) {
  constexpr float Inf = 1e20f;
  std::vector<float> grid(seed.size());
  for (size_t i = 0; i < seed.size(); ++i) grid[i] = seed[i] ? 0.0f : Inf;
  const int n = std::max(w, h);
  std::vector<float> f(static_cast<size_t>(n)), d(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
  std::vector<int> v(static_cast<size_t>(n));
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) f[static_cast<size_t>(y)] = grid[static_cast<size_t>(y) * w + x];
    Frame_Edt_Line(f, h, d, v, z);
    for (int y = 0; y < h; ++y) grid[static_cast<size_t>(y) * w + x] = d[static_cast<size_t>(y)];
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) f[static_cast<size_t>(x)] = grid[static_cast<size_t>(y) * w + x];
    Frame_Edt_Line(f, w, d, v, z);
    for (int x = 0; x < w; ++x) grid[static_cast<size_t>(y) * w + x] = std::sqrt(d[static_cast<size_t>(x)]) * unit;
  }
  return grid;
}

// The frame on the sample grid.
struct Frame_Geometry {
  Frame_Polygon Outline;
  std::vector<uint8_t> Inside_1x;        // window pixels inside the outline
  std::vector<Frame_Material> Material;  // per sample
  std::vector<float> Out_Distance;       // pixels to the nearest sample outside the outline
  std::vector<float> In_Distance;        // pixels to the nearest hole or screen sample
  std::vector<float> Screen_Sd;          // signed pixels to the TV screen's outline (negative inside)

  size_t At(int i, int j) const { return static_cast<size_t>(j) * Frame_W2 + static_cast<size_t>(i); }
};

bool Frame_Inner_Hole(float x, float y) {
  // The big interior the window's background shows through, with a wide
  // rounded bottom-left corner.
  // (The bottom-right corner stays tight: the pieces leave no room between
  // the bottom band and the right column for a wider one.)
  const float r = (x < 120.0f && y > 400.0f) ? 40.0f : ((x > 700.0f && y > 400.0f) ? 6.0f : 14.0f);
  return Frame_Box_Sd(x, y, 46.0f, 34.0f, 745.0f, 517.0f, r) < 0.0f;
}

float Frame_Slot_Sd(float x, float y) { return Frame_Box_Sd(x, y, 176.0f, 525.0f, 726.0f, 549.0f, 6.0f); }

Frame_Geometry Frame_Make_Geometry() {
  Frame_Geometry g;
  g.Outline = Frame_App_Outline();
  g.Inside_1x = Frame_Polygon_Mask(g.Outline, 0, 0, 1);
  const std::vector<uint8_t> inside = Frame_Polygon_Mask(g.Outline, 0, 0, Frame_S);
  const Frame_Polygon tv = Frame_TV_Outline();
  const std::vector<uint8_t> tv_inside = Frame_Polygon_Mask(tv, Frame_TV_Left, Frame_TV_Top, Frame_S);

  const size_t count = static_cast<size_t>(Frame_W2) * Frame_H2;
  g.Screen_Sd.assign(count, 100.0f);
  g.Material.assign(count, Frame_Material::Outside);
  for (int j = 0; j < Frame_H2; ++j) {
    const float y = (static_cast<float>(j) + 0.5f) / Frame_S;
    for (int i = 0; i < Frame_W2; ++i) {
      const float x = (static_cast<float>(i) + 0.5f) / Frame_S;
      const size_t at = g.At(i, j);
      if (x > 25.0f && x < 360.0f && y > 20.0f && y < 310.0f) {
        float d = 1e9f;
        for (size_t e = 0, p = tv.size() - 1; e < tv.size(); p = e++) {
          d = std::min(d, Frame_Segment_Distance(x, y, static_cast<float>(tv[p].X + Frame_TV_Left),
                                                 static_cast<float>(tv[p].Y + Frame_TV_Top),
                                                 static_cast<float>(tv[e].X + Frame_TV_Left),
                                                 static_cast<float>(tv[e].Y + Frame_TV_Top)));
        }
        g.Screen_Sd[at] = tv_inside[at] ? -d : d;
      }
      if (!inside[at]) continue;
      const float ball = std::hypot(x - Frame_Ball_X, y - Frame_Ball_Y);
      const float screen = g.Screen_Sd[at];
      Frame_Material m;
      if (ball < Frame_Ball_Window) {
        m = Frame_Material::Hole;
      } else if (screen < -Frame_Under_Screen) {
        m = Frame_Material::Screen;
      } else {
        const bool frame = screen < Frame_Bezel || ball < Frame_Ball_Pod ||
                           Frame_Box_Sd(x, y, 38.0f, 30.0f, 346.0f, 294.0f, 14.0f) < 0.0f ||  // TV housing
                           Frame_Box_Sd(x, y, 702.0f, 30.0f, 748.0f, 70.0f, 10.0f) < 0.0f ||  // exit pod
                           (x >= 390.0f && x < 406.0f && y >= 30.0f && y < 390.0f) ||         // divider
                           Frame_Box_Sd(x, y, 330.0f, 20.0f, 406.0f, 86.0f, 8.0f) < 0.0f ||   // the pod's mount
                           (x >= 30.0f && x < 406.0f && y >= 374.0f && y < 390.0f) ||         // shelf
                           !Frame_Inner_Hole(x, y);
        m = !frame ? Frame_Material::Hole : (Frame_Slot_Sd(x, y) < 0.0f ? Frame_Material::Slot : Frame_Material::Frame);
      }
      g.Material[at] = m;
    }
  }
  std::vector<uint8_t> out_seed(count), in_seed(count);
  for (size_t i = 0; i < count; ++i) {
    out_seed[i] = g.Material[i] == Frame_Material::Outside;
    in_seed[i] = g.Material[i] == Frame_Material::Hole || g.Material[i] == Frame_Material::Screen;
  }
  // The window's edge is outside too: the outline runs along it at the top
  // and the left, and those edges need their bevel like the others.
  std::vector<uint8_t> framed(static_cast<size_t>(Frame_W2 + 2) * (Frame_H2 + 2), 1);
  for (int j = 0; j < Frame_H2; ++j)
    for (int i = 0; i < Frame_W2; ++i)
      framed[static_cast<size_t>(j + 1) * (Frame_W2 + 2) + static_cast<size_t>(i + 1)] = out_seed[g.At(i, j)];
  const std::vector<float> framed_distance = Frame_Distance(framed, Frame_W2 + 2, Frame_H2 + 2, 1.0f / Frame_S);
  g.Out_Distance.assign(count, 0.0f);
  for (int j = 0; j < Frame_H2; ++j)
    for (int i = 0; i < Frame_W2; ++i)
      g.Out_Distance[g.At(i, j)] =
          framed_distance[static_cast<size_t>(j + 1) * (Frame_W2 + 2) + static_cast<size_t>(i + 1)];
  g.In_Distance = Frame_Distance(in_seed, Frame_W2, Frame_H2, 1.0f / Frame_S);
  return g;
}

bool Frame_Material_Is_Frame(Frame_Material m) { return m == Frame_Material::Frame || m == Frame_Material::Slot; }

// ---- ornaments of the column variations -------------------------------------

// What an ornament adds at a point: height, light it gives off, and how much
// of the point is coloured glass (with that glass's colour).
struct Frame_Mark {
  float Height = 0.0f;
  Rgb Glow{};
  float Glass = 0.0f;
  Rgb Glass_Colour{};
};

float Frame_Gauss(float x) { return std::exp(-x * x); }

// A rounded rise of width w: 0 at d = 0, 1 from d = w on.
float Frame_Profile(float d, float w) {
  const float t = 1.0f - Saturate(d / w);
  return std::sqrt(std::max(0.0f, 1.0f - t * t));
}

void Frame_Gem(Frame_Mark& o, float u, float v, float cy, float r, Rgb colour) {
  const float d = std::hypot(u, v - cy);
  if (d < r + 2.0f) o.Height += 0.9f * Saturate((r + 2.0f - d) / 1.2f) * Saturate((d - r + 0.6f) / 1.0f);
  if (d < r) {
    o.Height += 2.2f * std::sqrt(1.0f - (d / r) * (d / r));
    o.Glass = std::max(o.Glass, Saturate(r - d + 0.5f));
    o.Glass_Colour = colour;
    o.Glow = o.Glow + colour * (0.25f + 0.75f * (1.0f - d / r));
  } else {
    o.Glow = o.Glow + colour * (0.18f * std::exp(-(d - r) / 2.5f));
  }
}

void Frame_Diamond(Frame_Mark& o, float u, float v, float cy, float a, float b, Rgb colour) {
  const float k = std::fabs(u) / a + std::fabs(v - cy) / b;
  if (k < 1.18f) o.Height += 0.8f * Saturate((1.18f - k) * 8.0f) * Saturate((k - 0.96f) * 8.0f);
  if (k < 1.0f) {
    o.Height += 3.0f * (1.0f - k);
    o.Glass = std::max(o.Glass, Saturate((1.0f - k) * 8.0f));
    o.Glass_Colour = colour;
    o.Glow = o.Glow + colour * (0.3f + 0.8f * (1.0f - k));
  } else {
    o.Glow = o.Glow + colour * (0.15f * std::exp(-(k - 1.0f) * 4.0f));
  }
}

// A recessed channel of half width w lit from inside, at signed distance sd
// from its edge (negative inside).
void Frame_Lit_Channel(Frame_Mark& o, float sd, float w, Rgb colour) {
  if (sd < 0.0f) {
    o.Height -= 1.6f * Frame_Profile(-sd, 1.2f);
    o.Glass = std::max(o.Glass, Saturate(-sd * 2.0f));
    o.Glass_Colour = colour;
    o.Glow = o.Glow + colour * (0.55f + 0.6f * Saturate(-sd / w));
  } else {
    o.Glow = o.Glow + colour * (0.22f * std::exp(-sd / 2.2f));
  }
}

// A recessed capsule slot lit from inside.
void Frame_Lit_Slot(Frame_Mark& o, float u, float v, float ua, float va, float ub, float vb, float w, Rgb colour) {
  Frame_Lit_Channel(o, Frame_Segment_Distance(u, v, ua, va, ub, vb) - w, w, colour);
}

// A raised ring between radii ri and ro round (0, cy).
void Frame_Ring(Frame_Mark& o, float u, float v, float cy, float ri, float ro) {
  const float d = std::hypot(u, v - cy);
  if (d < ro + 1.0f) o.Height += 1.6f * Saturate((ro - d) / 1.5f) * Saturate((d - ri + 1.5f) / 1.5f);
}

void Frame_Engrave(Frame_Mark& o, float u, float v, float ua, float va, float ub, float vb, float w = 0.7f) {
  const float d = Frame_Segment_Distance(u, v, ua, va, ub, vb);
  o.Height -= 0.9f * Frame_Gauss(d / w);
}

// Ornament `ornament` of a column centred at u = 0 running from v0 to v1;
// `s` scales its width (1 for the wide left column). Sizes across the column
// scale with the ornament's Size, lengths along it with its Pitch.
Frame_Mark Frame_Column_Ornament(const Frame_Ornament& ornament, float u, float v, float v0, float v1, float s) {
  Frame_Mark o;
  const Rgb c = ornament.Accent;
  const float z = ornament.Size, p = ornament.Pitch;
  const float mid = 0.5f * (v0 + v1);
  switch (ornament.Design) {
    case 1:
      for (float cy : {v0 + 28.0f * p, mid, v1 - 28.0f * p}) Frame_Gem(o, u, v, cy, 6.0f * s * z, c);
      Frame_Engrave(o, u, v, 0.0f, v0 + 28.0f * p + 10.0f * z, 0.0f, mid - 10.0f * z);
      Frame_Engrave(o, u, v, 0.0f, mid + 10.0f * z, 0.0f, v1 - 28.0f * p - 10.0f * z);
      Frame_Engrave(o, u, v, -6.0f * s * z, v0 + 6.0f * p, 6.0f * s * z, v0 + 6.0f * p);
      Frame_Engrave(o, u, v, -6.0f * s * z, v1 - 6.0f * p, 6.0f * s * z, v1 - 6.0f * p);
      break;
    case 2:
      Frame_Lit_Slot(o, u, v, 0.0f, v0 + 14.0f * p, 0.0f, v1 - 14.0f * p, 3.2f * s * z, c);
      for (float t = v0 + 22.0f * p; t < v1 - 16.0f * p; t += 16.0f * p) {
        Frame_Engrave(o, u, v, -9.0f * s * z, t, -6.0f * s * z, t);
        Frame_Engrave(o, u, v, 6.0f * s * z, t, 9.0f * s * z, t);
      }
      break;
    case 3:
      for (float t = v0 + 36.0f * p; t < v1 - 30.0f * p; t += 22.0f * p) {
        const float a = 8.0f * s * z, tip = t - 7.0f * s * z;
        Frame_Engrave(o, u, v, -a, t, 0.0f, tip, 0.8f);
        Frame_Engrave(o, u, v, 0.0f, tip, a, t, 0.8f);
        const float line =
            std::min(Frame_Segment_Distance(u, v, -a, t, 0.0f, tip), Frame_Segment_Distance(u, v, 0.0f, tip, a, t));
        o.Glow = o.Glow + c * (0.5f * Frame_Gauss(line / 0.9f));
        o.Glow = o.Glow + c * (0.45f * Frame_Gauss(std::hypot(u, v - tip) / 1.6f));
      }
      Frame_Gem(o, u, v, v0 + 16.0f * p, 5.0f * s * z, c);
      Frame_Gem(o, u, v, v1 - 16.0f * p, 5.0f * s * z, c);
      break;
    case 4:
      Frame_Diamond(o, u, v, v0 + 34.0f * p, 8.0f * s * z, 14.0f * z, c);
      Frame_Diamond(o, u, v, v1 - 34.0f * p, 8.0f * s * z, 14.0f * z, c);
      Frame_Lit_Slot(o, u, v, 0.0f, v0 + 58.0f * p, 0.0f, v1 - 58.0f * p, 1.6f * s * z, c);
      break;
    case 5: {
      const float a = -4.5f * s * z, b = 4.5f * s * z;
      Frame_Engrave(o, u, v, a, v0 + 8.0f * p, a, v1 - 8.0f * p);
      Frame_Engrave(o, u, v, b, v0 + 20.0f * p, b, v1 - 20.0f * p);
      int k = 0;
      for (float t = v0 + 26.0f * p; t < v1 - 24.0f * p; t += 26.0f * p, ++k) {
        const float from = (k & 1) ? b : a, to = (k & 1) ? a : b;
        Frame_Engrave(o, u, v, from, t, to, t + 9.0f * p);
        Frame_Gem(o, u, v, t + 9.0f * p, 2.2f * s * z, c);
      }
      Frame_Gem(o, u, v, v0 + 8.0f * p, 2.6f * s * z, c);
      Frame_Gem(o, u, v, v1 - 8.0f * p, 2.6f * s * z, c);
      break;
    }
    case 6: {
      const float ro = 11.0f * s * z, ri = 7.0f * s * z;
      Frame_Ring(o, u, v, mid, ri, ro);
      Frame_Gem(o, u, v, mid, 5.0f * s * z, c);
      for (int spoke = 0; spoke < 8; ++spoke) {
        const float a = static_cast<float>(spoke) * Pi / 4.0f;
        Frame_Engrave(o, u, v, std::cos(a) * (ro + 3.0f), mid + std::sin(a) * (ro + 3.0f),
                      std::cos(a) * (ro + 7.0f) * 0.8f, mid + std::sin(a) * (ro + 7.0f), 0.6f);
      }
      Frame_Gem(o, u, v, v0 + 24.0f * p, 3.8f * s * z, c);
      Frame_Gem(o, u, v, v1 - 24.0f * p, 3.8f * s * z, c);
      Frame_Engrave(o, u, v, 0.0f, v0 + 32.0f * p, 0.0f, mid - ro - 10.0f * p);
      Frame_Engrave(o, u, v, 0.0f, mid + ro + 10.0f * p, 0.0f, v1 - 32.0f * p);
      break;
    }
    case 7:
      for (float t = v0 + 14.0f * p; t < v1 - 8.0f * p; t += 17.0f * p) {
        Frame_Lit_Slot(o, u, v, -7.0f * s * z, t, 7.0f * s * z, t, 1.7f * z, c);
      }
      break;
    case 8: {
      // A lit channel swinging from side to side, a gem at each end.
      const float top = v0 + 30.0f * p, bottom = v1 - 30.0f * p;
      const float amplitude = 5.0f * s * z, period = 44.0f * p, k = 2.0f * Pi / period;
      const float vc = std::clamp(v, top, bottom);
      const float x = amplitude * std::sin(k * (vc - top)), slope = amplitude * k * std::cos(k * (vc - top));
      const float across = std::fabs(u - x) / std::sqrt(1.0f + slope * slope);
      const float d = std::sqrt(across * across + (v - vc) * (v - vc));
      Frame_Lit_Channel(o, d - 1.5f * z, 1.5f * z, c);
      Frame_Gem(o, u, v, v0 + 16.0f * p, 4.5f * s * z, c);
      Frame_Gem(o, u, v, v1 - 16.0f * p, 4.5f * s * z, c);
      Frame_Engrave(o, u, v, -7.0f * s * z, v0 + 5.0f * p, 7.0f * s * z, v0 + 5.0f * p);
      Frame_Engrave(o, u, v, -7.0f * s * z, v1 - 5.0f * p, 7.0f * s * z, v1 - 5.0f * p);
      break;
    }
    case 9: {
      // Raised rings linked by short bars; every other ring holds a gem.
      const float ro = 7.0f * s * z, ri = 4.2f * s * z, step = 25.0f * p;
      const int rings = std::max(2, static_cast<int>((v1 - v0 - 24.0f * p) / step) + 1);
      const float first = mid - 0.5f * step * static_cast<float>(rings - 1);
      for (int r = 0; r < rings; ++r) {
        const float cy = first + step * static_cast<float>(r);
        Frame_Ring(o, u, v, cy, ri, ro);
        if (r % 2 == 0) Frame_Gem(o, u, v, cy, 3.0f * s * z, c);
        if (r + 1 < rings) {
          const float bar = Frame_Segment_Distance(u, v, 0.0f, cy + ro, 0.0f, cy + step - ro);
          o.Height += 0.9f * Saturate(1.2f - bar);
        }
      }
      break;
    }
    case 10: {
      // A grille of vents above and below a lit window.
      const float window = 24.0f * p, half = 8.0f * s * z;
      Frame_Lit_Slot(o, u, v, 0.0f, mid - window, 0.0f, mid + window, 3.4f * s * z, c);
      Frame_Gem(o, u, v, mid - window - 9.0f * z, 2.4f * s * z, c);
      Frame_Gem(o, u, v, mid + window + 9.0f * z, 2.4f * s * z, c);
      for (float t = mid - window - 18.0f * z; t > v0 + 6.0f * p; t -= 6.0f * p) {
        Frame_Engrave(o, u, v, -half, t, half, t, 1.0f);
      }
      for (float t = mid + window + 18.0f * z; t < v1 - 6.0f * p; t += 6.0f * p) {
        Frame_Engrave(o, u, v, -half, t, half, t, 1.0f);
      }
      break;
    }
    default:
      throw std::runtime_error("skin: no ornament design " + std::to_string(ornament.Design));
  }
  return o;
}

// The ornament columns: the wide upper left column and the right column.
constexpr float Frame_Left_Column_X = 20.0f, Frame_Left_Column_Top = 118.0f, Frame_Left_Column_Bottom = 326.0f;
constexpr float Frame_Right_Column_X = 764.0f, Frame_Right_Column_Top = 118.0f, Frame_Right_Column_Bottom = 308.0f;

// Rivets of the frame, window pixels.
struct Frame_Rivet {
  float X, Y;
};
const std::vector<Frame_Rivet>& Frame_Rivets() {
  static const std::vector<Frame_Rivet> rivets = {{20, 20},   {20, 98},   {20, 346},  {118, 19},  {218, 19},  {572, 19},
                                                  {672, 19},  {764, 62},  {764, 330}, {772, 362}, {772, 500}, {52, 524},
                                                  {130, 537}, {152, 537}, {748, 537}, {398, 360}, {398, 150}, {56, 382},
                                                  {370, 382}, {39, 430},  {39, 470}};
  return rivets;
}

// ---- shading ----------------------------------------------------------------

struct Frame_Variants {
  int Left = 1;   // ornament of the upper left column, 1..7
  int Right = 1;  // ornament of the right column, 1..7
};

struct Frame_Surface {
  float Height = 0.0f;
  Rgb Glow{};
  float Glass = 0.0f;
  Rgb Glass_Colour{};
  float Slot = 0.0f;  // 0..1: dark glass of the slogan slot
};

Frame_Surface Frame_Surface_At(const Frame_Geometry& g, const Frame_Style& style, int i, int j,
                               Frame_Variants variants) {
  Frame_Surface s;
  const size_t at = g.At(i, j);
  const float x = (static_cast<float>(i) + 0.5f) / Frame_S, y = (static_cast<float>(j) + 0.5f) / Frame_S;
  const float d_out = g.Out_Distance[at], d_in = g.In_Distance[at];
  if (!Frame_Material_Is_Frame(g.Material[at])) {
    s.Height = 0.0f;
    return s;
  }
  // Bevels on both edges: a wider rounded one outside, a tighter one inside.
  float h = 3.2f * std::min(Frame_Profile(d_out, 5.0f), Frame_Profile(d_in, 3.5f));
  // A raised inner plate where the outer band is wide enough (not in the
  // corners of the shapes inside the window, far from the outline).
  const float plate = std::min(d_out - 9.0f, d_in - 14.0f);
  if (plate > 0.0f && d_out < 60.0f) h += 0.9f * Frame_Profile(plate, 1.5f);
  // The neon groove along the inner edge, where the band has room for it.
  const float room = Smoothstep(6.0f, 9.0f, d_out);
  const float groove = d_in - Frame_Groove;
  h -= 1.3f * Frame_Gauss(groove / 1.25f) * room;
  s.Glow = style.Neon * ((1.25f * Frame_Gauss(groove / 0.8f) + 0.22f * std::exp(-std::fabs(groove) / 2.6f)) * room);
  // Light of the interior caught by the inner bevel.
  s.Glow = s.Glow + style.Interior_Light * (0.55f * std::exp(-d_in / 1.8f));

  for (const Frame_Rivet& r : Frame_Rivets()) {
    const float d = std::hypot(x - r.X, y - r.Y);
    if (d < 5.0f) {
      h += 0.5f * Saturate((5.0f - d) / 0.8f);                              // washer
      if (d < 3.0f) h += 1.8f * std::sqrt(1.0f - (d / 3.0f) * (d / 3.0f));  // dome
    }
  }

  // Ornaments of the column variations.
  if (x < 46.0f && y > Frame_Left_Column_Top - 14.0f && y < Frame_Left_Column_Bottom + 14.0f) {
    const Frame_Mark o =
        Frame_Column_Ornament(style.Ornaments[static_cast<size_t>(variants.Left - 1)], x - Frame_Left_Column_X, y,
                              Frame_Left_Column_Top, Frame_Left_Column_Bottom, 1.0f);
    h += o.Height;
    s.Glow = s.Glow + o.Glow;
    s.Glass = o.Glass;
    s.Glass_Colour = o.Glass_Colour;
  } else if (x > 745.0f && y > Frame_Right_Column_Top - 14.0f && y < Frame_Right_Column_Bottom + 14.0f) {
    const Frame_Mark o =
        Frame_Column_Ornament(style.Ornaments[static_cast<size_t>(variants.Right - 1)], x - Frame_Right_Column_X, y,
                              Frame_Right_Column_Top, Frame_Right_Column_Bottom, 0.72f);
    h += o.Height;
    s.Glow = s.Glow + o.Glow;
    s.Glass = o.Glass;
    s.Glass_Colour = o.Glass_Colour;
  }

  if (g.Material[at] == Frame_Material::Slot) {
    const float sd = Frame_Slot_Sd(x, y);
    h -= 2.4f * Frame_Profile(-sd, 2.0f);
    s.Slot = Saturate(-sd * 1.5f);
  }
  s.Height = h;
  return s;
}

// Brushed steel: fine streaks along the band's direction.
float Frame_Brush(float x, float y, bool vertical, uint32_t seed) {
  const float a = vertical ? y : x, b = vertical ? x : y;
  return 0.55f * Value_Noise(a * 0.012f, b * 0.9f, seed + 1u) + 0.3f * Value_Noise(a * 0.04f, b * 2.3f, seed + 2u) +
         0.15f * Value_Noise(a * 0.2f, b * 4.1f, seed + 3u) - 0.5f;
}

bool Frame_Vertical_Band(float x, float y) {
  if (y < 34.0f || y > 517.0f) return false;
  return x < 46.0f || x > 745.0f || (x >= 388.0f && x < 408.0f && y < 374.0f);
}

Rgb Frame_Shade(const Frame_Style& style, const Frame_Surface& s, float nx, float ny, float nz, float x, float y) {
  const float lx = -0.48f, ly = -0.62f, lz = 0.62f;  // towards the light, top left
  const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
  const float hx = lx, hy = ly, hz = lz + 1.0f;
  const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  const float nh = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
  const float spec = std::pow(nh, 48.0f);
  // Reflection of a sky that is brighter above.
  const float ry = 2.0f * nz * ny;
  const float sky = Smoothstep(-0.8f, 0.8f, -ry - 0.3f * 2.0f * nz * nx);

  const float large = 0.06f * Fbm(x * 0.008f, y * 0.008f, style.Steel_Seed + 4u, 3);
  const float brush = Frame_Brush(x, y, Frame_Vertical_Band(x, y), style.Steel_Seed);
  const float top_light = Mix(1.12f, 0.88f, y / static_cast<float>(Frame_H));
  Rgb steel = style.Steel * (top_light * (1.0f + 0.16f * brush + large));

  Rgb c = steel * (0.32f + 1.05f * diffuse) + style.Sky * (0.22f * sky) + Rgb{0.9f, 0.95f, 1.0f} * (0.75f * spec);
  if (s.Glass > 0.0f) {
    const Rgb glass = s.Glass_Colour * (0.18f + 0.35f * diffuse) + Rgb{1.0f, 1.0f, 1.0f} * (1.1f * spec);
    c = Mix(c, glass, s.Glass);
  }
  if (s.Slot > 0.0f) {
    const float sheen = 0.05f * Saturate(1.0f - (y - 525.0f) / 12.0f);
    const Rgb glass = style.Slot_Glass + style.Slot_Sheen * (sheen + 0.4f * spec) + style.Slot_Glow * (0.3f * diffuse);
    c = Mix(c, glass, s.Slot);
  }
  return c + s.Glow;
}

// A piece's pixels: colours and whether each is frame (else transparent).
struct Frame_Cut {
  Jpeg_Picture Picture;
  std::vector<uint8_t> Opaque;
};

uint8_t Frame_Byte(float v) { return To_Byte(v, 0.82f); }

// Shades the frame inside `rect` and cuts it: a pixel is opaque when its
// centre is inside the outline and most of its samples are frame.
Frame_Cut Frame_Shade_Rect(const Frame_Geometry& g, const Frame_Style& style, Frame_Rect rect,
                           Frame_Variants variants) {
  const int i0 = std::max(0, rect.Left * Frame_S - 1), j0 = std::max(0, rect.Top * Frame_S - 1);
  const int i1 = std::min(Frame_W2, (rect.Left + rect.Width) * Frame_S + 1),
            j1 = std::min(Frame_H2, (rect.Top + rect.Height) * Frame_S + 1);
  const int w = i1 - i0, h = j1 - j0;
  std::vector<Frame_Surface> surface(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int j = j0; j < j1; ++j)
    for (int i = i0; i < i1; ++i)
      surface[static_cast<size_t>(j - j0) * w + static_cast<size_t>(i - i0)] =
          Frame_Surface_At(g, style, i, j, variants);
  auto height = [&](int i, int j) {
    i = std::clamp(i, i0, i1 - 1);
    j = std::clamp(j, j0, j1 - 1);
    const size_t at = g.At(i, j);
    if (!Frame_Material_Is_Frame(g.Material[at])) return 0.0f;
    return surface[static_cast<size_t>(j - j0) * w + static_cast<size_t>(i - i0)].Height;
  };

  Frame_Cut cut{Jpeg_Picture(rect.Width, rect.Height),
                std::vector<uint8_t>(static_cast<size_t>(rect.Width) * rect.Height, 0)};
  for (int py = 0; py < rect.Height; ++py) {
    for (int px = 0; px < rect.Width; ++px) {
      const int wx = rect.Left + px, wy = rect.Top + py;
      if (wx < 0 || wy < 0 || wx >= Frame_W || wy >= Frame_H) continue;
      Rgb sum{};
      int frame = 0;
      for (int sj = 0; sj < Frame_S; ++sj) {
        for (int si = 0; si < Frame_S; ++si) {
          const int i = wx * Frame_S + si, j = wy * Frame_S + sj;
          const size_t at = g.At(i, j);
          if (!Frame_Material_Is_Frame(g.Material[at])) continue;
          ++frame;
          // Height differences per pixel (samples are half a pixel apart).
          const float dx = (height(i + 1, j) - height(i - 1, j)) * (Frame_S / 2.0f);
          const float dy = (height(i, j + 1) - height(i, j - 1)) * (Frame_S / 2.0f);
          const float len = std::sqrt(dx * dx + dy * dy + 1.0f);
          const float x = (static_cast<float>(i) + 0.5f) / Frame_S, y = (static_cast<float>(j) + 0.5f) / Frame_S;
          sum = sum + Frame_Shade(style, surface[static_cast<size_t>(j - j0) * w + static_cast<size_t>(i - i0)],
                                  -dx / len, -dy / len, 1.0f / len, x, y);
        }
      }
      const bool inside = g.Inside_1x[static_cast<size_t>(wy) * Frame_W + static_cast<size_t>(wx)] != 0;
      if (!inside || frame * 2 < Frame_S * Frame_S) continue;
      const Rgb c = sum * (1.0f / static_cast<float>(frame));
      uint8_t* p = cut.Picture.Pixel(px, py);
      p[0] = Frame_Byte(c.R);
      p[1] = Frame_Byte(c.G);
      p[2] = Frame_Byte(c.B);
      cut.Opaque[static_cast<size_t>(py) * rect.Width + static_cast<size_t>(px)] = 1;
    }
  }
  return cut;
}

// Sets the transparent pixels to `key` and moves painted pixels off it.
Jpeg_Picture Frame_Keyed(Frame_Cut cut, const uint8_t key[3]) {
  for (int y = 0; y < cut.Picture.Height; ++y) {
    for (int x = 0; x < cut.Picture.Width; ++x) {
      uint8_t* p = cut.Picture.Pixel(x, y);
      if (!cut.Opaque[static_cast<size_t>(y) * cut.Picture.Width + static_cast<size_t>(x)]) {
        p[0] = key[0];
        p[1] = key[1];
        p[2] = key[2];
      } else if (p[0] == key[0] && p[1] == key[1] && p[2] == key[2]) {
        p[1] = static_cast<uint8_t>(key[1] == 255 ? 254 : key[1] + 1);
      }
    }
  }
  return cut.Picture;
}

// ---- the exit control -------------------------------------------------------

// The exit button over its pod: a domed dark glass cap in a steel ring with
// an X; `hover` lights the X red.
Jpeg_Picture Frame_Paint_Exit(const Frame_Geometry& g, const Frame_Style& style, bool hover) {
  Frame_Cut cut = Frame_Shade_Rect(g, style, Frame_Exit, {});
  constexpr int Ss = 4;
  const float cx = 17.5f, cy = 14.0f;
  for (int py = 0; py < Frame_Exit.Height; ++py) {
    for (int px = 0; px < Frame_Exit.Width; ++px) {
      Rgb sum{};
      float cover = 0.0f;
      for (int sj = 0; sj < Ss; ++sj) {
        for (int si = 0; si < Ss; ++si) {
          const float x = static_cast<float>(px) + (si + 0.5f) / Ss, y = static_cast<float>(py) + (sj + 0.5f) / Ss;
          const float sd = Frame_Box_Sd(x, y, 2.0f, 2.0f, 33.0f, 26.0f, 9.0f);
          if (sd > 0.0f) continue;
          cover += 1.0f;
          const float depth = -sd;
          Rgb c;
          if (depth < 3.0f) {
            // steel ring, lit from the top left
            const float t = depth / 3.0f;
            const float lit = Saturate(0.5f - 0.035f * ((x - cx) + (y - cy) * 1.3f));
            c = Rgb{0.30f, 0.33f, 0.38f} * (0.5f + 0.9f * lit) * (0.75f + 0.5f * std::sin(t * Pi));
          } else {
            // dark glass cap with a glow of the X behind it
            const float u = (x - cx) / 13.0f, v = (y - cy) / 10.0f;
            const float r2 = u * u + v * v;
            c = hover ? style.Exit_Hover_Cap : style.Exit_Cap;
            c = c * (1.0f - 0.4f * Saturate(r2));
            const float arm = std::min(Frame_Segment_Distance(x, y, cx - 5.5f, cy - 5.0f, cx + 5.5f, cy + 5.0f),
                                       Frame_Segment_Distance(x, y, cx + 5.5f, cy - 5.0f, cx - 5.5f, cy + 5.0f));
            const Rgb ink = hover ? style.Exit_Hover_Ink : style.Exit_Ink;
            const float core = Saturate(1.6f - arm);
            const float halo = std::exp(-arm / (hover ? 3.5f : 2.2f));
            c = c + ink * (core * (hover ? 1.3f : 0.8f) + halo * (hover ? 0.55f : 0.18f));
            // highlight of the dome
            const float hl = Frame_Gauss(std::hypot(u + 0.35f, v + 0.55f) / 0.35f);
            c = c + Rgb{0.8f, 0.85f, 0.95f} * (0.35f * hl);
            // shadow under the rim
            c = c * (0.65f + 0.35f * Saturate((depth - 3.0f) / 2.0f));
          }
          sum = sum + c;
        }
      }
      if (cover <= 0.0f) continue;
      uint8_t* p = cut.Picture.Pixel(px, py);
      const float a = cover / (Ss * Ss);
      const Rgb c = sum * (1.0f / cover);
      const Rgb under{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
      const bool under_opaque = cut.Opaque[static_cast<size_t>(py) * Frame_Exit.Width + static_cast<size_t>(px)] != 0;
      const Rgb mixed =
          under_opaque ? Mix(under, Rgb{Tone(c.R), Tone(c.G), Tone(c.B)}, a) : Rgb{Tone(c.R), Tone(c.G), Tone(c.B)};
      if (!under_opaque && a < 0.5f) continue;
      p[0] = static_cast<uint8_t>(Saturate(mixed.R) * 255.0f + 0.5f);
      p[1] = static_cast<uint8_t>(Saturate(mixed.G) * 255.0f + 0.5f);
      p[2] = static_cast<uint8_t>(Saturate(mixed.B) * 255.0f + 0.5f);
      cut.Opaque[static_cast<size_t>(py) * Frame_Exit.Width + static_cast<size_t>(px)] = 1;
    }
  }
  return Frame_Keyed(std::move(cut), Frame_Key);
}

// ---- the ball ----------------------------------------------------------------

// A glass orb with a glowing core and slow swirls, lit from the top left;
// magenta outside it.
Jpeg_Picture Frame_Paint_Ball(const Frame_Style& style) {
  Jpeg_Picture picture(Frame_Ball.Width, Frame_Ball.Height);
  constexpr int Ss = 3;
  const float c0 = 25.0f, radius = 24.0f;
  for (int py = 0; py < picture.Height; ++py) {
    for (int px = 0; px < picture.Width; ++px) {
      uint8_t* p = picture.Pixel(px, py);
      if (std::hypot(px + 0.5f - c0, py + 0.5f - c0) >= radius) {
        p[0] = Frame_Ball_Key[0];
        p[1] = Frame_Ball_Key[1];
        p[2] = Frame_Ball_Key[2];
        continue;
      }
      Rgb sum{};
      for (int sj = 0; sj < Ss; ++sj) {
        for (int si = 0; si < Ss; ++si) {
          const float u = (px + (si + 0.5f) / Ss - c0) / radius, v = (py + (sj + 0.5f) / Ss - c0) / radius;
          const float r2 = std::min(0.999f, u * u + v * v);
          const float z = std::sqrt(1.0f - r2);
          // swirls seen through the glass
          const float a = Fast_Atan2(v, u);
          const float swirl =
              0.5f + 0.5f * std::sin(static_cast<float>(style.Ball_Swirl_Arms) * a + 7.0f * std::sqrt(r2) +
                                     2.0f * Fbm(u * 2.0f, v * 2.0f, style.Ball_Seed, 3));
          const float core = std::exp(-((u - 0.12f) * (u - 0.12f) + (v - 0.18f) * (v - 0.18f)) * 5.0f);
          Rgb c = style.Ball_Deep + style.Ball_Swirl * (0.55f * swirl * (0.3f + 0.7f * z)) +
                  style.Ball_Core * (0.9f * core);
          // rim light and a soft reflection of the room
          const float fresnel = std::pow(1.0f - z, 3.0f);
          c = c + style.Ball_Rim * (0.6f * fresnel);
          const float hl = Frame_Gauss(std::hypot(u + 0.38f, v + 0.42f) / 0.22f);
          const float hl2 = Frame_Gauss(std::hypot(u - 0.45f, v - 0.5f) / 0.3f) * 0.25f;
          c = c + Rgb{1.0f, 1.0f, 1.0f} * (1.0f * hl) + style.Ball_Reflection * hl2;
          sum = sum + c;
        }
      }
      sum = sum * (1.0f / (Ss * Ss));
      p[0] = Frame_Byte(sum.R);
      p[1] = Frame_Byte(sum.G);
      p[2] = Frame_Byte(sum.B);
      if (p[0] == 255 && p[1] == 0 && p[2] == 255) p[1] = 1;
    }
  }
  return picture;
}

// ---- the maker logo -----------------------------------------------------------

// Signed distance to a hexagon with flat top and bottom edges at y = -r and
// y = r, centred on the origin.
float Frame_Hexagon_Sd(float x, float y, float r) {
  const float kx = -0.866025404f, ky = 0.5f, kz = 0.577350269f;
  x = std::fabs(x);
  y = std::fabs(y);
  const float fold = 2.0f * std::min(kx * x + ky * y, 0.0f);
  x -= fold * kx;
  y -= fold * ky;
  x -= std::clamp(x, -kz * r, kz * r);
  y -= r;
  return std::hypot(x, y) * (y < 0.0f ? -1.0f : 1.0f);
}

// A bevelled steel plate with a glowing emblem (a ring or a hexagon round a
// T) and the maker's name.
Jpeg_Picture Frame_Paint_Logo(const Frame_Style& style) {
  const int w = Frame_Logo.Width, h = Frame_Logo.Height;
  Pictures_Font bold("DejaVuSans-Bold.ttf");
  Pictures_Font light("DejaVuSansCondensed.ttf");
  Picture_Mask name(w, h), small(w, h);
  bold.Set_Size(19.0f, 1.0f, 0.2f);
  const float name_width = bold.Advance("TARVIK");
  bold.Draw(name, "TARVIK", 0.5f * (static_cast<float>(w) - name_width), 70.0f);
  light.Set_Size(9.5f);
  const float small_width = light.Advance("SCREENSAVERS");
  light.Draw(small, "SCREENSAVERS", 0.5f * (static_cast<float>(w) - small_width), 83.0f);
  Picture_Mask glow = name;
  Mask_Blur(glow, 3);

  Jpeg_Picture picture(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      const float edge = std::min(std::min(fx, static_cast<float>(w) - fx), std::min(fy, static_cast<float>(h) - fy));
      // plate with a bevelled rim: light on the top and left, shade below
      const float brush = 0.5f * Value_Noise(fx * 0.02f, fy * 1.1f, style.Logo_Seed + 1u) +
                          0.5f * Value_Noise(fx * 0.07f, fy * 2.7f, style.Logo_Seed + 2u) - 0.5f;
      Rgb c = style.Logo_Plate * (1.0f + 0.18f * brush) * Mix(1.15f, 0.85f, fy / h);
      if (edge < 4.0f) {
        const bool top_left = (fx <= edge + 0.01f) || (fy <= edge + 0.01f);
        c = c * (top_left ? 1.7f : 0.55f);
        if (edge < 1.0f) c = c * 0.6f;
      }
      // emblem: a glowing ring or hexagon with a bar and a stem (a T) at the
      // top centre
      const float ex = fx - w * 0.5f, ey = fy - 28.0f;
      const float ring = style.Logo_Emblem == Frame_Emblem::Ring ? std::fabs(std::hypot(ex, ey) - 17.0f)
                                                                 : std::fabs(Frame_Hexagon_Sd(ex, ey, 16.0f));
      const float bar = Frame_Segment_Distance(fx, fy, w * 0.5f - 10.0f, 20.0f, w * 0.5f + 10.0f, 20.0f);
      const float stem = Frame_Segment_Distance(fx, fy, w * 0.5f, 20.0f, w * 0.5f, 40.0f);
      const float mark = std::min(ring - 0.6f, std::min(bar, stem) - 1.6f);
      const Rgb glow_colour = style.Logo_Glow;
      c = c + glow_colour * (0.5f * std::exp(-std::max(mark, 0.0f) / 3.0f));
      c = Mix(c, style.Logo_Mark + glow_colour * 0.3f, Saturate(0.8f - mark));
      // name: silver letters in a halo of the emblem's light
      const float n = name.At(x, y), s = small.At(x, y), gl = glow.At(x, y);
      c = c + glow_colour * (0.55f * gl);
      c = Mix(c, Mix(Rgb{0.95f, 0.97f, 1.0f}, Rgb{0.55f, 0.62f, 0.72f}, Saturate((fy - 55.0f) / 16.0f)), n);
      c = Mix(c, style.Logo_Small_Text, s * 0.9f);
      uint8_t* p = picture.Pixel(x, y);
      p[0] = Frame_Byte(c.R);
      p[1] = Frame_Byte(c.G);
      p[2] = Frame_Byte(c.B);
      if (p[0] == 0 && p[1] == 255 && p[2] == 0) p[1] = 254;
    }
  }
  return picture;
}

std::string Frame_Two_Digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// How a piece is made: cut from the painted frame, or painted on its own.
enum class Frame_Piece_Kind { Cut, Ball, Exit, Exit_Hover, Logo };

struct Frame_Piece_Spec {
  std::string Name;
  Frame_Rect Rect;
  Frame_Piece_Kind Kind;
  Frame_Variants Variants;  // column variations shown by a cut piece
};

// Every piece in the order the pieces are stored.
std::vector<Frame_Piece_Spec> Frame_Piece_Specs() {
  using K = Frame_Piece_Kind;
  std::vector<Frame_Piece_Spec> specs;
  specs.push_back({"Title_Top_Image", Frame_Top, K::Cut, {}});
  for (int k = 1; k <= 7; ++k)
    specs.push_back({"Title_Left_Image_top_" + Frame_Two_Digits(k), Frame_Left_Top, K::Cut, {k, 1}});
  specs.push_back({"Title_Left_Image_Middle", Frame_Left_Middle, K::Cut, {}});
  specs.push_back({"Title_Left_Image_bottom", Frame_Left_Bottom, K::Cut, {}});
  for (int k = 1; k <= 7; ++k) {
    specs.push_back({"Title_Right_Image_top_" + Frame_Two_Digits(k), Frame_Right_Top, K::Cut, {1, k}});
  }
  specs.push_back({"Title_Right_Image_bottom", Frame_Right_Bottom, K::Cut, {}});
  specs.push_back({"Title_Botom_Image", Frame_Bottom, K::Cut, {}});
  specs.push_back({"Title_Ball_Panel_Image_Middle", Frame_Ball_Panel, K::Cut, {}});
  specs.push_back({"Ball_Shato", Frame_Ball, K::Ball, {}});
  // The normal look is stored as "Exit_Image_active", the look under the
  // pointer as "Exit_Image_passive".
  specs.push_back({"Exit_Image_active", Frame_Exit, K::Exit, {}});
  specs.push_back({"Exit_Image_passive", Frame_Exit, K::Exit_Hover, {}});
  specs.push_back({"Main_Logo_Image", Frame_Logo, K::Logo, {}});
  return specs;
}

}  // namespace

std::array<Frame_Ornament, 7> Frame_Plain_Ornaments(const std::array<Rgb, 7>& accents) {
  std::array<Frame_Ornament, 7> ornaments;
  for (size_t k = 0; k < ornaments.size(); ++k) ornaments[k] = {static_cast<int>(k) + 1, 1.0f, 1.0f, accents[k]};
  return ornaments;
}

std::array<Frame_Ornament, 7> Frame_Seeded_Ornaments(uint64_t seed, const std::array<Rgb, 7>& accents) {
  uint64_t state = seed;
  auto unit = [&state] { return static_cast<float>(Splitmix64_Next(state) >> 40) * (1.0f / 16777216.0f); };
  int designs[Frame_Ornament_Designs];
  std::iota(designs, designs + Frame_Ornament_Designs, 1);
  for (int i = Frame_Ornament_Designs - 1; i > 0; --i) {
    std::swap(designs[i], designs[Splitmix64_Next(state) % static_cast<uint64_t>(i + 1)]);
  }
  std::array<Frame_Ornament, 7> ornaments;
  for (size_t k = 0; k < ornaments.size(); ++k) {
    const float size = 0.85f + 0.3f * unit();
    const float pitch = 0.85f + 0.3f * unit();
    ornaments[k] = {designs[k], size, pitch, accents[k]};
  }
  return ornaments;
}

std::vector<Frame_Skin_Piece> Frame_Paint_Skin(const Frame_Style& style) {
  for (const Frame_Ornament& ornament : style.Ornaments) {
    if (ornament.Design < 1 || ornament.Design > Frame_Ornament_Designs) {
      throw std::runtime_error("skin: no ornament design " + std::to_string(ornament.Design));
    }
  }
  const Frame_Geometry g = Frame_Make_Geometry();

  // Every frame pixel must lie in some piece, else the window would show a
  // hole in its border.
  const Frame_Rect frame_pieces[] = {Frame_Left_Top,  Frame_Top,          Frame_Left_Middle, Frame_Left_Bottom,
                                     Frame_Right_Top, Frame_Right_Bottom, Frame_Bottom,      Frame_Ball_Panel};
  for (int y = 0; y < Frame_H; ++y) {
    for (int x = 0; x < Frame_W; ++x) {
      if (!g.Inside_1x[static_cast<size_t>(y) * Frame_W + x]) continue;
      int frame = 0;
      for (int s = 0; s < Frame_S * Frame_S; ++s)
        frame += Frame_Material_Is_Frame(g.Material[g.At(x * Frame_S + s % Frame_S, y * Frame_S + s / Frame_S)]);
      if (frame * 2 < Frame_S * Frame_S) continue;
      bool covered = false;
      for (const Frame_Rect& r : frame_pieces) {
        covered = covered || (x >= r.Left && x < r.Left + r.Width && y >= r.Top && y < r.Top + r.Height);
      }
      if (!covered)
        throw std::runtime_error("skin: frame pixel " + std::to_string(x) + "," + std::to_string(y) +
                                 " lies in no piece");
    }
  }

  std::vector<Frame_Skin_Piece> pieces;
  for (const Frame_Piece_Spec& spec : Frame_Piece_Specs()) {
    Jpeg_Picture picture;
    switch (spec.Kind) {
      case Frame_Piece_Kind::Cut:
        picture = Frame_Keyed(Frame_Shade_Rect(g, style, spec.Rect, spec.Variants), Frame_Key);
        break;
      case Frame_Piece_Kind::Ball:
        picture = Frame_Paint_Ball(style);
        break;
      case Frame_Piece_Kind::Exit:
        picture = Frame_Paint_Exit(g, style, false);
        break;
      case Frame_Piece_Kind::Exit_Hover:
        picture = Frame_Paint_Exit(g, style, true);
        break;
      case Frame_Piece_Kind::Logo:
        picture = Frame_Paint_Logo(style);
        break;
    }
    pieces.push_back({spec.Name, spec.Rect.Left, spec.Rect.Top, std::move(picture)});
  }
  return pieces;
}

std::vector<std::string> Frame_Skin_Piece_Names() {
  std::vector<std::string> names;
  for (const Frame_Piece_Spec& spec : Frame_Piece_Specs()) names.push_back(spec.Name);
  return names;
}

std::vector<uint8_t> Frame_Bmp_Encode(const Jpeg_Picture& picture) { return Bmp_Encode_24(picture); }
