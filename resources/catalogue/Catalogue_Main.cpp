// saverdeck_catalogue: writes the manager's demonstration catalogue, laid out
// like the manager's data folder:
//
//   OUT/global.xml                 the catalogue file (an INI file, CR LF lines)
//   OUT/txt/<head>.txt             each entry's description (CR LF lines)
//   OUT/screens/<head>-<k>.jpg     each entry's three screenshots, 640 x 480
//
// Usage: saverdeck_catalogue GLOWSAVER OUT
//
// The screenshots are frames of the saver itself: one deterministic offscreen
// run of GLOWSAVER per entry (its own seed, so its own skin and course; its
// own tunnel style in the run's settings file; its own key presses), three
// frames saved as PNG, read back with Qt and coded as JPEG by the generator's
// JPEG writer. The runs get an install folder and
// user folders of their own in a temporary folder (the tree's Plugins/ linked
// in), so nothing of the user's and nothing in the tree is read or written.
// Without a display the saver draws through Mesa's surfaceless EGL.
//
// The catalogue is made in OUT.new and then put in place of OUT, so a failed
// run leaves the previous catalogue as it was. Fixed seeds and a deterministic
// coder: the same bytes on every run with the same program and assets.
// Build-time tool; single-threaded.
#include "resources/Jpeg_Writer.h"
#include "resources/catalogue/Catalogue_Folder.h"
#include "resources/catalogue/Saver_Run.h"
#include "saverdeck/Catalogue_Names.h"

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The screenshots' size: the manager stretches them into its TV panel and
// shrinks them to 200 x 160 thumbnails.
constexpr int Catalogue_Shot_Width = 640;
constexpr int Catalogue_Shot_Height = 480;
constexpr int Catalogue_Jpeg_Quality = 88;
// Virtual milliseconds per frame of the saver's runs: above the timers' grid
// step of 15.625 ms, so that each frame moves the show by a whole tick and a
// run needs only a few hundred frames.
constexpr const char* Catalogue_Frame_Ms = "40";
// A run that has not ended after this long is stopped and fails the build.
constexpr std::chrono::seconds Catalogue_Run_Limit{300};
constexpr const char* Catalogue_Year = "2026";

struct Catalogue_Entry {
  const char* Head;                      // file stem and list caption: lower-case letters, digits, '-'
  const char* Name;                      // display name in the download window
  const char* Item_Number;               // item number on the order page
  uint64_t Seed;                         // the saver's seed for the screenshots (picks the skins and the show's course)
  bool Whirlpool;                        // the tunnel starts in its whirlpool style instead of its morphing one
  int Frames[3];                         // frame numbers of screenshots 1, 2, 3, ascending
  const char* Presses;                   // keys pressed during the run ("frame:key,..."), or ""
  std::vector<const char*> Description;  // lines of the description, without line ends
};

