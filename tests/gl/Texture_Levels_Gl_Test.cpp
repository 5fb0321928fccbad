// Mipmap levels computed by our own code against gluBuild2DMipmaps on a real
// context (Mesa llvmpipe under an Xvfb of the test's own): for sizes that are
// powers of two and sizes GLU rescales first (the real font strip among
// them), in both pixel formats, the two textures have the same levels, of the
// same sizes and internal format, with the same bytes; and a texture larger
// than the GL takes is left to GLU.
#include <gtest/gtest.h>

#include "Gl_Test_Support.h"
#include "glowsaver/scene/TGA.h"
#include "glowsaver/scene/Texture_Levels.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_GL.h"
#include "platform/Resource_Module.h"

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Get_Tex_Level_Parameter = void (*)(GLenum, GLint, GLenum, GLint*);

class Texture_Levels_Gl : public Gl_Display_Test {
 protected:
  static void SetUpTestSuite() { Start_Display(320, 240); }
  static void TearDownTestSuite() { Stop_Display(); }
  void SetUp() override {
    ASSERT_TRUE(Have_Qt_Display());
    ASSERT_TRUE(Open_Offscreen_Scene(16, 16));
    get_level = reinterpret_cast<Get_Tex_Level_Parameter>(Desktop().Gl_Proc_Address("glGetTexLevelParameteriv"));
    ASSERT_TRUE(get_level);
  }
  void TearDown() override { Shutdown_GL(); }

  // What the GL holds in one level of the bound texture.
  struct Level {
    GLint Width = 0, Height = 0, Internal_Format = 0;
    std::vector<uint8_t> Bytes;  // read back as GL_RGBA
    bool operator==(const Level&) const = default;
  };
  // Every level of the bound texture, up to the first that has no pixels.
  std::vector<Level> Read_Levels() {
    std::vector<Level> levels;
    for (GLint i = 0;; ++i) {
      Level l;
      get_level(GL_TEXTURE_2D, i, GL_TEXTURE_WIDTH, &l.Width);
      get_level(GL_TEXTURE_2D, i, GL_TEXTURE_HEIGHT, &l.Height);
      if (l.Width == 0 || l.Height == 0) return levels;
      get_level(GL_TEXTURE_2D, i, GL_TEXTURE_INTERNAL_FORMAT, &l.Internal_Format);
      l.Bytes.resize(static_cast<size_t>(l.Width) * static_cast<size_t>(l.Height) * 4);
      Gl.GetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, l.Bytes.data());
      levels.push_back(std::move(l));
    }
  }

  Get_Tex_Level_Parameter get_level = nullptr;
};

