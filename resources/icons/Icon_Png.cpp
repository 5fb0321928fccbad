/*
 * Encodes an Icon_Picture as a PNG file: each pixel row gets a filter byte, the rows are deflated
 * at level 9 into one IDAT chunk, and Put_Chunk frames the IHDR, IDAT and IEND chunks behind the
 * signature; returns an empty vector if compression fails.
 */
#include "resources/icons/Icon_Png.h"

#include <zlib.h>

namespace {

void Put_Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void Put_Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put_Be32(png, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and data but not the length, so it starts after the length is written.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  Put_Be32(png, static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start))));
}

}  // namespace

std::vector<uint8_t> Icon_Png(const Icon_Picture& icon) {
  // Expects Rgba to hold Size x Size x 4 bytes; size 16 gives 64-byte rows, 65 with the filter
  // byte.
  const size_t row = static_cast<size_t>(icon.Size) * 4u;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(icon.Size) * (row + 1));
  for (int y = 0; y < icon.Size; ++y) {
    raw.push_back(0);  // no filter
    const auto first = icon.Rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row);
    raw.insert(raw.end(), first, first + static_cast<std::ptrdiff_t>(row));
  }
  // compress2 overwrites packed_size with the real length, which the resize below keeps.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  Put_Be32(header, static_cast<uint32_t>(icon.Size));
  Put_Be32(header, static_cast<uint32_t>(icon.Size));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, RGBA, deflate, no filter choice, no interlace
  Put_Chunk(png, "IHDR", header);
  Put_Chunk(png, "IDAT", packed);
  Put_Chunk(png, "IEND", {});
  return png;
}
