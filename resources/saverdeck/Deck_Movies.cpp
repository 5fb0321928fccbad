// Deck_Movies: full-colour frames, a median-cut palette, and the GIF.
#include "resources/saverdeck/Deck_Movies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "resources/Gif_Encoder.h"
#include "resources/Pictures_Canvas.h"
#include "resources/Pictures_Text.h"
#include "resources/Procedural.h"

namespace {

using namespace Proc;

// Index 255 is never a palette entry, because the palette is cut to at most 255 colours (indices 0
// to 254). The GIF can therefore use it as the transparent index to mean "leave the pixel as it
// was".
constexpr uint8_t Deck_Unchanged = 255; // the GIF's "keep the pixel" index

using Deck_Frame = Picture_Canvas;

// ---- palette and coding -----------------------------------------------------

// Colours are counted on a grid of 6 bits per channel.
constexpr int Deck_Bits = 6;
// 64 levels per channel. A packed bucket needs 18 bits, so the histogram has 262144 slots.
constexpr int Deck_Levels = 1 << Deck_Bits;

// Each toned channel is rounded onto the 0..63 grid and packed with red highest. For example, a
// channel whose Tone is 0.5 lands on 0.5 * 63 + 0.5 = 32.
int Deck_Bucket(const Rgb& c) {
  // Sixty-three grid steps per channel, plus 0.5 so the cast rounds.
  auto q = [](float v) { return std::clamp(static_cast<int>(Tone(v) * (Deck_Levels - 1) + 0.5f), 0, Deck_Levels - 1); };
  return (q(c.R) << (2 * Deck_Bits)) | (q(c.G) << Deck_Bits) | q(c.B);
}

// One distinct grid colour and how many pixels have it, summed over every frame of the movie.
struct Deck_Colour_Count {
  std::array<int, 3> C; // 0..Deck_Levels-1
  uint32_t Count;
};

// Median cut into at most `colours` boxes; each box's colour is the
// count-weighted mean of its colours, in 8 bits.
std::vector<std::array<uint8_t, 3>> Deck_Median_Cut(std::vector<Deck_Colour_Count> colours, int wanted) {
  // A box is a half-open range of `colours`. Each split sorts only inside that range, so boxes
  // stay contiguous and never overlap.
  struct Box {
    size_t Begin, End;
  };
  std::vector<Box> boxes = {{0, colours.size()}};
  // Returns the largest max-minus-min span over the three channels and writes that channel to
  // `axis`. On a tie the earlier channel is kept, because the test is a strict greater-than.
  auto extent = [&](const Box& b, int* axis) {
    int best = -1;
    for (int a = 0; a < 3; ++a) {
      int lo = Deck_Levels, hi = -1;
      for (size_t i = b.Begin; i < b.End; ++i) {
        lo = std::min(lo, colours[i].C[a]);
        hi = std::max(hi, colours[i].C[a]);
      }
      if (hi - lo > best) {
        best = hi - lo;
        *axis = a;
      }
    }
    return best;
  };
  // Splits continue until there are `wanted` boxes or no box can be split.
  while (static_cast<int>(boxes.size()) < wanted) {
    size_t pick = boxes.size();
    double pick_score = 0.0;
    int pick_axis = 0;
    // Each box scores its widest span times the square root of its pixel count. A span of 10 over
    // 400 pixels scores 200 and beats a span of 30 over 25 pixels, which scores 150. Boxes with
    // one colour, or with a span of 0, are never picked.
    for (size_t b = 0; b < boxes.size(); ++b) {
      if (boxes[b].End - boxes[b].Begin < 2) continue;
      int axis = 0;
      const int range = extent(boxes[b], &axis);
      double count = 0.0;
      for (size_t i = boxes[b].Begin; i < boxes[b].End; ++i) count += colours[i].Count;
      const double score = range * std::sqrt(count);
      if (range > 0 && score > pick_score) {
        pick_score = score;
        pick = b;
        pick_axis = axis;
      }
    }
    // No box could be split, so the palette ends up with fewer than `wanted` colours.
    if (pick == boxes.size()) break;
    Box box = boxes[pick];
    // The box is sorted along its widest channel, so the cut below separates low values from high
    // values on that channel.
    std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.Begin), colours.begin() + static_cast<std::ptrdiff_t>(box.End),
              [pick_axis](const Deck_Colour_Count& a, const Deck_Colour_Count& b) { return a.C[pick_axis] < b.C[pick_axis]; });
    double total = 0.0;
    for (size_t i = box.Begin; i < box.End; ++i) total += colours[i].Count;
    double run = 0.0;
    // The cut goes just after the first colour at which the running pixel count reaches half the
    // box's total. The loop stops at End-1, so both halves keep at least one colour. For counts
    // 5,1,1,3 (total 10), the cut falls after the 5.
    size_t cut = box.Begin + 1;
    for (size_t i = box.Begin; i < box.End - 1; ++i) {
      run += colours[i].Count;
      cut = i + 1;
      if (run >= total / 2.0) break;
    }
    // The lower half takes the picked box's place and the upper half is appended. Earlier boxes
    // keep their positions.
    boxes[pick] = {box.Begin, cut};
    boxes.push_back({cut, box.End});
  }
  std::vector<std::array<uint8_t, 3>> palette;
  for (const Box& b : boxes) {
    // A box's mean is taken in grid units, weighted by pixel count.
    double sum[3] = {0, 0, 0}, count = 0.0;
    for (size_t i = b.Begin; i < b.End; ++i) {
      for (int a = 0; a < 3; ++a) sum[a] += static_cast<double>(colours[i].C[a]) * colours[i].Count;
      count += colours[i].Count;
    }
    std::array<uint8_t, 3> c{};
    // The mean is scaled from 0..63 to 0..255 and rounded. A mean of 63 gives 255.
    for (int a = 0; a < 3; ++a) c[a] = static_cast<uint8_t>(std::lround(sum[a] / count * 255.0 / (Deck_Levels - 1)));
    palette.push_back(c);
  }
  return palette;
}

