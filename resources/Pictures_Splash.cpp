// Pictures_Splash: the launch form's and About page's pictures and the help
// panel.
//   "JPEG/Alien_Loader"        1024 x 768 full-screen splash: a ringed plasma
//                              giant and a moon over an alien range, aurora
//                              curtains, glowing cracks in the ground; the
//                              bottom is kept dark for the progress bar and
//                              captions drawn over it.
//   "JPEG/Tarvik_Label"        300 x 60 maker label, "Tarvik" in glowing type.
//   "JPEG/Logo_old_Tarvik"     256 x 256 About page emblem.
//   "JPEG/Flash_EYE_with_Magica" 256 x 256 an eye in a ring of magic light.
//   "BITMAP/LogoTarvik"        120 x 60 small logo, a 24-bit uncompressed BMP
//                              file (rows bottom-up).
//   "JPEG/Help_Panel"          512 x 512 the keyboard commands, one line per
//                              key, light text on a dark panel. The panel is
//                              shown 1.6 times wider than high (a quad of
//                              2S x S scaled by 0.1 and 0.125), so the text is
//                              set 1.6 times narrower than it is meant to look.
// Text is set from the DejaVu fonts (Pictures_Text.h).
#include "resources/Pictures_Splash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resources/Bmp_Writer.h"
#include "resources/Help_Keys.h"
#include "resources/Pictures_Canvas.h"
#include "resources/Pictures_Text.h"

