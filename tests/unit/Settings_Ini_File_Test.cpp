// The private-profile reader and writer: numbers, flags, names without case,
// where writes land, and writes the system refuses.
#include "platform/Ini_File.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

namespace {

// Parsing accepts a sign followed by decimal digits, or by a 0x, 0X or $ prefix and hex digits.
// Anything else gives nullopt.
TEST(Ini_Integer, Decimal_Or_Hexadecimal_With_Sign_Else_Nothing) {
  struct Case {
    const char* Name;
    const char* Text;
    // nullopt means the text is refused.
    std::optional<int32_t> Value;
  } cases[] = {
      {"decimal", "42", 42},
      {"negative", "-20", -20},
      {"plus sign", "+7", 7},
      {"0x hexadecimal", "0x1F", 31},
      {"0X with lower digits", "0X1f", 31},
      {"$ hexadecimal", "$10", 16},
      {"negative hexadecimal", "-$10", -16},
      {"all 32 bits of hexadecimal", "$FFFFFFFF", -1},
      {"largest decimal", "2147483647", 2147483647},
      {"smallest decimal", "-2147483648", INT32_MIN},
      {"decimal beyond 32 bits", "2147483648", std::nullopt},
      {"hexadecimal beyond 32 bits", "0x100000000", std::nullopt},
      {"empty", "", std::nullopt},
      {"sign alone", "-", std::nullopt},
      {"0x alone", "0x", std::nullopt},
      {"$ alone", "$", std::nullopt},
      {"trailing letters", "12abc", std::nullopt},
      {"hexadecimal digits without a prefix", "1F", std::nullopt},
      {"space inside", "1 2", std::nullopt},
      {"decimal point", "1.5", std::nullopt},
  };
  // Each case's name is printed with any failure.
  for (const auto& c : cases) EXPECT_EQ(Ini_Parse_Integer(c.Text), c.Value) << c.Name;
}

class Ini_File_Test : public ::testing::Test {
 protected:
  Scratch_Folder Folder;
  // The file lives in the scratch folder; the name has no effect on parsing.
  std::string Path = Folder.Path + "/Config.navigator";
};

TEST_F(Ini_File_Test, Reads_Names_Without_Case_Values_Raw_And_The_First_Of_Twins) {
  // One file covers comment lines, CR LF and LF-only ends, padded keys and values, empty and
  // quoted values, an equals sign inside a value, twin keys, a repeated section in other case, and
  // a last line with no end.
  Write_All(Path,
            "; a comment line\r\n"
            "[Adjustment_Form_Section]\r\n"
            "CheckBox_NoMusic / Cheked or Not=1\r\n"
            "  Spaced Key  =  spaced value  \n"  // LF alone
            "Empty=\r\n"
            "Quoted=\"a b\"\r\n"
            "Path=/x/y=z.mp3\r\n"
            "Twin=first\r\n"
            "Twin=second\r\n"
            "[Other]\r\n"
            "Only_Other=7\r\n"
            "[adjustment_form_section]\r\n"
            "Late=1");  // no line end at all
  Ini_File ini(Path);
  struct Case {
    const char* Name;
    const char* Section;
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"exact names", "Adjustment_Form_Section", "CheckBox_NoMusic / Cheked or Not", "1"},
      {"section and key in other case", "ADJUSTMENT_FORM_SECTION", "checkbox_nomusic / CHEKED OR NOT", "1"},
      {"spaces around key and value are not part of them", "Adjustment_Form_Section", "Spaced Key", "spaced value"},
      {"a present empty value is empty, not the default", "Adjustment_Form_Section", "Empty", ""},
      {"a quoted value loses its quotes", "Adjustment_Form_Section", "Quoted", "a b"},
      {"an equals sign inside the value stays", "Adjustment_Form_Section", "Path", "/x/y=z.mp3"},
      {"the first of two equal keys counts", "Adjustment_Form_Section", "Twin", "first"},
      {"a key of another section is not seen", "Adjustment_Form_Section", "Only_Other", "default"},
      {"the first of two equal sections counts", "Adjustment_Form_Section", "Late", "default"},
      {"missing key", "Adjustment_Form_Section", "Nothing", "default"},
      {"missing section", "Nowhere", "CheckBox_NoMusic / Cheked or Not", "default"},
      {"a comment is no key", "Adjustment_Form_Section", "; a comment line", "default"},
  };
  // The default "default" tells a missing key apart from a present empty value.
  for (const auto& c : cases) EXPECT_EQ(ini.Read_String(c.Section, c.Key, "default"), c.Expected) << c.Name;
}

