// Bmp_Variant_Writer: writes bitmap files in the layouts picture programs
// write (1-, 4-, 8-, 16-, 24- and 32-bit; uncompressed, run-length
// compressed or with bit fields; bottom-up or top-down; the 12-, 40- and
// 124-byte headers), so that the reader's tests and the fuzz seeds can make
// every variant themselves. Written from the file format alone, byte by
// byte; it shares no code with the reader.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bmp_variant {

// Compression kinds of the bitmap header.
inline constexpr uint32_t Rgb = 0, Rle8 = 1, Rle4 = 2, Bitfields = 3;

struct Options {
  int Bits = 24;
  uint32_t Compression = Rgb;
  bool Top_Down = false;
  uint32_t Header_Size = 40;        // 12, 40 or 124
  std::array<uint32_t, 4> Masks{};  // red, green, blue, alpha: bit fields
};

// What to write: for 1 to 8 bits, Values are palette indices and Palette
// the colours (blue, green, red); for 16 and 32 bits, each value is the
// pixel as the file holds it; for 24 bits, 0xRRGGBB. Rows top first.
struct Picture {
  int Width = 0, Height = 0;
  std::vector<uint32_t> Values;
  std::vector<std::array<uint8_t, 3>> Palette;
  uint32_t At(int x, int y) const {
    return Values[static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)];
  }
};

inline void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// One row of palette indices, run-length encoded: runs of two or more equal
// pixels as runs, stretches of three or more others in absolute mode.
inline std::string Rle_Row(const std::vector<uint32_t>& row, bool four) {
  std::string out;
  const size_t n = row.size();
  for (size_t i = 0; i < n;) {
    size_t run = 1;
    while (i + run < n && row[i + run] == row[i] && run < 255) ++run;
    if (run >= 2) {
      out += static_cast<char>(run);
      out += static_cast<char>(four ? row[i] << 4 | row[i] : row[i]);
      i += run;
      continue;
    }
    size_t lit = 1;  // up to the next run of two
    while (i + lit < n && lit < 255 && !(i + lit + 1 < n && row[i + lit] == row[i + lit + 1])) ++lit;
    if (lit < 3) {
      for (size_t k = 0; k < lit; ++k) {
        out += static_cast<char>(1);
        out += static_cast<char>(four ? row[i + k] << 4 : row[i + k]);
      }
    } else {
      out += static_cast<char>(0);
      out += static_cast<char>(lit);
      std::string bytes;
      for (size_t k = 0; k < lit; k += four ? 2 : 1)
        bytes += static_cast<char>(four ? row[i + k] << 4 | (k + 1 < lit ? row[i + k + 1] : 0) : row[i + k]);
      if (bytes.size() % 2) bytes += '\0';
      out += bytes;
    }
    i += lit;
  }
  return out;
}

// The pixel data in file order.
inline std::string Pixel_Data(const Picture& p, const Options& o) {
  std::string data;
  const bool rle = o.Compression == Rle8 || o.Compression == Rle4;
  const size_t stride = (static_cast<size_t>(p.Width) * static_cast<size_t>(o.Bits) + 31) / 32 * 4;
  for (int r = 0; r < p.Height; ++r) {
    const int y = o.Top_Down ? r : p.Height - 1 - r;
    if (rle) {
      std::vector<uint32_t> row;
      for (int x = 0; x < p.Width; ++x) row.push_back(p.At(x, y));
      data += Rle_Row(row, o.Compression == Rle4);
      data += '\0';
      data += static_cast<char>(r + 1 == p.Height ? 1 : 0);  // end of picture, else end of line
      continue;
    }
    std::string row(stride, '\0');
    for (int x = 0; x < p.Width; ++x) {
      const uint32_t v = p.At(x, y);
      const size_t bit = static_cast<size_t>(x) * static_cast<size_t>(o.Bits);
      if (o.Bits < 8) {
        row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | v << (8 - o.Bits - bit % 8));
      } else {
        for (size_t b = 0; b < static_cast<size_t>(o.Bits) / 8; ++b) row[bit / 8 + b] = static_cast<char>(v >> (8 * b));
      }
    }
    data += row;
  }
  return data;
}

// The whole file.
inline std::string Write(const Picture& p, const Options& o) {
  const std::string data = Pixel_Data(p, o);
  std::string head;
  const bool core = o.Header_Size == 12;
  if (core) {
    Put32(head, 12);
    Put16(head, static_cast<uint32_t>(p.Width));
    Put16(head, static_cast<uint32_t>(p.Height));
    Put16(head, 1);
    Put16(head, static_cast<uint32_t>(o.Bits));
  } else {
    Put32(head, o.Header_Size);
    Put32(head, static_cast<uint32_t>(p.Width));
    Put32(head, static_cast<uint32_t>(o.Top_Down ? -p.Height : p.Height));
    Put16(head, 1);
    Put16(head, static_cast<uint32_t>(o.Bits));
    Put32(head, o.Compression);
    Put32(head, static_cast<uint32_t>(data.size()));
    Put32(head, 2835);
    Put32(head, 2835);
    Put32(head, o.Bits <= 8 ? static_cast<uint32_t>(p.Palette.size()) : 0);
    Put32(head, 0);
    if (o.Header_Size > 40) {
      for (uint32_t m : o.Masks) Put32(head, m);
      Put32(head, 0x73524742);  // the sRGB colour space
      head.resize(o.Header_Size, '\0');
    } else if (o.Compression == Bitfields) {
      for (int c = 0; c < 3; ++c) Put32(head, o.Masks[static_cast<size_t>(c)]);
    }
  }
  if (o.Bits <= 8)
    for (const auto& colour : p.Palette) {
      head.append(reinterpret_cast<const char*>(colour.data()), 3);
      if (!core) head += '\0';
    }
  std::string file = "BM";
  Put32(file, static_cast<uint32_t>(14 + head.size() + data.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + head.size()));
  return file + head + data;
}

}  // namespace bmp_variant
