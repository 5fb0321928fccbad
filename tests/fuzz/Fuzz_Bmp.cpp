// Fuzz target: Bmp_Decode on any bytes (the bitmaps of a resource library,
// the custom pictures a user converts, the wallpaper file), and
// Bmp_Read_File_Reduced on the same bytes as a file (the custom pictures the
// saver loads).
//
// It checks what the readers promise: a picture the decoder gives is whole
// (its buffer matches its size, 24 or 32 bits per pixel), and it survives a
// round through Bmp_Encode unchanged (blue, green and red; the 24-bit file
// has no alpha). The reduced reader takes exactly the files the decoder
// takes, and its picture holds the decoded picture's pixels at the sampled
// rows and columns.
#include "Fuzz_Support.h"

#include "platform/Bmp_File.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The bound the reduced reader gets: small, so most pictures are reduced.
constexpr int32_t Fuzz_Reduce_Width = 5, Fuzz_Reduce_Height = 3;

// The reduced reader on the input as a file, against the whole decode.
void Fuzz_Check_Reduced(const uint8_t* data, size_t size, const std::optional<Pixel_Picture>& whole) {
  const std::string path = Fuzz_Own_Folder().Path + "/custom.bmp";
  Fuzz_Write_File(path, data, size);
  std::string error;
  auto reduced = Bmp_Read_File_Reduced(path, Fuzz_Reduce_Width, Fuzz_Reduce_Height, &error);
  Fuzz_Check(reduced.has_value() == whole.has_value(), "the reduced reader takes the files the decoder takes");
  if (!reduced) {
    Fuzz_Check(!error.empty(), "a refused bitmap file says why");
    return;
  }
  Fuzz_Check(Fuzz_Picture_Whole(*reduced) && reduced->Bits_Per_Pixel == whole->Bits_Per_Pixel,
             "a reduced bitmap is whole, in the decoder's format");
  Fuzz_Check(reduced->Width == std::min(whole->Width, Fuzz_Reduce_Width) &&
                 reduced->Height == std::min(whole->Height, Fuzz_Reduce_Height),
             "a reduced bitmap has the bounded size");
  const size_t bpp = size_t(whole->Bytes_Per_Pixel());
  for (int32_t y = 0; y < reduced->Height; ++y)
    for (int32_t x = 0; x < reduced->Width; ++x) {
      const size_t sx = size_t(int64_t{x} * whole->Width / reduced->Width);
      const size_t sy = size_t(int64_t{y} * whole->Height / reduced->Height);
      const uint8_t* a = &reduced->Pixels[(size_t(y) * size_t(reduced->Width) + size_t(x)) * bpp];
      const uint8_t* b = &whole->Pixels[(sy * size_t(whole->Width) + sx) * bpp];
      Fuzz_Check(std::equal(a, a + bpp, b), "a reduced pixel is the decoded pixel it samples");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto picture = Bmp_Decode(std::string_view(reinterpret_cast<const char*>(data), size), &error);
  Fuzz_Check_Reduced(data, size, picture);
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