TEST_F(Ini_File_Test, Integers_And_The_Two_Kinds_Of_Flag) {
  // One section holds the numbers, hex forms, an unparsable value and an empty value.
  Write_All(Path, "[S]\r\nTwo=2\r\nOne=1\r\nZero=0\r\nMinus=-1\r\nHex=0x10\r\nDollar=$ff\r\nBad=12abc\r\nEmpty=\r\n");
  Ini_File ini(Path);
  struct Case {
    const char* Name;
    const char* Key;
    int32_t Default;
    int32_t Integer;
    bool Check, Bool;
  } cases[] = {
      {"2: a bool key is true, a check key false", "Two", 0, 2, false, true},
      {"1: both true", "One", 0, 1, true, true},
      {"0: both false", "Zero", 1, 0, false, false},
      {"-1: bool true, check false", "Minus", 0, -1, false, true},
      {"0x hexadecimal", "Hex", 0, 16, false, true},
      {"$ hexadecimal", "Dollar", 0, 255, false, true},
      {"unparsable: the default", "Bad", 1, 1, true, true},
      {"empty: the default", "Empty", 0, 0, false, false},
      {"missing, default 1", "Missing", 1, 1, true, true},
      {"missing, default 0", "Missing", 0, 0, false, false},
  };
  for (const auto& c : cases) {
    // All three readers are asked for the same key. Read_Check is true only for exactly 1, while
    // Read_Bool is true for any nonzero value, 2 and -1 included.
    EXPECT_EQ(ini.Read_Integer("S", c.Key, c.Default), c.Integer) << c.Name;
    EXPECT_EQ(ini.Read_Check("S", c.Key, c.Default), c.Check) << c.Name;
    // Read_Bool gets the default as a bool, so default 1 becomes true.
    EXPECT_EQ(ini.Read_Bool("S", c.Key, c.Default != 0), c.Bool) << c.Name;
  }
}

