#include "resources/icons/Icon_Painter.h"

#include <algorithm>
#include <cmath>

#include "resources/Procedural.h"
#include "resources/saverdeck/Deck_Style.h"

namespace {

using Proc::Rgb;

// Samples per pixel along each axis.
constexpr int Icon_Samples = 8;
// Ratio of a tunnel ring's radius to the next outer one's.
constexpr float Ring_Ratio = 0.6f;
// Radius of the outermost ring, the screen's half-size being 1.
constexpr float Outer_Ring = 0.9f;
// The outline round the monitor and its stand: near-black blue steel, so the
// icon stands out on light and dark panels alike.
constexpr Rgb Outline_Colour = {0.03f, 0.04f, 0.06f};

struct Box {
  float L = 0, T = 0, R = 0, B = 0;
  float Radius = 0;
};

// Signed distance from (x, y) to the rounded rectangle: negative inside.
float Box_Distance(const Box& box, float x, float y) {
  const float cx = 0.5f * (box.L + box.R), cy = 0.5f * (box.T + box.B);
  const float qx = std::fabs(x - cx) - (0.5f * (box.R - box.L) - box.Radius);
  const float qy = std::fabs(y - cy) - (0.5f * (box.B - box.T) - box.Radius);
  const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - box.Radius;
}

// The monitor's geometry at one size, in pixels; every straight edge on a
// whole pixel.
struct Icon_Layout {
  float Size = 0;
  float Outline = 1;     // width of the dark outline
  float Groove = 0;      // width of the neon groove round the screen; 0: none
  float Ring_Width = 1;  // width of a tunnel ring
  bool Fine = false;     // the details that need room: brushed steel, sheen, spiral, power light
  Box Bezel, Screen, Neck, Base;
  float Led_X = 0, Led_Y = 0, Led_Radius = 0;  // Led_Radius 0: no power light
};

float Round(float v) { return std::round(v); }

// `width` made of the parity of `size`, so that it sits centred on whole pixels.
float Centred_Width(float width, int size) { return (static_cast<int>(width) - size) % 2 != 0 ? width + 1.0f : width; }

Icon_Layout Layout_For(int size) {
  const float n = static_cast<float>(size);
  Icon_Layout l;
  l.Size = n;
  l.Outline = std::max(1.0f, Round(n / 40.0f));
  l.Groove = std::max(1.0f, Round(n / 64.0f));
  l.Ring_Width = std::max(1.0f, Round(n / 40.0f));
  l.Fine = size >= 48;

  const float pad = std::floor(n / 32.0f);
  const float bezel = std::max(2.0f, Round(n * 0.075f));
  const float chin = Round(n * 0.03f);
  l.Bezel = {pad, Round(n * 0.08f), n - pad, Round(n * 0.75f), std::max(1.0f, n * 0.07f)};
  l.Screen = {l.Bezel.L + bezel, l.Bezel.T + bezel, l.Bezel.R - bezel, l.Bezel.B - bezel - chin,
              size >= 32 ? n * 0.025f : 0.0f};

  const float base_top = Round(n * 0.87f);
  const float base_bottom = std::max(base_top + 2.0f, Round(n * 0.95f));
  const float base_width = Centred_Width(Round(n * 0.5f), size);
  l.Base = {0.5f * (n - base_width), base_top, 0.5f * (n + base_width), base_bottom,
            std::min(0.5f * (base_bottom - base_top), n * 0.04f)};
  const float neck_width = Centred_Width(std::max(2.0f, Round(n * 0.14f)), size);
  l.Neck = {0.5f * (n - neck_width), l.Bezel.B - l.Outline, 0.5f * (n + neck_width), base_top + l.Outline, 0.0f};

  if (l.Fine) {
    l.Led_Radius = std::max(1.0f, n / 90.0f);
    l.Led_X = l.Screen.R - 2.0f * l.Led_Radius;
    l.Led_Y = 0.5f * (l.Screen.B + l.Groove + l.Bezel.B);
  }
  return l;
}

// The manager's colours, taken from its frame style.
struct Icon_Colours {
  Rgb Steel, Sky, Neon, Deep, Swirl, Core, Violet;
};

Icon_Colours Colours_Of_The_Manager() {
  const Frame_Style s = Deck_Frame_Style();
  Icon_Colours c;
  c.Steel = s.Steel;
  c.Sky = s.Sky;
  c.Neon = s.Neon;
  c.Deep = s.Ball_Deep;
  c.Swirl = s.Ball_Swirl;
  c.Core = s.Ball_Core;
  c.Violet = s.Ornaments[2].Accent;
  return c;
}

// Steel lit from above: light at the top edge of `box`, the plain steel at
// its bottom; with fine detail, brushed along its rows.
Rgb Steel_At(const Icon_Layout& l, const Icon_Colours& c, const Box& box, float y) {
  const float t = Proc::Saturate((y - box.T) / std::max(1.0f, box.B - box.T));
  Rgb steel = Proc::Mix(c.Steel + c.Sky * 0.95f, c.Steel * 0.9f, t);
  if (l.Fine) {
    // One brush stroke every 0.4 % of the size, a little lighter or darker.
    const auto row = static_cast<uint32_t>(y / (l.Size * 0.004f) + 0.5f);
    const float stroke = static_cast<float>(Proc::Hash(row * 2654435761u + 0x51ee0u) & 255u) / 255.0f - 0.5f;
    steel = steel * (1.0f + 0.12f * stroke);
  }
  return steel;
}

// The screen: a tunnel of rings that recede into a glowing core.
Rgb Tunnel_At(const Icon_Layout& l, const Icon_Colours& c, float x, float y) {
  const Box& s = l.Screen;
  const float cx = 0.5f * (s.L + s.R), cy = 0.5f * (s.T + s.B);
  const float hw = 0.5f * (s.R - s.L), hh = 0.5f * (s.B - s.T);
  const float dx = x - cx, dy = y - cy;
  const float pixels = std::max(1e-3f, std::sqrt(dx * dx + dy * dy));
  const float r = std::max(1e-4f, std::sqrt((dx / hw) * (dx / hw) + (dy / hh) * (dy / hh)));
  const float near = Proc::Saturate(1.0f - r);  // 0 at the screen's edge, 1 at the core

  // The walls: the deep blue of the ball's glass, lit more the farther in.
  Rgb colour = Proc::Mix(c.Deep, c.Swirl * 0.7f, near * near);
  if (l.Fine) {
    // A spiral of plasma on the walls, violet between the blue.
    const float depth = std::log(r) / std::log(Ring_Ratio);
    const float angle = std::atan2(dy, dx);
    const float band = 0.5f + 0.5f * std::cos(5.0f * angle + 2.2f * depth);
    colour = colour + Proc::Mix(c.Swirl, c.Violet, 0.5f + 0.5f * std::sin(angle)) * (0.22f * band * (0.3f + near));
  }

  // The rings: a ring wherever the depth is a whole step from the outer
  // ring, Ring_Width pixels wide; rings that would crowd each other near the
  // core fade into its glow.
  const float depth = std::log(r / Outer_Ring) / std::log(Ring_Ratio);
  if (depth > -0.5f) {
    const float step = depth - std::round(depth);
    const float half_width = 0.5f * l.Ring_Width / (pixels * -std::log(Ring_Ratio));
    const float spacing = pixels * (1.0f - Ring_Ratio);
    const float room = Proc::Smoothstep(1.5f * l.Ring_Width, 3.0f * l.Ring_Width, spacing);
    if (std::fabs(step) < half_width)
      colour = Proc::Mix(colour, Proc::Mix(c.Neon, c.Core * 1.1f, near), room * (0.75f + 0.25f * near));
  }

  // The core's glow, white at its heart.
  colour = colour + c.Core * (1.1f * std::exp(-(r * r) / 0.06f)) + Rgb{1, 1, 1} * (0.9f * std::exp(-(r * r) / 0.006f));

  // The glass's sheen: a faint diagonal band over the upper left.
  if (l.Fine) {
    const float u = (x - s.L) / (s.R - s.L) + 0.7f * (y - s.T) / (s.B - s.T);
    if (u > 0.18f && u < 0.42f) colour = colour + Rgb{1, 1, 1} * 0.06f;
  }
  return colour;
}

// What one sample shows, and whether anything covers it.
bool Sample(const Icon_Layout& l, const Icon_Colours& c, float x, float y, Rgb& out) {
  const float screen = Box_Distance(l.Screen, x, y);
  if (screen < 0.0f) {
    out = Tunnel_At(l, c, x, y);
    return true;
  }
  const float bezel = Box_Distance(l.Bezel, x, y);
  if (bezel < 0.0f) {
    if (bezel > -l.Outline) {
      out = Outline_Colour;
    } else if (screen < l.Groove) {
      out = c.Neon * 1.15f;
    } else if (l.Led_Radius > 0.0f && std::hypot(x - l.Led_X, y - l.Led_Y) < l.Led_Radius) {
      out = c.Core;
    } else {
      out = Steel_At(l, c, l.Bezel, y);
    }
    return true;
  }
  for (const Box* part : {&l.Neck, &l.Base}) {
    const float d = Box_Distance(*part, x, y);
    if (d < 0.0f) {
      // A part too thin for an outline and a fill is all steel.
      const bool outlined = std::min(part->R - part->L, part->B - part->T) >= 2.0f * l.Outline + 1.0f;
      out = outlined && d > -l.Outline ? Outline_Colour : Steel_At(l, c, *part, y);
      return true;
    }
  }
  return false;
}

// Display value to a byte, light above 0.85 rolled off softly.
uint8_t To_Byte(float v) {
  if (v > 0.85f) v = 0.85f + 0.15f * (1.0f - std::exp(-(v - 0.85f) / 0.15f));
  return static_cast<uint8_t>(std::lround(255.0f * Proc::Saturate(v)));
}

// Paints `size` x `size` pixels, each the mean of Icon_Samples x Icon_Samples
// samples of `sample(x, y, colour)` (x, y in pixels from the top left; false:
// nothing there). A pixel's alpha is the share of its samples covered.
template <typename Sample_At>
Icon_Picture Icon_Supersample(int size, const Sample_At& sample) {
  Icon_Picture icon;
  icon.Size = size;
  icon.Rgba.assign(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u, 0);
  constexpr float step = 1.0f / Icon_Samples;
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgb sum;
      int covered = 0;
      for (int sy = 0; sy < Icon_Samples; ++sy) {
        for (int sx = 0; sx < Icon_Samples; ++sx) {
          Rgb colour;
          const float x = static_cast<float>(px) + (static_cast<float>(sx) + 0.5f) * step;
          const float y = static_cast<float>(py) + (static_cast<float>(sy) + 0.5f) * step;
          if (sample(x, y, colour)) {
            sum = sum + colour;
            ++covered;
          }
        }
      }
      if (covered == 0) continue;
      uint8_t* p =
          icon.Rgba.data() + (static_cast<size_t>(py) * static_cast<size_t>(size) + static_cast<size_t>(px)) * 4u;
      const Rgb mean = sum * (1.0f / static_cast<float>(covered));
      p[0] = To_Byte(mean.R);
      p[1] = To_Byte(mean.G);
      p[2] = To_Byte(mean.B);
      p[3] = static_cast<uint8_t>((covered * 255 + Icon_Samples * Icon_Samples / 2) / (Icon_Samples * Icon_Samples));
    }
  }
  return icon;
}

}  // namespace

