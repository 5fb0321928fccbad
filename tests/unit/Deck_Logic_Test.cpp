// The manager's arithmetic: entry keys, folders, the command line,
// thumbnails, the Sys info figures, the order address and the filter on
// catalogue stems. (The frame's layout and opening animation are tested
// with the frame, in Skin_Frame_Test.)
#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Deck_Catalogue.h"
#include "saverdeck/Deck_Pictures.h"
#include "saverdeck/Deck_Startup.h"

#include <gtest/gtest.h>

#include "../e2e/Flat_Jpeg.h"
#include "Unit_Test_Support.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_System_Info.h"
#include "saverdeck/Deck_Controls.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

// Only values below 10 get a leading zero, and three-digit values pass through unchanged: 9 gives
// "09" and 100 gives "100".
TEST(Deck_Catalogue, Two_Digits_Pads_Only_Single_Digits) {
  const std::pair<uint8_t, const char*> cases[] = {{0, "00"},  {9, "09"},    {10, "10"},
                                                   {99, "99"}, {100, "100"}, {255, "255"}};
  // The int{n} cast prints the uint8_t as a number in a failure message, since streaming a uint8_t
  // prints it as a character.
  for (const auto& [n, text] : cases) EXPECT_EQ(Two_Digits(n), text) << int{n};
}

// Every folder is built from the install path by appending "data/" and then one more folder name.
TEST(Deck_Startup, Folders_From_The_Key_Store_Value_Or_The_User_Default) {
  // An empty key store value falls back to the user default, which is used exactly as given,
  // trailing slash included.
  const Deck_Folders none = Derive_Deck_Folders("", "/home/u/.local/share/Tarvik/RovoduRazoze ZIZEZIV/");
  EXPECT_EQ(none.Install_Path, "/home/u/.local/share/Tarvik/RovoduRazoze ZIZEZIV/");
  EXPECT_EQ(none.Screens_Path, "/home/u/.local/share/Tarvik/RovoduRazoze ZIZEZIV/data/screens/");
  const Deck_Folders plain = Derive_Deck_Folders("/apps/deck", "/default/");
  EXPECT_EQ(plain.Install_Path, "/apps/deck/");
  EXPECT_EQ(plain.Data_Path, "/apps/deck/data/");
  EXPECT_EQ(plain.Stub_Path, "/apps/deck/data/stub/");
  EXPECT_EQ(plain.Txt_Path, "/apps/deck/data/txt/");
  // A slash is appended without checking the value, so a value that already ends in one gets a
  // doubled slash.
  EXPECT_EQ(Derive_Deck_Folders("/apps/deck/", "/default/").Install_Path, "/apps/deck//");
}

