// The mipmap levels our own code computes: level 0 is the picture's upload
// order, or that order rescaled to the size GLU picks as GLU rescales it, the
// levels below follow GLU's rounding (the values in the filter and rescale
// cases were read back from textures gluBuild2DMipmaps built on Mesa), the
// block's layout, and the inputs that are left to GLU. The comparison with
// gluBuild2DMipmaps on a real context is the gl test Texture_Levels_Gl.
#include <gtest/gtest.h>

#include "glowsaver/scene/Texture_Levels.h"
#include "glowsaver/scene/TexturesUnit.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// A picture of pseudo-random bytes (alpha included, which the upload order drops).
Pixel_Picture Random_Picture(int32_t w, int32_t h, int32_t bits, uint32_t seed) {
  Pixel_Picture p;
  p.Width = w;
  p.Height = h;
  p.Bits_Per_Pixel = bits;
  // The buffer holds bits/8 bytes a pixel, so 24 bits gives three bytes with no alpha and 32 bits
  // gives four.
  p.Pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(bits / 8));
  // std::mt19937 has a sequence fixed by the standard, so a given seed yields the same picture on
  // every platform.
  std::mt19937 random(seed);
  for (auto& b : p.Pixels) b = static_cast<uint8_t>(random());
  return p;
}

std::vector<uint8_t> Level_Bytes(const Texture_Levels& levels, int level) {
  // Level_Offset(Level_Count()) is the end of the block, so the last level's length can be found
  // the same way as any other's.
  const uint8_t* first = levels.Bytes.get() + levels.Level_Offset(level);
  return {first, first + levels.Level_Offset(level + 1) - levels.Level_Offset(level)};
}