namespace {

using Proc::Rgb;

// Font file names for Pictures_Font. The bold sans sets the maker type, the help title, the keys
// and the logo's spaced name; the regular sans sets the help effects and subtitle; the serif bold
// sets the monogram.
constexpr const char* Splash_Bold_Face = "DejaVuSans-Bold.ttf";
constexpr const char* Splash_Face = "DejaVuSans.ttf";
constexpr const char* Splash_Serif_Bold_Face = "DejaVuSerif-Bold.ttf";

// Paints the mask with a colour that varies over the picture.
void Splash_Paint_With(Picture_Canvas& canvas, const Picture_Mask& mask, const std::function<Rgb(int, int)>& colour) {
  // Every canvas pixel is visited, and the mask is read at the same x, y, so the mask must be at
  // least the canvas size. The colour function is called only where the mask is above zero, and
  // its colour is mixed in by the mask value clamped to 0..1.
  for (int y = 0; y < canvas.Height; ++y) {
    for (int x = 0; x < canvas.Width; ++x) {
      const float a = mask.At(x, y);
      if (a > 0.0f) canvas.At(x, y) = Proc::Mix(canvas.At(x, y), colour(x, y), Proc::Saturate(a));
    }
  }
}

// A copy of the mask blurred by `radius` pixels (for glows and shadows).
Picture_Mask Splash_Blurred(const Picture_Mask& mask, int radius) {
  // The blur works on a copy passed by reference, so the caller's sharp mask is kept for painting
  // the crisp shape after its glow.
  Picture_Mask copy = mask;
  Mask_Blur(copy, radius);
  return copy;
}

// Embossed light of a shape: the slope of its blurred mask lit from the
// upper left; about -1 (facing away) .. 1 (facing the light).
float Splash_Emboss(const Picture_Mask& soft, int x, int y) {
  // Neighbours are clamped at the picture edges, so a border pixel uses a one-sided difference. A
  // mask that rises to the right or downward lies on a left or top edge, which faces the
  // upper-left light. For example, soft values 0.2 left and 0.6 right with no vertical change give
  // gx 0.4 and a result of 1.0.
  const int x0 = std::max(0, x - 1), x1 = std::min(soft.Width - 1, x + 1);
  const int y0 = std::max(0, y - 1), y1 = std::min(soft.Height - 1, y + 1);
  const float gx = soft.At(x1, y) - soft.At(x0, y), gy = soft.At(x, y1) - soft.At(x, y0);
  return Proc::Clamp((gx + gy) * 2.5f, -1.0f, 1.0f);
}

// ---- Alien_Loader ----------------------------------------------------------

Jpeg_Picture Splash_Alien_Loader() {
  // The horizon row is used three ways: the sky gradient reaches its end there, stars are placed
  // only above it, and the crack perspective is measured from it.
  constexpr int W = 1024, H = 768;
  constexpr float Horizon = 520.0f;
  // A fixed seed. Each noise layer below adds its own offset to `seed` (+1u, +2u, ...) so that no
  // two layers repeat one pattern. The same rng later places the stars.
  Proc::Rng rng(0xa11e4ull);
  const uint32_t seed = rng.Seed();
  Picture_Canvas canvas(W, H);

  // Ridge lines: the far range and the near one, y of the crest per column.
  std::vector<float> far_ridge(W), near_ridge(W), aurora_base(W), aurora_rays(W), aurora_rays_fine(W), aurora_amp(W);
  // These are per-column tables, filled once so the pixel loops only look them up. At x = 470 the
  // near ridge's factor is smoothstep(-0.2, 0.9, 0), about 0.09, so the near range is almost flat
  // there at Horizon + 80. By x = 1023 the factor reaches 1, so the near range rises toward both
  // sides.
  for (int x = 0; x < W; ++x) {
    const float fx = static_cast<float>(x);
    far_ridge[static_cast<size_t>(x)] =
        Horizon - 30.0f - 110.0f * Proc::Ridged(fx / 260.0f, 0.3f, seed + 1u, 5) - 30.0f * Proc::Fbm(fx / 90.0f, 2.0f, seed + 2u, 3);
    near_ridge[static_cast<size_t>(x)] =
        Horizon + 80.0f - 120.0f * Proc::Ridged(fx / 340.0f + 7.0f, 0.8f, seed + 3u, 5) * Proc::Smoothstep(-0.2f, 0.9f, std::fabs(fx - 470.0f) / 520.0f);
    aurora_base[static_cast<size_t>(x)] =
        330.0f + 45.0f * std::sin(fx * 0.0065f + 0.8f) + 22.0f * std::sin(fx * 0.017f + 2.0f) +
        35.0f * Proc::Fbm(fx / 220.0f, 5.0f, seed + 4u, 3);
    aurora_amp[static_cast<size_t>(x)] = Proc::Smoothstep(0.25f, 0.7f, 0.5f + 0.9f * Proc::Fbm(fx / 240.0f, 1.5f, seed + 7u, 3));
    aurora_rays[static_cast<size_t>(x)] = Proc::Saturate(0.5f + 0.9f * Proc::Fbm(fx / 40.0f, 9.0f, seed + 5u, 3));
    aurora_rays_fine[static_cast<size_t>(x)] = Proc::Saturate(0.5f + 0.9f * Proc::Fbm(fx / 9.0f, 3.0f, seed + 6u, 2));
  }

  // The sky is indexed by height^1.6, and the bands ramp by a latitude value that runs well
  // outside 0..1. The bands ramp's first and last stops share one colour.
  const Proc::Ramp sky({{0.0f, Proc::From_Hex(0x02010a)},
                        {0.45f, Proc::From_Hex(0x0d0630)},
                        {0.75f, Proc::From_Hex(0x3a0e4e)},
                        {0.92f, Proc::From_Hex(0x8a2a6a)},
                        {1.0f, Proc::From_Hex(0xe06a6a)}});
  const Proc::Ramp nebula({{0.0f, Proc::From_Hex(0x000000)},
                           {0.5f, Proc::From_Hex(0x1a0838)},
                           {0.75f, Proc::From_Hex(0x3a1870)},
                           {0.9f, Proc::From_Hex(0x2a78a8)},
                           {1.0f, Proc::From_Hex(0xb0f0ff)}});
  const Proc::Ramp bands({{0.0f, Proc::From_Hex(0x4a1a5a)},
                          {0.18f, Proc::From_Hex(0xa03a7a)},
                          {0.36f, Proc::From_Hex(0xe0806a)},
                          {0.5f, Proc::From_Hex(0xf4d0a8)},
                          {0.64f, Proc::From_Hex(0x8ab8c0)},
                          {0.8f, Proc::From_Hex(0x3a5a8a)},
                          {1.0f, Proc::From_Hex(0x4a1a5a)}},
                         true);

  // Sky, nebula and aurora.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Height runs from 0 at the top to 1 at the horizon and stays 1 below it. The 1.6 power
      // keeps the upper sky dark longer: halfway down gives 0.5^1.6, about 0.33.
      const float height = Proc::Saturate(fy / Horizon);
      Rgb colour = sky.At(std::pow(height, 1.6f));
      // Below the horizon height is 1, so fade is 0 and these rows gain nothing. The +40 only
      // bounds the work.
      if (fy < Horizon + 40.0f) {
        const float px = fx / 260.0f, py = fy / 260.0f;
        // The two noises qx, qy displace the point where the gas noise is sampled, which makes the
        // gas swirl rather than blot.
        const float qx = Proc::Fbm(px, py, seed + 10u, 4), qy = Proc::Fbm(px + 4.0f, py + 1.0f, seed + 10u, 4);
        const float gas = Proc::Saturate(0.45f + 0.8f * Proc::Fbm(px + 1.5f * qx, py + 1.5f * qy, seed + 11u, 5));
        const float fade = 1.0f - Proc::Smoothstep(0.3f, 0.95f, height);
        colour = colour + nebula.At(gas) * (0.55f * fade);
      }
      const size_t ix = static_cast<size_t>(x);
      const float base = aurora_base[ix];
      // The aurora spans from 260 px above its per-column base to 10 px below it. Its lower edge
      // fades in over 14 px. It decays upward over 35 to 145 px, depending on the ray noise. Its
      // colour shifts from green at the base to violet 150 px above.
      if (fy < base + 10.0f && fy > base - 260.0f) {
        const float above = base - fy;
        const float lower_edge = Proc::Smoothstep(-8.0f, 6.0f, above);
        const float rise = std::exp(-std::max(0.0f, above) / (35.0f + 110.0f * aurora_rays[ix]));
        const float curtain =
            aurora_amp[ix] * lower_edge * rise * (0.3f + 0.7f * aurora_rays[ix] * aurora_rays_fine[ix]);
        const Rgb low = Proc::From_Hex(0x30ffb0), high = Proc::From_Hex(0xb040ff);
        colour = colour + Proc::Mix(low, high, Proc::Saturate(above / 150.0f)) * (0.9f * curtain);
      }
      canvas.At(x, y) = colour;
    }
  }
  // Stars, fewer towards the horizon.
  for (int i = 0; i < 900; ++i) {
    // There are 900 stars, and b = unit^4 makes most of them faint: a draw of 0.5 gives 0.0625.
    // The height factor dims them toward the horizon, down to 60/580, about 0.1, at y = Horizon.
    // Only stars with b above 0.5 get the 2.5 value.
    const float x = rng.Range(0.0f, W), y = rng.Range(0.0f, Horizon);
    const float b = std::pow(rng.Unit(), 4.0f) * (1.0f - y / (Horizon + 60.0f));
    const float tint = rng.Unit();
    Canvas_Add_Glow(canvas, x, y, 0.55f + 0.6f * b, b > 0.5f ? 2.5f : 0.0f,
                    Proc::Mix(Proc::From_Hex(0xcfe0ff), Proc::From_Hex(0xffe8c8), tint) * (0.25f + 1.4f * b),
                    Proc::From_Hex(0x8090ff) * (0.08f * b));
  }

  // The ringed giant, lit from the upper left.
  const float pcx = 750.0f, pcy = 215.0f, pr = 165.0f;
  // The light points left, up and toward the viewer. Its length is sqrt(0.608 + 0.144 + 0.25),
  // about 1.001, so dot products with unit normals stay in about -1..1.
  const float light[3] = {-0.78f, -0.38f, 0.5f};
  // The ring plane is turned by -0.26 rad on screen and flattened so its minor axis is 0.24 of its
  // major axis.
  const float ring_tilt = -0.26f, ring_flat = 0.24f;
  const float ring_cos = std::cos(ring_tilt), ring_sin = std::sin(ring_tilt);
  // Density is nonzero only between 1.3 and 2.25 planet radii, with soft edges over 1.3..1.4 and
  // 2.1..2.25. A dark gap sits at 1.78: rho 1.78 gives 0 there, and rho 1.81 gives 1 - e^-1, about
  // 0.63.
  auto ring_density = [&](float rho) {
    if (rho < 1.3f || rho > 2.25f) return 0.0f;
    const float gaps = Proc::Saturate(0.5f + 0.9f * Proc::Fbm(rho * 14.0f, 0.5f, seed + 20u, 3));
    const float cassini = 1.0f - std::exp(-std::pow((rho - 1.78f) / 0.03f, 2.0f));
    return gaps * cassini * Proc::Smoothstep(1.3f, 1.4f, rho) * (1.0f - Proc::Smoothstep(2.1f, 2.25f, rho));
  };
  // The box covers the giant and its ring. The ring reaches 2.25 × 165, about 371 px, along its
  // major axis, so from centre x 750 it ends near x 379, inside the x ≥ 380 start. Pixels outside
  // the box get no atmosphere glow.
  for (int y = 0; y < 560; ++y) {
    for (int x = 380; x < W; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - pcx, dy = static_cast<float>(y) + 0.5f - pcy;
      const float r = std::sqrt(dx * dx + dy * dy) / pr;
      // Ring plane coordinates of this pixel.
      const float ux = dx * ring_cos + dy * ring_sin, uy = -dx * ring_sin + dy * ring_cos;
      // Dividing uy by ring_flat stretches the flattened ellipse back to a circle. This makes rho
      // the distance in the ring plane, in planet radii.
      const float rho = std::sqrt(ux * ux + (uy / ring_flat) * (uy / ring_flat)) / pr;
      // The half of the ring with uy > 0 passes in front of the planet and is drawn after the
      // disc. The other half is drawn before it, so the disc covers it. Swapping the two calls
      // would put the whole ring on one side.
      const bool ring_in_front = uy > 0.0f;
      Rgb& px = canvas.At(x, y);
      auto draw_ring = [&] {
        const float d = ring_density(rho);
        if (d <= 0.0f) return;
        // The ring is darker on the side away from the light. ux = -2.2 pr gives full shade 1.0,
        // and the far side drops to 0.55.
        const float shade = 0.55f + 0.45f * Proc::Saturate(-ux / (2.2f * pr) + 0.5f);
        const Rgb ring_colour = Proc::Mix(Proc::From_Hex(0xffd8b0), Proc::From_Hex(0xd070c0), Proc::Saturate((rho - 1.3f) / 0.9f));
        px = Proc::Mix(px, ring_colour * shade, 0.8f * d);
      };
      if (!ring_in_front) draw_ring();
      if (r < 1.0f) {
        // nx, ny, nz form the sphere normal under this pixel. The max guards the square root
        // against rounding just below r = 1.
        const float nx = dx / pr, ny = dy / pr, nz = std::sqrt(std::max(0.0f, 1.0f - r * r));
        const float lit = nx * light[0] + ny * light[1] + nz * light[2];
        const float diffuse = Proc::Smoothstep(-0.08f, 0.55f, lit);
        // Bands follow latitude in the ring's tilt, swirled by noise.
        const float lat = (-nx * ring_sin + ny * ring_cos);
        const float lon = std::atan2(nx * ring_cos + ny * ring_sin, nz);
        const float swirl = Proc::Fbm(lon * 1.2f, lat * 5.0f, seed + 21u, 5);
        const float band = lat * 2.0f + 0.25f * swirl + 0.1f * Proc::Fbm(lon * 4.0f, lat * 18.0f, seed + 22u, 3);
        Rgb surface = bands.At(band);
        // A storm eye.
        const float sx = lon - 0.35f, sy = lat - 0.28f;
        const float storm = std::exp(-(sx * sx * 10.0f + sy * sy * 60.0f));
        surface = Proc::Mix(surface, Proc::From_Hex(0xfff0d0), 0.7f * storm);
        // The limb term, (1 - nz)^3, darkens the rim and adds a cyan atmosphere that is brighter
        // on the lit side.
        const float limb = std::pow(1.0f - nz, 3.0f);
        Rgb planet = surface * (0.06f + 1.05f * diffuse) * (1.0f - 0.35f * limb);
        planet = planet + Proc::From_Hex(0x40d0ff) * (0.7f * limb * (0.25f + diffuse));
        // The night side shows faint plasma lightning.
        const float spark = std::pow(Proc::Saturate(Proc::Ridged(lon * 6.0f, lat * 12.0f, seed + 23u, 3)), 6.0f);
        planet = planet + Proc::From_Hex(0xc060ff) * (0.5f * spark * (1.0f - diffuse));
        // The weight falls from 1 at r = 0.994 to 0 at r = 1. That is 0.006 × 165, about one
        // pixel, which smooths the disc edge.
        const float edge = Proc::Smoothstep(1.0f, 0.994f, r);
        px = Proc::Mix(px, planet, edge);
      } else {
        // Atmosphere glow around the disc, brighter on the lit side.
        const float toward = Proc::Saturate(0.5f - 0.5f * (dx * 0.78f + dy * 0.62f) / (r * pr));
        px = px + Proc::From_Hex(0x3ab8ff) * (0.55f * std::exp(-(r - 1.0f) * 22.0f) * (0.35f + toward));
      }
      if (ring_in_front) draw_ring();
    }
  }

  // A small cratered moon to the left.
  const float mcx = 185.0f, mcy = 140.0f, mr = 40.0f;
  // The loops cover the disc plus 30 px around it for the halo. This spans x 115..254 and y
  // 70..209, all inside the canvas.
  for (int y = static_cast<int>(mcy - mr - 30.0f); y < static_cast<int>(mcy + mr + 30.0f); ++y) {
    for (int x = static_cast<int>(mcx - mr - 30.0f); x < static_cast<int>(mcx + mr + 30.0f); ++x) {
      const float dx = static_cast<float>(x) + 0.5f - mcx, dy = static_cast<float>(y) + 0.5f - mcy;
      const float r = std::sqrt(dx * dx + dy * dy) / mr;
      Rgb& px = canvas.At(x, y);
      if (r < 1.0f) {
        // No guard is needed here, since r < 1 on this branch.
        const float nx = dx / mr, ny = dy / mr, nz = std::sqrt(1.0f - r * r);
        const float lit = Proc::Smoothstep(-0.05f, 0.5f, nx * light[0] + ny * light[1] + nz * light[2]);
        // Rims rise where crater.F1 is near 0.32, as a Gaussian of width 0.06. Values below 0.32
        // form darker crater floors.
        const Proc::Cell_Sample crater = Proc::Cellular(nx * 3.5f + 9.0f, ny * 3.5f + 9.0f, seed + 30u);
        const float rim = std::exp(-std::pow((crater.F1 - 0.32f) / 0.06f, 2.0f));
        const float bowl = crater.F1 < 0.32f ? 0.75f : 1.0f;
        const float rough = 0.85f + 0.2f * Proc::Fbm(nx * 12.0f, ny * 12.0f, seed + 31u, 3);
        const Rgb rock = Proc::From_Hex(0x9aa8c0) * (rough * bowl + 0.3f * rim);
        // The edge smoothing spans 0.03 × 40 = 1.2 px of the moon's radius.
        px = Proc::Mix(px, rock * (0.03f + 0.95f * lit), Proc::Smoothstep(1.0f, 0.97f, r));
      } else {
        px = px + Proc::From_Hex(0x6080c0) * (0.25f * std::exp(-(r - 1.0f) * 14.0f));
      }
    }
  }

  // The ranges, the ground and the glowing cracks.
  for (int y = 300; y < H; ++y) {
    // Rows above 300 are left as sky and planets. The far range is laid first and the near range
    // over it.
    for (int x = 0; x < W; ++x) {
      const size_t ix = static_cast<size_t>(x);
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      Rgb& px = canvas.At(x, y);
      const float far_top = far_ridge[ix], near_top = near_ridge[ix];
      // Depth is the number of pixels below the crest. The mix weight, Saturate(depth + 0.5),
      // gives 0.5 on the crest row itself, which smooths the ridge line.
      if (fy >= far_top) {
        const float depth = fy - far_top;
        const float rock = 0.7f + 0.3f * Proc::Fbm(fx / 30.0f, fy / 12.0f, seed + 40u, 4);
        // The slope is measured over 16 columns, clamped at the picture edges. At ix = 3 it uses
        // columns 0 and 11 and divides by 11.
        const size_t left = ix >= 8 ? ix - 8 : 0, right = std::min(ix + 8, far_ridge.size() - 1);
        const float slope = (far_ridge[right] - far_ridge[left]) / static_cast<float>(right - left);
        // A crest y that falls to the right is a slope rising to the right. It faces left, toward
        // the light.
        const float facing = Proc::Saturate(-slope); // slopes that face the light on the left
        Rgb far_colour = Proc::From_Hex(0x1a0c2c) * (rock * (1.0f + 1.4f * facing * std::exp(-depth / 45.0f)));
        far_colour = far_colour + Proc::From_Hex(0xff50a0) * (0.55f * std::exp(-depth / 3.0f)); // rim light
        far_colour = far_colour + Proc::From_Hex(0x6a2a70) * (0.35f * std::exp(-depth / 40.0f)); // haze
        px = Proc::Mix(px, far_colour, Proc::Saturate(depth + 0.5f));
      }
      if (fy >= near_top) {
        const float depth = fy - near_top;
        const float rock = 0.6f + 0.4f * Proc::Fbm(fx / 40.0f, fy / 16.0f, seed + 41u, 4);
        Rgb near_colour = Proc::From_Hex(0x07040e) * rock;
        near_colour = near_colour + Proc::From_Hex(0x40e0ff) * (0.7f * std::exp(-depth / 2.5f));
        // Cracks of plasma, stretched by perspective towards the horizon.
        const float perspective = 1.0f + (fy - Horizon) / 80.0f;
        const float crack = Proc::Ridged(fx / (70.0f * perspective), fy / 22.0f, seed + 42u, 4);
        const float glow = std::pow(Proc::Saturate(crack), 9.0f) * Proc::Smoothstep(0.0f, 25.0f, depth);
        // Dim falls from 1 at y = 640 to 0 at the bottom. The cracks still keep 0.3 of their glow
        // there, while the reflected column fades fully.
        const float dim = 1.0f - Proc::Smoothstep(640.0f, 768.0f, fy);
        near_colour = near_colour + Proc::Mix(Proc::From_Hex(0x30f0ff), Proc::From_Hex(0xff40c0), Proc::Saturate((fx - 300.0f) / 600.0f)) *
                                        (1.4f * glow * (0.3f + 0.7f * dim));
        // The giant's light mirrored in the plasma sea, in broken streaks.
        const float column = std::exp(-std::pow((fx - pcx) / (60.0f + 0.5f * depth), 2.0f));
        near_colour = near_colour + Proc::From_Hex(0xffa080) * (0.6f * column * std::pow(Proc::Saturate(crack), 3.0f) * dim *
                                                               Proc::Smoothstep(0.0f, 30.0f, depth));
        px = Proc::Mix(px, near_colour, Proc::Saturate(depth + 0.5f));
      }
    }
  }
  return Canvas_To_Picture(canvas);
}

