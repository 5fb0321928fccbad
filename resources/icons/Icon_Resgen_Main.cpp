// saverdeck_icongen: the programs' icon generator. Run by the build as
//   saverdeck_icongen FOLDER SIZE...
// it paints both icons at each SIZE (pixels a side) and writes them as
// FOLDER/<SIZE>x<SIZE>/apps/saverdeck.png and .../glowsaver.png, the layout
// of the desktop's hicolor icon theme. Every file is written to a temporary
// name and renamed when complete; on any failure it prints the reason and exits with status 1.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "resources/icons/Icon_Painter.h"
#include "resources/icons/Icon_Png.h"

namespace {

bool Icon_Write_Whole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  std::error_code failed;
  std::filesystem::create_directories(path.parent_path(), failed);
  if (failed) {
    *error = "cannot make " + path.parent_path().string() + ": " + failed.message();
    return false;
  }
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::filesystem::rename(temporary, path, failed);
  if (failed) {
    *error = "cannot rename " + temporary.string() + ": " + failed.message();
    return false;
  }
  return true;
}

// Each program's icon: its name in the icon theme and its painter.
struct Icon_Program {
  const char* Name;
  Icon_Picture (*Paint)(int size);
};
constexpr Icon_Program Icon_Programs[] = {{"saverdeck", Icon_Paint_Saverdeck}, {"glowsaver", Icon_Paint_Glowsaver}};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: saverdeck_icongen FOLDER SIZE...\n");
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string text = argv[i];
    int size = 0;
    try {
      size = std::stoi(text);
    } catch (const std::exception&) {
      size = 0;
    }
    if (size < 8 || size > 1024 || std::to_string(size) != text) {
      std::fprintf(stderr, "saverdeck_icongen: \"%s\" is not an icon size (8 .. 1024)\n", text.c_str());
      return 1;
    }
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    for (const Icon_Program& program : Icon_Programs) {
      const std::vector<uint8_t> png = Icon_Png(program.Paint(size));
      const std::string file = std::string(program.Name) + ".png";
      std::string error = png.empty() ? "cannot compress the " + name + " " + file : std::string();
      if (!error.empty() || !Icon_Write_Whole(folder / name / "apps" / file, png, &error)) {
        std::fprintf(stderr, "saverdeck_icongen: %s\n", error.c_str());
        return 1;
      }
    }
  }
  return 0;
}
