// The picture operations of the texture upload: fitting, the mirrors, mirror
// tiling, the upload order of the pixels and the pixel-format switch.
#include <gtest/gtest.h>

#include "glowsaver/scene/Picture_Mirrors.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Bmp_File.h"
#include "platform/Jpeg_Decoder.h"

#include "Unit_Test_Support.h"

#include <array>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bgr = std::array<uint8_t, 3>;

// A picture whose pixel (x, y) is colour(x, y); alpha (32 bits) is 200.
Pixel_Picture Make_Picture(int w, int h, int bits, const std::function<Bgr(int, int)>& colour) {
  Pixel_Picture p;
  p.Width = w;
  p.Height = h;
  p.Bits_Per_Pixel = bits;
  // Pixels are packed with no row padding, so the size is w * h * bits / 8. For example, 4 x 3 at
  // 24 bits gives 36 bytes, and At reads the same tight layout.
  p.Pixels.resize(static_cast<size_t>(w * h * bits / 8));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* d = &p.Pixels[static_cast<size_t>((y * w + x) * bits / 8)];
      Bgr c = colour(x, y);
      d[0] = c[0];
      d[1] = c[1];
      d[2] = c[2];
      // Only the 32-bit layout has a fourth byte. Setting it to 200 rather than 255 lets the RGBA
      // test see that its output alpha of 255 is written, not copied from the source.
      if (bits == 32) d[3] = 200;
    }
  return p;
}

// Each pixel tells where it came from: blue = x, green = y, red = x ^ y.
Bgr Position(int x, int y) {
  // Blue and green alone name the pixel. Every picture built from Position here is at most 64
  // pixels on a side, so no value wraps past 255.
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y)};
}

Bgr At(const Pixel_Picture& p, int x, int y) {
  // The offset uses the picture's own Bytes_Per_Pixel, so the same helper reads 24- and 32-bit
  // pictures and ignores any fourth byte. It assumes unpadded rows, as Make_Picture builds them.
  const uint8_t* s = &p.Pixels[static_cast<size_t>((y * p.Width + x) * p.Bytes_Per_Pixel())];
  return {s[0], s[1], s[2]};
}