// Key codes the show reacts to: B (66) starts a blob show, P (80) a particle
// burst, U (85) brings a UFO, 5..8 (53..56) turn the sprite cloud into one of
// its shapes. The tunnel has faded in by frame 100.
// clang-format off
const std::vector<Catalogue_Entry>& Catalogue_Entries() {
  static const std::vector<Catalogue_Entry> entries = {
      {"copper-vortex", "Copper Vortex", "4711", 11, false, {110, 170, 230}, "150:80",
       {"Copper Vortex draws you into a glowing tunnel of burnished metal and warm light.",
        "The walls turn slowly, bright sparks burst past, and the colours shift as you fly deeper.",
        "Options: tunnel speed, random or fixed skins, particle bursts, four theme songs or your own music.",
        "Runs full screen and in the small preview of your screensaver settings.",
        "Version 1.0"}},
      {"velvet-nebula", "Velvet Nebula", "4712", 23, true, {120, 180, 240}, "140:66",
       {"Velvet Nebula is a slow, dreamy ride through soft clouds of colour.",
        "Shining blobs gather and melt into each other while the tunnel glides on without end.",
        "Options: blob shows, drift speed, skin changes every few seconds or at random, music volume.",
        "A calm companion for long evenings.",
        "Version 1.0"}},
      {"tide-spinner", "Tide Spinner", "4713", 97, true, {110, 170, 230}, "130:53",
       {"Tide Spinner turns your screen into a spinning channel of light.",
        "A cloud of sparkling points gathers into new shapes as it floats along with you.",
        "Options: five cloud shapes, two tunnel styles that blend into each other, equalizer and reverb.",
        "Press the number keys during the show to change the cloud's shape.",
        "Version 1.0"}},
      {"jade-corridor", "Jade Corridor", "4714", 41, true, {110, 160, 220}, "130:85",
       {"Jade Corridor sends you spinning down an endless passage of shimmering green light.",
        "Now and then a visitor from far away crosses your path: watch for the flying saucer!",
        "Options: UFO flights, star-burst intro, the time or a help page on screen, gamma for dark rooms.",
        "Every run is a new journey.",
        "Version 1.0"}},
      {"glacier-pulse", "Glacier Pulse", "4715", 53, false, {100, 160, 220}, "",
       {"Glacier Pulse glides through a crisp tunnel that beats gently with the music.",
        "Clear and quiet: the classic tunnel at its most relaxing.",
        "Options: tunnel speed and twist, fixed or changing skins, mirrored pictures, your own songs.",
        "Light on your computer, lovely on a big screen.",
        "Version 1.0"}},
      {"orchid-warp", "Orchid Warp", "4716", 67, true, {110, 180, 240}, "140:55",
       {"Orchid Warp bends space into a whirlpool that blooms like a flower.",
        "A swarm of glowing petals folds itself into shapes while the tunnel warps around it.",
        "Options: cloud shapes, warp speed, random velocities, three sound effects for the music.",
        "Bright, playful and never the same twice.",
        "Version 1.0"}},
      {"midnight-loom", "Midnight Loom", "4717", 79, false, {120, 180, 240}, "150:66",
       {"Midnight Loom weaves threads of light into a deep night tunnel.",
        "Soft shining blobs drift through the weave and melt together like drops of ink.",
        "Options: blob shows, skin change interval, dim or bright gamma, your own pictures as skins.",
        "Made for the late hours.",
        "Version 1.0"}},
      {"cinder-halo", "Cinder Halo", "4718", 37, false, {110, 170, 230}, "100:80,150:80",
       {"Cinder Halo is a ring of fire that never burns out.",
        "Glowing embers burst from the walls and fly past you in showers of sparks.",
        "Options: particle bursts, tunnel styles, the colours of every skin, four theme songs.",
        "Warm your screen on cold days.",
        "Version 1.0"}},
  };
  return entries;
}
// clang-format on

// The saver's settings file for an entry's run: the star-burst intro off (the
// tunnel fades in within about 100 frames instead of 500), no clock in the
// corner, and the entry's tunnel style.
std::string Catalogue_Settings_Text(const Catalogue_Entry& entry) {
  std::string text = "[Adjustment_Form_Section]\r\n";
  text += "CheckBox_Use_Extra_Layer / Cheked or Not=0\r\n";
  text += "RadioButton_DateTime / Cheked or Not=0\r\n";
  text += "RadioButton_None / Cheked or Not=1\r\n";
  text += std::string("RadioButton_MIX / Cheked or Not=") + (entry.Whirlpool ? "0" : "1") + "\r\n";
  text += std::string("RadioButton_WRAP / Cheked or Not=") + (entry.Whirlpool ? "1" : "0") + "\r\n";
  return text;
}

std::string Catalogue_File_Text(const std::vector<Catalogue_Entry>& entries) {
  const std::string crlf = "\r\n";
  std::string text;
  text += "[max_of_files]" + crlf + "max_num=" + std::to_string(entries.size()) + crlf + crlf;
  text += "[Year]" + crlf + "Label_Year=" + Catalogue_Year + crlf + crlf;
  struct Section {
    const char* Name;
    const char* Key;
    const char* Catalogue_Entry::*Field;
  };
  const Section sections[] = {{"headers", "head_", &Catalogue_Entry::Head},
                              {"screensavers", "name_", &Catalogue_Entry::Name},
                              {"orders", "id_", &Catalogue_Entry::Item_Number},
                              {"downloads", "file_exe_", nullptr}};
  for (const Section& section : sections) {
    text += std::string("[") + section.Name + "]" + crlf;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Catalogue_Entry& entry = entries[i];
      // The installers are named after the stem.
      std::string value = section.Field ? entry.*section.Field : std::string(entry.Head) + "-setup.sh";
      text += section.Key + Two_Digits(static_cast<uint8_t>(i + 1)) + "=" + value + crlf;
    }
    text += crlf;
  }
  return text;
}

std::string Catalogue_Description_Text(const Catalogue_Entry& entry) {
  std::string text;
  for (const char* line : entry.Description) text += std::string(line) + "\r\n";
  return text;
}

