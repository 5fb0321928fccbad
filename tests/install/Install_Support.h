// Install_Support: what the tests of the installed programs share: the
// prefix the Install_Prefix fixture laid (GLOWSAVER_INSTALL_PREFIX), a home
// with XDG folders of the test's own for the user who runs the programs, the
// programs started as that user, a picture of every entry of the prefix to
// prove that a run wrote nothing there, and a watch for the show's frames.
//
// The fixture leaves the prefix without write bits, as a system-wide install
// is for a user. Root may write there all the same, so when the tests run as
// root the programs run as the unprivileged user 65534 (setpriv), and their
// home belongs to that user; otherwise they run as the tests' own user.
// Included by the test files after <gtest/gtest.h>; GoogleTest main thread.
#pragma once

#include "E2e_Support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace install_test {

namespace fs = std::filesystem;

// The user the programs run as when the tests run as root.
inline constexpr uid_t Test_User = 65534;

// The installed prefix (P/bin/glowsaver ...). Throws std::runtime_error
// when the variable is not set or names no folder.
inline std::string Prefix() {
  const char* prefix = std::getenv("GLOWSAVER_INSTALL_PREFIX");
  if (!prefix || !*prefix) {
    throw std::runtime_error(
        "GLOWSAVER_INSTALL_PREFIX is not set; run the install tests through CTest, whose Install_Prefix fixture "
        "installs into it");
  }
  if (!fs::is_directory(prefix)) throw std::runtime_error(std::string("no installed prefix at ") + prefix);
  return prefix;
}

// A home folder of the test's own with the four XDG folders in it (empty
// when the test starts), owned by the user the programs run as.
class User_Home {
 public:
  User_Home() {
    // The temporary folder is the test's (mode 0700): the user may pass through it.
    fs::permissions(Folder_.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    for (const fs::path& folder : {Home(), Config(), Data(), Cache(), Runtime()}) {
      fs::create_directories(folder);
      if (geteuid() == 0 && chown(folder.c_str(), Test_User, Test_User) != 0) {
        throw std::runtime_error("cannot give " + folder.string() + " to the test user");
      }
    }
    fs::permissions(Runtime(), fs::perms::owner_all);
  }
  fs::path Home() const { return fs::path(Folder_.Path()) / "home"; }
  fs::path Config() const { return Home() / "config"; }
  fs::path Data() const { return Home() / "data"; }
  fs::path Cache() const { return Home() / "cache"; }
  fs::path Runtime() const { return Home() / "runtime"; }

  // The environment of a run on `display`: this home and its XDG folders,
  // software GL, no key store of a test's choosing (the user's own under
  // XDG_CONFIG_HOME is read), no XScreenSaver window.
  std::map<std::string, std::string> Environment(const std::string& display) const {
    return {
        {"DISPLAY", display},
        {"HOME", Home().string()},
        {"XDG_CONFIG_HOME", Config().string()},
        {"XDG_DATA_HOME", Data().string()},
        {"XDG_CACHE_HOME", Cache().string()},
        {"XDG_RUNTIME_DIR", Runtime().string()},
        {"LIBGL_ALWAYS_SOFTWARE", "1"},
        {"GLOWSAVER_KEY_STORE", ""},
        {"XSCREENSAVER_WINDOW", ""},
    };
  }

 private:
  Temp_Folder Folder_;
};

// `command` (a program and its arguments) started as the test user when
// the tests run as root (setpriv execs it: the process is the program's),
// else as it is.
inline std::unique_ptr<Child_Process> Start_As_User(std::vector<std::string> command,
                                                    const std::map<std::string, std::string>& env) {
  if (geteuid() != 0) {
    const std::string program = command.front();
    command.erase(command.begin());
    return std::make_unique<Child_Process>(program, command, env);
  }
  std::vector<std::string> args = {"--reuid=" + std::to_string(Test_User), "--regid=" + std::to_string(Test_User),
                                   "--clear-groups"};
  args.insert(args.end(), command.begin(), command.end());
  return std::make_unique<Child_Process>("setpriv", args, env);
}

// Every entry under `root` (links not followed) with its type, mode, size
// and modification time: two pictures differ when anything was added,
// removed or written there.
inline std::map<std::string, std::string> Entries_Under(const fs::path& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    struct stat status {};
    if (lstat(entry.path().c_str(), &status) != 0) continue;
    entries[fs::relative(entry.path(), root).string()] =
        std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
  }
  return entries;
}