TEST(Fit_Bitmap_WxH, A_Picture_That_Fits_Comes_Back_Unchanged) {
  struct Case {
    const char* Name;
    int W, H, Bits, Fit_W, Fit_H;
  } cases[] = {
      {"exact size", 4, 3, 32, 4, 3},
      {"smaller in both sides", 2, 2, 24, 4, 4},
      {"smaller in one, equal in the other", 3, 4, 24, 4, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pixel_Picture source = Make_Picture(c.W, c.H, c.Bits, Position);
    // A picture no larger than the bound comes back as it was, bit depth included, so a 32-bit
    // source stays 32 bits here.
    Pixel_Picture fitted = Fit_Bitmap_WxH(c.Fit_W, c.Fit_H, source);
    EXPECT_EQ(fitted.Width, c.W);
    EXPECT_EQ(fitted.Height, c.H);
    EXPECT_EQ(fitted.Bits_Per_Pixel, c.Bits);
    EXPECT_EQ(fitted.Pixels, source.Pixels);
  }
}

TEST(Fit_Bitmap_WxH, A_Larger_Picture_Is_Stretched_By_Dropping_And_Repeating_Rows_And_Columns) {
  struct Case {
    const char* Name;
    int W, H, Bits, Fit_W, Fit_H;
  } cases[] = {
      {"512 x 100 to 256 x 256: columns dropped, rows repeated", 512, 100, 24, 256, 256},
      {"wider only", 8, 2, 32, 4, 4},
      {"taller only, 32 bits in", 3, 10, 32, 5, 4},
      {"odd ratio", 7, 5, 24, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Blue and green carry x (two bytes), red carries y: every output pixel names its source.
    auto colour = [](int x, int y) {
      // x needs two bytes because the first case is 512 wide. For example, x = 300 gives blue 44
      // and green 1.
      return Bgr{static_cast<uint8_t>(x & 255), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y)};
    };
    Pixel_Picture source = Make_Picture(c.W, c.H, c.Bits, colour);
    Pixel_Picture fitted = Fit_Bitmap_WxH(c.Fit_W, c.Fit_H, source);
    ASSERT_EQ(fitted.Width, c.Fit_W);
    ASSERT_EQ(fitted.Height, c.Fit_H);
    // A stretched result is 24 bits even from a 32-bit source.
    ASSERT_EQ(fitted.Bits_Per_Pixel, 24);
    ASSERT_EQ(fitted.Pixels.size(), static_cast<size_t>(c.Fit_W * c.Fit_H * 3));
    for (int y = 0; y < c.Fit_H; ++y)
      for (int x = 0; x < c.Fit_W; ++x)
        ASSERT_EQ(At(fitted, x, y), colour(x * c.W / c.Fit_W, y * c.H / c.Fit_H)) << "at " << x << ", " << y;
  }
}

// A bitmap file larger than the bound is read reduced, with the same
// samples the fitting takes from the whole picture, without loading it whole.
TEST(Bmp_Read_File_Reduced, Keeps_The_Samples_The_Fitting_Takes_And_Reads_Only_Sound_Files) {
  struct Case {
    const char* Name;
    int W, H;
    int Want_W, Want_H;
  };
  const Case cases[] = {
      {"wider than the bound", 1500, 40, 1024, 40},
      {"taller than the bound", 30, 2100, 30, 1024},
      {"both sides", 1300, 1100, 1024, 1024},
      {"within the bound stays whole", 300, 200, 300, 200},
  };
  Scratch_Folder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pixel_Picture source = Make_Picture(c.W, c.H, 24, [](int x, int y) {
      return Bgr{static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x + y)};
    });
    std::vector<uint8_t> bmp = Bmp_Encode(source);
    std::string path = folder.Path + "/picture.bmp";
    Write_All(path, std::string(bmp.begin(), bmp.end()));
    std::string error;
    // With a 1024 x 1024 bound, each side over 1024 becomes 1024 and a side within it is kept, so
    // 1500 x 40 reads as 1024 x 40.
    auto reduced = Bmp_Read_File_Reduced(path, 1024, 1024, &error);
    ASSERT_TRUE(reduced) << error;
    EXPECT_EQ(reduced->Width, c.Want_W);
    EXPECT_EQ(reduced->Height, c.Want_H);
    auto whole = Bmp_Decode(std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
    ASSERT_TRUE(whole);
    // The reduced read must equal fitting the whole decoded picture to the same size, so both must
    // choose the same source rows and columns.
    Pixel_Picture fitted = Fit_Bitmap_WxH(c.Want_W, c.Want_H, *whole);
    ASSERT_EQ(fitted.Width, reduced->Width);
    EXPECT_TRUE(fitted.Pixels == reduced->Pixels);
  }
  // A file cut short in its rows, and one that is no bitmap, are refused.
  std::vector<uint8_t> bmp = Bmp_Encode(Make_Picture(64, 64, 24, Position));
  // The first 2000 bytes keep the header but hold fewer rows than a 64 x 64 picture at 24 bits
  // needs.
  Write_All(folder.Path + "/cut.bmp", std::string(bmp.begin(), bmp.begin() + 2000));
  Write_All(folder.Path + "/text.bmp", "not a picture at all, but long enough to hold a header of 54 bytes.....");
  // A file that does not exist must also be refused, and with a reason that is not empty.
  for (const char* name : {"/cut.bmp", "/text.bmp", "/missing.bmp"}) {
    std::string error;
    EXPECT_FALSE(Bmp_Read_File_Reduced(folder.Path + name, 1024, 1024, &error)) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
}

TEST(Picture_Mirrors, Each_Mirror_Maps_Every_Pixel_And_Gives_24_Bits) {
  struct Case {
    const char* Name;
    Pixel_Picture (*Mirror)(const Pixel_Picture&);
    int Bits;
    bool Flip_X;
  } cases[] = {
      {"horizontal, 24 bits", Texture_DDFlip_Gorizontal_Optimized, 24, true},
      {"horizontal, 32 bits", Texture_DDFlip_Gorizontal_Optimized, 32, true},
      {"vertical, 24 bits", Texture_DDFlip_Vertical_Optimized, 24, false},
      {"vertical, 32 bits", Texture_DDFlip_Vertical_Optimized, 32, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const int w = 5, h = 3;
    Pixel_Picture source = Make_Picture(w, h, c.Bits, Position);
    Pixel_Picture m = c.Mirror(source);
    ASSERT_EQ(m.Width, w);
    ASSERT_EQ(m.Height, h);
    // Both mirrors give 24 bits, so a 32-bit source loses its alpha.
    ASSERT_EQ(m.Bits_Per_Pixel, 24);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(At(m, x, y), c.Flip_X ? Position(w - 1 - x, y) : Position(x, h - 1 - y));
  }
}

TEST(Picture_Mirrors, An_Invalid_Picture_Gives_An_Empty_One) {
  Pixel_Picture bad = Make_Picture(4, 4, 24, Position);
  // Ten bytes cannot hold 4 x 4 pixels at 24 bits. Each operation must then give an empty result
  // instead of a picture built from the short buffer.
  bad.Pixels.resize(10);
  EXPECT_TRUE(Texture_DDFlip_Gorizontal_Optimized(bad).Pixels.empty());
  EXPECT_TRUE(Texture_DDFlip_Vertical_Optimized(bad).Pixels.empty());
  EXPECT_TRUE(Texture_Mirror_Tile(bad).Pixels.empty());
  EXPECT_TRUE(Bitmap_To_RGBA(bad).empty());
}

TEST(Texture_Mirror_Tile, The_Tiled_Picture_Is_Four_Mirror_Images) {
  for (int bits : {24, 32}) {
    SCOPED_TRACE(bits);
    const int w = 4, h = 3;
    Pixel_Picture b = Make_Picture(w, h, bits, Position);
    Pixel_Picture t = Texture_Mirror_Tile(b);
    ASSERT_EQ(t.Width, 2 * w);
    ASSERT_EQ(t.Height, 2 * h);
    ASSERT_EQ(t.Bits_Per_Pixel, bits);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        EXPECT_EQ(At(t, x, y), Position(x, y));
        // The right half is the picture mirrored left to right, and the bottom half is mirrored
        // top to bottom. The source pixel (0, 0) therefore shows at all four corners of the tiled
        // picture.
        EXPECT_EQ(At(t, 2 * w - 1 - x, y), Position(x, y));
        EXPECT_EQ(At(t, x, 2 * h - 1 - y), Position(x, y));
        EXPECT_EQ(At(t, 2 * w - 1 - x, 2 * h - 1 - y), Position(x, y));
      }
  }
}

TEST(Texture_Mirror_Tile, A_Pure_White_Pixel_At_Second_Column_From_Right_Second_Row_Stops_The_Tiling) {
  const Bgr white{255, 255, 255};
  struct Case {
    const char* Name;
    int W, H;
    // No pixel has x or y equal to -1, so that case gets no white pixel.
    int White_X, White_Y; // -1: no white pixel
    Bgr Colour;
    bool Tiled;
  } cases[] = {
      {"white at (w - 2, 1)", 4, 3, 2, 1, white, false},
      {"white at (w - 2, 1) of a 2 x 2 picture", 2, 2, 0, 1, white, false},
      {"one row: the pixel is (w - 2, 0)", 3, 1, 1, 0, white, false},
      {"white at (w - 1, 1)", 4, 3, 3, 1, white, true},
      {"white at (w - 2, 0)", 4, 3, 2, 0, white, true},
      {"white at (w - 2, 2)", 4, 3, 2, 2, white, true},
      {"nearly white at (w - 2, 1)", 4, 3, 2, 1, Bgr{255, 255, 254}, true},
      {"one column: no such pixel", 1, 3, -1, -1, white, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Pixel_Picture b = Make_Picture(c.W, c.H, 24, [&](int x, int y) {
      // Every other pixel is a dark colour, so the chosen pixel is the only one that can be pure
      // white.
      return x == c.White_X && y == c.White_Y ? c.Colour : Bgr{10, 20, 30};
    });
    Pixel_Picture t = Texture_Mirror_Tile(b);
    if (c.Tiled) {
      EXPECT_EQ(t.Width, 2 * c.W);
      EXPECT_EQ(t.Height, 2 * c.H);
    } else {
      EXPECT_EQ(t.Width, c.W);
      EXPECT_EQ(t.Height, c.H);
      // When the white marker is present, tiling is skipped and the same pixels come back at the
      // original size.
      EXPECT_EQ(t.Pixels, b.Pixels);
    }
    // The loader checks a waiting picture by its first rows alone.
    Pixel_Picture top = b;
    // The verdict must not change when the picture is cut to its first Mirror_Tile_Rule_Rows rows.
    // A picture shorter than that, such as the one-row case, keeps all its rows.
    top.Height = std::min(c.H, Mirror_Tile_Rule_Rows);
    // The pixel buffer is shrunk to match the cut height, so the picture's size and bytes stay in
    // agreement.
    top.Pixels.resize(static_cast<size_t>(top.Height) * static_cast<size_t>(top.Row_Bytes()));
    EXPECT_EQ(Mirror_Tile_Applies(top), c.Tiled) << "the picture cut to its first rows";
  }
}

TEST(Bitmap_To_RGBA, Rows_Run_Bottom_Up_In_Red_Green_Blue_255) {
  // Top pixel red, bottom pixel blue; alpha of the 32-bit source is 200.
  for (int bits : {32, 24}) {
    SCOPED_TRACE(bits);
    // Make_Picture takes blue, green, red, so the top row (y = 0) is red and the bottom row is
    // blue.
    Pixel_Picture p = Make_Picture(1, 2, bits, [](int, int y) { return y == 0 ? Bgr{0, 0, 255} : Bgr{255, 0, 0}; });
    std::vector<uint32_t> words = Bitmap_To_RGBA(p);
    ASSERT_EQ(words.size(), 2u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
    // Memory starts with the bottom row. The blue pixel comes first as 0, 0, 255, 255, then the
    // red one as 255, 0, 0, 255. Alpha is 255 even though the 32-bit source held 200.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0, 0, 255, 255, 255, 0, 0, 255}));
  }
}

TEST(Picture_Set_Bits_Per_Pixel, Switches_Between_24_And_32_Bits) {
  Pixel_Picture p = Make_Picture(2, 1, 24, [](int x, int) { return Bgr{1, 2, static_cast<uint8_t>(3 + x)}; });
  // Widening to 32 bits appends an alpha of 255 to each pixel and keeps the blue, green, red bytes
  // in order.
  ASSERT_TRUE(Picture_Set_Bits_Per_Pixel(p, 32));
  EXPECT_EQ(p.Bits_Per_Pixel, 32);
  EXPECT_EQ(p.Pixels, (std::vector<uint8_t>{1, 2, 3, 255, 1, 2, 4, 255}));
  // Asking for the depth the picture already has succeeds and leaves its 8 bytes as they are.
  ASSERT_TRUE(Picture_Set_Bits_Per_Pixel(p, 32)) << "already 32 bits";
  EXPECT_EQ(p.Pixels.size(), 8u);
  ASSERT_TRUE(Picture_Set_Bits_Per_Pixel(p, 24));
  EXPECT_EQ(p.Bits_Per_Pixel, 24);
  // Narrowing drops the fourth byte of each pixel, leaving 6 bytes.
  EXPECT_EQ(p.Pixels, (std::vector<uint8_t>{1, 2, 3, 1, 2, 4}));
  // A depth of 16 is refused, and the picture keeps its 24 bits.
  EXPECT_FALSE(Picture_Set_Bits_Per_Pixel(p, 16));
  EXPECT_EQ(p.Bits_Per_Pixel, 24);
}

} // namespace
