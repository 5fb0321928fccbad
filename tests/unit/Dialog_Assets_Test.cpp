// Dialog_Assets: the settings dialog's frame in the resource library, read
// the way the dialog reads it: the two POINTS outlines parse and lie inside
// their windows (the preview panel's inside the dialog's too), every frame
// bitmap is a 24-bit BMP of the size the skin layout places, transparent
// green wherever it reaches outside the dialog's outline; and the dialog's
// skin is the manager's in other colours: the same sizes and the same
// transparent pixels, but no piece alike.
#include "platform/Bmp_File.h"
#include "platform/Points_Outline.h"
#include "platform/Resource_Module.h"

#include "Skin_Piece_Cases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

std::unique_ptr<Resource_Module> Open_Module(const std::string& relative_path) {
  const char* tree = std::getenv("GLOWSAVER_TREE");
  if (tree == nullptr) {
    ADD_FAILURE() << "GLOWSAVER_TREE is not set";
    return nullptr;
  }
  std::string error;
  auto module = Resource_Module::Open(std::string(tree) + "/" + relative_path, &error);
  if (module == nullptr) ADD_FAILURE() << error;
  return module;
}
std::unique_ptr<Resource_Module> Open_Library() { return Open_Module("Plugins/ServiceFullSet.bioTarvik"); }
std::unique_ptr<Resource_Module> Open_Manager_Module() { return Open_Module("Manager/saverdeck.res"); }

std::string Read_Text(const Resource_Module& module, const std::string& name) {
  const std::optional<std::vector<uint8_t>> bytes = module.Read("POINTS", name);
  if (!bytes) {
    ADD_FAILURE() << "no POINTS/" << name;
    return {};
  }
  return std::string(bytes->begin(), bytes->end());
}

std::vector<Outline_Point> Read_Outline(const Resource_Module& module, const std::string& x, const std::string& y) {
  std::string why;
  const std::optional<std::vector<Outline_Point>> outline =
      Parse_Outline(Read_Text(module, x), Read_Text(module, y), &why);
  if (!outline) {
    ADD_FAILURE() << x << ", " << y << ": " << why;
    return {};
  }
  return *outline;
}

// The crossing rule the window regions follow for pixel centres.
bool Inside(const std::vector<Outline_Point>& polygon, double x, double y) {
  bool inside = false;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const double xi = polygon[i].X, yi = polygon[i].Y, xj = polygon[j].X, yj = polygon[j].Y;
    if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
  }
  return inside;
}

struct Outline_Case {
  std::string Name;
  std::string X_Resource, Y_Resource;
  int32_t Width, Height;  // the window the outline shapes, pixels
};

const Outline_Case Dialog_Window{"Dialog", "pApp_X", "pApp_Y", 789, 554};
const Outline_Case Preview_Panel{"Preview_Panel", "pTVOut_X", "pTVOut_Y", 285, 240};
constexpr int32_t Preview_Panel_Left = 49, Preview_Panel_Top = 43;  // in the dialog

TEST(Dialog_Assets, Outlines_Parse_And_Lie_Inside_Their_Windows) {
  const auto library = Open_Library();
  ASSERT_NE(library, nullptr);
  for (const Outline_Case& c : {Dialog_Window, Preview_Panel}) {
    SCOPED_TRACE(c.Name);
    const std::vector<Outline_Point> outline = Read_Outline(*library, c.X_Resource, c.Y_Resource);
    ASSERT_GE(outline.size(), 3u);
    for (const Outline_Point& p : outline) {
      EXPECT_TRUE(p.X >= 0 && p.X <= c.Width && p.Y >= 0 && p.Y <= c.Height) << p.X << "," << p.Y;
    }
  }
}

// The preview shows through the dialog: every pixel of the panel's outline
// is a pixel of the dialog's.
TEST(Dialog_Assets, Preview_Panel_Lies_Inside_The_Dialog_Outline) {
  const auto library = Open_Library();
  ASSERT_NE(library, nullptr);
  const std::vector<Outline_Point> dialog = Read_Outline(*library, "pApp_X", "pApp_Y");
  const std::vector<Outline_Point> panel = Read_Outline(*library, "pTVOut_X", "pTVOut_Y");
  ASSERT_FALSE(dialog.empty());
  ASSERT_FALSE(panel.empty());
  int64_t shown = 0, cut_off = 0;
  for (int32_t y = 0; y < Preview_Panel.Height; ++y) {
    for (int32_t x = 0; x < Preview_Panel.Width; ++x) {
      if (!Inside(panel, x + 0.5, y + 0.5)) continue;
      ++shown;
      cut_off += !Inside(dialog, Preview_Panel_Left + x + 0.5, Preview_Panel_Top + y + 0.5);
    }
  }
  EXPECT_GT(shown, Preview_Panel.Width * Preview_Panel.Height / 2);
  EXPECT_EQ(cut_off, 0);
}

