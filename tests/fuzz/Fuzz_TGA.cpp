// Fuzz target: TTGAImage::LoadFromStream on any bytes (the font strip
// "FONTLINES" of a resource library, which a user may replace).
//
// Besides the sanitizers' watch, it checks what the reader promises: a load
// that succeeds holds exactly Width x Height x Pixel_Depth / 8 pixel bytes,
// and a run-length type becomes its uncompressed one (less 8); a refused one
// leaves the image empty with a zeroed header and a reason.
//
// Headers that the reader accepts but that ask for more than
// Fuzz_TGA_Max_Pixel_Bytes are skipped: the reader allocates and turns the
// whole picture whatever the stream holds, so such inputs cost milliseconds
// each and run the same code as smaller pictures. Headers above the reader's
// own limit are still read (refused before anything is allocated).
#include "Fuzz_Support.h"

#include "glowsaver/scene/TGA.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {

constexpr uint64_t Fuzz_TGA_Max_Pixel_Bytes = 1u << 20;

// The pixel bytes the header asks for (0 without a whole header).
uint64_t Fuzz_TGA_Claimed_Bytes(const uint8_t* data, size_t size) {
  if (size < TGA_Header_Size) return 0;
  const uint64_t width = data[12] | (data[13] << 8), height = data[14] | (data[15] << 8);
  return width * height * (data[16] / 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t claimed = Fuzz_TGA_Claimed_Bytes(data, size);
  if (claimed > Fuzz_TGA_Max_Pixel_Bytes && claimed <= TGA_Max_Pixel_Bytes) return -1;
  TTGAImage image;
  std::string error;
  if (image.LoadFromStream(std::span<const uint8_t>(data, size), &error)) {
    const TGA_Header& h = image.Header;
    Fuzz_Check(h.Pixel_Depth > 0 && h.Pixel_Depth % 8 == 0, "a loaded picture has a pixel depth of whole bytes");
    const uint64_t expected = uint64_t{h.Width} * h.Height * (h.Pixel_Depth / 8);
    Fuzz_Check(expected <= TGA_Max_Pixel_Bytes, "a loaded picture is within the size limit");
    Fuzz_Check(image.Pixels().size() == expected, "pixel bytes are Width x Height x Pixel_Depth / 8");
    const uint8_t file_type = data[2];  // the header's image type byte
    Fuzz_Check(h.Image_Type == (file_type >= 9 ? file_type - 8 : file_type),
               "a run-length picture is marked as stored uncompressed once decoded");
  } else {
    Fuzz_Check(image.Pixels().empty() && image.Color_Map().empty(), "a refused picture holds no bytes");
    Fuzz_Check(image.Header.Width == 0 && image.Header.Height == 0 && image.Header.Pixel_Depth == 0,
               "a refused picture has a zeroed header");
    Fuzz_Check(error.rfind("TGA: ", 0) == 0, "a refused picture says why");
  }
  return 0;
}