// One palette for all frames, the first frame whole and the later ones as
// changes against what is shown.
std::vector<uint8_t> Deck_Encode_Movie(const std::vector<Deck_Frame>& frames, int delay) {
  // `frames` must not be empty. Width and height are taken from the first frame only.
  const int w = frames[0].Width, h = frames[0].Height;
  // A single histogram counts every frame together, so one palette serves the whole movie. Each
  // frame's bucket list is kept so that pixels need not be bucketed a second time.
  std::vector<uint32_t> counts(static_cast<size_t>(1) << (3 * Deck_Bits), 0);
  std::vector<std::vector<int>> buckets;
  for (const Deck_Frame& f : frames) {
    std::vector<int> b(f.Px.size());
    for (size_t i = 0; i < f.Px.size(); ++i) {
      b[i] = Deck_Bucket(f.Px[i]);
      ++counts[static_cast<size_t>(b[i])];
    }
    buckets.push_back(std::move(b));
  }
  std::vector<Deck_Colour_Count> colours;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    const int v = static_cast<int>(i);
    // Unpacks the bucket number back into its red, green and blue grid values.
    colours.push_back({{v >> (2 * Deck_Bits), (v >> Deck_Bits) & (Deck_Levels - 1), v & (Deck_Levels - 1)}, counts[i]});
  }
  // Asking for 255 colours keeps index 255 free for Deck_Unchanged.
  const std::vector<std::array<uint8_t, 3>> palette = Deck_Median_Cut(colours, 255);

  Gif_Movie movie;
  movie.Width = w;
  movie.Height = h;
  movie.Delay_Centiseconds = delay;
  movie.Transparent_Index = Deck_Unchanged;
  for (size_t i = 0; i < palette.size(); ++i)
    for (int a = 0; a < 3; ++a) movie.Palette[i * 3 + static_cast<size_t>(a)] = palette[i][static_cast<size_t>(a)];
  // The nearest palette entry is found once per used bucket rather than once per pixel. Unused
  // buckets stay at -1 and are never looked up.
  std::vector<int> nearest(counts.size(), -1);
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    const int v = static_cast<int>(i);
    // Converts a grid value to 8 bits with integer division. For example, 32 * 255 / 63 gives 129.
    const int c[3] = {(v >> (2 * Deck_Bits)) * 255 / (Deck_Levels - 1), ((v >> Deck_Bits) & (Deck_Levels - 1)) * 255 / (Deck_Levels - 1),
                      (v & (Deck_Levels - 1)) * 255 / (Deck_Levels - 1)};
    int best = 0, best_d = 1 << 30;
    for (size_t p = 0; p < palette.size(); ++p) {
      const int dr = c[0] - palette[p][0], dg = c[1] - palette[p][1], db = c[2] - palette[p][2];
      // Squared differences are weighted 3, 4 and 2, so a green error counts most and a blue error
      // least.
      const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
      // With the strict less-than, ties go to the lower palette index.
      if (d < best_d) {
        best_d = d;
        best = static_cast<int>(p);
      }
    }
    nearest[i] = best;
  }
  // `shown` holds the index each pixel displays after the frames stored so far. It is empty only
  // before the first frame, which is stored whole.
  std::vector<uint8_t> shown;
  for (const std::vector<int>& b : buckets) {
    std::vector<uint8_t> wanted(b.size());
    for (size_t i = 0; i < b.size(); ++i) wanted[i] = static_cast<uint8_t>(nearest[static_cast<size_t>(b[i])]);
    if (shown.empty()) {
      shown = wanted;
      movie.Frames.push_back(wanted);
      continue;
    }
    std::vector<uint8_t> stored(wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
      // A pixel whose index matches what is already shown is stored as 255 and left alone by the
      // GIF. No real colour can be mistaken for this marker, because palette indices stop at 254.
      stored[i] = wanted[i] == shown[i] ? Deck_Unchanged : wanted[i];
      shown[i] = wanted[i];
    }
    movie.Frames.push_back(std::move(stored));
  }
  return Gif_Encode(movie);
}

