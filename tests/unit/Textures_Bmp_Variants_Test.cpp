// The bitmap reader against every layout picture programs write: each
// variant is written by the test's own writer from a known picture and must
// read back pixel for pixel, from memory and from a file; damaged files are
// refused with a reason.
#include "platform/Bmp_File.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"
#include "tests/unit/Bmp_Variant_Writer.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace bv = bmp_variant;

constexpr int Width = 13, Height = 7;  // odd: rows end inside bytes and need padding

// A palette picture of `colours` colours: runs and stretches of single
// pixels, so run-length data uses both of its modes.
bv::Picture Palette_Picture(int colours) {
  bv::Picture p{Width, Height, {}, {}};
  for (int i = 0; i < colours; ++i)
    p.Palette.push_back(
        {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(i * 91 + 5), static_cast<uint8_t>(i * 53 + 17)});
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x)
      p.Values.push_back(static_cast<uint32_t>(x < 7 ? (x / 3 + y) % colours : (x * 7 + y * 3) % colours));
  return p;
}

// The level of a channel of `bits` bits on the scale 0..255: the nearest one.
uint8_t Level(uint32_t value, uint32_t mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask >> shift & 1u)) ++shift;
  const double max = mask >> shift;
  return static_cast<uint8_t>(std::lround(((value & mask) >> shift) * 255.0 / max));
}

// A picture of packed pixels with these masks (red, green, blue, alpha):
// every channel takes many of its levels.
bv::Picture Packed_Picture(const std::array<uint32_t, 4>& masks) {
  bv::Picture p{Width, Height, {}, {}};
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint32_t v = 0;
      for (size_t c = 0; c < 4; ++c) {
        if (!masks[c]) continue;
        int shift = 0;
        while (!(masks[c] >> shift & 1u)) ++shift;
        const uint32_t max = masks[c] >> shift;
        v |= ((static_cast<uint32_t>(x * 29 + y * 11) * static_cast<uint32_t>(c + 3)) % (max + 1)) << shift;
      }
      p.Values.push_back(v);
    }
  return p;
}

struct Expected_Picture {
  int Bits_Per_Pixel;
  std::vector<uint8_t> Pixels;
};

// The picture the reader must give: blue, green, red (and alpha at 32 bits).
Expected_Picture Expected(const bv::Picture& p, const bv::Options& o) {
  Expected_Picture e{o.Bits == 32 ? 32 : 24, {}};
  std::array<uint32_t, 4> masks = o.Masks;
  if (o.Compression != bv::Bitfields && o.Bits == 16) masks = {0x7C00, 0x03E0, 0x001F, 0};
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const uint32_t v = p.At(x, y);
      if (o.Bits <= 8) {
        const auto& c = p.Palette[v];
        e.Pixels.insert(e.Pixels.end(), c.begin(), c.end());
      } else if (o.Bits == 24) {
        e.Pixels.insert(e.Pixels.end(),
                        {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)});
      } else {
        e.Pixels.insert(e.Pixels.end(), {Level(v, masks[2]), Level(v, masks[1]), Level(v, masks[0])});
        if (o.Bits == 32) e.Pixels.push_back(masks[3] ? Level(v, masks[3]) : 255);
      }
    }
  return e;
}

// 8 bits per channel, as plain 32-bit files hold them.
constexpr std::array<uint32_t, 4> Bgra_Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

TEST(Bmp_Variants, Every_Layout_Picture_Programs_Write_Reads_Pixel_For_Pixel) {
  struct Case {
    const char* Name;
    bv::Options Options;
  } cases[] = {
      {"1 bit", {1, bv::Rgb, false, 40, {}}},
      {"4 bits", {4, bv::Rgb, false, 40, {}}},
      {"8 bits", {8, bv::Rgb, false, 40, {}}},
      {"8 bits, top-down", {8, bv::Rgb, true, 40, {}}},
      {"4 bits, run-length", {4, bv::Rle4, false, 40, {}}},
      {"8 bits, run-length", {8, bv::Rle8, false, 40, {}}},
      {"16 bits, 5-5-5", {16, bv::Rgb, false, 40, {}}},
      {"16 bits, 5-6-5 bit fields", {16, bv::Bitfields, false, 40, {0xF800, 0x07E0, 0x001F, 0}}},
      {"16 bits, 4-4-4-4 bit fields, 124-byte header",
       {16, bv::Bitfields, false, 124, {0x0F00, 0x00F0, 0x000F, 0xF000}}},
      {"24 bits", {24, bv::Rgb, false, 40, {}}},
      {"24 bits, top-down", {24, bv::Rgb, true, 40, {}}},
      {"24 bits, 12-byte header", {24, bv::Rgb, false, 12, {}}},
      {"8 bits, 12-byte header", {8, bv::Rgb, false, 12, {}}},
      {"32 bits", {32, bv::Rgb, false, 40, Bgra_Masks}},
      {"32 bits, top-down", {32, bv::Rgb, true, 40, Bgra_Masks}},
      {"32 bits, red first in bit fields, 124-byte header",
       {32, bv::Bitfields, false, 124, {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}}},
      {"32 bits, 10-10-10 bit fields", {32, bv::Bitfields, false, 40, {0x3FF00000, 0x000FFC00, 0x000003FF, 0}}},
  };
  Scratch_Folder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const bv::Options& o = c.Options;
    const bv::Picture picture = o.Bits <= 8    ? Palette_Picture(o.Bits == 1   ? 2
                                                                 : o.Bits == 4 ? 16
                                                                               : 200)
                                : o.Bits == 24 ? Packed_Picture({0xFF0000, 0xFF00, 0xFF, 0})
                                               : Packed_Picture(o.Masks);
    const std::string file = bv::Write(picture, o);
    const Expected_Picture expected = Expected(picture, o);
    std::string error;
    auto decoded = Bmp_Decode(file, &error);
    ASSERT_TRUE(decoded) << error;
    const std::string path = folder.Path + "/picture.bmp";
    Write_All(path, file);
    auto read = Bmp_Read_File_Reduced(path, 1024, 1024, &error);
    ASSERT_TRUE(read) << error;
    for (const Pixel_Picture* got : {&*decoded, &*read}) {
      EXPECT_EQ(got->Width, Width);
      EXPECT_EQ(got->Height, Height);
      EXPECT_EQ(got->Bits_Per_Pixel, expected.Bits_Per_Pixel);
      EXPECT_EQ(got->Pixels, expected.Pixels);
    }
  }
}

