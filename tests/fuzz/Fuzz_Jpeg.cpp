// Fuzz target: the JPEG path of the asset loader on any bytes (the skins and
// pictures of a resource library or skin pack, a user's custom pictures).
//
// Decode_Jpeg at 24 and at 32 bits per pixel, then Decode_Picture followed,
// as the loader does with a skin, by Fit_Bitmap_WxH(384, 384, ...),
// Texture_Mirror_Tile and the switch to 32 bits. It checks what the decoder
// promises: both formats decode the same bytes or neither does, with the
// same size and the same colours (32 bits adds alpha 255), and every picture
// on the way has a buffer that matches its size. Check_Jpeg_Top_Rows, the
// loader's check of a picture that waits as its JPEG, refuses exactly what
// the decoding refuses and gives the decoding's first rows.
//
// Files whose header announces more than Fuzz_Jpeg_Max_Pixels pixels but
// no more than the decoder accepts are skipped: a few hundred bytes can
// announce a picture of 200 MB, which then costs a second per input and runs
// the same code as a small one. Headers past the decoder's limit are still
// read.
#include "Fuzz_Support.h"

#include "glowsaver/host/Asset_Decoding.h"
#include "glowsaver/scene/Picture_Mirrors.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Jpeg_Decoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// The size the loader fits a tiled skin to.
constexpr int32_t Fuzz_Fit_Size = 384;
// 4 Mpixel: 16 MiB at 32 bits per pixel.
constexpr uint64_t Fuzz_Jpeg_Max_Pixels = 4u << 20;

// The pixels the file's header announces (0 when there is no readable header).
uint64_t Fuzz_Jpeg_Announced_Pixels(const uint8_t* data, size_t size) {
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) return 0;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  uint64_t pixels = 0;
  // The library only reads the buffer; its interface is not const-correct.
  auto* bytes = const_cast<unsigned char*>(data);
  if (tjDecompressHeader3(tj, bytes, size, &width, &height, &subsampling, &colorspace) == 0 && width > 0 && height > 0)
    pixels = uint64_t(width) * uint64_t(height);
  tjDestroy(tj);
  return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t announced = Fuzz_Jpeg_Announced_Pixels(data, size);
  if (announced > Fuzz_Jpeg_Max_Pixels && announced <= Jpeg_Max_Pixels) return -1;

  const std::span<const uint8_t> bytes(data, size);
  std::string error24, error32;
  auto picture24 = Decode_Jpeg(bytes, &error24, 24);
  auto picture32 = Decode_Jpeg(bytes, &error32, 32);
  Fuzz_Check(picture24.has_value() == picture32.has_value(), "24 and 32 bits decode the same files");
  if (!picture24) {
    Fuzz_Check(error24.rfind("JPEG: ", 0) == 0 && error32.rfind("JPEG: ", 0) == 0, "a refused file says why");
  } else {
    Fuzz_Check(Picture_Is_Valid(*picture24) && picture24->Bits_Per_Pixel == 24, "a 24-bit decode is whole");
    Fuzz_Check(Picture_Is_Valid(*picture32) && picture32->Bits_Per_Pixel == 32, "a 32-bit decode is whole");
    Fuzz_Check(picture24->Width == picture32->Width && picture24->Height == picture32->Height,
               "24 and 32 bits give the same size");
    Pixel_Picture widened = *picture24;
    Fuzz_Check(Picture_Set_Bits_Per_Pixel(widened, 32), "a decoded picture widens to 32 bits");
    Fuzz_Check(widened.Pixels == picture32->Pixels, "decoding at 32 bits equals decoding at 24 and widening");
  }
  // The check a waiting picture gets: refused with the decoding, and its
  // rows the decoding's first ones.
  std::string check_error;
  auto checked = Check_Jpeg_Top_Rows(bytes, 2, &check_error);
  Fuzz_Check(checked.has_value() == picture32.has_value(), "a check refuses what a decoding refuses");
  if (checked) {
    Fuzz_Check(checked->Width == picture32->Width && checked->Height == picture32->Height,
               "a check gives the decoding's size");
    const size_t top = static_cast<size_t>(std::min(2, picture32->Height)) * static_cast<size_t>(picture32->Row_Bytes());
    Fuzz_Check(checked->Top.Pixels.size() == top &&
                   std::equal(checked->Top.Pixels.begin(), checked->Top.Pixels.end(), picture32->Pixels.begin()),
               "a check's rows are the decoding's first rows");
  } else {
    Fuzz_Check(check_error.rfind("JPEG: ", 0) == 0, "a refused check says why");
  }
  checked.reset();
  picture24.reset();
  picture32.reset();

  const std::vector<uint8_t> copy(data, data + size);
  auto picture = Decode_Picture(copy);
  if (!picture) return 0;
  *picture = Fit_Bitmap_WxH(Fuzz_Fit_Size, Fuzz_Fit_Size, *picture);
  Fuzz_Check(Picture_Is_Valid(*picture) && picture->Width <= Fuzz_Fit_Size && picture->Height <= Fuzz_Fit_Size,
             "a fitted picture is whole and within the fit size");
  const int32_t fitted_width = picture->Width, fitted_height = picture->Height;
  *picture = Texture_Mirror_Tile(*picture);
  Fuzz_Check(Picture_Is_Valid(*picture), "a mirror-tiled picture is whole");
  Fuzz_Check((picture->Width == fitted_width && picture->Height == fitted_height) ||
                 (picture->Width == 2 * fitted_width && picture->Height == 2 * fitted_height),
             "mirror tiling keeps the size or doubles it");
  Fuzz_Check(Picture_Set_Bits_Per_Pixel(*picture, 32) && Picture_Is_Valid(*picture), "the tile widens to 32 bits");
  return 0;
}
