// The asset loader's slot rules on the generated resource library: which
// skins a full-screen run loads from the built-in packs, the custom folder and
// the add-on packs, and the scan of installed packs.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/scene/Picture_Mirrors.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Bmp_File.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Resource_Module.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"
#include "tests/unit/Bmp_Variant_Writer.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Each test starts from the same state: a recording display installed, every variable reset, a
// fresh host holding the generated resource library, and an empty temporary install folder with
// Plugins/ and Custom/ under it, in full-screen mode. TearDown undoes all of it, so a test may
// call TearDown then SetUp to begin again, as the slot-rule loop does.
class Asset_Loading : public ::testing::Test {
 protected:
  std::string Folder;
  // Owned by the desktop once moved into Desktop_Use; the pointer stays valid until TearDown hands
  // the desktop nullptr.
  Null_Display* Display = nullptr;
  void SetUp() override {
    auto display = std::make_unique<Null_Display>();
    // Taken before the move, since the unique_ptr is empty afterwards.
    Display = display.get();
    Desktop_Use(std::move(display));
    Reset_All_Variables();
    Host = Host_State{};
    // GLOWSAVER_TREE must name the build tree that holds Plugins/ServiceFullSet.bioTarvik; a
    // failed ASSERT here only leaves SetUp, and the test body still runs.
    const char* tree = std::getenv("GLOWSAVER_TREE");
    ASSERT_NE(tree, nullptr);
    std::string error;
    Host.Resource_Library = Resource_Module::Open(std::string(tree) + "/Plugins/ServiceFullSet.bioTarvik", &error);
    ASSERT_TRUE(Host.Resource_Library) << error;
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char name[] = "/tmp/glowsaver-assets-XXXXXX";
    Folder = mkdtemp(name);
    // Each folder ends in '/', because later code appends file names directly, as in Custom_Folder
    // + name.
    All.Install_Folder = Folder + "/";
    All.Plugins_Folder = All.Install_Folder + "Plugins/";
    All.Custom_Folder = All.Install_Folder + "Custom/";
    All.Run_Mode_Fullscreen = True32;
  }
  void TearDown() override {
    // The decoded scene pictures, the host and the variables are cleared before the folders are
    // removed, so the next case or test loads from nothing.
    Loaded_Scene_Pictures() = Scene_Pictures{};
    Host = Host_State{};
    Reset_All_Variables();
    fs::remove_all(Folder);
    Remove_Process_Temp_Folder();
    Desktop_Use(nullptr);
  }
  // Counts the filled slots from slot 0 up to the first empty one. For example, if slots 0 to 3
  // are filled and slot 4 is empty, it gives 4, whatever later slots hold.
  int Loaded_Skins() const {
    int n = 0;
    while (n < static_cast<int>(All.Skin_Bitmaps.size()) && All.Skin_Bitmaps[n]) ++n;
    return n;
  }
};

TEST_F(Asset_Loading, Built_In_Packs_Load_Their_Skins_By_The_Slot_Rules) {
  struct Case {
    const char* Name;
    // Quantity_Before is the Skins_Quantity asked for, and Quantity_After is what the loader
    // settles on. For example, pack 1 asked for 16 settles on 18, and pack 6 asked for 99 is
    // capped at its 14.
    int Pack, Quantity_Before, Quantity_After;
  } cases[] = {
      {"pack 1, quantity 16: 17 skins plus the copy of skin 1", 1, 16, 18},
      {"pack 1, quantity 15: 15 skins plus the copy", 1, 15, 16},
      {"pack 6 holds 14 skins", 6, 99, 14},
      {"pack 3, quantity 5", 3, 5, 5},
  };
  for (const auto& c : cases) {
    // A fresh fixture for each case; the last case's TearDown is run again by GoogleTest after the
    // test.
    TearDown();
    SetUp();
    All.Current_Skins_Pack = c.Pack;
    All.Skins_Quantity = c.Quantity_Before;
    ASSERT_TRUE(Load_Assets()) << c.Name;
    EXPECT_EQ(All.Skins_Quantity, c.Quantity_After) << c.Name;
    EXPECT_EQ(Loaded_Skins(), c.Quantity_After) << c.Name;
    // Each skin is held at 32 bits per pixel, and its recorded width is the width it is shown at,
    // which is doubled when the skin is mirror-tiled.
    for (int i = 0; i < All.Skins_Quantity; ++i) {
      EXPECT_EQ(All.Skin_Bitmaps[i]->Bits_Per_Pixel, 32) << c.Name << " skin " << i;
      EXPECT_EQ(All.Skin_Widths[i], Shown_Width(*All.Skin_Bitmaps[i])) << c.Name;
    }
  }
}

