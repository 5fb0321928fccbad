// Bmp_Writer: a picture as a 24-bit BMP file (bottom-up rows padded to four
// bytes, no compression, 72 dots per inch), the generators' form for the
// pictures the programs load as bitmaps. Pure function; any thread.
#pragma once

#include "resources/Jpeg_Writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<uint8_t> Bmp_Encode_24(const Jpeg_Picture& picture) {
  const uint32_t row_bytes = (static_cast<uint32_t>(picture.Width) * 3u + 3u) & ~3u;
  const uint32_t pixel_bytes = row_bytes * static_cast<uint32_t>(picture.Height);
  std::vector<uint8_t> bmp(54 + pixel_bytes, 0);
  auto put16 = [&](size_t at, uint32_t v) {
    bmp[at] = static_cast<uint8_t>(v);
    bmp[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFFu);
    put16(at + 2, v >> 16);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size()));
  put32(10, 54);                                     // pixel data offset
  put32(14, 40);                                     // information header size
  put32(18, static_cast<uint32_t>(picture.Width));
  put32(22, static_cast<uint32_t>(picture.Height));  // positive: rows bottom-up
  put16(26, 1);                                      // planes
  put16(28, 24);                                     // bits per pixel
  put32(30, 0);                                      // no compression
  put32(34, pixel_bytes);
  put32(38, 2835);                                   // 72 dots per inch
  put32(42, 2835);
  for (int y = 0; y < picture.Height; ++y) {
    uint8_t* row = bmp.data() + 54 + static_cast<size_t>(picture.Height - 1 - y) * row_bytes;
    for (int x = 0; x < picture.Width; ++x) {
      const uint8_t* p = picture.Pixel(x, y);
      row[x * 3 + 0] = p[2];
      row[x * 3 + 1] = p[1];
      row[x * 3 + 2] = p[0];
    }
  }
  return bmp;
}