// ---- maker label, logos ----------------------------------------------------

// "Tarvik" in glowing type centred in a dark picture of the given size.
Picture_Canvas Splash_Maker_Type(int width, int height, float em, uint64_t seed_value) {
  // A vertical gradient runs from dark blue at the top to black at the bottom.
  Picture_Canvas canvas(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float v = static_cast<float>(y) / static_cast<float>(height);
      canvas.At(x, y) = Proc::Mix(Proc::From_Hex(0x06041a), Proc::From_Hex(0x000000), v);
    }
  }
  Pictures_Font font(Splash_Bold_Face);
  font.Set_Size(em);
  const std::string name = "Tarvik";
  const Pictures_Ink_Box ink = font.Ink(name);
  // The ink box's midpoint is put at the picture centre. For a 300 px label whose ink spans 2..150
  // from the pen, pen_x is 150 - 76 = 74. The baseline is placed the same way vertically.
  const float pen_x = 0.5f * static_cast<float>(width) - 0.5f * (ink.Left + ink.Right);
  const float baseline = 0.5f * static_cast<float>(height) - 0.5f * (ink.Top + ink.Bottom);
  Picture_Mask type(width, height);
  font.Draw(type, name, pen_x, baseline);
  // An orbit swept round the word, behind it.
  Picture_Mask orbit(width, height);
  const float ocx = 0.5f * static_cast<float>(width), ocy = 0.5f * static_cast<float>(height);
  // The orbit ellipse is half the ink width plus 0.12 em wide, 0.42 of the ink height tall, and
  // centred 0.15 em below the picture centre. Its line fades with distance d, in pixels along the
  // minor axis, and its upper half is drawn at half strength.
  const float orx = 0.5f * (ink.Right - ink.Left) + 0.12f * em, ory = 0.42f * (ink.Bottom - ink.Top);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float ux = (static_cast<float>(x) + 0.5f - ocx) / orx, uy = (static_cast<float>(y) + 0.5f - ocy - 0.15f * em) / ory;
      const float d = std::fabs(std::sqrt(ux * ux + uy * uy) - 1.0f) * ory;
      const float sweep = Proc::Saturate(0.5f + 0.5f * ux); // brighter to the right
      orbit.At(x, y) = std::exp(-d * d / 0.8f) * sweep * (uy > 0.0f ? 1.0f : 0.5f);
    }
  }
  // The order of the layers matters: orbit glow, orbit line, blue type glow, dark edge, then the
  // letters on top.
  Canvas_Add(canvas, Splash_Blurred(orbit, 2), Proc::From_Hex(0xff40d0), 1.2f);
  Canvas_Add(canvas, orbit, Proc::From_Hex(0xffb0f0), 1.0f);
  Canvas_Add(canvas, Splash_Blurred(type, std::max(2, static_cast<int>(em / 10.0f))), Proc::From_Hex(0x30a0ff), 0.8f);
  Canvas_Paint(canvas, Splash_Blurred(type, 1), Proc::From_Hex(0x000010), 0.7f); // a dark edge keeps the letters crisp
  const Picture_Mask soft = Splash_Blurred(type, 1);
  Splash_Paint_With(canvas, type, [&](int x, int y) {
    // v is 0 at the ink top and 1 at the ink bottom, so the letters go from pale at the top
    // through blue to violet at the bottom.
    const float v = Proc::Saturate((static_cast<float>(y) - (baseline + ink.Top)) / (ink.Bottom - ink.Top));
    Rgb c = Proc::Mix(Proc::From_Hex(0xe8ffff), Proc::From_Hex(0x40c8ff), v);
    c = Proc::Mix(c, Proc::From_Hex(0xb060ff), Proc::Smoothstep(0.55f, 1.0f, v));
    return c * (0.85f + 0.3f * Splash_Emboss(soft, x, y));
  });
  // A sparkle at the upper right of the word.
  Proc::Rng rng(seed_value);
  Canvas_Add_Sparkle(canvas, pen_x + ink.Right - 0.05f * em + rng.Range(-1.0f, 1.0f), baseline + ink.Top + 0.05f * em,
                     0.22f * em, 0.0f, Proc::From_Hex(0xffffff) * 0.9f);
  return canvas;
}