TEST_F(Asset_Loading, Pack_1_Leaves_Skin_1_Untiled_And_Tiles_Its_Copy) {
  All.Current_Skins_Pack = 1;
  All.Skins_Quantity = 3;
  ASSERT_TRUE(Load_Assets());
  // Three asked plus the copy of skin 1 in slot 3.
  ASSERT_EQ(All.Skins_Quantity, 4);
  const Pixel_Picture& first = *All.Skin_Bitmaps[0];
  const Pixel_Picture& copy = *All.Skin_Bitmaps[3];
  EXPECT_FALSE(first.Stands_For_Mirror_Tile);
  EXPECT_TRUE(copy.Stands_For_Mirror_Tile) << "the copy of picture 01 is mirror-tiled";
  EXPECT_EQ(All.Skin_Widths[3], 2 * first.Width);
  // Slot 1 is tiled too, so in pack 1 only slot 0 keeps its own width.
  EXPECT_EQ(Shown_Width(*All.Skin_Bitmaps[1]), 2 * first.Width);
  // The copy's top-left quadrant is picture 01 itself: both wait as its JPEG.
  EXPECT_FALSE(first.Encoded_Jpeg.empty());
  // The copy holds the same encoded bytes, so neither is decoded until it is shown.
  EXPECT_EQ(copy.Encoded_Jpeg, first.Encoded_Jpeg);
}

TEST_F(Asset_Loading, A_Full_Screen_Run_Keeps_Decoded_Only_What_Its_First_Frame_Shows) {
  ASSERT_TRUE(Load_Assets());
  const Scene_Pictures& p = Loaded_Scene_Pictures();
  // StarBurst_Frame counts from 1, while the frame table counts from 0.
  const int frame = All.StarBurst_Frame - 1;
  for (const Pixel_Picture* shown : {p.Background.get(), p.StarBurst.get(), p.StarBurst_Frames[frame].get()}) {
    ASSERT_TRUE(shown);
    EXPECT_TRUE(Picture_Is_Valid(*shown) && shown->Width > 0);
    EXPECT_TRUE(shown->Encoded_Jpeg.empty());
  }
  // The rest waits as JPEG, with the size (and tiling) its pixels will have.
  for (const Pixel_Picture* waiting : {p.Blobs[4].get(), p.UFOs[0].get(), p.Help_Panel.get(),
                                       p.StarBurst_Frames[(frame + 1) % 9].get(), All.Skin_Bitmaps[2].get()}) {
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->Pixels.empty());
    // Decoding a waiting picture must give exactly the size already recorded for it, so code that
    // lays out by Width and Height is right before any decoding happens.
    auto decoded = Decode_Jpeg(waiting->Encoded_Jpeg, nullptr, 32);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width, waiting->Width);
    EXPECT_EQ(decoded->Height, waiting->Height);
  }
  // A waiting picture is already marked as mirror-tiled, matching the doubled size it was recorded
  // with.
  EXPECT_TRUE(p.Blobs[4]->Stands_For_Mirror_Tile);
  EXPECT_EQ(All.Help_Panel_Width, p.Help_Panel->Width);
}

TEST_F(Asset_Loading, Without_Random_Skins_Only_The_Start_Skin_Is_Loaded_And_Tiled) {
  All.Use_Random_Skins = False32;
  All.Start_Skin_Number = 40;
  ASSERT_TRUE(Load_Assets());
  EXPECT_EQ(All.Skins_Quantity, 1);
  EXPECT_EQ(Loaded_Skins(), 1);
  EXPECT_EQ(All.Progress_Step, 14);
  // Slot 0 holds start skin 40, tiled to twice its 256 pixels.
  EXPECT_EQ(All.Skin_Widths[0], 512) << "a 256 x 256 skin, mirror-tiled";
}

