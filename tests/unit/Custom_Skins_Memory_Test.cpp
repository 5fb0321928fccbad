// The custom-skin conversion's peak memory with huge pictures in the folder.
// Its own executable, and the conversion runs in a forked child that first
// resets its own high-water mark, so nothing else this process did (the
// pictures are made in another child) counts in the figure read back.
#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "platform/Bmp_File.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "Unit_Test_Support.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The peak resident size the settings dialog must stay under (kB).
constexpr long long Dialog_Peak_Limit_Kb = 250 * 1024;

// A side of the pictures: 265 MB of pixels each, and a progressive one's
// decoder keeps 265 MB of coefficients whatever scale it decodes at.
constexpr int Huge_Side = 9400;

// Writes a huge picture with detail in it (two gradients and a fine check)
// as a progressive and as a baseline JPEG file.
int Write_Huge_Pictures(const std::string& progressive, const std::string& baseline) {
  const size_t side = Huge_Side;
  std::vector<uint8_t> rgb(side * side * 3);
  for (size_t y = 0; y < side; ++y)
    for (size_t x = 0; x < side; ++x) {
      uint8_t* p = rgb.data() + (y * side + x) * 3;
      p[0] = static_cast<uint8_t>(x * 255 / side);
      p[1] = static_cast<uint8_t>(y * 255 / side);
      p[2] = ((x / 3 + y / 5) % 2) ? 220 : 30;
    }
  // A coder of its own for each file: one that wrote a progressive file
  // does not write a sound baseline one after it.
  for (const auto& [path, flags] : {std::pair{progressive, TJFLAG_PROGRESSIVE}, std::pair{baseline, 0}}) {
    tjhandle coder = tjInitCompress();
    if (!coder) return 1;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(coder, rgb.data(), Huge_Side, 0, Huge_Side, TJPF_RGB, &out, &size, TJSAMP_420, 85, flags) != 0)
      return 2;
    Write_All(path, std::string(reinterpret_cast<char*>(out), size));
    tjFree(out);
    tjDestroy(coder);
  }
  return 0;
}

TEST(Custom_Skins_Memory, Huge_Pictures_Convert_Within_The_Dialogs_Memory) {
  Scratch_Folder folder;
  const std::string source = folder.Path + "/pictures/";
  const std::string custom = folder.Path + "/Custom/";
  std::filesystem::create_directories(source);
  ASSERT_EQ(Run_In_Child([&] { return Write_Huge_Pictures(source + "a_progressive.jpg", source + "b_baseline.jpg"); }),
            0);

  // The conversion, alone in a child: its stderr and its figures go to files.
  const std::string report = folder.Path + "/report.txt", errors = folder.Path + "/stderr.txt";
  const int status = Run_In_Child([&] {
    const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || dup2(fd, 2) < 0) return 1;
    // 5: the peak resident size starts again from what is resident now.
    Write_All("/proc/self/clear_refs", "5");
    const Custom_Conversion result = Convert_Custom_JPEG_Folder(source, custom);
    Write_All(report, std::to_string(result.Saved) + " " + std::to_string(result.Skipped) + " " +
                          std::to_string(Peak_Resident_Kb()));
    return 0;
  });
  ASSERT_EQ(status, 0);
  int saved = -1, skipped = -1;
  long long peak_kb = 0;
  ASSERT_EQ(std::sscanf(Read_All(report).c_str(), "%d %d %lld", &saved, &skipped, &peak_kb), 3) << Read_All(report);
  ASSERT_GT(peak_kb, 0);
  EXPECT_LT(peak_kb, Dialog_Peak_Limit_Kb) << "peak resident size of the conversion, kB";
  std::printf("conversion peak resident size: %lld kB\n", peak_kb);

  // The baseline picture is decoded at an eighth (1175 x 1175) and saved as
  // a 1024 x 1024 skin; the progressive one would need more working memory
  // than a custom picture may take, and is skipped with a line on stderr.
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(skipped, 1);
  std::string why;
  const auto bmp = Bmp_Decode(Read_All(custom + "texx_01.bmp"), &why);
  ASSERT_TRUE(bmp) << why;
  EXPECT_EQ(bmp->Width, 1024);
  EXPECT_EQ(bmp->Height, 1024);
  const std::string lines = Read_All(errors);
  EXPECT_NE(lines.find("a_progressive.jpg skipped: JPEG: decoding a picture of 9400 x 9400 needs more than"),
            std::string::npos)
      << lines;
  EXPECT_NE(lines.find("MiB of working memory"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("b_baseline.jpg"), std::string::npos) << lines;
}

}  // namespace