// All sides here are powers of two, so no rescale happens, and level 0 must be the Bitmap_To_RGBA
// words byte for byte, tagged GL_RGBA for both 24 and 32 bits.
TEST(Texture_Levels, Level_Zero_Is_The_Pictures_Upload_Order) {
  struct Case {
    const char* Name;
    int32_t W, H, Bits;
  } cases[] = {
      {"24 bits, wider than a block of the row loop", 32, 4, 24},
      {"32 bits, taller than wide", 4, 16, 32},
      {"24 bits, one pixel", 1, 1, 24},
      {"32 bits, narrower than a block", 2, 8, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Pixel_Picture picture = Random_Picture(c.W, c.H, c.Bits, 23);
    const Texture_Levels levels = Texture_Levels_From_Picture(picture);
    ASSERT_FALSE(levels.Empty());
    EXPECT_EQ(levels.Format, static_cast<GLenum>(GL_RGBA));
    const std::vector<uint32_t> words = Bitmap_To_RGBA(picture);
    std::vector<uint8_t> expected(words.size() * 4);
    // memcpy lays the words out in host memory order, and that is the order the level's bytes are
    // compared in.
    std::memcpy(expected.data(), words.data(), expected.size());
    EXPECT_EQ(Level_Bytes(levels, 0), expected);
  }
}

TEST(Texture_Levels, Every_Level_Has_Its_Size_And_Place_In_The_Block) {
  // Each lower level halves each side, and a side that has reached 1 stays at 1. The block's size
  // is four bytes times the sum of all levels' pixels. For 8 x 2 that is 16 + 4 + 2 + 1 = 23
  // pixels, or 92 bytes. For 256 x 256 it is (4^9 - 1) / 3 = 87381 pixels.
  struct Case {
    const char* Name;
    int32_t W, H;
    int Count;
    std::vector<std::pair<int32_t, int32_t>> Sizes;  // of levels 1..
    size_t Block_Bytes;
  } cases[] = {
      {"one pixel", 1, 1, 1, {}, 4},
      {"wide: the height stays 1 once it is reached", 8, 2, 4, {{4, 1}, {2, 1}, {1, 1}}, 4 * (16 + 4 + 2 + 1)},
      {"tall", 2, 16, 5, {{1, 8}, {1, 4}, {1, 2}, {1, 1}}, 4 * (32 + 8 + 4 + 2 + 1)},
      {"square skin",
       256,
       256,
       9,
       {{128, 128}, {64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}},
       4 * 87381},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Texture_Levels levels = Texture_Levels_From_Picture(Random_Picture(c.W, c.H, 24, 5));
    ASSERT_EQ(levels.Level_Count(), c.Count);
    EXPECT_EQ(levels.Level_Width(0), c.W);
    EXPECT_EQ(levels.Level_Height(0), c.H);
    for (int level = 1; level < c.Count; ++level) {
      EXPECT_EQ(levels.Level_Width(level), c.Sizes[static_cast<size_t>(level - 1)].first) << "level " << level;
      EXPECT_EQ(levels.Level_Height(level), c.Sizes[static_cast<size_t>(level - 1)].second) << "level " << level;
      // Each offset step equals the byte size of the level above, so levels sit back to back in
      // the block with no padding.
      EXPECT_EQ(levels.Level_Offset(level) - levels.Level_Offset(level - 1),
                static_cast<size_t>(levels.Level_Width(level - 1) * levels.Level_Height(level - 1) * 4));
    }
    EXPECT_EQ(levels.Level_Offset(c.Count), c.Block_Bytes);
  }
}

TEST(Texture_Levels, Lower_Levels_Round_As_GLU_Does) {
  // Where both sides shrink, four bytes are averaged as (sum + 2) / 4. Where only one side
  // shrinks, two bytes are averaged as sum / 2, truncated. In the 2 x 2 case, G is 0+0+1+1 = 2,
  // giving (2 + 2) / 4 = 1, and A is 1019, giving 1021 / 4 = 255.
  struct Case {
    const char* Name;
    int32_t W, H;
    std::vector<uint8_t> Level_0;             // R, G, B, A bytes, bottom row first
    std::vector<std::vector<uint8_t>> Below;  // levels 1..
  } cases[] = {
      {"2 x 2: the sum of four plus 2, divided by 4",
       2,
       2,
       {0, 0, 0, 255, 0, 0, 1, 254, 0, 1, 1, 255, 1, 1, 1, 255},
       {{0, 1, 1, 255}}},
      {"2 x 1: a pair's sum halved, truncated", 2, 1, {0, 1, 254, 255, 1, 2, 255, 255}, {{0, 1, 254, 255}}},
      {"1 x 2: the same down a column", 1, 2, {0, 1, 254, 255, 1, 2, 255, 255}, {{0, 1, 254, 255}}},
      {"4 x 1: each level from the one above it, not from level 0",
       4,
       1,
       {1, 0, 0, 0, 0, 1, 3, 5, 1, 7, 9, 11, 2, 250, 251, 255},
       {{0, 0, 1, 2, 1, 128, 130, 133}, {0, 64, 65, 67}}},
      {"4 x 2: a box, then a pair",
       4,
       2,
       {0, 0, 0, 0, 1, 1, 3, 5, 2, 7, 9, 11, 3, 250, 251, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
       {{2, 2, 3, 4, 7, 70, 72, 74}, {4, 36, 37, 39}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The filter treats each byte alike whatever the channel order, so both formats expect the
    // same bytes, and Format simply echoes the input.
    for (const GLenum format : {GL_RGBA, GL_BGRA}) {
      const Texture_Levels levels = Texture_Levels_From_Pixels(c.W, c.H, format, c.Level_0.data());
      ASSERT_EQ(levels.Level_Count(), static_cast<int>(c.Below.size()) + 1);
      EXPECT_EQ(levels.Format, format);
      EXPECT_EQ(Level_Bytes(levels, 0), c.Level_0);
      for (size_t level = 1; level <= c.Below.size(); ++level)
        EXPECT_EQ(Level_Bytes(levels, static_cast<int>(level)), c.Below[level - 1]) << "level " << level;
    }
  }
}

TEST(Texture_Levels, A_Side_Becomes_The_Power_Of_Two_GLU_Picks) {
  // A side rounds up once it reaches three times the power of two below it, and rounds down
  // otherwise. So 383 < 384 gives 256, 480 ≥ 384 gives 512, and 640 < 768 gives 512. Zero,
  // negatives and anything past Texture_Levels_Max_Side give 0.
  struct Case {
    const char* Name;
    int32_t Side, Expected;
  } cases[] = {
      {"1 stays", 1, 1},
      {"a power of two stays", 4096, 4096},
      {"3 rounds up", 3, 4},
      {"5 rounds down", 5, 4},
      {"6, three times a power of two, rounds up", 6, 8},
      {"7 rounds up", 7, 8},
      {"just below three times a power of two rounds down", 383, 256},
      {"300", 300, 256},
      {"480", 480, 512},
      {"640", 640, 512},
      {"1000", 1000, 1024},
      {"1023", 1023, 1024},
      {"the font strip's width", 4224, 4096},
      {"the largest side", Texture_Levels_Max_Side, Texture_Levels_Max_Side},
      {"0 is out of range", 0, 0},
      {"a negative side is out of range", -3, 0},
      {"past the largest side is out of range", Texture_Levels_Max_Side + 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Texture_Levels_Side(c.Side), c.Expected) << c.Name;
    // Texture_Levels_Exact is true for every in-range side, powers of two or not, with either
    // argument order.
    EXPECT_EQ(Texture_Levels_Exact(c.Side, 1), c.Expected != 0) << c.Name;
    EXPECT_EQ(Texture_Levels_Exact(1, c.Side), c.Expected != 0) << c.Name;
  }
}

TEST(Texture_Levels, A_Rescaled_Picture_Has_GLUs_Levels) {
  // Rescaled pixels are area-weighted and truncated. In 1 x 3 to 1 x 4, output pixel 1 covers a
  // quarter of pixel 0 and a half of pixel 1, so R is (0·0.25 + 10·0.5) / 0.75 = 6.67, which
  // becomes 6. The lower levels are then built from the rescaled level 0.
  struct Case {
    const char* Name;
    int32_t W, H;
    std::vector<uint8_t> Pixels;               // R, G, B, A bytes, bottom row first
    std::vector<std::vector<uint8_t>> Levels;  // level 0 at the rescaled size, then the levels below
  } cases[] = {
      {"1 x 3 to 1 x 4: each pixel the covered parts of its neighbours",
       1,
       3,
       {0, 100, 200, 255, 10, 20, 30, 40, 255, 255, 255, 255},
       {{0, 100, 200, 255, 6, 46, 86, 111, 91, 98, 105, 111, 255, 255, 255, 255},
        {3, 73, 143, 183, 173, 176, 180, 183},
        {88, 124, 161, 183}}},
      {"3 x 2 to 4 x 2: only the width rescaled, and the last row comes out zero",
       3,
       2,
       {0, 100, 200, 255, 10, 20, 30, 40, 255, 255, 255, 255, 7, 7, 7, 7, 1, 2, 3, 4, 90, 80, 70, 60},
       {{0, 100, 200, 255, 6, 46, 86, 111, 91, 98, 105, 111, 255, 255, 255, 255,
         0, 0,   0,   0,   0, 0,  0,  0,   0,  0,  0,   0,   0,   0,   0,   0},
        {2, 37, 72, 92, 87, 88, 90, 92},
        {44, 62, 81, 92}}},
      {"5 x 2 to 4 x 2: a narrowing truncates",
       5,
       2,
       {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
        21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
       {{1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {2, 2, 3, 3, 7, 7, 8, 8},
        {4, 4, 5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const GLenum format : {GL_RGBA, GL_BGRA}) {
      const Texture_Levels levels = Texture_Levels_From_Pixels(c.W, c.H, format, c.Pixels.data());
      ASSERT_EQ(levels.Level_Count(), static_cast<int>(c.Levels.size()));
      EXPECT_EQ(levels.Format, format);
      for (size_t level = 0; level < c.Levels.size(); ++level)
        EXPECT_EQ(Level_Bytes(levels, static_cast<int>(level)), c.Levels[level]) << "level " << level;
    }
  }
}

TEST(Texture_Levels, A_Rescaled_Picture_Is_Its_Upload_Order_Rescaled) {
  struct Case {
    const char* Name;
    int32_t W, H, Bits;
  } cases[] = {
      {"24 bits, both sides rescaled", 37, 23, 24},
      {"32 bits, only the width rescaled", 300, 16, 32},
      {"32 bits, only the height rescaled", 8, 5, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Pixel_Picture picture = Random_Picture(c.W, c.H, c.Bits, 41);
    const std::vector<uint32_t> words = Bitmap_To_RGBA(picture);
    // The reference is the pixel path run on Bitmap_To_RGBA's words, so the picture path must
    // apply the same conversion before the same rescale.
    const Texture_Levels expected =
        Texture_Levels_From_Pixels(c.W, c.H, GL_RGBA, reinterpret_cast<const uint8_t*>(words.data()));
    const Texture_Levels levels = Texture_Levels_From_Picture(picture);
    ASSERT_FALSE(levels.Empty());
    // The target sides come from Texture_Levels_Side: 37 gives 32, 23 gives 16 (below 24), 300
    // gives 256 and 5 gives 4.
    EXPECT_EQ(levels.Width, Texture_Levels_Side(c.W));
    EXPECT_EQ(levels.Height, Texture_Levels_Side(c.H));
    for (int level = 0; level < levels.Level_Count(); ++level)
      EXPECT_EQ(Level_Bytes(levels, level), Level_Bytes(expected, level)) << "level " << level;
  }
}

TEST(Texture_Levels, Every_Byte_Below_Level_Zero_Follows_The_Rule) {
  // Wide enough for the filter's blocks of pixels, tall enough to end in a column.
  const Pixel_Picture picture = Random_Picture(64, 128, 32, 99);
  const Texture_Levels levels = Texture_Levels_From_Picture(picture);
  ASSERT_EQ(levels.Level_Count(), 8);
  for (int level = 1; level < levels.Level_Count(); ++level) {
    const std::vector<uint8_t> above = Level_Bytes(levels, level - 1), here = Level_Bytes(levels, level);
    const size_t aw = static_cast<size_t>(levels.Level_Width(level - 1));
    const size_t w = static_cast<size_t>(levels.Level_Width(level));
    // Once the level above is one pixel wide or high, the pair rule applies; until then the box
    // rule does.
    const bool line = aw == 1 || levels.Level_Height(level - 1) == 1;
    for (size_t i = 0; i < here.size(); ++i) {
      const size_t p = i / 4, c = i % 4;
      // For a line, output pixel p comes from source pixels 2p and 2p + 1, eight bytes apart. For
      // a box, it comes from row 2(p / w) and column 2(p % w) of the level above.
      const size_t s = line ? 8 * p + c : (2 * (p / w) * aw + 2 * (p % w)) * 4 + c;  // first byte of its pixels above
      const int expected = line ? (above[s] + above[s + 4]) / 2
                                : (above[s] + above[s + 4] + above[s + 4 * aw] + above[s + 4 * aw + 4] + 2) / 4;
      ASSERT_EQ(here[i], expected) << "level " << level << ", byte " << i;
    }
  }
}

TEST(Texture_Levels, A_Spare_Block_Large_Enough_Is_Written_Again) {
  // The 8 x 8 picture needs 4 × (64 + 16 + 4 + 1) = 340 bytes. A spare of 16 x 16 or 8 x 8 is
  // large enough and its block is kept, with Capacity unchanged. A 4 x 4 spare (84 bytes) is too
  // small, so a fresh block of exactly the needed size is made. Capacity never shrinks, so a 2 x 2
  // spare built in a former 16 x 16 block still fits.
  struct Case {
    const char* Name;
    std::vector<std::pair<int32_t, int32_t>> Spare_Sizes;  // the spare made at each size in turn, from the one before
    bool Reused;
  } cases[] = {
      {"a larger spare", {{16, 16}}, true},
      {"a spare of the same size", {{8, 8}}, true},
      {"a smaller spare", {{4, 4}}, false},
      {"a spare that once held a larger texture keeps its room", {{16, 16}, {2, 2}}, true},
  };
  const Pixel_Picture picture = Random_Picture(8, 8, 24, 77);
  const Texture_Levels fresh = Texture_Levels_From_Picture(picture);
  const std::vector<uint8_t> expected(fresh.Bytes.get(), fresh.Bytes.get() + fresh.Level_Offset(fresh.Level_Count()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Texture_Levels spare;
    for (const auto& [w, h] : c.Spare_Sizes) {
      // The 0xA5 filler makes any byte the new levels fail to overwrite show up in the comparison
      // with a freshly made block.
      const std::vector<uint8_t> filler(static_cast<size_t>(w * h * 4), 0xA5);
      spare = Texture_Levels_From_Pixels(w, h, GL_BGRA, filler.data(), std::move(spare));
    }
    const uint8_t* block = spare.Bytes.get();
    const size_t room = spare.Capacity;
    const Texture_Levels levels = Texture_Levels_From_Picture(picture, std::move(spare));
    if (c.Reused) {
      EXPECT_EQ(levels.Bytes.get(), block);
      EXPECT_EQ(levels.Capacity, room);
    } else {
      EXPECT_EQ(levels.Capacity, fresh.Capacity) << "a block of just the levels' size";
    }
    // Format follows the picture (GL_RGBA), not the spare's GL_BGRA.
    EXPECT_EQ(levels.Format, static_cast<GLenum>(GL_RGBA));
    EXPECT_EQ(std::vector<uint8_t>(levels.Bytes.get(), levels.Bytes.get() + levels.Level_Offset(levels.Level_Count())),
              expected);
  }
}

TEST(Texture_Levels, Inputs_Left_To_GLU_Give_No_Levels) {
  Pixel_Picture short_buffer = Random_Picture(4, 4, 24, 1);
  short_buffer.Pixels.pop_back();
  Pixel_Picture sixteen_bits = Random_Picture(4, 4, 16, 1);
  struct Picture_Case {
    const char* Name;
    Pixel_Picture Picture;
  } pictures[] = {
      {"no pixels", Pixel_Picture{}},
      {"a buffer shorter than its size", short_buffer},
      {"16 bits a pixel", sixteen_bits},
  };
  // A picture with no pixels, with a buffer short by one byte, or with 16 bits a pixel yields no
  // levels.
  for (const auto& c : pictures) EXPECT_TRUE(Texture_Levels_From_Picture(c.Picture).Empty()) << c.Name;

  const std::vector<uint8_t> bytes(4 * 4 * 4, 9);
  struct Pixels_Case {
    const char* Name;
    int32_t W, H;
    GLenum Format;
    const uint8_t* Pixels;
  } pixels[] = {
      {"3 bytes a pixel", 4, 4, GL_RGB, bytes.data()},
      {"no pixels", 4, 4, GL_RGBA, nullptr},
      {"a side past the largest", Texture_Levels_Max_Side + 1, 1, GL_RGBA, bytes.data()},
      {"a side of 0", 0, 4, GL_BGRA, bytes.data()},
      {"a negative side", 4, -4, GL_BGRA, bytes.data()},
  };
  // A three-byte format, a null pointer, or a side out of Texture_Levels_Side's range yields no
  // levels.
  for (const auto& c : pixels) EXPECT_TRUE(Texture_Levels_From_Pixels(c.W, c.H, c.Format, c.Pixels).Empty()) << c.Name;

  // Without a GL context nothing is uploaded, and the caller takes GLU's path.
  EXPECT_FALSE(Upload_Texture_Levels(Texture_Levels_From_Pixels(4, 4, GL_RGBA, bytes.data())));
  // Empty levels are refused too, context or not.
  EXPECT_FALSE(Upload_Texture_Levels(Texture_Levels{}));
}

}  // namespace