// The number of different colours in a picture.
inline size_t Colour_Count(const Rgb_Image& image) {
  std::unordered_set<uint32_t> colours;
  for (size_t i = 0; i + 2 < image.Rgb.size(); i += 3) {
    colours.insert(uint32_t{image.Rgb[i]} << 16 | uint32_t{image.Rgb[i + 1]} << 8 | image.Rgb[i + 2]);
  }
  return colours.size();
}

// Share (0 .. 1) of the pixels that differ between the two pictures, by
// any amount; 1 when their sizes differ.
inline double Changed_Share(const Rgb_Image& a, const Rgb_Image& b) {
  if (a.Width != b.Width || a.Height != b.Height || a.Rgb.empty()) return 1.0;
  size_t changed = 0;
  for (size_t i = 0; i + 2 < a.Rgb.size(); i += 3) {
    if (a.Rgb[i] != b.Rgb[i] || a.Rgb[i + 1] != b.Rgb[i + 1] || a.Rgb[i + 2] != b.Rgb[i + 2]) ++changed;
  }
  return static_cast<double>(changed) / static_cast<double>(a.Rgb.size() / 3);
}

// Watches a window (or the whole screen) for the show's frames: a picture
// of many colours, partly lit, that changes all over between two looks, as
// the intro's star burst and the tunnel's travel do. A black screen, a flat
// fill, the "processing" text (white on black) and the loading picture a
// full-screen run shows first (still but for its bar, and left on the
// screen until the first frame covers it) are none of that. Seen on two
// cores under llvmpipe: the frames reach 1000 colours within about a second
// of the first, and two frames of the show differ in 40 to 90 % of their
// pixels, the loading picture in 2 %. The intro's first seconds light only
// a quarter of the picture (a blue glow on black), and on a busy machine
// the intro lasts many seconds: a tenth lit is enough.
class Show_Watch {
 public:
  Show_Watch(Display* display, Window window) : Display_(display), Window_(window) {}
  // Takes a new look; true once the last two looks show the show.
  bool Look() {
    Rgb_Image shot = Capture_Window(Display_, Window_);
    const bool seen = Like_A_Frame(shot) && Like_A_Frame(Last_) && Changed_Share(Last_, shot) >= Least_Changed;
    Last_ = std::move(shot);
    return seen;
  }
  const Rgb_Image& Last() const { return Last_; }

 private:
  static constexpr size_t Least_Colours = 1000;
  static constexpr double Least_Lit = 0.1;
  static constexpr double Least_Changed = 0.3;
  // Lit: a channel above 8.
  static bool Like_A_Frame(const Rgb_Image& shot) {
    return shot.Width > 0 && 1 - shot.Fraction_Of_Color(0x000000, 8) >= Least_Lit &&
           Colour_Count(shot) >= Least_Colours;
  }
  Display* Display_;
  Window Window_;
  Rgb_Image Last_;
};

// Keeps `shot` as NAME.png in the folder GLOWSAVER_INSTALL_ACTUAL names, for
// a failure's message; returns the text to add to that message.
inline std::string Keep_Shot(const Rgb_Image& shot, const std::string& name) {
  const char* folder = std::getenv("GLOWSAVER_INSTALL_ACTUAL");
  if (!folder || !*folder || shot.Width == 0) return "\n(no screenshot kept)";
  fs::create_directories(folder);
  const std::string path = std::string(folder) + "/" + name + ".png";
  return shot.Save_Png(path) ? "\nthe last screenshot: " + path : "\n(the screenshot could not be kept)";
}

}  // namespace install_test
