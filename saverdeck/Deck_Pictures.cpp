/*
 * Loads screenshots and resizes decoded pictures. Load_Screenshot reads the file under a byte cap
 * and hands the bytes to the scaled JPEG decoder with a pixel cap. Shrink_Bitmap samples the
 * nearest pixels into a 24-bit picture.
 */
#include "saverdeck/Deck_Pictures.h"

#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Files.h"

#include <cstddef>

std::optional<Pixel_Picture> Load_Screenshot(const std::string& path, int32_t fit_width, int32_t fit_height,
                                             std::string* why) {
  const auto bytes = Read_File_Capped(path, Screenshot_Max_Bytes, why);
  if (!bytes) return std::nullopt;
  std::string error;
  Jpeg_Scaled_Limits limits;
  limits.Max_Pixels = Screenshot_Max_Pixels;
  auto picture = Decode_Jpeg_Scaled(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
                                    fit_width, fit_height, &error, limits);
  // The decoder's error gets the path as a prefix, and only when the caller gave a why.
  if (!picture && why) *why = path + ": " + error;
  return picture;
}

Pixel_Picture Shrink_Bitmap(int32_t width, int32_t height, const Pixel_Picture& source) {
  if (source.Width <= width && source.Height <= height) return source;
  Pixel_Picture out;
  out.Width = width;
  out.Height = height;
  out.Bits_Per_Pixel = 24;
  out.Pixels.resize(static_cast<std::size_t>(width) * height * 3);
  const int32_t in_bytes = source.Bytes_Per_Pixel();
  for (int32_t y = 0; y < height; ++y) {
    // The products are 64-bit, so large sizes cannot overflow. For example, with a source 400
    // pixels high and a height of 200, row y 3 samples source row 6.
    const int64_t sy = int64_t{y} * source.Height / height;
    const uint8_t* row = source.Pixels.data() + sy * source.Row_Bytes();
    uint8_t* to = out.Pixels.data() + static_cast<std::size_t>(y) * width * 3;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* from = row + int64_t{x} * source.Width / width * in_bytes;
      // Only the first three bytes of each source pixel are copied, whatever its depth.
      to[3 * x] = from[0];
      to[3 * x + 1] = from[1];
      to[3 * x + 2] = from[2];
    }
  }
  return out;
}