// Gives 1 at 0 and e^-1 at plus or minus 1. Dividing the argument by a width sets how far the
// falloff spreads.
float Deck_Gauss(float x) { return std::exp(-x * x); }

// ---- the night --------------------------------------------------------------

constexpr int Deck_Night_Size = 255;
constexpr int Deck_Night_Frames = 60;
// 60 frames of 10 centiseconds each make a 6 second loop.
constexpr int Deck_Night_Delay = 10; // centiseconds: a loop lasts 6 s

struct Deck_Star {
  float X, Y, Size, Bright, Phase;
  // A whole number of twinkles per loop makes each star's sine match at frame 60 and frame 0.
  int Rate; // twinkles per loop
  Rgb Colour;
};

// Ridge of a hill line at x (pixels), y downwards.
float Deck_Ridge(float x, float base, float height, uint32_t seed) {
  // y grows downwards, so subtracting raises the ridge above `base`, by 0.55 to 1.0 of `height`
  // when the noise is between 0 and 1.
  return base - height * (0.55f + 0.45f * Fbm(x * 0.012f, 0.5f, seed, 4));
}

Deck_Frame Deck_Night_Frame(int frame, const std::vector<Deck_Star>& stars) {
  const int n = Deck_Night_Size;
  // t runs from 0 to 59/60. Every time term below repeats when t reaches 1, so the frame after the
  // last matches the first.
  const float t = static_cast<float>(frame) / Deck_Night_Frames; // 0..1 over the loop
  const float horizon = 168.0f;
  Deck_Frame f(n, n);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      // sky: deep blue above, a warm violet-amber glow along the horizon
      const float above = std::max(0.0f, (horizon - fy) / horizon);
      // `above` is 1 at the top row and 0 from the horizon down. The 0.6 power hands the sky to
      // the dark second colour quickly as we go up.
      Rgb c = Mix(Rgb{0.10f, 0.10f, 0.30f}, Rgb{0.010f, 0.018f, 0.07f}, std::pow(above, 0.6f));
      // The glow peaks 16 px above the horizon (y = 152) and falls by a factor of e every 30 px.
      // The sine swells it by up to 10% once per loop.
      const float glow = std::exp(-std::fabs(horizon - 16.0f - fy) / 30.0f) * (0.9f + 0.1f * std::sin(Tau * t));
      const float glow_x = 0.75f + 0.25f * std::cos((fx - 150.0f) / 120.0f);
      // The fourth power keeps the amber close to the glow's peak, while the violet spreads wider.
      c = c + Rgb{0.50f, 0.24f, 0.34f} * (0.9f * glow * glow_x) + Rgb{1.0f, 0.58f, 0.25f} * (0.8f * std::pow(glow, 4.0f) * glow_x);
      // a faint milky band
      const float band = Deck_Gauss(((fx - 0.8f * fy) - 40.0f) / 46.0f) * (0.5f + 0.5f * Fbm(fx * 0.03f, fy * 0.03f, 0x3a11u, 4));
      // Multiplying by `above` keeps the band out of the hills and the lake.
      c = c + Rgb{0.10f, 0.11f, 0.18f} * (0.45f * band * above);
      // the moon, a crescent with a halo
      const float md = std::hypot(fx - 190.0f, fy - 52.0f);
      c = c + Rgb{0.35f, 0.40f, 0.55f} * (0.35f * std::exp(-md / 22.0f));
      // The crescent's lit part is the disc of radius 13 around (190, 52) minus a disc of radius
      // 10.5 shifted up and right. Both edges are softened over one pixel by Saturate.
      if (md < 13.0f) {
        const float shadow = std::hypot(fx - 195.5f, fy - 48.5f);
        const float lit = Saturate(shadow - 10.5f) * Saturate(13.0f - md);
        c = Mix(c, Rgb{0.98f, 0.94f, 0.80f} * (0.85f + 0.15f * Value_Noise(fx * 0.4f, fy * 0.4f, 0x300du)), lit);
      }
      // thin clouds drifting to the right: two layers half a loop apart
      // blended so that the loop closes
      const float drift = 30.0f;
      // Layer a is shifted 30 * t px and layer b 30 px further.
      const float a = Fbm((fx - drift * t) * 0.018f, fy * 0.07f, 0xc10du, 4);
      const float b = Fbm((fx - drift * (t - 1.0f)) * 0.018f, fy * 0.07f, 0xc10du, 4);
      // Mixing a into b by t closes the loop: at t = 1 the mix is b with a shift of 0, which is
      // exactly a at t = 0. The clouds sit in a band centred on y = 118.
      const float cloud = Smoothstep(0.05f, 0.5f, Mix(a, b, t)) * Deck_Gauss((fy - 118.0f) / 30.0f);
      c = Mix(c, Rgb{0.16f, 0.13f, 0.24f} + Rgb{0.3f, 0.15f, 0.1f} * glow, 0.55f * cloud);
      f.At(x, y) = c;
    }
  }
  // stars above the hills, twinkling
  for (const Deck_Star& s : stars) {
    // The brightness factor swings between 0.3 and 1.0 over each twinkle.
    const float tw = 0.65f + 0.35f * std::sin(Tau * (static_cast<float>(s.Rate) * t + s.Phase));
    Canvas_Add_Glow(f, s.X, s.Y, s.Size, s.Size > 0.9f ? 1.2f : 0.0f, s.Colour * (s.Bright * tw), s.Colour * (0.15f * s.Bright * tw));
  }
  // one shooting star a loop
  if (frame >= 22 && frame < 30) {
    const float k = static_cast<float>(frame - 22) / 8.0f;
    const float hx = 40.0f + 110.0f * k, hy = 28.0f + 45.0f * k;
    for (int i = 0; i < 40; ++i) {
      const float back = static_cast<float>(i) * 0.9f;
      // This envelope starts near sin(0.05 * Pi), about 0.16. At k = 7/8 its argument is clamped
      // to 1, so the last frame of the streak is dark.
      const float fade = (1.0f - static_cast<float>(i) / 40.0f) * std::sin(Pi * std::min(1.0f, k * 1.15f + 0.05f));
      // The 40 trail points step back 0.9 px at a time along the flight direction and fade
      // linearly towards the tail.
      Canvas_Add_Glow(f, hx - back * 0.925f, hy - back * 0.38f, 0.7f, 0.0f, Rgb{0.9f, 0.95f, 1.0f} * (0.5f * fade), Rgb{});
    }
  }
  // hills and a lake that mirrors the glow
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const float fx = x + 0.5f, fy = y + 0.5f;
      Rgb& c = f.At(x, y);
      const float far_ridge = Deck_Ridge(fx, horizon, 44.0f, 0x4a11u);
      const float near_ridge = Deck_Ridge(fx + 300.0f, horizon + 4.0f, 22.0f, 0x4a12u);
      // Saturate of the distance below the ridge gives a one-pixel soft edge. The far hills stop
      // at the horizon.
      if (fy > far_ridge && fy <= horizon) c = Mix(c, Rgb{0.05f, 0.05f, 0.13f}, Saturate(fy - far_ridge));
      if (fy > near_ridge && fy <= horizon + 6.0f) c = Mix(c, Rgb{0.02f, 0.02f, 0.06f}, Saturate(fy - near_ridge));
      if (fy > horizon + 6.0f) {
        // the lake: the sky above mirrored, darker, broken by slow ripples
        const float depth = fy - (horizon + 6.0f);
        const float ripple = 1.6f * std::sin(Tau * (fy * 0.09f + t)) + 1.2f * std::sin(Tau * (fx * 0.013f + fy * 0.05f - 2.0f * t));
        // The ripples move the sampled column by at most 2.8 px. Their time terms are whole
        // multiples of t, so they repeat with the loop.
        const int mx = std::clamp(static_cast<int>(fx + ripple), 0, n - 1);
        // The mirror row is `horizon - depth * 1.3`, so a depth of 10 reads row 155. Rows at or
        // above the horizon have already been finished by this pass, because y rises, so the hills
        // appear in the reflection.
        const int my = std::clamp(static_cast<int>(horizon - depth * 1.3f), 0, n - 1);
        Rgb mirror = f.At(mx, my);
        const float shimmer = 0.5f + 0.5f * std::sin(Tau * (fx * 0.05f + fy * 0.25f + t));
        // The reflection darkens from 0.8 to 0.45 of the sky across the first 80 px of depth.
        c = mirror * (0.8f - 0.35f * Saturate(depth / 80.0f)) + Rgb{0.6f, 0.35f, 0.25f} * (0.06f * shimmer * std::exp(-depth / 20.0f));
        const float shore = Saturate(1.0f - depth / 3.0f);
        // The first 3 px of the lake blend into the near hills' colour, forming a shoreline.
        c = Mix(c, Rgb{0.02f, 0.02f, 0.06f}, shore);
      }
    }
  }
  return f;
}