// The mode comes from the last character of the first argument, ignoring case: "xp" and "pp"
// preview, but "px" does not. A host window counts only if it is a number the parser accepts:
// "abc", "-5" and "99999999999" are dropped, but the mode stays. Help or version anywhere
// overrides every other argument, and an unknown "--" switch is refused only when no help follows.
TEST(Deck_Startup, Command_Line_Table) {
  struct Case {
    std::vector<std::string> Args;
    Deck_Mode Mode;
    int64_t Host;
    bool Host_Given;
  };
  const Case cases[] = {
      {{"/p", "1234"}, Deck_Mode::Preview, 1234, true},
      {{"-P", "1234"}, Deck_Mode::Preview, 1234, true},
      {{"p", "1234"}, Deck_Mode::Preview, 1234, true},
      {{"xp", "1234"}, Deck_Mode::Preview, 1234, true},
      {{"/p"}, Deck_Mode::Preview, 0, false},
      {{"/p", "abc"}, Deck_Mode::Preview, 0, false},
      {{"/p", "-5"}, Deck_Mode::Preview, 0, false},
      {{"/p", "99999999999"}, Deck_Mode::Preview, 0, false},
      {{"/s"}, Deck_Mode::Manager, 0, false},
      {{"/c", "77"}, Deck_Mode::Manager, 77, true},
      {{"pp"}, Deck_Mode::Preview, 0, false},
      {{"px"}, Deck_Mode::Manager, 0, false},
      {{}, Deck_Mode::Manager, 0, false},
      // The conventions of every program: help and version win over the rest.
      {{"--help"}, Deck_Mode::Help, 0, false},
      {{"-h"}, Deck_Mode::Help, 0, false},
      {{"/p", "1234", "--help"}, Deck_Mode::Help, 0, false},
      {{"--version"}, Deck_Mode::Version, 0, false},
      {{"--bogus", "--help"}, Deck_Mode::Help, 0, false},
      {{"--bogus"}, Deck_Mode::Refused, 0, false},
      {{"/p", "--1234"}, Deck_Mode::Refused, 0, false},
  };
  for (const auto& c : cases) {
    // An empty argument list has no first element, so the trace falls back to a fixed label
    // instead of indexing.
    SCOPED_TRACE(c.Args.empty() ? std::string("no argument") : c.Args[0]);
    const Deck_Command_Line line = Parse_Deck_Command_Line(c.Args);
    EXPECT_EQ(line.Mode, c.Mode);
    EXPECT_EQ(line.Host_Window, c.Host);
    EXPECT_EQ(line.Host_Given, c.Host_Given);
    // Refused_Switch is filled exactly when the mode is Refused and stays empty for every other
    // mode.
    EXPECT_EQ(line.Refused_Switch.empty(), c.Mode != Deck_Mode::Refused);
  }
}

TEST(Deck_Pictures, Shrink_Bitmap_Stretches_Large_Pictures_And_Keeps_Small_Ones) {
  Pixel_Picture big;
  big.Width = 1600;
  big.Height = 1200;
  // The buffer holds three bytes per pixel in blue, green, red order, with no row padding.
  big.Pixels.resize(1600 * 1200 * 3);
  // The left half blue, the right half red (BGR).
  for (int y = 0; y < 1200; ++y)
    for (int x = 0; x < 1600; ++x) big.Pixels[(y * 1600 + x) * 3 + (x < 800 ? 0 : 2)] = 255;
  // The 4:3 picture goes into a 5:4 box and comes out at exactly 200 x 160, so the aspect is not
  // kept.
  const Pixel_Picture thumb = Shrink_Bitmap(200, 160, big);
  ASSERT_EQ(thumb.Width, 200);
  ASSERT_EQ(thumb.Height, 160);
  EXPECT_EQ(thumb.Bits_Per_Pixel, 24);
  // Column 99 of 200 is the last one of the left half: at 8 source columns per thumbnail column it
  // samples source columns 792 to 799, all below 800, so byte 0 (blue) is 255.
  EXPECT_EQ(thumb.Pixels[(80 * 200 + 99) * 3], 255) << "left half blue";
  // Column 100 maps to source column 800 onward, so byte 2 (red) is set.
  EXPECT_EQ(thumb.Pixels[(80 * 200 + 100) * 3 + 2], 255) << "right half red";

  Pixel_Picture small;
  small.Width = 150;
  small.Height = 100;
  small.Pixels.assign(150 * 100 * 3, 7);
  // A picture that fits within the box in both sides is returned as it is, with the same size and
  // bytes.
  const Pixel_Picture kept = Shrink_Bitmap(200, 160, small);
  EXPECT_EQ(kept.Width, 150);
  EXPECT_EQ(kept.Height, 100);
  EXPECT_EQ(kept.Pixels, small.Pixels);
  // Too wide only: stretched to the box all the same.
  small.Width = 300;
  small.Height = 50;
  // Proportional scaling would give 200 x 33. Height 160 shows that a picture too large in one
  // side only is still stretched to fill the whole box.
  EXPECT_EQ(Shrink_Bitmap(200, 160, small).Height, 160);
}