// Run-length data that jumps (delta) and ends early: the pixels it skips
// take the palette's first colour.
TEST(Bmp_Variants, Run_Length_Jumps_And_Early_Ends_Leave_The_First_Colour) {
  bv::Picture p{6, 4, std::vector<uint32_t>(24, 0), {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}}};
  const bv::Options o{8, bv::Rle8, false, 40, {}};
  std::string file = bv::Write(p, o);
  // Replace the data: bottom row x 0..2 colour 1; a jump 1 right and 1 up;
  // two pixels of colour 2 (row 1, x 4..5); end of line; end of picture.
  const std::string data = {3, 1, 0, 2, 1, 1, 2, 2, 0, 0, 0, 1};
  file.resize(14 + 40 + 3 * 4);  // the headers and the palette
  file += data;
  std::string error;
  auto got = Bmp_Decode(file, &error);
  ASSERT_TRUE(got) << error;
  auto colour_at = [&](int x, int file_row) {
    const size_t at = (static_cast<size_t>(3 - file_row) * 6 + static_cast<size_t>(x)) * 3;
    return std::vector<uint8_t>(got->Pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                got->Pixels.begin() + static_cast<std::ptrdiff_t>(at + 3));
  };
  const std::vector<uint8_t> first = {0, 0, 0}, one = {10, 20, 30}, two = {40, 50, 60};
  for (int file_row = 0; file_row < 4; ++file_row)
    for (int x = 0; x < 6; ++x) {
      const auto& want = file_row == 0 && x < 3 ? one : file_row == 1 && x >= 4 ? two : first;
      EXPECT_EQ(colour_at(x, file_row), want) << "x " << x << ", file row " << file_row;
    }
}

TEST(Bmp_Variants, Damaged_Files_Are_Refused_With_A_Reason) {
  const bv::Picture palette = Palette_Picture(16);
  const std::string rle8 = bv::Write(Palette_Picture(200), {8, bv::Rle8, false, 40, {}});
  struct Case {
    const char* Name;
    std::function<std::string()> Make;
    const char* Why;
  } cases[] = {
      {"run-length data cut off half-way", [&] { return rle8.substr(0, rle8.size() - 60); }, "cut short"},
      {"run-length data marked top-down",
       [&] {
         std::string f = rle8;
         f[25] = static_cast<char>(0xFF);  // the height's top byte: negative
         f[22] = static_cast<char>(-Height);
         f[23] = f[24] = static_cast<char>(0xFF);
         return f;
       },
       "top-down"},
      {"bit fields with scattered bits",
       [&] {
         return bv::Write(Packed_Picture({0xF00F, 0x07E0, 0x001F, 0}),
                          {16, bv::Bitfields, false, 40, {0xF00F, 0x07E0, 0x001F, 0}});
       },
       "contiguous"},
      {"4-bit run-length data in an 8-bit file",
       [&] {
         std::string f = bv::Write(palette, {8, bv::Rle8, false, 40, {}});
         f[30] = bv::Rle4;
         return f;
       },
       "compression"},
      {"a palette that runs into the pixels",
       [&] {
         std::string f = bv::Write(palette, {4, bv::Rgb, false, 40, {}});
         f[46] = static_cast<char>(200);  // 200 colours claimed, 16 stored
         return f;
       },
       "palette"},
      {"a few bytes of run-length data claiming 4097 x 4096 pixels",
       [&] {
         std::string f = rle8;
         const uint32_t sides[2] = {4097, 4096};
         for (int side = 0; side < 2; ++side)
           for (int b = 0; b < 4; ++b) f[18 + 4 * side + b] = static_cast<char>(sides[side] >> (8 * b));
         return f;
       },
       "size out of range"},
      {"2 bits per pixel",
       [&] {
         std::string f = bv::Write(palette, {4, bv::Rgb, false, 40, {}});
         f[28] = 2;
         return f;
       },
       "bits per pixel"},
  };
  Scratch_Folder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = c.Make();
    std::string error;
    EXPECT_FALSE(Bmp_Decode(file, &error));
    EXPECT_NE(error.find(c.Why), std::string::npos) << error;
    Write_All(folder.Path + "/damaged.bmp", file);
    error.clear();
    EXPECT_FALSE(Bmp_Read_File_Reduced(folder.Path + "/damaged.bmp", 1024, 1024, &error));
    EXPECT_NE(error.find(c.Why), std::string::npos) << error;
  }
}

}  // namespace