// A piece as the dialog loads it: a 24-bit BMP file, decoded.
std::optional<Piece> Read_Piece(const Resource_Module& module, const Piece_Case& c) {
  const std::optional<std::vector<uint8_t>> bytes = module.Read("BITMAP", c.Name);
  if (!bytes) {
    ADD_FAILURE() << "no BITMAP/" << c.Name << " in " << module.Path();
    return std::nullopt;
  }
  if (bytes->size() < 54 || (*bytes)[0] != 'B' || (*bytes)[1] != 'M' || (*bytes)[28] != 24 || (*bytes)[29] != 0) {
    ADD_FAILURE() << c.Name << " in " << module.Path() << " is not a 24-bit BMP file";
    return std::nullopt;
  }
  std::string error;
  const std::optional<Pixel_Picture> picture =
      Bmp_Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &error);
  if (!picture) {
    ADD_FAILURE() << c.Name << " in " << module.Path() << ": " << error;
    return std::nullopt;
  }
  return Piece{c, *picture};
}

TEST(Dialog_Assets, Every_Frame_Bitmap_Is_24_Bit_At_The_Size_The_Layout_Places) {
  const auto library = Open_Library();
  ASSERT_NE(library, nullptr);
  for (const Piece_Case& c : Piece_Cases()) {
    SCOPED_TRACE(c.Name);
    const std::optional<Piece> piece = Read_Piece(*library, c);
    ASSERT_TRUE(piece.has_value());
    EXPECT_EQ(piece->Picture.Bits_Per_Pixel, 24);
    EXPECT_EQ(piece->Picture.Width, c.Width);
    EXPECT_EQ(piece->Picture.Height, c.Height);
  }
}

TEST(Dialog_Assets, Pieces_Are_Green_Outside_The_Dialog_Outline) {
  const auto library = Open_Library();
  ASSERT_NE(library, nullptr);
  const std::vector<Outline_Point> outline = Read_Outline(*library, "pApp_X", "pApp_Y");
  ASSERT_FALSE(outline.empty());
  for (const Piece_Case& c : Piece_Cases()) {
    if (c.Name == "Ball_Shato") continue;  // keyed by its own corner colour
    SCOPED_TRACE(c.Name);
    const std::optional<Piece> piece = Read_Piece(*library, c);
    ASSERT_TRUE(piece.has_value());
    int64_t outside = 0, painted = 0;
    for (int32_t y = 0; y < piece->Picture.Height; ++y) {
      for (int32_t x = 0; x < piece->Picture.Width; ++x) {
        if (Inside(outline, c.Left + x + 0.5, c.Top + y + 0.5)) continue;
        ++outside;
        painted += !piece->Green(x, y);
      }
    }
    EXPECT_EQ(painted, 0) << "of " << outside << " pixels outside the outline";
  }
}

// Siblings: one layout places both skins and the windows have one shape, so
// each piece of the dialog has the manager's size and the manager's
// transparent pixels (for the ball, its corner colour); its painted pixels
// are the dialog's own. (The exit control's look under the pointer keeps the
// manager's red X, so only its steel differs: a third of that piece.)
TEST(Dialog_Assets, Dialog_Skin_Is_The_Manager_Shape_In_Its_Own_Colours) {
  const auto library = Open_Library();
  const auto manager = Open_Manager_Module();
  ASSERT_NE(library, nullptr);
  ASSERT_NE(manager, nullptr);
  for (const Piece_Case& c : Piece_Cases()) {
    SCOPED_TRACE(c.Name);
    const std::optional<Piece> mine = Read_Piece(*library, c);
    const std::optional<Piece> theirs = Read_Piece(*manager, c);
    ASSERT_TRUE(mine.has_value() && theirs.has_value());
    ASSERT_EQ(mine->Picture.Width, theirs->Picture.Width);
    ASSERT_EQ(mine->Picture.Height, theirs->Picture.Height);
    const int32_t w = mine->Picture.Width, h = mine->Picture.Height;
    auto transparent = [&](const Piece& piece, int32_t x, int32_t y) {
      if (c.Name != "Ball_Shato") return piece.Green(x, y);
      const uint8_t *p = piece.At(x, y), *key = piece.At(0, h - 1);
      return p[0] == key[0] && p[1] == key[1] && p[2] == key[2];
    };
    int64_t shape_differs = 0, painted = 0, colour_differs = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const bool clear = transparent(*mine, x, y);
        shape_differs += clear != transparent(*theirs, x, y);
        if (clear) continue;
        ++painted;
        const uint8_t *a = mine->At(x, y), *b = theirs->At(x, y);
        colour_differs += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
      }
    }
    EXPECT_EQ(shape_differs, 0);
    EXPECT_GT(painted, 0);
    EXPECT_GT(colour_differs, painted / 5) << "of " << painted << " painted pixels";
  }
}

}  // namespace
