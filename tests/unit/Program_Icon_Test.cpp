// The programs' icon: the pictures of the first hicolor folder that has the
// program's files, smallest first; the built-in pictures, the same pixels as
// the painted files, when no folder has any; a damaged file or one of the
// wrong size left out with a line naming it; nothing for a name without an
// icon.
#include "platform/Program_Icon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Unit_Test_Support.h"

namespace {

namespace fs = std::filesystem;

const std::string Painted = GLOWSAVER_ICON_FOLDER;

std::vector<int> Sizes_Of(const std::vector<QImage>& pictures) {
  std::vector<int> sizes;
  for (const QImage& p : pictures) sizes.push_back(p.width() == p.height() ? p.width() : -1);
  return sizes;
}

// A copy of the painted file of `program` at `size` into `folder`, or
// `bytes` in its place when given.
void Put_Icon(const std::string& folder, const std::string& program, int size, const std::string* bytes = nullptr) {
  const std::string at = std::to_string(size) + "x" + std::to_string(size) + "/apps/";
  fs::create_directories(folder + at);
  Write_All(folder + at + program + ".png", bytes ? *bytes : Read_All(Painted + at + program + ".png"));
}

TEST(Program_Icon, The_First_Folder_With_Files_Gives_The_Pictures_Else_The_Built_In_Ones) {
  Scratch_Folder scratch;
  const std::string empty = scratch.Path + "/empty/", one = scratch.Path + "/one/",
                    damaged = scratch.Path + "/damaged/";
  fs::create_directories(empty);
  Put_Icon(one, "saverdeck", 24);
  const std::string garbage = "not a picture";
  Put_Icon(damaged, "glowsaver", 48, &garbage);
  // A picture of 32 pixels filed as 64.
  const std::string small = Read_All(Painted + "32x32/apps/glowsaver.png");
  Put_Icon(damaged, "glowsaver", 64, &small);
  const std::vector<int> painted = {16, 22, 24, 32, 48, 64, 128, 256}, built_in = {16, 32, 48, 64};
  struct Case {
    const char* Name;
    std::string Program;
    std::vector<std::string> Folders;
    std::vector<int> Sizes;
    const char* Left_Out;  // the file named on stderr, if any
  };
  const Case cases[] = {
      {"the painted folder: every size", "glowsaver", {Painted}, painted, nullptr},
      {"the manager's, after a folder without files", "saverdeck", {empty, Painted}, painted, nullptr},
      {"the first folder with a file wins", "saverdeck", {one, Painted}, {24}, nullptr},
      {"no folder at all: built in", "glowsaver", {scratch.Path + "/missing/"}, built_in, nullptr},
      {"the manager's, built in", "saverdeck", {empty}, built_in, nullptr},
      {"damaged files are left out", "glowsaver", {damaged}, built_in, "48x48/apps/glowsaver.png"},
      {"a name without an icon", "nothing", {Painted}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    testing::internal::CaptureStderr();
    const std::vector<QImage> pictures = Program_Icon_Pictures(c.Program, c.Folders);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Sizes_Of(pictures), c.Sizes);
    for (const QImage& picture : pictures) {
      const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
      int opaque = 0;
      for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x) opaque += qAlpha(rgba.pixel(x, y)) == 255;
      EXPECT_GT(opaque, rgba.width() * rgba.height() / 4) << "the " << picture.width() << " picture shows little";
    }
    if (c.Left_Out) {
      EXPECT_NE(said.find(c.Left_Out), std::string::npos) << said;
      EXPECT_NE(said.find("64x64/apps/glowsaver.png"), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

TEST(Program_Icon, The_Built_In_Pictures_Are_The_Painted_Files) {
  for (const std::string program : {"glowsaver", "saverdeck"}) {
    for (const QImage& built_in : Program_Icon_Pictures(program, {})) {
      const int size = built_in.width();
      SCOPED_TRACE(program + " " + std::to_string(size));
      QImage painted;
      ASSERT_TRUE(painted.load(QString::fromStdString(Painted + std::to_string(size) + "x" + std::to_string(size) +
                                                      "/apps/" + program + ".png")));
      EXPECT_EQ(built_in.convertToFormat(QImage::Format_RGBA8888), painted.convertToFormat(QImage::Format_RGBA8888));
    }
  }
}

}  // namespace
