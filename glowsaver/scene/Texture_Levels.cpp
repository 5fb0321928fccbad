#include "glowsaver/scene/Texture_Levels.h"

#include "glowsaver/scene/Picture_Mirrors.h"
#include "platform/Platform_GL.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iostream>
#include <new>
#include <utility>

namespace {

// Pixels a row is cut into for the inner loops: a constant trip count lets
// the compiler vectorise them at -O2, where it does not vectorise a loop of
// unknown length. Power-of-two rows are whole blocks from this width on; the
// plain loop after each block loop takes the rest.
constexpr size_t Block = 8;

// One row of w pixels, blue-green-red(-alpha) with Sbpp bytes a pixel, into
// red, green, blue, 255.
template <size_t Sbpp>
void Row_To_RGBA(const uint8_t* __restrict s, uint8_t* __restrict d, size_t w) {
  size_t x = 0;
  if constexpr (Sbpp == 4) {
    // Whole pixels as little-endian words: blue and red swap places with
    // shifts and masks, which vectorise without byte shuffles (plain SSE2
    // has none), about twice as fast as moving the bytes one by one.
    static_assert(std::endian::native == std::endian::little);
    for (; x + Block <= w; x += Block, s += Block * 4, d += Block * 4) {
      uint32_t in[Block], out[Block];
      std::memcpy(in, s, sizeof in);
      for (size_t j = 0; j < Block; ++j)
        out[j] = ((in[j] & 0xFFu) << 16) | (in[j] & 0xFF00u) | ((in[j] >> 16) & 0xFFu) | 0xFF000000u;
      std::memcpy(d, out, sizeof out);
    }
  } else {
    for (; x + Block <= w; x += Block, s += Block * Sbpp, d += Block * 4)
      for (size_t j = 0; j < Block; ++j) {
        d[4 * j + 0] = s[Sbpp * j + 2];
        d[4 * j + 1] = s[Sbpp * j + 1];
        d[4 * j + 2] = s[Sbpp * j + 0];
        d[4 * j + 3] = 255;
      }
  }
  for (; x < w; ++x, s += Sbpp, d += 4) {
    d[0] = s[2];
    d[1] = s[1];
    d[2] = s[0];
    d[3] = 255;
  }
}

// One row of dw pixels of the level below from rows a and b (2 * dw pixels
// each) of the level above: each byte the rounded average of its 2 x 2 block.
void Box_Row(const uint8_t* __restrict a, const uint8_t* __restrict b, uint8_t* __restrict d, size_t dw) {
  // A pair of neighbouring pixels is one 64-bit word; its bytes 0, 2, 4, 6
  // and 1, 3, 5, 7 are spread into 16-bit lanes, where the sums of a block
  // (at most 4 x 255) cannot carry into the next lane, the two rows' words
  // are added, and then the right pixel's lanes (the word's upper half) onto
  // the left one's. Whole words vectorise with 64-bit lanes and run about
  // 1.5 times as fast as summing byte by byte.
  constexpr uint64_t Lanes = 0x00FF00FF00FF00FFu;
  size_t x = 0;
  for (; x + Block <= dw; x += Block, a += 8 * Block, b += 8 * Block, d += 4 * Block) {
    uint64_t above[Block], below[Block];
    uint32_t out[Block];
    std::memcpy(above, a, sizeof above);
    std::memcpy(below, b, sizeof below);
    for (size_t j = 0; j < Block; ++j) {
      const uint64_t even = (above[j] & Lanes) + (below[j] & Lanes);
      const uint64_t odd = ((above[j] >> 8) & Lanes) + ((below[j] >> 8) & Lanes);
      const uint64_t e = ((even + (even >> 32) + 0x00020002u) >> 2) & 0x00FF00FFu;
      const uint64_t o = ((odd + (odd >> 32) + 0x00020002u) >> 2) & 0x00FF00FFu;
      out[j] = static_cast<uint32_t>(e | (o << 8));
    }
    std::memcpy(d, out, sizeof out);
  }
  for (; x < dw; ++x, a += 8, b += 8, d += 4)
    for (size_t c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((a[c] + a[4 + c] + b[c] + b[4 + c] + 2) >> 2);
}

// n pixels of a level that is one pixel wide or high from the 2 * n pixels
// of the level above, in a line: each byte the truncated average of a pair.
void Pair_Line(const uint8_t* __restrict s, uint8_t* __restrict d, size_t n) {
  for (size_t x = 0; x < n; ++x, s += 8, d += 4)
    for (size_t c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>((s[c] + s[4 + c]) >> 1);
}

// The four sums of a box, one float for each byte of a pixel. The vector
// type makes the compiler do the four with one instruction each; every lane
// is an IEEE single-precision product or sum as a scalar one would be, so the
// results are the same.
using Box_Sums = float __attribute__((vector_size(16)));

// A pixel's four bytes as floats.
inline Box_Sums Pixel_Floats(const uint8_t* p) {
  using Bytes = uint8_t __attribute__((vector_size(4)));
  Bytes bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return __builtin_convertvector(bytes, Box_Sums);
}

// Adds the pixels of one row of a box, from x = low to x = high, to its sums:
// the first weighted by `first`, the last by `last`, those between by `whole`.
inline void Add_Box_Row(Box_Sums& totals, const uint8_t* row, int32_t low, int32_t high, int32_t high_read, float first,
                        float whole, float last) {
  totals += Pixel_Floats(row + static_cast<size_t>(low) * 4) * first;
  for (int32_t l = low + 1; l < high; ++l) totals += Pixel_Floats(row + static_cast<size_t>(l) * 4) * whole;
  totals += Pixel_Floats(row + static_cast<size_t>(high_read) * 4) * last;
}

// Rescales a picture of 4-byte pixels (rows tightly packed) from win x hin
// to wout x hout the way gluBuild2DMipmaps does for unsigned bytes, byte for
// byte: every output pixel is the box of the input that it covers, each
// input pixel weighted by the part of it inside the box, summed in floats in
// GLU's order (the box's first row, its last row, the first and last
// columns of the rows between, then the whole pixels inside), divided by the
// box's area and truncated. The box edges step by win / wout, which is exact
// in a float (wout is a power of two), and are kept as a whole and a
// fractional part; the fractional part only carries once it exceeds 1, so an
// edge that falls on a pixel border ends a box with that pixel at weight 1.
// The sizes scaled here differ by less than 1.5 times, so no box spans more
// than one whole row or column.
//
// Two quirks of GLU are kept, as they decide bytes. The box rows are clamped
// to the last input row, and where hin == hout (only the width is scaled)
// the last output row's box then has a height of 0: that row comes out all
// zero. Where win == wout the last box of a row ends on the pixel past the
// row, which GLU reads with a weight of 0; here the row's last pixel is read
// instead, which adds the same nothing without reading past the row.
//
// The sums are non-negative, so a term whose weight is 0 adds nothing and is
// left out (a row of a box with no height in it, as in every box of a
// picture whose height is kept); every other product and sum is GLU's, in
// its order. The build targets plain x86-64, as GLU's does, so neither fuses
// a multiply and an add.
void Scale_Like_GLU(const uint8_t* __restrict in, int32_t win, int32_t hin, uint8_t* __restrict out, int32_t wout,
                    int32_t hout) {
  const size_t row_bytes = static_cast<size_t>(win) * 4;
  const float convy = static_cast<float>(hin) / static_cast<float>(hout);
  const float convx = static_cast<float>(win) / static_cast<float>(wout);
  const auto convy_int = static_cast<int32_t>(convy);
  const float convy_float = convy - static_cast<float>(convy_int);
  const auto convx_int = static_cast<int32_t>(convx);
  const float convx_float = convx - static_cast<float>(convx_int);
  const float area = convx * convy;

  int32_t lowy_int = 0, highy_int = convy_int;
  float lowy_float = 0, highy_float = convy_float;
  for (int32_t i = 0; i < hout; ++i) {
    if (highy_int >= hin) highy_int = hin - 1;
    const uint8_t* low_row = in + static_cast<size_t>(lowy_int) * row_bytes;
    const uint8_t* high_row = in + static_cast<size_t>(highy_int) * row_bytes;
    uint8_t* o = out + static_cast<size_t>(i) * static_cast<size_t>(wout) * 4;
    int32_t lowx_int = 0, highx_int = convx_int;
    float lowx_float = 0, highx_float = convx_float;
    for (int32_t j = 0; j < wout; ++j, o += 4) {
      const int32_t highx_read = std::min(highx_int, win - 1);
      Box_Sums totals = {0, 0, 0, 0};
      if (highy_int > lowy_int && highx_int > lowx_int) {
        // The first row of the box, then its last row.
        const float first_y = 1 - lowy_float, last_y = highy_float;
        if (first_y != 0)
          Add_Box_Row(totals, low_row, lowx_int, highx_int, highx_read, first_y * (1 - lowx_float), first_y,
                      first_y * highx_float);
        if (last_y != 0)
          Add_Box_Row(totals, high_row, lowx_int, highx_int, highx_read, last_y * (1 - lowx_float), last_y,
                      last_y * highx_float);
        // The first and last column of the rows between.
        for (int32_t m = lowy_int + 1; m < highy_int; ++m) {
          const uint8_t* row = in + static_cast<size_t>(m) * row_bytes;
          totals += Pixel_Floats(row + static_cast<size_t>(lowx_int) * 4) * (1 - lowx_float) +
                    Pixel_Floats(row + static_cast<size_t>(highx_read) * 4) * highx_float;
        }
      } else if (highy_int > lowy_int) {
        // A box within one column.
        const float x_percent = highx_float - lowx_float;
        const size_t x = static_cast<size_t>(lowx_int) * 4;
        totals += Pixel_Floats(low_row + x) * ((1 - lowy_float) * x_percent);
        for (int32_t m = lowy_int + 1; m < highy_int; ++m)
          totals += Pixel_Floats(in + static_cast<size_t>(m) * row_bytes + x) * x_percent;
        totals += Pixel_Floats(high_row + x) * (x_percent * highy_float);
      } else if (highx_int > lowx_int) {
        // A box within one row.
        const float y_percent = highy_float - lowy_float;
        Add_Box_Row(totals, low_row, lowx_int, highx_int, highx_read, (1 - lowx_float) * y_percent, y_percent,
                    y_percent * highx_float);
      } else {
        // A box within one pixel.
        totals += Pixel_Floats(low_row + static_cast<size_t>(lowx_int) * 4) *
                  ((highy_float - lowy_float) * (highx_float - lowx_float));
      }
      // The whole pixels inside the box.
      for (int32_t m = lowy_int + 1; m < highy_int; ++m)
        for (int32_t l = lowx_int + 1; l < highx_int; ++l)
          totals += Pixel_Floats(in + static_cast<size_t>(m) * row_bytes + static_cast<size_t>(l) * 4);
      // Truncated towards zero, as a float converted to an integer is.
      using Words = int32_t __attribute__((vector_size(16)));
      using Bytes = uint8_t __attribute__((vector_size(4)));
      const Bytes bytes = __builtin_convertvector(__builtin_convertvector(totals / area, Words), Bytes);
      std::memcpy(o, &bytes, sizeof bytes);

      lowx_int = highx_int;
      lowx_float = highx_float;
      highx_int += convx_int;
      highx_float += convx_float;
      if (highx_float > 1) {
        highx_float -= 1;
        ++highx_int;
      }
    }
    lowy_int = highy_int;
    lowy_float = highy_float;
    highy_int += convy_int;
    highy_float += convy_float;
    if (highy_float > 1) {
      highy_float -= 1;
      ++highy_int;
    }
  }
}

// Levels 1.. from level 0, each from the one above it.
void Fill_Lower_Levels(Texture_Levels& levels) {
  for (int level = 1; level < levels.Level_Count(); ++level) {
    const uint8_t* above = levels.Bytes.get() + levels.Level_Offset(level - 1);
    uint8_t* here = levels.Bytes.get() + levels.Level_Offset(level);
    const size_t aw = static_cast<size_t>(levels.Level_Width(level - 1));
    const size_t ah = static_cast<size_t>(levels.Level_Height(level - 1));
    const size_t w = static_cast<size_t>(levels.Level_Width(level));
    const size_t h = static_cast<size_t>(levels.Level_Height(level));
    if (aw == 1 || ah == 1) {
      Pair_Line(above, here, w * h);
      continue;
    }
    for (size_t y = 0; y < h; ++y) Box_Row(above + 2 * y * aw * 4, above + (2 * y + 1) * aw * 4, here + y * w * 4, w);
  }
}

// Width, height and format set, and a block for the levels, uncleared: the
// spare's when it holds enough bytes, else a new one. Empty when no block can
// be had.
Texture_Levels New_Levels(int32_t width, int32_t height, GLenum format, Texture_Levels spare) {
  Texture_Levels levels;
  levels.Width = width;
  levels.Height = height;
  levels.Format = format;
  const size_t bytes = levels.Level_Offset(levels.Level_Count());
  if (spare.Bytes && spare.Capacity >= bytes) {
    levels.Bytes = std::move(spare.Bytes);
    levels.Capacity = spare.Capacity;
    return levels;
  }
  spare = {};  // freed before a new block is taken
  try {
    levels.Bytes = std::make_unique_for_overwrite<uint8_t[]>(bytes);
  } catch (const std::bad_alloc&) {
    std::cerr << "textures: no memory for the " << bytes << " bytes of the mipmap levels of a " << width << " x "
              << height << " texture\n";
    return {};
  }
  levels.Capacity = bytes;
  return levels;
}

}  // namespace

int Texture_Levels::Level_Count() const {
  if (Width <= 0 || Height <= 0) return 0;
  return std::bit_width(static_cast<uint32_t>(std::max(Width, Height)));
}

int32_t Texture_Levels::Level_Width(int level) const { return std::max(1, Width >> level); }

int32_t Texture_Levels::Level_Height(int level) const { return std::max(1, Height >> level); }

size_t Texture_Levels::Level_Offset(int level) const {
  size_t offset = 0;
  for (int i = 0; i < level; ++i)
    offset += static_cast<size_t>(Level_Width(i)) * static_cast<size_t>(Level_Height(i)) * 4;
  return offset;
}

bool Texture_Levels::Empty() const { return !Bytes || Level_Count() == 0; }

bool Texture_Levels_Exact(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= Texture_Levels_Max_Side && height <= Texture_Levels_Max_Side;
}

int32_t Texture_Levels_Side(int32_t side) {
  if (side <= 0 || side > Texture_Levels_Max_Side) return 0;
  int32_t power = 1;
  for (auto v = static_cast<uint32_t>(side); v != 1; v >>= 1, power *= 2)
    if (v == 3) return power * 4;
  return power;
}

Texture_Levels Texture_Levels_From_Picture(const Pixel_Picture& picture, Texture_Levels spare) {
  if (!Picture_Is_Valid(picture) || !Texture_Levels_Exact(picture.Width, picture.Height)) return {};
  const int32_t width = Texture_Levels_Side(picture.Width), height = Texture_Levels_Side(picture.Height);
  const bool scaled = width != picture.Width || height != picture.Height;
  Texture_Levels levels = New_Levels(width, height, GL_RGBA, std::move(spare));
  if (levels.Empty()) return levels;
  const size_t w = static_cast<size_t>(picture.Width), h = static_cast<size_t>(picture.Height);
  const size_t row = static_cast<size_t>(picture.Row_Bytes());
  // The upload order goes straight into level 0, or, for a picture GLU
  // rescales, into a block of its own that is scaled into level 0.
  std::unique_ptr<uint8_t[]> unscaled;
  if (scaled) {
    try {
      unscaled = std::make_unique_for_overwrite<uint8_t[]>(w * h * 4);
    } catch (const std::bad_alloc&) {
      std::cerr << "textures: no memory to rescale a " << w << " x " << h << " picture\n";
      return {};
    }
  }
  uint8_t* order = scaled ? unscaled.get() : levels.Bytes.get();
  for (size_t r = 0; r < h; ++r) {
    const uint8_t* s = picture.Pixels.data() + (h - 1 - r) * row;  // bottom row first
    uint8_t* d = order + r * w * 4;
    if (picture.Bits_Per_Pixel == 32)
      Row_To_RGBA<4>(s, d, w);
    else
      Row_To_RGBA<3>(s, d, w);
  }
  if (scaled) Scale_Like_GLU(order, picture.Width, picture.Height, levels.Bytes.get(), width, height);
  Fill_Lower_Levels(levels);
  return levels;
}

Texture_Levels Texture_Levels_From_Pixels(int32_t width, int32_t height, GLenum format, const uint8_t* pixels,
                                          Texture_Levels spare) {
  if (!pixels || (format != GL_RGBA && format != GL_BGRA) || !Texture_Levels_Exact(width, height)) return {};
  Texture_Levels levels = New_Levels(Texture_Levels_Side(width), Texture_Levels_Side(height), format, std::move(spare));
  if (levels.Empty()) return levels;
  if (levels.Width == width && levels.Height == height)
    std::memcpy(levels.Bytes.get(), pixels, levels.Level_Offset(1));
  else
    Scale_Like_GLU(pixels, width, height, levels.Bytes.get(), levels.Width, levels.Height);
  Fill_Lower_Levels(levels);
  return levels;
}

bool Upload_Texture_Levels(const Texture_Levels& levels) {
  if (levels.Empty()) return false;
  GLint max_size = 0;
  Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  if (levels.Width > max_size || levels.Height > max_size) return false;
  GLint alignment = 4;
  Gl.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  if (alignment > 4) Gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // Smallest level first. A GL that is given level 0 first stores it on its
  // own and moves it into storage for the whole chain when level 1 comes
  // (Mesa does): level 0 is written twice and its pages are touched twice,
  // some 600 page faults instead of 340 for a 512 x 512 texture. A small
  // level first makes the GL lay out the whole chain from the start; a guess
  // from a level too small to tell the shape is only a few bytes to drop.
  for (int level = levels.Level_Count() - 1; level >= 0; --level)
    Gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA, levels.Level_Width(level), levels.Level_Height(level), 0,
                  levels.Format, GL_UNSIGNED_BYTE, levels.Bytes.get() + levels.Level_Offset(level));
  if (alignment > 4) Gl.PixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  return true;
}
