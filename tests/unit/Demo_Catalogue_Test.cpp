// Demo_Catalogue: the manager's demonstration catalogue that the build writes
// to Manager/demo-catalogue/ of the install tree (found through
// GLOWSAVER_TREE), read the way the manager reads its data folder: the
// catalogue file's entry count and its keys spelled with two digits, each
// entry's stem usable as a file name, its description, and three screenshots
// that the platform's JPEG reader decodes at 640 x 480 and that show the
// saver's tunnel rather than a black frame.
#include "platform/Jpeg_Decoder.h"
#include "saverdeck/Catalogue_Names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lines of a text whose every line must end with CR LF; a line without
// one is a test failure naming the file.
std::vector<std::string> Crlf_Lines(const std::string& text, const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos || end == start || text[end - 1] != '\r') {
      ADD_FAILURE() << file << ": line " << lines.size() + 1 << " does not end with CR LF";
      break;
    }
    lines.push_back(text.substr(start, end - 1 - start));
    start = end + 1;
  }
  return lines;
}

// An INI file as the system reads it: section and key names compared without
// case, a value the rest of its line after the first '='. Keys keep their
// order within a section, so repeated keys can be seen.
using Ini_Sections = std::map<std::string, std::vector<std::pair<std::string, std::string>>>;

Ini_Sections Parse_Ini(const std::vector<std::string>& lines) {
  Ini_Sections sections;
  std::string section;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Lower(line.substr(1, line.size() - 2));
      sections[section];
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      ADD_FAILURE() << "a line that is neither a section nor a key: \"" << line << "\"";
      continue;
    }
    sections[section].emplace_back(Lower(line.substr(0, equals)), line.substr(equals + 1));
  }
  return sections;
}

class Demo_Catalogue : public testing::Test {
 protected:
  void SetUp() override {
    const char* tree = std::getenv("GLOWSAVER_TREE");
    ASSERT_NE(tree, nullptr) << "GLOWSAVER_TREE is not set";
    Folder = fs::path(tree) / "Manager" / "demo-catalogue";
    Sections = Parse_Ini(Crlf_Lines(Read_File(Folder / "global.xml"), "global.xml"));
    ASSERT_EQ(Sections["max_of_files"].size(), 1u);
    Count = std::atoi(Sections["max_of_files"][0].second.c_str());
  }

  // The stems of entries 1..Count, from the keys "head_01", "head_02", ...
  std::vector<std::string> Heads() {
    std::vector<std::string> heads;
    for (const auto& [key, value] : Sections["headers"]) heads.push_back(value);
    return heads;
  }

  fs::path Folder;
  Ini_Sections Sections;
  int Count = 0;
};

// Every per-entry section holds exactly the keys of entries 1..max_num, in
// order, spelled "01".."09" then "10".., each with a value; the stems are
// distinct and safe as file names.
TEST_F(Demo_Catalogue, Lists_Max_Num_Entries_Under_Two_Digit_Keys) {
  ASSERT_GE(Count, 6);
  ASSERT_EQ(Sections["year"].size(), 1u);
  EXPECT_EQ(Sections["year"][0].first, "label_year");
  EXPECT_EQ(Sections["year"][0].second, "2026");

  for (const char* section : {"headers", "screensavers", "orders", "downloads"}) {
    const std::string prefix = section == std::string("headers")        ? "head_"
                               : section == std::string("screensavers") ? "name_"
                               : section == std::string("orders")       ? "id_"
                                                                        : "file_exe_";
    const auto& keys = Sections[section];
    ASSERT_EQ(keys.size(), static_cast<size_t>(Count)) << section;
    for (int i = 1; i <= Count; ++i) {
      const std::string suffix = i < 10 ? "0" + std::to_string(i) : std::to_string(i);
      EXPECT_EQ(keys[static_cast<size_t>(i - 1)].first, prefix + suffix) << section;
      EXPECT_FALSE(keys[static_cast<size_t>(i - 1)].second.empty()) << section << " " << prefix + suffix;
    }
  }

  std::set<std::string> seen;
  for (const std::string& head : Heads()) {
    EXPECT_TRUE(seen.insert(head).second) << "stem \"" << head << "\" is listed twice";
    EXPECT_FALSE(head.empty());
    for (unsigned char c : head)
      EXPECT_TRUE(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == ' ')
          << "stem \"" << head << "\" holds '" << c << "'";
  }
  for (const auto& [key, value] : Sections["orders"])
    EXPECT_EQ(value.find_first_not_of("0123456789"), std::string::npos) << key << "=" << value;
}

// Each entry's description is text with CR LF lines that ends with its
// version, and its three screenshots decode at 640 x 480, differ from each
// other and are not dark: the saver's tunnel was on screen when they were
// taken.
TEST_F(Demo_Catalogue, Every_Entry_Has_A_Description_And_Three_Screenshots) {
  ASSERT_GE(Count, 6);
  ASSERT_EQ(Heads().size(), static_cast<size_t>(Count));
  for (const std::string& head : Heads()) {
    SCOPED_TRACE(head);
    const std::string description_file = Description_File("txt/", head);
    EXPECT_TRUE(fs::is_regular_file(Folder / description_file)) << description_file << " is missing";
    std::vector<std::string> lines = Crlf_Lines(Read_File(Folder / description_file), description_file);
    EXPECT_GE(lines.size(), 2u) << description_file;
    if (!lines.empty()) {
      EXPECT_TRUE(lines.back().starts_with("Version ")) << description_file << ": " << lines.back();
    }

    std::vector<std::vector<uint8_t>> pixels;
    for (int k = 1; k <= 3; ++k) {
      const std::string file = Screenshot_File("screens/", head, k);
      std::string bytes = Read_File(Folder / file);
      std::string error;
      auto picture = Decode_Jpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &error);
      if (!picture) {
        ADD_FAILURE() << file << ": " << error;
        continue;
      }
      EXPECT_EQ(picture->Width, 640) << file;
      EXPECT_EQ(picture->Height, 480) << file;
      // Mean level over all channels, 0..255: a black frame with a little
      // coding noise stays far below 20; the tunnel's frames are brighter.
      double sum = 0;
      for (uint8_t v : picture->Pixels) sum += v;
      EXPECT_GT(sum / static_cast<double>(picture->Pixels.size()), 20.0) << file << " is nearly black";
      pixels.push_back(std::move(picture->Pixels));
    }
    if (pixels.size() == 3) {
      EXPECT_NE(pixels[0], pixels[1]);
      EXPECT_NE(pixels[1], pixels[2]);
    }
  }
}

}  // namespace
