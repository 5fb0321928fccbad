// Custom_Skin_Bench: the settings dialog's conversion of large JPEG pictures
// into custom skins, as it is (decoded at the smallest eighth that still
// covers 1024 a side) beside decoding the whole picture first and then
// resampling it. For each generated picture it prints the size decoded, the
// peak resident size of each way (each run alone in a forked child that
// starts its high-water mark again) and how the skins differ: the largest
// and the mean absolute difference per channel (blue, green, red). Prints
// figures; asserts nothing.
//
// Usage: custom_skin_bench [FOLDER]   (writes its pictures under /tmp and
// removes them; with FOLDER, both skins of each picture are kept there as
// WxH_kind_content_whole.bmp and ..._now.bmp, to look at)
#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Bmp_File.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Files.h"

#include "Unit_Test_Support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Pictures a camera might give: "smooth" has gradients and soft waves,
// "detailed" adds a fine check and noise, the worst case for resampling.
void Paint(std::vector<uint8_t>& rgb, int w, int h, bool detailed) {
  uint32_t noise = 2024;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
      const double u = double(x) / w, v = double(y) / h;
      double r = 128 + 100 * std::sin(6.3 * u * 3 + 2 * v), g = 60 + 150 * v, b = 128 + 90 * std::cos(9.4 * (u + v));
      if (detailed) {
        noise = noise * 1664525u + 1013904223u;
        r += ((x / 3 + y / 5) % 2) ? 30 : -30;
        g += double(noise >> 27) - 16;
        b += ((x + y) % 7 < 2) ? 40 : 0;
      }
      p[0] = static_cast<uint8_t>(std::clamp(r, 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(g, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(b, 0.0, 255.0));
    }
}

int Write_Picture(const std::string& path, int w, int h, bool detailed, bool progressive) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  Paint(rgb, w, h, detailed);
  tjhandle coder = tjInitCompress();
  if (!coder) return 1;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const int flags = progressive ? TJFLAG_PROGRESSIVE : 0;
  if (tjCompress2(coder, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, flags) != 0) return 2;
  Write_All(path, std::string(reinterpret_cast<char*>(out), size));
  tjFree(out);
  tjDestroy(coder);
  return 0;
}

// The conversion as it was: the whole picture decoded, then resampled.
int Convert_Whole(const std::string& jpeg_path, const std::string& bmp_path) {
  const std::string bytes = Read_All(jpeg_path);
  auto picture = Decode_Jpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (!picture) return 1;
  if (picture->Width > 1024) *picture = Fit_Bitmap_WxH(1024, picture->Height, *picture);
  if (picture->Height > 1024) *picture = Fit_Bitmap_WxH(picture->Width, 1024, *picture);
  const std::vector<uint8_t> bmp = Bmp_Encode(*picture);
  Write_All(bmp_path, std::string(reinterpret_cast<const char*>(bmp.data()), bmp.size()));
  return 0;
}

// Runs one way of converting alone in a child; its peak (kB), -1 when the
// child did not end normally.
template <typename Work>
long long Peak_Of(const std::string& report, Work work) {
  const int status = Run_In_Child([&] {
    Write_All("/proc/self/clear_refs", "5");  // the high-water mark starts again here
    const int result = work();
    Write_All(report, std::to_string(Peak_Resident_Kb()));
    return result;
  });
  return status >= 0 ? std::atoll(Read_All(report).c_str()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string keep = argc > 1 ? argv[1] : "";
  const std::string folder = std::filesystem::temp_directory_path() / ("custom_skin_bench." + std::to_string(getpid()));
  const std::string source = folder + "/pictures/", custom = folder + "/Custom/";
  struct Case {
    int Width, Height;
    bool Progressive;
  } cases[] = {{2048, 512, false}, {3000, 3000, false}, {8000, 8000, true}, {9400, 9400, false}, {9400, 9400, true}};
  std::printf("%-28s %-9s %-11s %10s %10s   %-24s %-24s\n", "picture", "content", "decoded at", "peak whole",
              "peak now", "max |diff| b,g,r", "mean |diff| b,g,r");
  for (const Case& c : cases)
    for (const bool detailed : {false, true}) {
      std::filesystem::remove_all(folder);
      std::filesystem::create_directories(source);
      const std::string jpeg = source + "picture.jpg";
      if (Run_In_Child([&] { return Write_Picture(jpeg, c.Width, c.Height, detailed, c.Progressive); }) != 0) {
        std::printf("%dx%d: the picture was not written\n", c.Width, c.Height);
        continue;
      }
      const std::string name =
          std::to_string(c.Width) + "x" + std::to_string(c.Height) + (c.Progressive ? " progressive" : " baseline");
      const int32_t eighths = Jpeg_Scale_Eighths(c.Width, c.Height, 1024, 1024);
      const long long whole_kb =
          Peak_Of(folder + "/whole.txt", [&] { return Convert_Whole(jpeg, folder + "/whole.bmp"); });
      const long long now_kb =
          Peak_Of(folder + "/now.txt", [&] { return Convert_Custom_JPEG_Folder(source, custom).Saved == 1 ? 0 : 1; });
      char decoded[16];
      std::snprintf(decoded, sizeof decoded, "%d/8", eighths);
      if (!keep.empty()) {
        std::string stem = name + "_" + (detailed ? "detailed" : "smooth");
        std::replace(stem.begin(), stem.end(), ' ', '_');
        std::error_code ignored;
        std::filesystem::create_directories(keep, ignored);
        std::filesystem::copy_file(folder + "/whole.bmp", keep + "/" + stem + "_whole.bmp",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        std::filesystem::copy_file(custom + "texx_01.bmp", keep + "/" + stem + "_now.bmp",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
      }
      const auto whole = Bmp_Decode(Read_All(folder + "/whole.bmp"));
      const auto now = Bmp_Decode(Read_All(custom + "texx_01.bmp"));
      if (!whole || !now || whole->Pixels.size() != now->Pixels.size()) {
        std::printf("%-28s %-9s %-11s %7lld MB %7lld MB   %s\n", name.c_str(), detailed ? "detailed" : "smooth",
                    decoded, whole_kb / 1024, now_kb / 1024,
                    now ? "the skins differ in size" : "skipped now (decoding would need too much memory)");
        continue;
      }
      int max_diff[3] = {0, 0, 0};
      double sum[3] = {0, 0, 0};
      for (size_t i = 0; i < now->Pixels.size(); ++i) {
        const int d = std::abs(int(now->Pixels[i]) - int(whole->Pixels[i]));
        max_diff[i % 3] = std::max(max_diff[i % 3], d);
        sum[i % 3] += d;
      }
      const double n = double(now->Pixels.size() / 3);
      char maxes[32], means[48];
      std::snprintf(maxes, sizeof maxes, "%d, %d, %d", max_diff[0], max_diff[1], max_diff[2]);
      std::snprintf(means, sizeof means, "%.2f, %.2f, %.2f", sum[0] / n, sum[1] / n, sum[2] / n);
      std::printf("%-28s %-9s %-11s %7lld MB %7lld MB   %-24s %-24s\n", name.c_str(), detailed ? "detailed" : "smooth",
                  decoded, whole_kb / 1024, now_kb / 1024, maxes, means);
    }
  std::filesystem::remove_all(folder);
  return 0;
}