Icon_Picture Icon_Paint_Saverdeck(int size) {
  size = std::clamp(size, 8, 1024);
  const Icon_Layout l = Layout_For(size);
  const Icon_Colours c = Colours_Of_The_Manager();
  return Icon_Supersample(size, [&](float x, float y, Rgb& out) { return Sample(l, c, x, y, out); });
}

// ---- The screensaver's icon: the mouth of the plasma tunnel -----------------

namespace {

// Distance into the tunnel at which the next ring stands: ring k is seen at
// the tunnel's radius / (1 + Mouth_Ring_Step * k), as rings evenly spaced
// along a tunnel are seen in perspective.
constexpr float Mouth_Ring_Step = 0.4f;
// Radius of the core's glow, the tunnel's radius being 1: no ring inside it.
constexpr float Mouth_Core = 0.24f;
// Most rings any size shows.
constexpr int Mouth_Most_Rings = 8;

// The show's plasma colours: the tunnel's deep blue and violet, the
// yellow-white glow of its far end; a near-black violet outline that sets the
// round mouth off light and dark panels alike.
constexpr Rgb Mouth_Outline = {0.05f, 0.02f, 0.10f};
constexpr Rgb Mouth_Deep = {0.02f, 0.03f, 0.22f};
constexpr Rgb Mouth_Blue = {0.10f, 0.22f, 0.85f};
constexpr Rgb Mouth_Violet = {0.52f, 0.16f, 0.92f};
constexpr Rgb Mouth_Lilac = {0.80f, 0.55f, 1.00f};
constexpr Rgb Mouth_Glow = {1.00f, 0.86f, 0.42f};

// The mouth's geometry at one size, in pixels from the icon's centre. The
// size is even at every hicolor size, so the centre is a pixel corner and a
// whole-pixel radius puts an edge on a pixel edge along both axes.
struct Mouth_Layout {
  float Centre = 0;      // the centre's x and y
  float Outer = 0;       // outer radius of the outline: the icon's edge
  float Outline = 1;     // width of the dark outline
  float Tunnel = 0;      // inner radius of the rim: the tunnel's radius
  float Ring_Width = 1;  // width of a ring
  // Each ring's outer radius, whole pixels, outermost first; Ring_Count of them.
  float Rings[Mouth_Most_Rings] = {};
  int Ring_Count = 0;
  // The details that need room: the rim's shading, the plasma on the walls.
  bool Fine = false;
};

Mouth_Layout Mouth_Layout_For(int size) {
  const float n = static_cast<float>(size);
  Mouth_Layout l;
  l.Centre = 0.5f * n;
  l.Outer = std::floor(0.5f * n) - std::floor(n / 32.0f);
  l.Outline = std::max(1.0f, Round(n / 40.0f));
  const float rim = std::max(1.0f, Round(n * 0.07f));
  l.Tunnel = l.Outer - l.Outline - rim;
  l.Ring_Width = std::max(1.0f, Round(n / 64.0f));
  l.Fine = size >= 48;
  // Rings from the mouth inwards while a pixel of wall (more at the larger
  // sizes) stays between two of them and a ring stays outside the core.
  const float gap = std::max(1.0f, Round(n / 48.0f));
  float previous = l.Tunnel;
  for (int k = 1; k <= Mouth_Most_Rings && l.Ring_Count < Mouth_Most_Rings; ++k) {
    const float r = Round(l.Tunnel / (1.0f + Mouth_Ring_Step * static_cast<float>(k)));
    if (r - l.Ring_Width < Mouth_Core * l.Tunnel + 1.0f) break;
    if (previous - r < l.Ring_Width + gap) continue;
    l.Rings[l.Ring_Count++] = r;
    previous = r - l.Ring_Width;
  }
  return l;
}

// The tunnel at radius `r` (pixels) and angle `angle`: walls of plasma,
// deep blue at the mouth and violet farther in, the rings, the core's glow.
Rgb Mouth_Tunnel_At(const Mouth_Layout& l, float r, float angle) {
  const float u = r / l.Tunnel;                 // 1 at the mouth, 0 at the centre
  const float near = Proc::Saturate(1.0f - u);  // 0 at the mouth, 1 at the centre
  Rgb colour = Proc::Mix(Mouth_Deep, Mouth_Blue * 0.8f, Proc::Smoothstep(0.0f, 0.8f, near));
  colour = Proc::Mix(colour, Mouth_Violet, 0.45f * Proc::Smoothstep(0.35f, 0.75f, near));
  if (l.Fine) {
    // Plasma on the walls, mapped round the tunnel (one turn across) and
    // along it (its depth in perspective), twisting as it recedes: its
    // clouds go from the deep blue through blue to violet and lilac.
    const float depth = 1.0f / std::max(u, 0.05f) - 1.0f;
    const float turns = angle / Proc::Tau + 0.5f;
    const float cloud =
        Proc::Saturate(0.5f + 0.9f * Proc::Fbm_Periodic(turns + 0.12f * depth, 0.18f * depth, 5, 0x6a0u, 3));
    Rgb plasma = Proc::Mix(Mouth_Deep, Mouth_Blue, Proc::Smoothstep(0.1f, 0.5f, cloud));
    plasma = Proc::Mix(plasma, Mouth_Violet, Proc::Smoothstep(0.45f, 0.75f, cloud));
    plasma = Proc::Mix(plasma, Mouth_Lilac, Proc::Smoothstep(0.8f, 1.0f, cloud));
    colour = Proc::Mix(colour, plasma * (0.6f + 0.6f * near), 0.8f);
  }
  for (int k = 0; k < l.Ring_Count; ++k) {
    if (r <= l.Rings[k] && r > l.Rings[k] - l.Ring_Width) {
      // Lilac at the mouth, the glow's colour deep in.
      colour = Proc::Mix(Mouth_Lilac, Mouth_Glow, Proc::Smoothstep(0.3f, 0.8f, near));
      break;
    }
  }
  // The core's glow, white at its heart.
  const float glow = std::exp(-(u * u) / (Mouth_Core * Mouth_Core));
  const float heart = std::exp(-(u * u) / 0.005f);
  colour = colour * (1.0f - 0.85f * glow) + Mouth_Glow * (1.3f * glow) + Rgb{1, 1, 1} * (0.8f * heart);
  return colour;
}

// The rim round the mouth: violet; with room, a tube lit from the upper left,
// brightest on its inner edge where the glow catches it.
Rgb Mouth_Rim_At(const Mouth_Layout& l, float r, float dx, float dy) {
  if (!l.Fine) return Mouth_Violet * 1.1f;
  const float rim_outer = l.Outer - l.Outline;
  const float t = Proc::Saturate((rim_outer - r) / (rim_outer - l.Tunnel));  // 0 outside, 1 inside
  // The tube's surface normal across it: outwards at its outer edge, towards
  // the viewer on its crest, inwards at its inner edge.
  const float across = Proc::Pi * t;
  const float radial = std::cos(across), facing = std::sin(across);
  const float nx = radial * dx / r, ny = radial * dy / r;
  const float lit = Proc::Saturate(0.55f * facing - 0.45f * nx - 0.55f * ny);
  return Mouth_Violet * (0.55f + 0.75f * lit) + Mouth_Glow * (0.35f * t * t * t);
}

bool Mouth_Sample(const Mouth_Layout& l, float x, float y, Rgb& out) {
  const float dx = x - l.Centre, dy = y - l.Centre;
  const float r = std::sqrt(dx * dx + dy * dy);
  if (r >= l.Outer) return false;
  if (r >= l.Outer - l.Outline)
    out = Mouth_Outline;
  else if (r >= l.Tunnel)
    out = Mouth_Rim_At(l, std::max(r, 1e-3f), dx, dy);
  else
    out = Mouth_Tunnel_At(l, r, std::atan2(dy, dx));
  return true;
}

}  // namespace

Icon_Picture Icon_Paint_Glowsaver(int size) {
  size = std::clamp(size, 8, 1024);
  const Mouth_Layout l = Mouth_Layout_For(size);
  return Icon_Supersample(size, [&](float x, float y, Rgb& out) { return Mouth_Sample(l, x, y, out); });
}