// ---- the clock --------------------------------------------------------------

constexpr int Deck_Clock_Width = 303;
constexpr int Deck_Clock_Height = 230;
constexpr int Deck_Clock_Frames = 60;    // one a second
// 60 frames of one second make a one-minute loop with a tick each second.
constexpr int Deck_Clock_Delay = 100;    // centiseconds

// The face is painted once, and each second's frame starts from a copy of it.
struct Deck_Clock_Face {
  Deck_Frame Base;      // everything but the second hand
  Picture_Mask Numbers; // hour numerals
};

// A tapered hand from the centre along `angle` (radians, 0 = twelve, growing
// clockwise): distance to it, pixels.
float Deck_Hand(float x, float y, float cx, float cy, float angle, float length, float tail, float width) {
  // Angle 0 points up (towards -y) and grows clockwise, because y points down. `along` is the
  // distance along the hand and `across` the distance from its axis.
  const float ux = std::sin(angle), uy = -std::cos(angle);
  const float px = x - cx, py = y - cy;
  const float along = px * ux + py * uy, across = std::fabs(-px * uy + py * ux);
  const float t = Saturate((along + tail) / (length + tail));
  // The half-width narrows from `width` at the tail end to a quarter of it at the tip.
  const float half = width * (1.0f - 0.75f * t);
  const float outside_along = std::max(-tail - along, along - length);
  // The result is negative inside the hand and roughly the distance to its edge outside. For angle
  // 0, a point 10 px straight above the centre has along = 10 and across = 0.
  return std::max(across - half, outside_along);
}