// The label (300 × 60 at 44 em) and the bitmap logo (120 × 60 at 30 em) come from the same drawing
// at two sizes.
Jpeg_Picture Splash_Tarvik_Label() { return Canvas_To_Picture(Splash_Maker_Type(300, 60, 44.0f, 0x7a41u)); }

std::vector<uint8_t> Splash_Logo_Bitmap() {
  return Bmp_Encode_24(Canvas_To_Picture(Splash_Maker_Type(120, 60, 30.0f, 0x10601u)));
}

Jpeg_Picture Splash_Logo_Old() {
  constexpr int S = 256;
  Picture_Canvas canvas(S, S);
  Proc::Rng rng(0x01d7a2ull);
  // The centre is raised to y 110 to leave room under the emblem for the name on baseline 240.
  const float cx = 128.0f, cy = 110.0f;
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const float dx = static_cast<float>(x) - cx, dy = static_cast<float>(y) - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      canvas.At(x, y) = Proc::Mix(Proc::From_Hex(0x1a1050), Proc::From_Hex(0x020108), Proc::Saturate(r / 170.0f));
    }
  }
  for (int i = 0; i < 120; ++i) {
    const float x = rng.Range(0.0f, S), y = rng.Range(0.0f, S), b = std::pow(rng.Unit(), 3.0f);
    Canvas_Add_Glow(canvas, x, y, 0.5f + 0.5f * b, 0.0f, Proc::From_Hex(0xd0e0ff) * (0.2f + 0.8f * b), Rgb{});
  }
  // The ring, a brushed gold band with a glow.
  Picture_Mask ring(S, S), orbit(S, S);
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      // The ring mask is 1 between radii 80.5 and 91.5 and falls to 0 over one pixel at each edge.
      // For example, r = 80 gives 0.5 and r = 79.5 gives 0.
      ring.At(x, y) = Proc::Saturate(std::min(r - 80.0f, 92.0f - r) + 0.5f);
      // A tilted orbit crossing the emblem.
      const float ux = (dx * 0.94f + dy * 0.34f) / 112.0f, uy = (-dx * 0.34f + dy * 0.94f) / 30.0f;
      const float d = std::fabs(std::sqrt(ux * ux + uy * uy) - 1.0f) * 30.0f;
      orbit.At(x, y) = std::exp(-d * d / 1.2f) * (uy > 0.0f || r > 92.0f ? 1.0f : 0.0f);
    }
  }
  // The ring glow goes first, then the ring, the letter and its glow. The orbit comes last, so its
  // front half crosses over the T.
  Canvas_Add(canvas, Splash_Blurred(ring, 6), Proc::From_Hex(0xff9a30), 0.7f);
  const Picture_Mask ring_soft = Splash_Blurred(ring, 2);
  Splash_Paint_With(canvas, ring, [&](int x, int y) {
    const float a = std::atan2(static_cast<float>(y) - cy, static_cast<float>(x) - cx);
    // The angle is doubled, so two highlights face each other across the ring.
    const float sheen = 0.5f + 0.5f * std::cos(2.0f * a + 0.7f);
    return Proc::Mix(Proc::From_Hex(0x8a5a10), Proc::From_Hex(0xffe6a0), sheen) * (0.9f + 0.35f * Splash_Emboss(ring_soft, x, y));
  });
  // The monogram.
  Pictures_Font serif(Splash_Serif_Bold_Face);
  serif.Set_Size(128.0f);
  const Pictures_Ink_Box t_ink = serif.Ink("T");
  Picture_Mask letter(S, S);
  serif.Draw(letter, "T", cx - 0.5f * (t_ink.Left + t_ink.Right), cy - 0.5f * (t_ink.Top + t_ink.Bottom));
  Canvas_Add(canvas, Splash_Blurred(letter, 7), Proc::From_Hex(0x40a0ff), 0.9f);
  const Picture_Mask letter_soft = Splash_Blurred(letter, 2);
  Splash_Paint_With(canvas, letter, [&](int x, int y) {
    const float v = Proc::Saturate((static_cast<float>(y) - (cy - 50.0f)) / 100.0f);
    Rgb c = Proc::Mix(Proc::From_Hex(0xffffff), Proc::From_Hex(0x8ad8ff), v);
    c = Proc::Mix(c, Proc::From_Hex(0x3050c0), Proc::Smoothstep(0.6f, 1.0f, v));
    return c * (0.85f + 0.4f * Splash_Emboss(letter_soft, x, y));
  });
  Canvas_Add(canvas, Splash_Blurred(orbit, 2), Proc::From_Hex(0xff40d0), 0.8f);
  Canvas_Add(canvas, orbit, Proc::From_Hex(0xffd0f8), 0.9f);
  // The name under the emblem, spaced out.
  Pictures_Font sans(Splash_Bold_Face);
  sans.Set_Size(30.0f);
  const std::string name = "TARVIK";
  // The total width is the sum of the letter advances plus one spacing between each pair. The
  // centring assumes that the value Draw returns for each letter equals its Advance.
  const float spacing = 6.0f;
  float width = 0.0f;
  for (char c : name) width += sans.Advance(std::string(1, c)) + spacing;
  width -= spacing;
  Picture_Mask type(S, S);
  float pen = cx - 0.5f * width;
  for (char c : name) pen += sans.Draw(type, std::string(1, c), pen, 240.0f) + spacing;
  Canvas_Add(canvas, Splash_Blurred(type, 3), Proc::From_Hex(0xff8a20), 0.8f);
  Splash_Paint_With(canvas, type, [&](int, int y) {
    // The gradient runs over the 22 px above the baseline (218..240), from pale at the top to
    // orange.
    return Proc::Mix(Proc::From_Hex(0xfff4c0), Proc::From_Hex(0xffa030), Proc::Saturate((static_cast<float>(y) - 218.0f) / 22.0f));
  });
  Canvas_Add_Sparkle(canvas, cx + 66.0f, cy - 62.0f, 14.0f, 0.3f, Proc::From_Hex(0xffffff));
  return Canvas_To_Picture(canvas);
}

