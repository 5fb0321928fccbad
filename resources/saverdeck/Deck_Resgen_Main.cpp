// saverdeck_resgen: the manager's asset generator. Run by the build as
//   saverdeck_resgen TREE [--preview FOLDER]
// it paints the skin, makes the two outlines and the two movies, and writes
// TREE/Manager/saverdeck.res (a resource module of "POINTS/..." and
// "BITMAP/..." entries) and TREE/Manager/stub/clock.swf and nightish.swf.
// With --preview it also writes the skin's check pictures to FOLDER. Every
// file is written to a temporary name and renamed when complete; on any
// failure it prints the reason, leaves older files as they were and exits
// with status 1.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "resources/Resgen_Assets.h"
#include "resources/Zip_Writer.h"
#include "resources/frame/Frame_Outlines.h"
#include "resources/frame/Frame_Skin.h"
#include "resources/saverdeck/Deck_Movies.h"
#include "resources/saverdeck/Deck_Preview.h"
#include "resources/saverdeck/Deck_Style.h"

namespace {

bool Deck_Write_Whole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error) {
  const std::filesystem::path temporary = path.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      *error = "cannot write " + temporary.string();
      return false;
    }
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, path, renamed);
  if (renamed) {
    *error = "cannot rename " + temporary.string() + ": " + renamed.message();
    return false;
  }
  return true;
}

std::vector<uint8_t> Deck_Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
    std::fprintf(stderr, "usage: saverdeck_resgen TREE_FOLDER [--preview FOLDER]\n");
    return 2;
  }
  const std::filesystem::path manager = std::filesystem::path(argv[1]) / "Manager";
  const std::filesystem::path stub = manager / "stub";
  std::error_code made;
  std::filesystem::create_directories(stub, made);
  if (made) {
    std::fprintf(stderr, "saverdeck_resgen: cannot make folder %s: %s\n", stub.string().c_str(),
                 made.message().c_str());
    return 1;
  }

  try {
    const Frame_Polygon app = Frame_App_Outline();
    const Frame_Polygon tv = Frame_TV_Outline();
    Frame_Check_Simple(app, "window outline");
    Frame_Check_Simple(tv, "TV-out outline");

    std::vector<Resgen_Asset> assets;
    assets.push_back({"POINTS", "pApp_X", Deck_Bytes(Frame_Points_Text(app, true, false))});
    assets.push_back({"POINTS", "pApp_Y", Deck_Bytes(Frame_Points_Text(app, false, false))});
    assets.push_back({"POINTS", "pTVOut_X", Deck_Bytes(Frame_Points_Text(tv, true, true))});
    assets.push_back({"POINTS", "pTVOut_Y", Deck_Bytes(Frame_Points_Text(tv, false, true))});
    const std::vector<Frame_Skin_Piece> pieces = Frame_Paint_Skin(Deck_Frame_Style());
    for (const Frame_Skin_Piece& piece : pieces)
      assets.push_back({"BITMAP", piece.Name, Frame_Bmp_Encode(piece.Picture)});

    std::string error;
    if (!Zip_Write_Module((manager / "saverdeck.res").string(), assets, &error) ||
        !Deck_Write_Whole(stub / "clock.swf", Deck_Clock_Movie(), &error) ||
        !Deck_Write_Whole(stub / "nightish.swf", Deck_Night_Movie(), &error) ||
        (argc == 4 && !Deck_Write_Preview(pieces, argv[3], &error))) {
      std::fprintf(stderr, "saverdeck_resgen: %s\n", error.c_str());
      return 1;
    }
    std::printf("saverdeck_resgen: wrote %zu resources to %s and two movies to %s\n", assets.size(),
                (manager / "saverdeck.res").string().c_str(), stub.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "saverdeck_resgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