Deck_Frame Deck_Clock_Base() {
  const int w = Deck_Clock_Width, h = Deck_Clock_Height;
  const float cx = w * 0.5f, cy = h * 0.5f, r = 104.0f;
  Pictures_Font font("DejaVuSans-Bold.ttf");
  font.Set_Size(17.0f);
  Picture_Mask numbers(w, h);
  for (int hour = 1; hour <= 12; ++hour) {
    const std::string text = std::to_string(hour);
    const float a = static_cast<float>(hour) * Tau / 12.0f;
    // The numerals sit on a circle of radius 74. Each is centred on its ink box, and hour 12 falls
    // at the top.
    const float nx = cx + std::sin(a) * (r - 30.0f), ny = cy - std::cos(a) * (r - 30.0f);
    const Pictures_Ink_Box ink = font.Ink(text);
    font.Draw(numbers, text, nx - 0.5f * (ink.Left + ink.Right), ny - 0.5f * (ink.Top + ink.Bottom));
  }
  Picture_Mask numbers_glow = numbers;
  // A blurred copy of the numerals gives them a blue halo, added after supersampling.
  Mask_Blur(numbers_glow, 2);

  // The fixed hands show 10:09, with the hour hand moved 9/60 of an hour past ten.
  const float hour_angle = (10.0f + 9.0f / 60.0f) * Tau / 12.0f, minute_angle = 9.0f * Tau / 60.0f;
  Deck_Frame f(w, h);
  // 3 x 3 supersampling places samples at 1/6, 1/2 and 5/6 of each pixel.
  constexpr int Ss = 3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb sum{};
      for (int s = 0; s < Ss * Ss; ++s) {
        const float fx = x + (static_cast<float>(s % Ss) + 0.5f) / Ss, fy = y + (static_cast<float>(s / Ss) + 0.5f) / Ss;
        const float dx = fx - cx, dy = fy - cy, d = std::hypot(dx, dy);
        // backing: brushed dark steel, lighter at the top
        const float brush = 0.5f * Value_Noise(fx * 0.02f, fy * 1.1f, 0xc1c1u) + 0.5f * Value_Noise(fx * 0.08f, fy * 2.5f, 0xc1c2u) - 0.5f;
        Rgb c = Rgb{0.17f, 0.19f, 0.235f} * ((1.0f + 0.15f * brush) * Mix(1.15f, 0.8f, fy / h));
        // Outside the case, the backing darkens by up to half, fading over about 6 px. Inside the
        // case, the full half applies, but the bezel and face paint over it.
        c = c * (1.0f - 0.5f * std::exp(-std::max(0.0f, d - r) / 6.0f)); // the case's shadow
        if (d < r + 4.0f) {
          // polished bezel: a ring lit from the top left
          const float k = (d - (r - 6.0f)) / 10.0f;
          const float lit = 0.5f - 0.5f * (dx * 0.6f + dy * 0.8f) / std::max(d, 1.0f) * std::cos(Pi * Saturate(k));
          c = Rgb{0.35f, 0.40f, 0.48f} * (0.45f + 1.1f * lit);
        }
        if (d < r - 6.0f) {
          // face: deep blue glass, a soft glow in the middle
          c = Mix(Rgb{0.05f, 0.11f, 0.24f}, Rgb{0.01f, 0.02f, 0.06f}, Saturate(d / (r - 6.0f)));
          c = c + Rgb{0.1f, 0.3f, 0.6f} * (0.25f * std::exp(-std::fabs(d - (r - 12.0f)) / 3.0f)); // neon ring inside the rim
          // minute and hour marks
          const float a = std::atan2(dx, -dy);
          const float turns = a / Tau * 60.0f;
          const float nearest = std::round(turns);
          // The angle from the nearest minute is multiplied by the radius, which gives the
          // distance across the mark in pixels.
          const float off = std::fabs(turns - nearest) * Tau / 60.0f * d; // pixels across
          // This also holds for negative minutes, since -5 % 5 == 0.
          const bool hour_mark = static_cast<int>(std::lround(nearest)) % 5 == 0;
          const float inner = hour_mark ? r - 22.0f : r - 16.0f;
          if (d > inner && d < r - 10.0f && off < (hour_mark ? 2.0f : 0.8f)) c = hour_mark ? Rgb{0.85f, 0.93f, 1.0f} : Rgb{0.45f, 0.6f, 0.8f};
          // hands: hour and minute, silver with a blue edge
          const float hh = Deck_Hand(fx, fy, cx, cy, hour_angle, r * 0.5f, 12.0f, 4.5f);
          const float mh = Deck_Hand(fx, fy, cx, cy, minute_angle, r * 0.78f, 14.0f, 3.5f);
          // The hands' shadow uses the same shapes moved 2 px right and 3 px down.
          c = c * (1.0f - 0.45f * std::exp(-std::max(0.0f, std::min(Deck_Hand(fx - 2.0f, fy - 3.0f, cx, cy, hour_angle, r * 0.5f, 12.0f, 4.5f),
                                                                     Deck_Hand(fx - 2.0f, fy - 3.0f, cx, cy, minute_angle, r * 0.78f, 14.0f, 3.5f))) / 2.0f));
          const float hand = std::min(hh, mh);
          // The hand colour shifts from silver towards blue down and to the right. It is fully
          // blue once the offset sum reaches 72 px.
          if (hand < 0.0f) c = Mix(Rgb{0.92f, 0.95f, 1.0f}, Rgb{0.5f, 0.62f, 0.8f}, Saturate(-hand / 3.0f) * 0.0f + Saturate((fx - cx + fy - cy) / 120.0f + 0.4f));
          // A faint blue edge glow falls off over about 2 px outside the hands.
          c = c + Rgb{0.2f, 0.45f, 1.0f} * (0.25f * std::exp(-std::max(0.0f, hand) / 2.0f));
        }
        sum = sum + c;
      }
      // The 9 samples are averaged. The numeral masks are per pixel, so they are laid over the
      // average afterwards.
      f.At(x, y) = sum * (1.0f / (Ss * Ss));
      f.At(x, y) = f.At(x, y) + Rgb{0.2f, 0.45f, 0.9f} * (0.5f * numbers_glow.At(x, y));
      f.At(x, y) = Mix(f.At(x, y), Rgb{0.88f, 0.94f, 1.0f}, numbers.At(x, y));
    }
  }
  return f;
}