// ---- Flash_EYE_with_Magica -------------------------------------------------

Jpeg_Picture Splash_Magic_Eye() {
  constexpr int S = 256;
  Picture_Canvas canvas(S, S);
  Proc::Rng rng(0xe7e5ull);
  const uint32_t seed = rng.Seed();
  const float cx = 128.0f, cy = 128.0f;
  const float half_width = 92.0f, lid_height = 46.0f;
  const float iris_radius = 38.0f;
  // The flame table holds 1024 noise values around the eye. The noise is sampled on a circle of
  // radius 3, so the table joins without a seam at angle 0. The pixel loop then reads the table
  // instead of evaluating Fbm for every pixel.
  const std::vector<float> flames = [&] {
    std::vector<float> t(1024);
    for (size_t i = 0; i < t.size(); ++i) {
      const float a = Proc::Tau * static_cast<float>(i) / static_cast<float>(t.size());
      t[i] = Proc::Saturate(0.5f + 0.9f * Proc::Fbm(std::cos(a) * 3.0f, std::sin(a) * 3.0f, seed, 4));
    }
    return t;
  }();
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
      const float r = std::sqrt(dx * dx + dy * dy);
      const float phi = std::atan2(dy, dx);
      const float u = dx / half_width;
      // Lids: the upper and lower arcs of the almond shape.
      const float opening = std::max(0.0f, 1.0f - u * u);
      const float upper = -lid_height * std::pow(opening, 0.8f), lower = 0.8f * lid_height * std::pow(opening, 0.9f);
      const float inside = std::min(dy - upper, lower - dy); // pixels inside the lids (negative outside)
      // Magic aura: flames round the eye, a rune ring, the dark beyond.
      const float flame = flames[static_cast<size_t>(Proc::Fract(phi / Proc::Tau + 1.0f) * 1023.0f)];
      const float almond = std::sqrt(u * u + (dy / (lid_height * 1.2f)) * (dy / (lid_height * 1.2f)));
      Rgb colour = Proc::Mix(Proc::From_Hex(0x12042a), Proc::From_Hex(0x000000), Proc::Saturate(r / 140.0f));
      // The aura is 1 within the almond. Outside it, the aura decays at a rate between 1.5 and
      // 3.5, so strong flame reaches further.
      const float aura = std::exp(-std::max(0.0f, almond - 1.0f) * (3.5f - 2.0f * flame));
      colour = colour + Proc::Mix(Proc::From_Hex(0x7a20ff), Proc::From_Hex(0x20e0ff), flame) * (0.9f * aura * (0.4f + 0.8f * flame));
      const float ring_d = std::fabs(r - 112.0f);
      // |cos(12 φ)| peaks every π/12, giving 24 ticks round the ring. Each tick fades out 7 px
      // from radius 112.
      const float ticks = std::pow(std::fabs(std::cos(phi * 12.0f)), 40.0f) * Proc::Saturate(1.0f - std::fabs(r - 112.0f) / 7.0f);
      colour = colour + Proc::From_Hex(0xc080ff) * (0.8f * std::exp(-ring_d * ring_d / 1.2f) + 0.7f * ticks);
      colour = colour + Proc::From_Hex(0x6040ff) * (0.25f * std::exp(-ring_d / 5.0f));
      // The 2.5 px margin outside the lids lets the eyeball blend in: the weight (inside + 2.5) /
      // 2.5 is 0 at -2.5 and 1 on the lid line.
      if (inside > -2.5f) {
        // The eyeball.
        const float shade = Proc::Smoothstep(0.0f, 18.0f, inside);
        Rgb eye = Proc::Mix(Proc::From_Hex(0x6a5a80), Proc::From_Hex(0xf4f0ff), shade * (1.0f - 0.35f * u * u));
        // The iris and the pupil are centred 3 px above the centre (dy + 3).
        const float ir = std::sqrt(dx * dx + (dy + 3.0f) * (dy + 3.0f));
        if (ir < iris_radius + 1.5f) {
          const float t = ir / iris_radius;
          const float fibres = Proc::Saturate(0.5f + 0.8f * Proc::Fbm(phi * 9.0f, t * 3.0f, seed + 1u, 3));
          Rgb iris = Proc::Mix(Proc::From_Hex(0xffe070), Proc::From_Hex(0x30d0ff), Proc::Smoothstep(0.25f, 0.6f, t));
          iris = Proc::Mix(iris, Proc::From_Hex(0x5020c0), Proc::Smoothstep(0.6f, 1.0f, t));
          iris = iris * (0.6f + 0.7f * fibres);
          iris = iris * (1.0f - 0.7f * Proc::Smoothstep(0.85f, 1.0f, t)); // dark limbal ring
          // A slit pupil.
          const float pupil = std::sqrt((dx / 7.0f) * (dx / 7.0f) + ((dy + 3.0f) / 27.0f) * ((dy + 3.0f) / 27.0f));
          iris = Proc::Mix(iris, Proc::From_Hex(0x05000a), Proc::Smoothstep(1.08f, 0.92f, pupil));
          eye = Proc::Mix(eye, iris, Proc::Smoothstep(iris_radius + 1.5f, iris_radius - 0.5f, ir));
        }
        eye = eye * (0.55f + 0.45f * shade); // lids shadow the ball
        colour = Proc::Mix(colour, eye, Proc::Saturate((inside + 2.5f) / 2.5f));
        // Lid lines.
        const float line = std::exp(-std::pow((inside - 0.5f) / 1.4f, 2.0f));
        colour = Proc::Mix(colour, Proc::From_Hex(0x1a0830), 0.85f * line);
      }
      canvas.At(x, y) = colour;
    }
  }
  // Reflections in the eye and sparkles of the spell.
  Canvas_Add_Glow(canvas, cx - 13.0f, cy - 16.0f, 3.2f, 0.0f, Rgb{1.6f, 1.6f, 1.6f}, Rgb{});
  Canvas_Add_Glow(canvas, cx + 10.0f, cy + 8.0f, 1.6f, 0.0f, Rgb{0.9f, 0.9f, 1.0f}, Rgb{});
  // Eighteen sparkles are scattered in the ring 70..124 px from the centre, around the rune circle
  // at 112.
  for (int i = 0; i < 18; ++i) {
    const float a = rng.Unit() * Proc::Tau, d = rng.Range(70.0f, 124.0f);
    const float spike = rng.Range(3.0f, 10.0f), turn = rng.Unit(), whiteness = rng.Unit();
    Canvas_Add_Sparkle(canvas, cx + d * std::cos(a), cy + d * std::sin(a), spike, turn,
                       Proc::Mix(Proc::From_Hex(0xffffff), Proc::From_Hex(0x80e0ff), whiteness));
  }
  return Canvas_To_Picture(canvas);
}

