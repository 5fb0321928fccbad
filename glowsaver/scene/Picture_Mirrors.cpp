/*
 * Makes new pictures that are mirrored or mirror-tiled copies of a source. Each public function
 * first checks the source with Picture_Is_Valid, through Checked, which logs to standard error. On
 * a failed check the function returns an empty picture. Otherwise it builds a fresh output with
 * New_Picture. The two flips always write 24-bit output through Row_To_24, which copies three
 * bytes of each source pixel. The tiling keeps the source's format and uses Row_Reversed for its
 * right half. Texture_Mirror_Tile asks Mirror_Tile_Applies first and hands back an unchanged copy
 * when that declines.
 */
#include "glowsaver/scene/Picture_Mirrors.h"

#include <cstring>
#include <iostream>

namespace {

Pixel_Picture New_Picture(int32_t width, int32_t height, int32_t bits_per_pixel) {
  Pixel_Picture p;
  p.Width = width;
  p.Height = height;
  p.Bits_Per_Pixel = bits_per_pixel;
  // Bytes per pixel come from bits_per_pixel / 8, so a 4 x 2 picture at 24 bits gets 24 bytes.
  p.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bits_per_pixel / 8));
  return p;
}

// One row of w pixels from s (sbpp bytes each) to d as 24-bit, in order or reversed.
void Row_To_24(const uint8_t* s, size_t sbpp, uint8_t* d, size_t w, bool reversed) {
  // An unreversed 24-bit row is already in the output format, so a single memcpy of w x 3 bytes
  // replaces the loop.
  if (!reversed && sbpp == 3) {
    std::memcpy(d, s, w * 3);
    return;
  }
  if (reversed) {
    // p starts at the row's last pixel and walks back, so callers return before reaching here when
    // the width is 0.
    const uint8_t* p = s + (w - 1) * sbpp;
    for (size_t x = 0; x < w; ++x, p -= sbpp, d += 3) {
      d[0] = p[0];
      d[1] = p[1];
      d[2] = p[2];
    }
  } else {
    for (size_t x = 0; x < w; ++x, s += sbpp, d += 3) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

// One row of w pixels of bpp bytes, reversed, same format.
void Row_Reversed(const uint8_t* s, size_t bpp, uint8_t* d, size_t w) {
  const uint8_t* p = s + (w - 1) * bpp;
  // Four-byte pixels move whole, so alpha travels with them; any other size is copied as three
  // bytes.
  if (bpp == 4) {
    for (size_t x = 0; x < w; ++x, p -= 4, d += 4) std::memcpy(d, p, 4);
  } else {
    for (size_t x = 0; x < w; ++x, p -= 3, d += 3) {
      d[0] = p[0];
      d[1] = p[1];
      d[2] = p[2];
    }
  }
}

// The log line names the operation and the picture's sizes, so a bad asset can be traced.
bool Checked(const Pixel_Picture& picture, const char* operation) {
  if (Picture_Is_Valid(picture)) return true;
  std::cerr << "textures: " << operation << ": not a valid picture (" << picture.Width << " x " << picture.Height
            << ", " << picture.Bits_Per_Pixel << " bits, " << picture.Pixels.size() << " bytes)\n";
  return false;
}

} // namespace

bool Picture_Is_Valid(const Pixel_Picture& p) {
  // Negative sizes are rejected before the size_t casts below, which would turn them into huge
  // counts.
  if (p.Width < 0 || p.Height < 0 || (p.Bits_Per_Pixel != 24 && p.Bits_Per_Pixel != 32)) return false;
  return p.Pixels.size() ==
         static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * static_cast<size_t>(p.Bytes_Per_Pixel());
}

Pixel_Picture Texture_DDFlip_Gorizontal_Optimized(const Pixel_Picture& source) {
  if (!Checked(source, "Texture_DDFlip_Gorizontal_Optimized")) return {};
  Pixel_Picture out = New_Picture(source.Width, source.Height, 24);
  // A width of 0 returns the 0 x h picture before Row_To_24's backward walk from w - 1.
  if (source.Width == 0) return out;
  const size_t w = static_cast<size_t>(source.Width), sbpp = static_cast<size_t>(source.Bytes_Per_Pixel());
  for (size_t y = 0; y < static_cast<size_t>(source.Height); ++y)
    Row_To_24(source.Pixels.data() + y * w * sbpp, sbpp, out.Pixels.data() + y * w * 3, w, true);
  return out;
}

Pixel_Picture Texture_DDFlip_Vertical_Optimized(const Pixel_Picture& source) {
  if (!Checked(source, "Texture_DDFlip_Vertical_Optimized")) return {};
  Pixel_Picture out = New_Picture(source.Width, source.Height, 24);
  if (source.Width == 0) return out;
  const size_t w = static_cast<size_t>(source.Width), h = static_cast<size_t>(source.Height);
  const size_t sbpp = static_cast<size_t>(source.Bytes_Per_Pixel());
  for (size_t y = 0; y < h; ++y)
    Row_To_24(source.Pixels.data() + (h - 1 - y) * w * sbpp, sbpp, out.Pixels.data() + y * w * 3, w, false);
  return out;
}

bool Mirror_Tile_Applies(const Pixel_Picture& picture) {
  if (!Picture_Is_Valid(picture)) return false;
  const int32_t w = picture.Width, h = picture.Height;
  if (w == 0 || h == 0) return false;
  // A width of 1 has no column w - 2 to test, so such a picture is always tiled.
  if (w < 2) return true;
  // The pixel of B2 (B above its vertical mirror) at (w - 2, 2h - 2): row
  // 2h - 2 of B2 is B's row 1, or row 0 when B has one row.
  const size_t bpp = static_cast<size_t>(picture.Bytes_Per_Pixel());
  // Row 2h - 2 maps back as 2h - 1 - (2h - 2) = 1; for example, h = 3 gives row 4, which is B's
  // row 1.
  const size_t y = h >= 2 ? 1 : 0;
  const uint8_t* p = picture.Pixels.data() + y * static_cast<size_t>(w) * bpp + static_cast<size_t>(w - 2) * bpp;
  // Only the first three bytes are compared, so alpha never affects the choice.
  return !(p[0] == 255 && p[1] == 255 && p[2] == 255);
}

Pixel_Picture Texture_Mirror_Tile(const Pixel_Picture& picture) {
  if (!Checked(picture, "Texture_Mirror_Tile")) return {};
  // A declined picture comes back the same size and in the same format.
  if (!Mirror_Tile_Applies(picture)) return picture;
  return Mirror_Tile_Expand(picture);
}

Pixel_Picture Mirror_Tile_Expand(const Pixel_Picture& quadrant) {
  if (!Checked(quadrant, "Mirror_Tile_Expand")) return {};
  const int32_t w = quadrant.Width, h = quadrant.Height;
  const size_t bpp = static_cast<size_t>(quadrant.Bytes_Per_Pixel());
  const size_t row = static_cast<size_t>(w) * bpp;
  // B2 row y is B row y above the mirror: B row 2h - 1 - y below.
  auto b2_row = [&](int32_t y) { return static_cast<size_t>(y < h ? y : 2 * h - 1 - y); };
  Pixel_Picture out = New_Picture(2 * w, 2 * h, quadrant.Bits_Per_Pixel);
  uint8_t* d = out.Pixels.data();
  // d steps 2 * row bytes, because each output row is twice the source row's width.
  for (int32_t y = 0; y < 2 * h; ++y, d += 2 * row) {
    const uint8_t* s = quadrant.Pixels.data() + b2_row(y) * row;
    std::memcpy(d, s, row);                              // left half: B2
    Row_Reversed(s, bpp, d + row, static_cast<size_t>(w)); // right half: B2 mirrored in x
  }
  return out;
}

int32_t Shown_Width(const Pixel_Picture& picture) {
  // Only the flag doubles the reported size; the pixels stay those of the quadrant.
  return picture.Stands_For_Mirror_Tile ? 2 * picture.Width : picture.Width;
}

int32_t Shown_Height(const Pixel_Picture& picture) {
  return picture.Stands_For_Mirror_Tile ? 2 * picture.Height : picture.Height;
}