// Reads a saved frame and codes it as JPEG.
std::vector<uint8_t> Catalogue_Jpeg_From_Png(const fs::path& png) {
  QImage image(QString::fromStdString(png.string()));
  if (image.isNull()) throw std::runtime_error("the saver did not save a readable frame " + png.string());
  if (image.width() != Catalogue_Shot_Width || image.height() != Catalogue_Shot_Height)
    throw std::runtime_error(png.string() + " is " + std::to_string(image.width()) + " x " +
                             std::to_string(image.height()) + " pixels, not 640 x 480");
  image = image.convertToFormat(QImage::Format_RGB888);
  Jpeg_Picture picture(image.width(), image.height());
  const size_t row_bytes = static_cast<size_t>(image.width()) * 3u;
  for (int y = 0; y < image.height(); ++y) std::memcpy(picture.Pixel(0, y), image.constScanLine(y), row_bytes);
  return Jpeg_Encode(picture, Catalogue_Jpeg_Quality);
}

// One saver run per entry, its three frames as the entry's screenshots, and
// the entry's description, into the catalogue folder `fresh`. `work` holds
// the runs' frames; `settings` is the settings file of the runs' install
// folder.
void Catalogue_Make_Entries(const std::string& program, const std::vector<Catalogue_Entry>& entries,
                            const fs::path& work, const std::map<std::string, std::string>& environment,
                            const fs::path& settings, const fs::path& fresh) {
  for (const Catalogue_Entry& entry : entries) {
    const auto start = std::chrono::steady_clock::now();
    const fs::path frames = work / entry.Head;
    fs::create_directories(frames);
    std::string list;
    for (int n : entry.Frames) list += (list.empty() ? "" : ",") + std::to_string(n);
    const std::string size = std::to_string(Catalogue_Shot_Width) + "x" + std::to_string(Catalogue_Shot_Height);
    std::vector<std::string> args = {"--seed", std::to_string(entry.Seed), "--frame-ms", Catalogue_Frame_Ms};
    args.insert(args.end(), {"--frames", std::to_string(entry.Frames[2]), "--offscreen", "--size", size});
    args.insert(args.end(), {"--save-frames", list, "--save-dir", frames.string()});
    if (*entry.Presses) args.insert(args.end(), {"--press", entry.Presses});
    args.push_back("/s");
    Saver_Run_Write_File(settings, Catalogue_Settings_Text(entry));
    const fs::path log = work / (std::string(entry.Head) + ".log");
    Saver_Run(program, args, environment, log, Catalogue_Run_Limit);
    for (int k = 1; k <= 3; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "frame-%06d.png", entry.Frames[k - 1]);
      std::vector<uint8_t> jpeg;
      try {
        jpeg = Catalogue_Jpeg_From_Png(frames / name);
      } catch (const std::exception& e) {
        // A run that ended well without its frames: what it wrote says why.
        std::ifstream in(log, std::ios::binary);
        std::string output(std::istreambuf_iterator<char>(in), {});
        throw std::runtime_error(std::string(e.what()) + (output.empty() ? "" : "; the saver wrote:\n" + output));
      }
      Saver_Run_Write_File(fresh / Screenshot_File("screens/", entry.Head, k), std::string(jpeg.begin(), jpeg.end()));
    }
    Saver_Run_Write_File(fresh / Description_File("txt/", entry.Head), Catalogue_Description_Text(entry));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("saverdeck_catalogue: %s (seed %llu) in %.1f s\n", entry.Head,
                static_cast<unsigned long long>(entry.Seed), seconds);
    std::fflush(stdout);
  }
}

void Catalogue_Make(const std::string& program, const fs::path& out) {
  const std::vector<Catalogue_Entry>& entries = Catalogue_Entries();
  // The saver's own install folder and user folders (Saver_Run_Folders).
  Saver_Work_Folder work("saverdeck-catalogue");
  const std::map<std::string, std::string> environment = Saver_Run_Folders(program, work.Path);
  const fs::path install = work.Path / "install";

  Catalogue_Replace_Folder(out, [&](const fs::path& fresh) {
    fs::create_directories(fresh / "txt");
    fs::create_directories(fresh / "screens");
    Catalogue_Make_Entries(program, entries, work.Path, environment, install / "Config.navigator", fresh);
    Saver_Run_Write_File(fresh / "global.xml", Catalogue_File_Text(entries));
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: saverdeck_catalogue GLOWSAVER OUT_FOLDER\n");
    return 2;
  }
  try {
    Catalogue_Make(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "saverdeck_catalogue: %s\n", e.what());
    return 1;
  }
  return 0;
}