// ---- Help_Panel --------------------------------------------------------------

constexpr const char* Help_Title = "KEYBOARD COMMANDS";
constexpr const char* Help_Subtitle = "full-screen mode";

Jpeg_Picture Splash_Help_Panel() {
  constexpr int S = 512;
  // Squeeze is passed to every Set_Size and to the frame's horizontal terms. The picture is drawn
  // narrow so it looks right once it is stretched 1.6 times wide.
  constexpr float Squeeze = 1.0f / 1.6f; // the panel is shown 1.6 times wider than high
  constexpr float Margin = 12.0f;        // pixels between the frame and the text, each side
  constexpr float Frame = 5.0f;          // pixels from the picture's edge to the frame line
  // The rows share 426 px. With 24 rows, pitch is 17.75 px, and each added row shrinks it.
  constexpr float Rows_Top = 74.0f, Rows_Bottom = 500.0f;
  const float pitch = (Rows_Bottom - Rows_Top) / static_cast<float>(Help_Rows.size());

  Picture_Canvas canvas(S, S);
  Proc::Rng rng(0x4e1bull);
  const uint32_t seed = rng.Seed();
  // Smoky dark glass, lighter at the top, with a faint scan texture.
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const float v = static_cast<float>(y) / S;
      const float smoke = Proc::Fbm(static_cast<float>(x) / 90.0f, static_cast<float>(y) / 140.0f, seed, 4);
      Rgb c = Proc::Mix(Proc::From_Hex(0x0c1a38), Proc::From_Hex(0x040814), v);
      // Every third row gets a faint blue line, which forms the scan texture.
      c = c * (1.0f + 0.25f * smoke) + Proc::From_Hex(0x0a1830) * (0.15f * (y % 3 == 0 ? 1.0f : 0.0f));
      canvas.At(x, y) = c;
    }
  }
  // Row bands, every other row a little lighter.
  for (size_t i = 0; i < Help_Rows.size(); i += 2) {
    const int y0 = static_cast<int>(Rows_Top + pitch * static_cast<float>(i)), y1 = static_cast<int>(Rows_Top + pitch * static_cast<float>(i + 1));
    for (int y = y0; y < y1; ++y) {
      for (int x = static_cast<int>(Frame + 4.0f); x < static_cast<int>(S - Frame - 4.0f); ++x) {
        canvas.At(x, y) = canvas.At(x, y) + Proc::From_Hex(0x0c1a30) * 0.55f;
      }
    }
  }
  // The frame: a rounded rectangle line with a glow, and the rule under the title.
  Picture_Mask frame(S, S);
  const float radius = 14.0f;
  for (int y = 0; y < S; ++y) {
    for (int x = 0; x < S; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // The rounded rectangle has its corner radius shrunk horizontally by Squeeze. Dividing qx by
      // Squeeze undoes this, so the corners look round once the panel is stretched. Here d is the
      // distance from the outline.
      const float qx = std::max(std::fabs(px - S * 0.5f) - (S * 0.5f - Frame - radius * Squeeze), 0.0f) / Squeeze;
      const float qy = std::max(std::fabs(py - S * 0.5f) - (S * 0.5f - Frame - radius), 0.0f);
      const float d = std::fabs(std::sqrt(qx * qx + qy * qy) - radius);
      frame.At(x, y) = Proc::Saturate(1.2f - d);
      // The rule under the title lies on y 60, one pixel thick. Its strength tapers from the
      // centre to 215 px each side. It is scaled by 1.5 and clamped, so the middle is full and the
      // ends fade: at 143 px out it is 0.5.
      const float rule = Proc::Saturate(1.0f - std::fabs(py - 60.0f)) * Proc::Saturate(1.0f - std::fabs(px - S * 0.5f) / (S * 0.42f)) * 1.5f;
      frame.At(x, y) = std::max(frame.At(x, y), Proc::Saturate(rule));
    }
  }
  Canvas_Add(canvas, Splash_Blurred(frame, 4), Proc::From_Hex(0x1890ff), 0.9f);
  Canvas_Paint(canvas, frame, Proc::From_Hex(0x70e8ff), 0.9f);

  // Title and subtitle.
  Pictures_Font bold(Splash_Bold_Face);
  Pictures_Font regular(Splash_Face);
  Picture_Mask title(S, S), keys(S, S), effects(S, S);
  bold.Set_Size(30.0f, Squeeze);
  const Pictures_Ink_Box title_ink = bold.Ink(Help_Title);
  // The title is centred by its ink box on baseline 44.
  bold.Draw(title, Help_Title, 0.5f * S - 0.5f * (title_ink.Left + title_ink.Right), 44.0f);
  regular.Set_Size(15.0f, Squeeze);
  const float subtitle_width = regular.Advance(Help_Subtitle);
  // The subtitle is right-aligned 6 px inside the text margin, at 512 - 5 - 12 - width - 6. It is
  // drawn into the effects mask, so it takes the effects colour.
  regular.Draw(effects, Help_Subtitle, S - Frame - Margin - subtitle_width - 6.0f, 54.0f);

  // The largest text size at which every row fits across the panel.
  const float gap = 14.0f * Squeeze;
  float size = 16.0f, key_width = 0.0f;
  for (;; size -= 0.25f) {
    bold.Set_Size(size, Squeeze);
    regular.Set_Size(size, Squeeze);
    key_width = 0.0f;
    float effect_width = 0.0f;
    for (const Help_Row& row : Help_Rows) {
      key_width = std::max(key_width, bold.Advance(row.Keys));
      effect_width = std::max(effect_width, regular.Advance(row.Effect));
    }
    if (key_width + gap + effect_width <= S - 2.0f * (Frame + Margin) || size <= 9.0f) break;
  }
  const float key_x = Frame + Margin, effect_x = key_x + key_width + gap;
  for (size_t i = 0; i < Help_Rows.size(); ++i) {
    // The baseline is the row's middle plus 0.36 em, which centres the text in its band. For
    // example, row 0 at size 12 sits at 74 + 8.875 + 4.32, about 87.2.
    const float baseline = Rows_Top + pitch * (static_cast<float>(i) + 0.5f) + 0.36f * size;
    bold.Draw(keys, Help_Rows[i].Keys, key_x, baseline);
    regular.Draw(effects, Help_Rows[i].Effect, effect_x, baseline);
  }
  // The title gets a blue glow under it, then white letters. Keys are painted cyan and effects
  // near white.
  Canvas_Add(canvas, Splash_Blurred(title, 5), Proc::From_Hex(0x2080ff), 1.2f);
  Canvas_Paint(canvas, title, Proc::From_Hex(0xffffff));
  Canvas_Paint(canvas, keys, Proc::From_Hex(0x6ff0ff));
  Canvas_Paint(canvas, effects, Proc::From_Hex(0xf0f4ff));
  return Canvas_To_Picture(canvas, 0.9f);
}