TEST_F(Asset_Loading, A_Custom_Folder_Of_Three_Pictures_Gives_Three_Skins) {
  All.Use_Custom_JPEG = True32;
  All.Skins_Quantity = 10;
  fs::create_directories(All.Custom_Folder);
  Pixel_Picture p;
  p.Width = 8;
  p.Height = 4;
  // Three bytes per pixel, every byte 77: 96 bytes for 8 by 4 pixels.
  p.Pixels.assign(8 * 4 * 3, 77);
  auto bmp = Bmp_Encode(p);
  for (const char* name : {"b.bmp", "a.BMP", "c.bmp"})
    std::ofstream(All.Custom_Folder + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), bmp.size());
  std::ofstream(All.Custom_Folder + "notes.txt") << "not a picture";
  ASSERT_TRUE(Load_Assets());
  // The three .bmp files count in either letter case and notes.txt is skipped, so the 10 asked for
  // drops to 3.
  EXPECT_EQ(All.Skins_Quantity, 3);
  EXPECT_EQ(Loaded_Skins(), 3);
  // With three skins the step is expected to be 100 / 4, that is 25.
  EXPECT_EQ(All.Progress_Step, 100 / 4);
  EXPECT_EQ(All.Skin_Widths[0], 16) << "custom skins are mirror-tiled with random skins on (from skin 1)";
}

