// The help page that the settings dialog's Help and F1 open, as the build's
// tree holds it and as it is installed: every link of it (href, #anchors
// included) and every picture (src) resolves to a file beside it or to an
// element of the page, nothing of it is fetched from the network, and it
// names the program's version.
#include <gtest/gtest.h>

#include "Install_Support.h"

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