// Each picture is encoded as a JPEG asset of type "JPEG" under the given name, at the quality its
// registration gives.
Resgen_Asset Splash_Jpeg(const char* name, const Jpeg_Picture& picture, int quality) {
  return Resgen_Asset{"JPEG", name, Jpeg_Encode(picture, quality), true};
}

} // namespace

// Each lambda builds its picture only when it is called. Each uses its own fixed seed and its own
// JPEG quality. The BITMAP logo is created without the fourth field that the JPEG assets set to
// true.
void Pictures_Splash_Register(Resgen_Registry& registry) {
  registry.push_back([] { return Splash_Jpeg("Alien_Loader", Splash_Alien_Loader(), 90); });
  registry.push_back([] { return Splash_Jpeg("Tarvik_Label", Splash_Tarvik_Label(), 94); });
  registry.push_back([] { return Splash_Jpeg("Logo_old_Tarvik", Splash_Logo_Old(), 92); });
  registry.push_back([] { return Splash_Jpeg("Flash_EYE_with_Magica", Splash_Magic_Eye(), 92); });
  registry.push_back([] { return Splash_Jpeg("Help_Panel", Splash_Help_Panel(), 95); });
  registry.push_back([] { return Resgen_Asset{"BITMAP", "LogoTarvik", Splash_Logo_Bitmap()}; });
}