Deck_Frame Deck_Clock_Frame(const Deck_Frame& base, int second) {
  Deck_Frame f = base;
  const float cx = f.Width * 0.5f, cy = f.Height * 0.5f, r = 104.0f;
  const float angle = static_cast<float>(second) * Tau / 60.0f;
  // Only the square around the face radius is repainted. The loops clamp it to the frame.
  const int x0 = static_cast<int>(cx - r), x1 = static_cast<int>(cx + r), y0 = static_cast<int>(cy - r), y1 = static_cast<int>(cy + r);
  constexpr int Ss = 3;
  for (int y = std::max(0, y0); y < std::min(f.Height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(f.Width, x1); ++x) {
      float cover = 0.0f, shadow = 0.0f;
      for (int s = 0; s < Ss * Ss; ++s) {
        const float fx = x + (static_cast<float>(s % Ss) + 0.5f) / Ss, fy = y + (static_cast<float>(s / Ss) + 0.5f) / Ss;
        // The second hand is 0.86 r long with a 22 px tail, joined to a 5 px disc at the centre.
        const float hand = std::min(Deck_Hand(fx, fy, cx, cy, angle, r * 0.86f, 22.0f, 1.0f), std::hypot(fx - cx, fy - cy) - 5.0f);
        // The counterweight is a 3.5 px disc 16 px from the centre, on the side opposite the tip.
        const float weight = std::hypot(fx - (cx - std::sin(angle) * 16.0f), fy - (cy + std::cos(angle) * 16.0f)) - 3.5f;
        const float d = std::min(hand, weight);
        // `cover` is the fraction of the 9 samples inside the hand or counterweight.
        cover += d < 0.0f ? 1.0f : 0.0f;
        const float sh = std::min(Deck_Hand(fx - 2.0f, fy - 3.0f, cx, cy, angle, r * 0.86f, 22.0f, 1.0f), weight + 0.0f);
        shadow += std::exp(-std::max(0.0f, sh) / 2.0f);
      }
      cover /= Ss * Ss;
      shadow /= Ss * Ss;
      Rgb& c = f.At(x, y);
      // The shadow darkens only the part of the pixel the hand does not cover.
      c = c * (1.0f - 0.35f * shadow * (1.0f - cover));
      c = Mix(c, Rgb{1.0f, 0.35f, 0.22f}, cover);
    }
  }
  // the centre cap
  Canvas_Add_Glow(f, cx, cy, 2.0f, 0.0f, Rgb{0.9f, 0.9f, 0.95f}, Rgb{});
  return f;
}

} // namespace