// w x h pixels of 4 bytes: a quarter of the bytes 255 and an eighth 0, so
// that the sums of a block are often odd and often at the top of the range;
// the rest any value.
std::vector<uint8_t> Random_Pixels(int32_t w, int32_t h, uint32_t seed) {
  std::vector<uint8_t> bytes(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  std::mt19937 random(seed);
  for (auto& b : bytes) {
    const uint32_t r = random();
    b = (r & 7) < 2 ? 255 : (r & 7) == 2 ? 0 : static_cast<uint8_t>(r >> 8);
  }
  return bytes;
}

// The font strip's pixels as the program loads them: the "TGA" resource
// "FONTLINES" of the built resource library, 32 bits a pixel (BGRA).
TTGAImage Font_Strip() {
  TTGAImage image;
  const char* tree = std::getenv("GLOWSAVER_TREE");
  if (!tree) {
    ADD_FAILURE() << "GLOWSAVER_TREE is not set";
    return image;
  }
  std::string error;
  const auto library = Resource_Module::Open(std::string(tree) + "/Plugins/ServiceFullSet.bioTarvik", &error);
  if (!library) {
    ADD_FAILURE() << error;
    return image;
  }
  const auto file = library->Read("TGA", "FONTLINES", &error);
  if (!file || !image.LoadFromStream(*file, &error)) ADD_FAILURE() << "FONTLINES: " << error;
  return image;
}

TEST_F(Texture_Levels_Gl, Every_Level_Equals_What_GLU_Builds) {
  const TTGAImage font = Font_Strip();
  ASSERT_EQ(font.Header.Pixel_Depth, 32);
  struct Case {
    const char* Name;
    int32_t W, H;
    const TTGAImage* Content = nullptr;  // else random pixels
  } cases[] = {
      {"one pixel", 1, 1},
      {"a pair across", 2, 1},
      {"a pair up", 1, 2},
      {"a line across", 4, 1},
      {"a line up", 1, 8},
      {"one box", 2, 2},
      {"wide, then a line", 8, 2},
      {"tall, then a line", 2, 16},
      {"a small skin", 64, 64},
      {"a skin", 256, 256},
      {"wide", 512, 128},
      {"tall", 16, 256},
      {"the largest skin", 1024, 1024},
      {"the font strip, rescaled to 4096 x 64", font.Header.Width, font.Header.Height, &font},
      {"random at the font strip's size", 4224, 64},
      {"3 x 3 up to 4 x 4", 3, 3},
      {"a row of 5 down to 4", 5, 1},
      {"a column of 7 up to 8", 1, 7},
      {"300 x 60 to 256 x 64", 300, 60},
      {"a row of 1023 up to 1024", 1023, 1},
      {"640 x 480 to 512 x 512", 640, 480},
      {"1000 x 1000 up to 1024 x 1024", 1000, 1000},
      {"only the height rescaled", 16, 47},
      {"three times a power of two rounds up", 96, 6},
  };
  uint32_t seed = 1;
  for (const auto& c : cases) {
    for (const GLenum format : {GL_RGBA, GL_BGRA}) {
      SCOPED_TRACE(std::string(c.Name) + (format == GL_RGBA ? ", RGBA" : ", BGRA"));
      const std::vector<uint8_t> pixels = c.Content ? c.Content->Pixels() : Random_Pixels(c.W, c.H, seed++);
      ASSERT_EQ(pixels.size(), static_cast<size_t>(c.W) * static_cast<size_t>(c.H) * 4);

      const uint32_t by_glu =
          Create_Texture(static_cast<uint16_t>(c.W), static_cast<uint16_t>(c.H), format, pixels.data());
      ASSERT_NE(by_glu, 0u);
      const std::vector<Level> expected = Read_Levels();

      GLuint ours = 0;
      Gl.GenTextures(1, &ours);
      Gl.BindTexture(GL_TEXTURE_2D, ours);
      const Texture_Levels levels = Texture_Levels_From_Pixels(c.W, c.H, format, pixels.data());
      ASSERT_TRUE(Upload_Texture_Levels(levels));
      const std::vector<Level> got = Read_Levels();
      EXPECT_EQ(Gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));

      ASSERT_EQ(got.size(), expected.size());
      EXPECT_EQ(static_cast<int>(got.size()), levels.Level_Count());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Width, expected[i].Width) << "level " << i;
        EXPECT_EQ(got[i].Height, expected[i].Height) << "level " << i;
        EXPECT_EQ(got[i].Internal_Format, expected[i].Internal_Format) << "level " << i;
        EXPECT_TRUE(got[i].Bytes == expected[i].Bytes) << "level " << i << " differs";
      }
      const GLuint names[] = {by_glu, ours};
      Gl.DeleteTextures(2, names);
    }
  }
}

TEST_F(Texture_Levels_Gl, A_Texture_Larger_Than_The_GL_Takes_Is_Left_To_GLU) {
  GLint max_size = 0;
  Gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  ASSERT_GT(max_size, 0);
  const std::vector<uint8_t> pixels(static_cast<size_t>(max_size) * 2 * 4, 7);
  const Texture_Levels levels = Texture_Levels_From_Pixels(max_size * 2, 1, GL_RGBA, pixels.data());
  ASSERT_FALSE(levels.Empty());

  GLuint texture = 0;
  Gl.GenTextures(1, &texture);
  Gl.BindTexture(GL_TEXTURE_2D, texture);
  EXPECT_FALSE(Upload_Texture_Levels(levels));
  EXPECT_TRUE(Read_Levels().empty()) << "nothing is uploaded";
  EXPECT_EQ(Gl.GetError(), static_cast<GLenum>(GL_NO_ERROR));
  Gl.DeleteTextures(1, &texture);
}

}  // namespace
