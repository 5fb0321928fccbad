// Fuzz target: Bmp_Decode on any bytes (the bitmaps of a resource library,
// the custom pictures a user converts, the wallpaper file).
//
// It checks what the reader promises: a picture it gives is whole (its
// buffer matches its size, 24 or 32 bits per pixel), and it survives a round
// through Bmp_Encode unchanged (blue, green and red; the 24-bit file has no
// alpha).
#include "Fuzz_Support.h"

#include "platform/Bmp_File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool Fuzz_Picture_Whole(const Pixel_Picture& p) {
  if (p.Width <= 0 || p.Height <= 0 || (p.Bits_Per_Pixel != 24 && p.Bits_Per_Pixel != 32)) return false;
  return p.Pixels.size() == size_t(p.Width) * size_t(p.Height) * size_t(p.Bytes_Per_Pixel());
}

// The same colours, pixel for pixel, whatever the two formats.
bool Fuzz_Same_Colours(const Pixel_Picture& a, const Pixel_Picture& b) {
  if (a.Width != b.Width || a.Height != b.Height) return false;
  const size_t count = size_t(a.Width) * size_t(a.Height);
  const size_t abpp = size_t(a.Bytes_Per_Pixel()), bbpp = size_t(b.Bytes_Per_Pixel());
  for (size_t i = 0; i < count; ++i)
    for (size_t c = 0; c < 3; ++c)
      if (a.Pixels[i * abpp + c] != b.Pixels[i * bbpp + c]) return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto picture = Bmp_Decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  if (!picture) {
    Fuzz_Check(!error.empty(), "a refused bitmap says why");
    return 0;
  }
  Fuzz_Check(Fuzz_Picture_Whole(*picture), "a decoded bitmap is whole");
  const std::vector<uint8_t> file = Bmp_Encode(*picture);
  std::string again_error;
  auto again = Bmp_Decode(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), &again_error);
  Fuzz_Check(again.has_value(), "a bitmap the encoder wrote decodes");
  Fuzz_Check(again->Bits_Per_Pixel == 24, "the encoder writes 24 bits");
  Fuzz_Check(Fuzz_Same_Colours(*picture, *again), "a bitmap survives encoding and decoding");
  return 0;
}