std::vector<uint8_t> Deck_Night_Movie() {
  // The fixed seed makes every run produce the same stars.
  Rng rng(0x9127u);
  std::vector<Deck_Star> stars;
  // Exactly 170 stars are kept, with y from 0 to 150, above the hills.
  while (stars.size() < 170) {
    Deck_Star s;
    s.X = rng.Range(0.0f, 255.0f);
    s.Y = rng.Range(0.0f, 150.0f);
    // Stars within 20 px of the moon's centre are rejected so the moon and its halo stay clear.
    if (std::hypot(s.X - 190.0f, s.Y - 52.0f) < 20.0f) continue;
    const float big = rng.Unit();
    // Only stars whose `big` draw exceeds 0.93 get size 1.0 and brightness 1.2. The rest are
    // smaller and dimmer.
    s.Size = big > 0.93f ? 1.0f : 0.55f + 0.2f * rng.Unit();
    s.Bright = (big > 0.93f ? 1.2f : 0.35f + 0.5f * rng.Unit()) * (1.0f - 0.5f * s.Y / 150.0f * 0.0f);
    s.Phase = rng.Unit();
    s.Rate = 1 + rng.Below(3);
    const float hue = rng.Unit();
    s.Colour = hue < 0.3f ? Rgb{1.0f, 0.9f, 0.75f} : (hue < 0.7f ? Rgb{0.9f, 0.95f, 1.0f} : Rgb{0.7f, 0.82f, 1.0f});
    stars.push_back(s);
  }
  std::vector<Deck_Frame> frames;
  for (int i = 0; i < Deck_Night_Frames; ++i) frames.push_back(Deck_Night_Frame(i, stars));
  return Deck_Encode_Movie(frames, Deck_Night_Delay);
}

std::vector<uint8_t> Deck_Clock_Movie() {
  // The base is rendered once. The 60 frames copy it and differ only where the second hand is
  // drawn.
  const Deck_Frame base = Deck_Clock_Base();
  std::vector<Deck_Frame> frames;
  for (int s = 0; s < Deck_Clock_Frames; ++s) frames.push_back(Deck_Clock_Frame(base, s));
  return Deck_Encode_Movie(frames, Deck_Clock_Delay);
}