// A custom picture in any layout a picture program writes is a skin; one
// that cannot be used says why: damaged bitmap data, or a file that is no
// regular file (refused at once, never waited for).
TEST_F(Asset_Loading, A_Custom_Picture_Loads_In_Any_Bitmap_Layout_Or_Says_Why_Not) {
  All.Use_Custom_JPEG = True32;
  fs::create_directories(All.Custom_Folder);
  const std::string path = All.Custom_Folder + "texx_01.bmp";
  // A 9 by 5 picture whose 45 pixels all use palette entry 3 of four.
  bmp_variant::Picture rle{9, 5, std::vector<uint32_t>(45, 3), {{0, 0, 0}, {9, 9, 9}, {50, 60, 70}, {1, 2, 3}}};
  struct Case {
    const char* Name;
    std::function<void()> Make;
    std::string Box;  // "" when the picture loads
  } cases[] = {
      {"a run-length compressed 4-bit bitmap",
       [&] {
         Write_File_Atomically(path, bmp_variant::Write(rle, {4, bmp_variant::Rle4, false, 40, {}}), nullptr);
       },
       ""},
      {"a 16-bit bitmap",
       [&] {
         bmp_variant::Picture p{9, 5, std::vector<uint32_t>(45, 0x7FFF), {}};
         Write_File_Atomically(path, bmp_variant::Write(p, {16, bmp_variant::Rgb, false, 40, {}}), nullptr);
       },
       ""},
      {"a damaged bitmap", [&] { Write_File_Atomically(path, "BM not really a bitmap at all, only words", nullptr); },
       "Bitmap image is not valid: " + path},
      {"a named pipe", [&] { mkfifo(path.c_str(), 0644); },
       "Cannot read " + path + ": a named pipe, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case leaves a file or a pipe at the path, and mkfifo would fail on an existing name;
    // the boxes are cleared so only this case's message is counted.
    fs::remove(path);
    Display->Boxes.clear();
    All.Skins_Quantity = 10;
    c.Make();
    bool loaded = false;
    // Opening a named pipe with no writer could block, so the load must end within the limit.
    ASSERT_TRUE(Returns_Within([&] { loaded = Load_Assets(); }, path)) << "the loader waited for a writer";
    EXPECT_EQ(loaded, c.Box.empty());
    if (c.Box.empty()) {
      EXPECT_TRUE(Display->Boxes.empty());
      // One usable picture gives one skin, down from the 10 asked for.
      EXPECT_EQ(All.Skins_Quantity, 1);
    } else {
      ASSERT_EQ(Display->Boxes.size(), 1u);
      EXPECT_EQ(Display->Boxes[0].Text, c.Box);
    }
  }
}

TEST_F(Asset_Loading, The_Scan_Knows_Packs_By_Their_Exact_Names_Only) {
  fs::create_directories(All.Plugins_Folder);
  const std::string known = All.Known_Pack_Files[1];
  std::string other_case = known;
  // Only the first letter's case differs from the known name.
  other_case[0] = static_cast<char>(std::tolower(other_case[0]));
  for (const std::string& name : {known, other_case, std::string("Someone Else 3D.dtexx")})
    std::ofstream(All.Plugins_Folder + name) << "x";
  EXPECT_TRUE(Scan_Skin_Packs());
  // Only the exact known name counts; the lowered copy and the unknown pack are ignored.
  EXPECT_EQ(All.Skin_Packs_Installed, 1);
  EXPECT_EQ(All.Skin_Packs_Count, 1);
  EXPECT_EQ(All.Installed_Pack_Files[0], known);
  // The size comes from the known table's row 1, not from the one-byte file.
  EXPECT_EQ(All.Installed_Pack_Sizes[0], All.Known_Pack_Sizes[1]);
  EXPECT_EQ(All.Skin_Pack_Files[0], known);
}

TEST_F(Asset_Loading, Add_On_Packs_Are_Fitted_To_384) {
  const char* tree = std::getenv("GLOWSAVER_TREE");
  fs::create_directories(All.Plugins_Folder);
  int row = -1;
  // Copies the first of the ten known packs that the build tree holds, and keeps its row to
  // compare the quantity against.
  for (int k = 0; k < 10; ++k)
    if (fs::exists(std::string(tree) + "/Plugins/" + All.Known_Pack_Files[k])) {
      row = k;
      fs::copy_file(std::string(tree) + "/Plugins/" + All.Known_Pack_Files[k],
                    All.Plugins_Folder + All.Known_Pack_Files[k]);
      break;
    }
  ASSERT_GE(row, 0) << "the generator writes add-on packs";
  ASSERT_TRUE(Scan_Skin_Packs());
  // Set after the scan, so the load takes its skins from the installed pack.
  All.Skin_Packs_Found = True32;
  All.Skin_Packs_Selected = True32;
  All.Use_Random_Skins = False32;
  ASSERT_TRUE(Load_Assets());
  EXPECT_EQ(All.Skins_Quantity, All.Known_Pack_Sizes[row]);
  EXPECT_EQ(All.Progress_Step, 1);
  for (int i = 0; i < All.Skins_Quantity; ++i) {
    // Every add-on skin is fitted within 384 by 384.
    EXPECT_LE(All.Skin_Widths[i], 384);
    EXPECT_LE(All.Skin_Heights[i], 384);
  }
}

TEST_F(Asset_Loading, Preview_Loads_One_Skin_And_Fits_The_Small_Pictures) {
  // A preview instead of full screen.
  All.Run_Mode_Fullscreen = False32;
  All.Run_Mode_Preview = True32;
  ASSERT_TRUE(Load_Assets());
  EXPECT_EQ(All.Skins_Quantity, 1);
  EXPECT_EQ(Loaded_Skins(), 1);
  Scene_Pictures& p = Loaded_Scene_Pictures();
  EXPECT_FALSE(p.Background) << "no background outside full screen";
  ASSERT_TRUE(p.Blobs[0]);
  EXPECT_LE(p.Blobs[0]->Width, 128);
  // Only the first blob picture is loaded in a preview.
  EXPECT_FALSE(p.Blobs[1]);
  ASSERT_TRUE(p.StarBurst);
  EXPECT_LE(p.StarBurst->Width, 256);
  EXPECT_EQ(All.StarBurst_Frame, 1);
  // The shape files 1 and 2 are written to disk for a preview.
  EXPECT_TRUE(File_Exists(Shape_File_Path(1)));
  EXPECT_TRUE(File_Exists(Shape_File_Path(2)));
}

}  // namespace
