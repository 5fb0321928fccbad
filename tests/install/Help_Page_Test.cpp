// The help page that the settings dialog's Help and F1 open, as the build's
// tree holds it and as it is installed: every link of it (href, #anchors
// included) and every picture (src) resolves to a file beside it or to an
// element of the page, nothing of it is fetched from the network, and it
// names the program's version. Its sections on several monitors and on
// frames say what the built manual page says, as `man` shows it.
#include <gtest/gtest.h>

#include "Install_Support.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Read_Page(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The values of the attribute `name` in the page's tags (the generator
// writes every attribute with double quotes).
std::vector<std::string> Attribute_Values(const std::string& page, const std::string& name) {
  std::vector<std::string> values;
  const std::regex attribute("<[^>]*\\s" + name + "=\"([^\"]*)\"");
  for (std::sregex_iterator it(page.begin(), page.end(), attribute), end; it != end; ++it) values.push_back((*it)[1]);
  return values;
}

// The text a reader sees of a piece of the page: its tags dropped (those
// of blocks part words), its entities read, every run of white space one
// blank.
std::string Page_Words(const std::string& html) {
  std::string text = std::regex_replace(html, std::regex("</?(code|em|kbd|strong|a)\\b[^>]*>"), "");
  text = std::regex_replace(text, std::regex("<[^>]*>"), " ");
  for (const auto& [entity, character] : std::vector<std::pair<std::string, std::string>>{{"&lt;", "<"},
                                                                                          {"&gt;", ">"},
                                                                                          {"&quot;", "\""},
                                                                                          {"&ldquo;", "\u201C"},
                                                                                          {"&rdquo;", "\u201D"},
                                                                                          {"&amp;", "&"}})
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + character.size()))
      text.replace(at, entity.size(), character);
  text = std::regex_replace(text, std::regex("\\s+"), " ");
  const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The manual page as `man` shows it (no hyphenation, no justification, lines
// long enough that no paragraph is broken), every run of white space one blank.
std::string Man_Words(const std::string& page) {
  const std::string command =
      "LC_ALL=C.UTF-8 MANWIDTH=2000 MAN_KEEP_FORMATTING= man --nh --nj -l '" + page + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  pclose(pipe);
  return std::regex_replace(text, std::regex("\\s+"), " ");
}

TEST(Help_Page, The_Monitors_And_Frames_Sections_Say_What_The_Manual_Says) {
  const std::string page = Read_Page(fs::path(GLOWSAVER_TREE_FOLDER) / "Info" / "help.html");
  ASSERT_FALSE(page.empty()) << "no help page";
  const std::string manual = Man_Words(GLOWSAVER_MAN_PAGE);
  ASSERT_NE(manual.find("--full-resolution"), std::string::npos) << "man shows no manual page " GLOWSAVER_MAN_PAGE;
  struct Case {
    const char* Id;
    std::vector<std::string> Says;  // what the section must tell, among the rest
  } cases[] = {
      {"monitors", {"covers every monitor", "--monitor name", "The shows end as one", "A monitor unplugged"}},
      {"frames", {"draws them smaller", "--full-resolution", "GLOWSAVER_FULL_RESOLUTION"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    const size_t begin = page.find("<h2 id=\"" + std::string(c.Id) + "\">");
    ASSERT_NE(begin, std::string::npos) << "the page has no such section";
    const std::string section = page.substr(begin, page.find("<h2", begin + 1) - begin);
    // Each part the build took from the manual reads as the manual does.
    const std::regex part("<div class=\"man-excerpt\">([\\s\\S]*?)</div>");
    size_t parts = 0;
    for (std::sregex_iterator it(section.begin(), section.end(), part), end; it != end; ++it, ++parts) {
      const std::string words = Page_Words((*it)[1]);
      EXPECT_NE(manual.find(words), std::string::npos) << "the manual does not say:\n" << words;
    }
    EXPECT_GT(parts, 0u) << "no part of the section comes from the manual";
    const std::string words = Page_Words(section);
    for (const std::string& says : c.Says) EXPECT_NE(words.find(says), std::string::npos) << says;
  }
}

TEST(Help_Page, Every_Link_And_Picture_Resolves_In_The_Tree_And_Installed) {
  const fs::path pages[] = {fs::path(GLOWSAVER_TREE_FOLDER) / "Info" / "help.html",
                            fs::path(install_test::Prefix()) / "share" / "glowsaver" / "Info" / "help.html"};
  for (const fs::path& path : pages) {
    SCOPED_TRACE(path.string());
    const std::string page = Read_Page(path);
    ASSERT_FALSE(page.empty()) << "no help page";
    EXPECT_NE(page.find("glowsaver " GLOWSAVER_VERSION), std::string::npos) << "the page does not name the version";
    const std::vector<std::string> ids = Attribute_Values(page, "id");
    const std::set<std::string> anchors(ids.begin(), ids.end());
    EXPECT_EQ(anchors.size(), ids.size()) << "an id is given twice";
    std::vector<std::string> targets = Attribute_Values(page, "href");
    const std::vector<std::string> pictures = Attribute_Values(page, "src");
    ASSERT_FALSE(pictures.empty());
    targets.insert(targets.end(), pictures.begin(), pictures.end());
    for (const std::string& target : targets) {
      SCOPED_TRACE(target);
      ASSERT_FALSE(target.empty());
      EXPECT_EQ(target.find("//"), std::string::npos) << "the page reaches outside its folder";
      EXPECT_EQ(target.find(':'), std::string::npos) << "the page reaches outside its folder";
      if (target.front() == '#') {
        EXPECT_TRUE(anchors.count(target.substr(1))) << "no element with this id";
      } else {
        EXPECT_GT(fs::file_size(path.parent_path() / target.substr(0, target.find('#'))), 0u) << "no such file";
      }
    }
  }
}

}  // namespace