// The span borrows the string's storage, so the string must outlive every use of the span.
std::span<const uint8_t> Bytes_Of(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The decoder picks the smallest scale in eighths whose result still covers the fit box. For
// example, 1600 x 1200 at 1/8 gives 200 x 150, too short for 160, so 2/8 gives 400 x 300. For 1200
// x 900, 2/8 gives 225 rows, under 240, so 3/8 gives 450 x 337.5, rounded up to 338. A picture
// never goes above 8/8.
TEST(Deck_Pictures, Screenshots_Are_Decoded_Only_As_Large_As_They_Are_Shown) {
  struct Case {
    const char* Name;
    int Width, Height;  // of the file
    int Fit_Width, Fit_Height;
    int Decoded_Width, Decoded_Height;
  } cases[] = {
      {"a 9400 x 9400 picture on the TV-out panel: an eighth", 9400, 9400, 285, 240, 1175, 1175},
      {"a 1600 x 1200 thumbnail: a quarter, still covering 200 x 160", 1600, 1200, 200, 160, 400, 300},
      {"1200 x 900 on the panel: three eighths, rounded up", 1200, 900, 285, 240, 450, 338},
      {"a picture of the shown size stays as it is", 285, 240, 285, 240, 285, 240},
      {"a small picture is not enlarged", 150, 100, 200, 160, 150, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The flat colour is red 200, green 40, blue 90, which the checks below read back in blue,
    // green, red order.
    const std::string jpeg = Flat_Jpeg(c.Width, c.Height, 200, 40, 90);
    std::string error;
    const auto picture = Decode_Jpeg_Scaled(Bytes_Of(jpeg), c.Fit_Width, c.Fit_Height, &error);
    ASSERT_TRUE(picture) << error;
    EXPECT_EQ(picture->Width, c.Decoded_Width);
    EXPECT_EQ(picture->Height, c.Decoded_Height);
    EXPECT_EQ(picture->Bits_Per_Pixel, 24);
    // The buffer must be exactly width x height x 3 bytes, so no padding or alpha byte is allowed.
    ASSERT_EQ(picture->Pixels.size(), size_t(c.Decoded_Width) * c.Decoded_Height * 3);
    // The colour survives the scaling (blue, green, red; a JPEG's tolerance).
    const size_t middle = (size_t(c.Decoded_Height / 2) * c.Decoded_Width + c.Decoded_Width / 2) * 3;
    // A tolerance of 12 allows for JPEG loss, while still catching swapped channels.
    EXPECT_NEAR(picture->Pixels[middle], 90, 12);
    EXPECT_NEAR(picture->Pixels[middle + 1], 40, 12);
    EXPECT_NEAR(picture->Pixels[middle + 2], 200, 12);
  }
}

TEST(Deck_Pictures, A_Tiny_Picture_Shown_At_Its_Own_Size_Is_Decoded_At_Full_Scale) {
  // Below 8 pixels a side a smaller scale can round up to the same size
  // (2/8 of 1 pixel is 1 pixel): that picture must still be decoded at full
  // scale, as the plain decoder does, not by the coarser scaled transform.
  for (const int side : {1, 2, 3, 7}) {
    SCOPED_TRACE(side);
    std::vector<uint8_t> row;
    // Neighbouring pixels differ in red and green, so any blending by a coarser transform would
    // change the bytes compared below.
    for (int x = 0; x < side; ++x) row.insert(row.end(), {uint8_t(250 - 60 * (x % 2)), uint8_t(40 * x), 30});
    const std::string jpeg = Row_Jpeg(side, side, row, 90);
    std::string error;
    const auto scaled = Decode_Jpeg_Scaled(Bytes_Of(jpeg), side, side, &error);
    ASSERT_TRUE(scaled) << error;
    const auto full = Decode_Jpeg(Bytes_Of(jpeg), &error);
    ASSERT_TRUE(full) << error;
    // The result must be byte for byte the same as the plain full decode, not merely close.
    EXPECT_EQ(scaled->Pixels, full->Pixels);
    // Eight eighths means full scale when the shown size equals the file size.
    EXPECT_EQ(Jpeg_Scale_Eighths(side, side, side, side), 8);
  }
}

TEST(Deck_Pictures, Screenshots_Too_Costly_Or_Damaged_Are_Refused_With_A_Reason) {
  const std::string huge = Flat_Jpeg(9400, 9400, 10, 10, 10);
  const std::string progressive = Flat_Jpeg(2000, 2000, 10, 10, 10, 50, true);
  Jpeg_Scaled_Limits few_pixels;
  // At the smallest scale, 9400 / 8 = 1175, and 1175 x 1175 = 1,380,625 pixels. That is past this
  // cap of 1,000,000, so no scale is left and the file is refused.
  few_pixels.Max_Pixels = 1000000;
  Jpeg_Scaled_Limits little_memory;
  // A 1 MiB working budget is too small for the progressive 2000 x 2000 file, which the default
  // limits do allow.
  little_memory.Max_Work_Bytes = 1u << 20;
  struct Case {
    const char* Name;
    std::string Bytes;
    Jpeg_Scaled_Limits Limits;
    const char* Why;    // empty: decoded
    Jpeg_Refusal Kind;  // what a caller that words its own message is told
  } cases[] = {
      {"even an eighth is past the pixel cap", huge, few_pixels, "too large to show", Jpeg_Refusal::Too_Large},
      {"a progressive file needing more working memory than allowed", progressive, little_memory, "working memory",
       Jpeg_Refusal::Work_Memory},
      {"the same file within the default limits", progressive, {}, "", Jpeg_Refusal::None},
      {"a file cut off half-way", huge.substr(0, huge.size() / 2), {}, "damaged picture data", Jpeg_Refusal::Damaged},
      {"no JPEG at all", "not a picture", {}, "not a readable JPEG header", Jpeg_Refusal::Not_Jpeg},
      {"no data", "", {}, "no data", Jpeg_Refusal::Not_Jpeg},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    // Kind starts at a wrong value, so the check below proves the decoder sets it in every case,
    // including None on success.
    Jpeg_Refusal kind = Jpeg_Refusal::Damaged;
    const auto picture = Decode_Jpeg_Scaled(Bytes_Of(c.Bytes), 285, 240, &error, c.Limits, &kind);
    // A picture is expected only for cases whose reason is empty.
    EXPECT_EQ(picture.has_value(), std::string(c.Why).empty()) << error;
    // An empty reason is found at position 0, so this check passes for the decoded case whatever
    // the error text is.
    EXPECT_NE(error.find(c.Why), std::string::npos) << error;
    EXPECT_EQ(kind, c.Kind);
  }
  // Through the manager's own reader: the file's reason names the file.
  Scratch_Folder folder;
  const std::string path = folder.Path + "/cut.jpg";
  // The first 200 bytes of the large file make a cut-off JPEG on disk.
  ASSERT_TRUE(Write_File_Atomically(path, huge.substr(0, 200), nullptr));
  std::string why;
  EXPECT_FALSE(Load_Screenshot(path, 200, 160, &why));
  // The reason must begin with the file's path, so that the message names the file.
  EXPECT_EQ(why.find(path), 0u) << why;
}

TEST(Deck_Catalogue, The_Manager_Names_Only_What_Is_There) {
  // The empty list names the update button by its caption as it reads.
  std::string caption = Get_Update_Caption;
  // The caption holds line breaks, which are turned into blanks before it is compared and quoted.
  std::replace(caption.begin(), caption.end(), '\n', ' ');
  EXPECT_EQ(caption, "Update Manager from Tarvik Server");
  EXPECT_NE(Empty_Catalogue_Line().find("Press \"" + caption + "\""), std::string::npos) << Empty_Catalogue_Line();
  // Video memory is told only where the renderer has some of its own.
  struct Case {
    const char* Name;
    unsigned int Mb;
    bool Accelerated, Unified;
    const char* Shown;
  } cases[] = {
      {"a card with 256 MiB of its own", 256, true, false, "268 Mb"},
      {"the software renderer reporting the machine's memory", 24104, false, true, "shared"},
      {"a graphics unit sharing the machine's memory", 1536, true, true, "shared"},
  };
  // A card with 256 MiB has 256 x 1,048,576 = 268,435,456 bytes, which shows in decimal megabytes
  // as "268 Mb". A renderer that is not accelerated, or that shares the machine's memory, shows
  // "shared".
  for (const Case& c : cases)
    EXPECT_EQ(Video_Memory_Text(Mesa_Dedicated_Video_Memory_Bytes(c.Mb, c.Accelerated, c.Unified)), c.Shown) << c.Name;
  EXPECT_EQ(Video_Memory_Text(0), "shared") << "no answer at all";
}

TEST(Deck_Catalogue, Sys_Info_Figures_And_The_Order_Address) {
  // Labels divide by 1,000,000 and drop the remainder: 2,147,483,648 bytes gives 2147.
  EXPECT_EQ(Megabytes_Label(2147483648ull), "2147 Mb");
  EXPECT_EQ(Megabytes_Label(268435456ull), "268 Mb");
  const std::string address = Order_Address("4711", "aqua-deck");
  EXPECT_TRUE(address.starts_with("https://"));
  const std::string tail =
      "/softsell/nph-softsell.cgi?item=4711&vreferrer=aqua-deck-screensaver-(from-Tarvik-ScreenSaver-Manager)";
  EXPECT_TRUE(address.ends_with(tail)) << address;
  // The item and the stem are percent-encoded ('&' as %26, '=' as %3D, a blank as %20), while the
  // fixed tail keeps its parentheses and hyphens.
  EXPECT_TRUE(Order_Address("1&x=2", "my deck")
                  .ends_with("item=1%26x%3D2&vreferrer=my%20deck-screensaver-(from-"
                             "Tarvik-ScreenSaver-Manager)"));
}

TEST(Deck_Catalogue, Stems_That_Could_Leave_The_Data_Folders_Are_Refused) {
  const char* accepted[] = {"aqua-deck", "Ember_Reef 3D", "v1.2", "a"};
  // Stems may hold blanks, underscores, hyphens, digits and single dots.
  for (const char* stem : accepted) EXPECT_TRUE(Catalogue_Stem_Allowed(stem)) << stem;
  struct Case {
    std::string Stem;
    const char* Reason;
  };
  const Case refused[] = {
      {"", "empty"},
      {"../etc/passwd", "path separator"},
      {"a/b", "path separator"},
      {"a\\b", "path separator"},
      {"..", "\"..\""},
      {"a..b", "\"..\""},
      {".", "\".\""},
      {std::string("a\nb"), "control character"},
      {std::string("a\0b", 3), "control character"},
      {"a:b", "other than"},
      {"caf\xc3\xa9", "other than"},
      {std::string(201, 'a'), "longer than 200"},
  };
  for (const auto& c : refused) {
    std::string why;
    EXPECT_FALSE(Catalogue_Stem_Allowed(c.Stem, &why)) << c.Stem;
    EXPECT_NE(why.find(c.Reason), std::string::npos) << c.Stem << ": " << why;
  }
}

}  // namespace

namespace {

// Entries are matched across sections by their two-digit number, and lines end in CRLF. Heads 02
// and 04 hold separators and 05 is absent, so three of six entries are listed and three refusals
// are reported in number order.
TEST(Deck_Catalogue_File, Lists_Usable_Entries_And_Leaves_Out_Hostile_Stems) {
  Scratch_Folder folder;
  const std::string path = folder.Path + "/global.xml";
  Write_All(path,
            "[max_of_files]\r\nmax_num=$6\r\n[Year]\r\nLabel_Year=2026\r\n"
            "[headers]\r\nhead_01=aqua-deck\r\nhead_02=../../.config/autostart/x\r\nhead_03=night orbit\r\n"
            "head_04=a\\b\r\nhead_06=glow.tunnel\r\n"
            "[screensavers]\r\nname_01=Aqua Deck\r\n[orders]\r\nid_01=4711\r\n[downloads]\r\nfile_exe_01=aqua.sh\r\n");
  std::vector<std::string> refused;
  const Deck_Catalogue catalogue = Read_Catalogue(path, &refused);
  EXPECT_TRUE(catalogue.File_Found);
  // The count "$6" reads as 6, and the count, not the headers present, decides which numbers are
  // visited.
  EXPECT_EQ(catalogue.Entry_Count, 6);
  EXPECT_EQ(catalogue.Label_Year, "2026");
  ASSERT_EQ(catalogue.Entries.size(), 3u);
  EXPECT_EQ(catalogue.Entries[0].Head, "aqua-deck");
  EXPECT_EQ(catalogue.Entries[0].Name, "Aqua Deck");
  EXPECT_EQ(catalogue.Entries[0].Id, "4711");
  EXPECT_EQ(catalogue.Entries[0].File_Exe, "aqua.sh");
  // Entries keep their catalogue numbers, not their positions in the list.
  EXPECT_EQ(catalogue.Entries[1].Number, 3);
  EXPECT_EQ(catalogue.Entries[1].Head, "night orbit");
  EXPECT_EQ(catalogue.Entries[2].Number, 6);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(refused[0], "entry 02 left out: its stem (head_02) is refused: it holds a path separator");
  EXPECT_EQ(refused[2], "entry 05 left out: its stem (head_05) is refused: it is empty");

  // A missing file gives File_Found false and no entries, rather than an error.
  const Deck_Catalogue none = Read_Catalogue(folder.Path + "/missing.xml");
  EXPECT_FALSE(none.File_Found);
  EXPECT_TRUE(none.Entries.empty());
  Write_All(path, "[max_of_files]\r\nmax_num=300\r\n");
  // A count of 300 is capped at 255.
  EXPECT_EQ(Read_Catalogue(path).Entry_Count, 255);
}

// A catalogue file that is no catalogue (far larger than any, or a named
// pipe) lists nothing, says why, and is read without waiting.
TEST(Deck_Catalogue_File, A_File_Over_The_Cap_Or_No_Regular_File_Lists_Nothing_And_Says_Why) {
  Scratch_Folder folder;
  const std::string path = folder.Path + "/global.xml";
  std::string huge = "[max_of_files]\r\nmax_num=1\r\n[headers]\r\nhead_01=aqua-deck\r\n";
  while (huge.size() <= Catalogue_File_Max_Bytes) huge += "a=b\r\n";
  struct Case {
    const char* Name;
    std::function<void()> Make;
    std::string Why;
  } cases[] = {
      {"over the cap", [&] { Write_All(path, huge); },
       "larger than " + std::to_string(Catalogue_File_Max_Bytes) + " bytes"},
      {"a named pipe", [&] { mkfifo(path.c_str(), 0644); }, "a named pipe, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The path is removed first, because mkfifo fails on an existing path and the next case must
    // start from nothing.
    std::filesystem::remove(path);
    c.Make();
    // With or without a fallback head, an unread file yields one refusal and no entries.
    for (const char* missing_head : {static_cast<const char*>(nullptr), "fallback"}) {
      std::vector<std::string> refused;
      Deck_Catalogue catalogue;
      // The read runs inside Returns_Within, so that opening a pipe with no writer cannot hold the
      // test up.
      ASSERT_TRUE(Returns_Within([&] { catalogue = Read_Catalogue(path, &refused, missing_head); }, path));
      EXPECT_TRUE(catalogue.Entries.empty());
      ASSERT_EQ(refused.size(), 1u);
      // The refusal names the path and then the reason, after a fixed prefix.
      EXPECT_EQ(refused[0], "the catalogue is not read: " + path + ": " + c.Why);
    }
  }
}

}  // namespace