TEST_F(Ini_File_Test, New_Keys_End_Their_Section_New_Sections_End_The_File_Old_Keys_Stay_Put) {
  // The file has LF-only ends and a blank line between sections A and B.
  Write_All(Path, "[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  Ini_File ini(Path);
  // "a" finds section A without case, and the new key goes after y but before the blank line.
  ini.Write_Integer("a", "new", -4);                          // end of section A, before its blank line
  ini.Write_String("A", "X", "9");                            // in place, spelled as the file spells it
  ini.Write_Bool("B", "flag", true);                          // end of B, which ends the file
  ini.Write_Bool("C", "off", false);                          // new section at the end
  ini.Write_String("C", "path", "/a b/c.mp3\r\n[Injected]");  // a value ends at its line break
  // nullptr means the caller does not want the reason for a failure.
  ASSERT_TRUE(ini.Write_Back(nullptr));
  // The whole file comes back with CR LF ends; the blank line and the old keys' order are kept.
  EXPECT_EQ(Read_All(Path),
            "[A]\r\nx=9\r\ny=2\r\nnew=-4\r\n\r\n[B]\r\nz=3\r\nflag=1\r\n[C]\r\noff=0\r\npath=/a b/c.mp3\r\n");
}

TEST_F(Ini_File_Test, Reads_See_The_Writes_Made_Before_Them) {
  Write_All(Path, "[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  struct Case {
    const char* Name;
    std::function<void(Ini_File&)> Edit;
    const char* Section;
    const char* Key;
    const char* Expected;  // Read_String with the default "default"
  } cases[] = {
      {"a key changed in place", [](Ini_File& ini) { ini.Write_String("A", "x", "9"); }, "A", "X", "9"},
      {"a key added to its section", [](Ini_File& ini) { ini.Write_Integer("A", "z", 5); }, "a", "Z", "5"},
      {"a new section and key", [](Ini_File& ini) { ini.Write_Bool("C", "on", true); }, "c", "ON", "1"},
      {"a key added before the next section's keys", [](Ini_File& ini) { ini.Write_String("A", "y", "from A"); }, "B",
       "y", "2"},
      {"a value that looks like a header stays a value", [](Ini_File& ini) { ini.Write_String("A", "x", "[B]"); }, "A",
       "x", "[B]"},
      {"an erased section is gone with its keys", [](Ini_File& ini) { ini.Erase_Section("a"); }, "A", "x", "default"},
      {"the section after an erased one keeps its keys", [](Ini_File& ini) { ini.Erase_Section("A"); }, "B", "y", "2"},
      {"a section written again after its erasure",
       [](Ini_File& ini) {
         ini.Erase_Section("B");
         ini.Write_String("B", "y", "back");
       },
       "B", "y", "back"},
  };
  // Each case opens a fresh Ini_File on the unchanged file. No case calls Write_Back, so the edits
  // stay in memory and the read sees them there.
  for (const auto& c : cases) {
    Ini_File ini(Path);
    c.Edit(ini);
    EXPECT_EQ(ini.Read_String(c.Section, c.Key, "default"), c.Expected) << c.Name;
  }
}

TEST_F(Ini_File_Test, Erase_Section_Removes_Every_Section_Of_That_Name_With_Its_Keys) {
  // Two sections differ only in case, and a blank line follows the first of them.
  Write_All(Path, "[Keep]\r\nk=1\r\n[Gone]\r\ng=1\r\n\r\n[Keep2]\r\nk2=2\r\n[GONE]\r\ng=2\r\n");
  Ini_File ini(Path);
  ini.Erase_Section("gone");
  EXPECT_FALSE(ini.Section_Exists("Gone"));
  // Text is the in-memory file. The blank line after [Gone] went with that section.
  EXPECT_EQ(ini.Text(), "[Keep]\r\nk=1\r\n[Keep2]\r\nk2=2\r\n");
}

TEST_F(Ini_File_Test, A_Refused_Write_Leaves_The_File_As_It_Was) {
  const std::string old_text = "[S]\r\nkey=old\r\n";
  struct Case {
    const char* Name;
    std::string Path;
    std::function<void(const std::string&)> Prepare;
    bool Old_File;  // an old file exists and must survive byte for byte
  } cases[] = {
      {"the file's folder is a regular file", Folder.Path + "/blocker/Config.navigator",
       [&](const std::string&) { Write_All(Folder.Path + "/blocker", "x"); }, false},
      {"a read-only file", Folder.Path + "/readonly.ini",
       [&](const std::string& p) {
         Write_All(p, old_text);
         // Mode 0444 leaves the file readable but refuses writing.
         chmod(p.c_str(), 0444);
       },
       true},
      {"a folder where the file should be", Folder.Path + "/folder.ini",
       [&](const std::string& p) { std::filesystem::create_directory(p); }, false},
  };
  for (const auto& c : cases) {
    // Each case prepares its path, then edits and tries to write back.
    c.Prepare(c.Path);
    Ini_File ini(c.Path);
    ini.Write_String("S", "key", "new");
    std::string reason;
    EXPECT_FALSE(ini.Write_Back(&reason)) << c.Name;
    // A refused write always explains itself in the reason.
    EXPECT_FALSE(reason.empty()) << c.Name;
    if (c.Old_File) {
      // The read-only case's old bytes must be unchanged.
      EXPECT_EQ(Read_All(c.Path), old_text) << c.Name;
    }
    // The user's error text is built from the path alone.
    EXPECT_EQ(Ini_Write_Error_Text(c.Path), "Unable to write to " + c.Path) << c.Name;
  }
  // The folder standing where the file should be is not removed or replaced.
  EXPECT_TRUE(std::filesystem::is_directory(Folder.Path + "/folder.ini")) << "the folder is left alone";
}

TEST_F(Ini_File_Test, Cr_Alone_Lf_Alone_And_Cr_Lf_End_Lines_And_A_Byte_Order_Mark_Is_Skipped) {
  struct Case {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"CR LF", "[S]\r\nk=1\r\n[T]\r\nt=2\r\n"},
      {"LF alone", "[S]\nk=1\n[T]\nt=2\n"},
      {"CR alone", "[S]\rk=1\r[T]\rt=2\r"},
      {"all three, no end at the end", "[S]\r\nk=1\r[T]\nt=2"},
      {"a byte-order mark first", "\xEF\xBB\xBF[S]\r\nk=1\r\n[T]\r\nt=2\r\n"},
      {"a byte-order mark and CR alone", "\xEF\xBB\xBF[S]\rk=1\r[T]\rt=2\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Write_All(Path, c.Bytes);
    Ini_File ini(Path);
    EXPECT_EQ(ini.Read_String("S", "k", "missing"), "1");
    EXPECT_EQ(ini.Read_String("T", "t", "missing"), "2");
    // The first section is found again: no second copy of it is appended,
    // and the mark the file began with stays where it was.
    ini.Write_Integer("S", "k", 3);
    // The byte-order mark is expected back only when the file began with it.
    const std::string mark = c.Bytes.starts_with("\xEF\xBB\xBF") ? "\xEF\xBB\xBF" : "";
    // After a write, lines end in CR LF whatever endings the file had, and [S] is changed in place
    // rather than added again.
    EXPECT_EQ(ini.Text(), mark + "[S]\r\nk=3\r\n[T]\r\nt=2\r\n");
  }
}

TEST_F(Ini_File_Test, Files_That_Are_No_Settings_File_Read_As_Empty_And_Are_Never_Replaced) {
  std::string many_pairs;
  while (many_pairs.size() <= Ini_File_Max_Bytes) many_pairs += "a=b\r\n";
  struct Case {
    const char* Name;
    std::function<void(const std::string&)> Make;
    const char* Why;
  } cases[] = {
      {"a file of empty lines over the cap",
       [](const std::string& p) { Write_All(p, std::string(Ini_File_Max_Bytes + 1, '\n')); },
       "larger than 1048576 bytes"},
      {"a file of key lines over the cap", [&](const std::string& p) { Write_All(p, many_pairs); },
       "larger than 1048576 bytes"},
      {"a named pipe", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "a named pipe, not a regular file"},
      {"a link to an endless device", [](const std::string& p) { symlink("/dev/zero", p.c_str()); },
       "a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Path);
    c.Make(Path);
    // symlink_status reports the path itself, so a link is seen as a link, not as what it leads
    // to.
    const auto before = std::filesystem::symlink_status(Path).type();
    // Only a regular file is read back. A pipe could block a reader, and /dev/zero never ends.
    const std::string bytes = before == std::filesystem::file_type::regular ? Read_All(Path) : "";
    std::optional<Ini_File> ini;
    // Opening a named pipe for reading can block until a writer comes, so the constructor runs
    // under a time limit.
    ASSERT_TRUE(Returns_Within([&] { ini.emplace(Path); }, Path)) << "the reader waited for a writer";
    // Refused holds the path, a colon and the reason, for example "…: a named pipe, not a regular
    // file".
    EXPECT_NE(ini->Refused().find(Path + ": " + c.Why), std::string::npos) << ini->Refused();
    EXPECT_FALSE(ini->Section_Exists("S"));
    ini->Write_String("S", "k", "v");
    std::string reason;
    // Write_Back is refused with the same reason, so a refused file is never replaced.
    EXPECT_FALSE(ini->Write_Back(&reason));
    EXPECT_NE(reason.find(c.Why), std::string::npos) << reason;
    EXPECT_EQ(std::filesystem::symlink_status(Path).type(), before) << "the file is what it was";
    if (before == std::filesystem::file_type::regular) {
      EXPECT_TRUE(Read_All(Path) == bytes) << "not a byte changed";
    }
  }
  std::filesystem::remove(Path);
  // A file of exactly the cap is accepted; only a larger one is refused.
  Write_All(Path, std::string(Ini_File_Max_Bytes, '\n'));
  EXPECT_EQ(Ini_File(Path).Refused(), "") << "a file of exactly the cap is read";
}

TEST_F(Ini_File_Test, A_Read_File_Is_Held_In_Its_Own_Bytes_And_Eight_More_A_Line) {
  // A file of only line ends is the hardest case: a million lines.
  Write_All(Path, std::string(Ini_File_Max_Bytes, '\n'));
  // Small blocks and the large ones the allocator maps on their own.
  auto in_use = [] {
    // With glibc's mallinfo2, uordblks counts bytes in use in ordinary chunks, and hblkhd counts
    // bytes in separately mapped blocks.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = in_use();
  Ini_File ini(Path);
  // Only what the constructor left allocated is counted.
  const size_t held = in_use() - before;
  const size_t lines = Ini_File_Max_Bytes;
  // For a million one-byte lines, the bound is 1,048,576 + 8 * 1,048,576 + 65,536 = 9,502,720
  // bytes.
  EXPECT_LE(held, Ini_File_Max_Bytes + 8 * lines + 65536) << held << " bytes held for " << lines << " lines";
  // A file of line ends has no section S, so the default 7 comes back.
  EXPECT_EQ(ini.Read_Integer("S", "k", 7), 7);
}

TEST_F(Ini_File_Test, A_Symbolic_Link_Stays_A_Link_And_The_File_It_Leads_To_Is_Replaced) {
  namespace fs = std::filesystem;
  const std::string kept = Folder.Path + "/kept";
  // The target sits in its own folder, so any temporary file left beside it would show up in the
  // count.
  fs::create_directories(kept);
  const std::string target = kept + "/real.ini";
  struct Case {
    const char* Name;
    std::function<void()> Link;
  } cases[] = {
      {"a link by full path", [&] { fs::create_symlink(target, Path); }},
      {"a link by relative path", [&] { fs::create_symlink("kept/real.ini", Path); }},
      {"a link to a link",
       [&] {
         fs::create_symlink(target, kept + "/middle.ini");
         fs::create_symlink(kept + "/middle.ini", Path);
       }},
  };
  // The relative link is resolved against the folder holding the link, which is the scratch
  // folder.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Links from the previous case are removed and the target is rewritten, so each case starts
    // alike.
    fs::remove(Path);
    fs::remove(kept + "/middle.ini");
    Write_All(target, "[S]\r\nk=1\r\n");
    c.Link();
    Ini_File ini(Path);
    EXPECT_EQ(ini.Read_Integer("S", "k", 0), 1);
    ini.Write_Integer("S", "k", 2);
    std::string reason;
    ASSERT_TRUE(ini.Write_Back(&reason)) << reason;
    // Write_Back replaces the file the link leads to and leaves the link itself in place.
    EXPECT_TRUE(fs::is_symlink(Path)) << "the link is still a link";
    EXPECT_EQ(Read_All(target), "[S]\r\nk=2\r\n");
    size_t files = 0;
    // Entries other than middle.ini are counted; only real.ini may remain.
    for (const auto& entry : fs::directory_iterator(kept)) files += entry.path().filename() != "middle.ini";
    EXPECT_EQ(files, 1u) << "no temporary file is left beside the target";
  }
  // Links that go round in a circle are refused, and nothing is written.
  fs::remove(Path);
  fs::create_symlink(Folder.Path + "/other.ini", Path);
  // The two links point at each other, so following them never reaches a file.
  fs::create_symlink(Path, Folder.Path + "/other.ini");
  Ini_File ini(Path);
  ini.Write_Integer("S", "k", 2);
  std::string reason;
  // The circular link is refused, and no file is made.
  EXPECT_FALSE(ini.Write_Back(&reason));
  // Both links survive the refused write unchanged.
  EXPECT_TRUE(fs::is_symlink(Path) && fs::is_symlink(Folder.Path + "/other.ini")) << reason;
}

}  // namespace
