/*
 * Gathers the program icon at every available size and hands it to Qt. Program_Icon_Folders lists
 * the installed hicolor folder, when one is found, and then the one beside the executable.
 * Program_Icon_Pictures scans the folders in that order through Icon_Files; the first folder with
 * any valid picture supplies all of them, and only when none does are the built-in PNGs decoded.
 * Program_Icon_Use loads the pictures into one QIcon and sets it, with the desktop file name, on
 * the GUI application.
 */
#include "platform/Program_Icon.h"

#include "platform/Platform_Files.h"
#include "platform/Program_Icon_Builtin.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// No icon file is near this large (the 256-pixel icons take about 100 KiB).
constexpr size_t Icon_File_Max_Bytes = 8 * 1024 * 1024;

// N for a folder named "<N>x<N>" (N from 1 to 1024 digits only), else 0.
int Icon_Size_Of_Folder(const std::string& folder_name) {
  const size_t x = folder_name.find('x');
  // The 'x' must sit at position 1 to 4 and both halves must be equal, so "48x48" passes while
  // "48x32" and "48x48@2" give 0.
  if (x == std::string::npos || x == 0 || x > 4 || folder_name.substr(x + 1) != folder_name.substr(0, x)) return 0;
  if (!std::all_of(folder_name.begin(), folder_name.begin() + static_cast<long>(x),
                   [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  // stoi cannot throw here: at most four checked digits; "0x0" is then dropped by the range test.
  const int size = std::stoi(folder_name.substr(0, x));
  return size >= 1 && size <= 1024 ? size : 0;
}

// The readable pictures <N>x<N>/apps/<name>.png under `folder`, smallest first.
std::vector<QImage> Icon_Files(const std::string& name, const std::string& folder) {
  std::vector<std::pair<int, QImage>> found;
  std::error_code ec;
  // The error code keeps a missing folder from throwing; the loop just sees no entries.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const int size = Icon_Size_Of_Folder(entry.path().filename().string());
    if (size == 0) continue;
    const std::string path = entry.path().string() + "/apps/" + name + ".png";
    if (!File_Exists(path)) continue;
    std::string error;
    const auto bytes = Read_File_Capped(path, Icon_File_Max_Bytes, &error);
    QImage picture;
    if (bytes)
      picture.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()), "PNG");
    // A picture of the wrong size, such as a 32-pixel image in a 48x48 folder, is refused as well
    // as an unreadable file.
    if (!bytes || picture.width() != size || picture.height() != size) {
      std::fprintf(stderr, "%s: the icon file %s is left out: %s\n", name.c_str(), path.c_str(),
                   bytes ? ("not a PNG picture of " + std::to_string(size) + " x " + std::to_string(size)).c_str()
                         : error.c_str());
      continue;
    }
    found.emplace_back(size, std::move(picture));
  }
  // Directory order is unspecified, so the pictures are sorted by their folder's size.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QImage> pictures;
  for (auto& [size, picture] : found) pictures.push_back(std::move(picture));
  return pictures;
}

}  // namespace

std::vector<std::string> Program_Icon_Folders() {
  std::vector<std::string> folders;
  // Installed: share/icons/ found from bin/ as the programs' own data is.
  if (const std::string installed = Installed_Data_Folder("icons"); !installed.empty())
    folders.push_back(installed + "hicolor/");
  folders.push_back(Executable_Folder() + "icons/hicolor/");
  return folders;
}

std::vector<QImage> Program_Icon_Pictures(const std::string& name, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::vector<QImage> pictures = Icon_Files(name, folder);
    // Pictures from folders further on are not merged with an earlier folder's.
    if (!pictures.empty()) return pictures;
  }
  std::vector<QImage> pictures;
  for (size_t i = 0; i < Program_Icon_Builtin_Count; ++i) {
    const Program_Icon_Png& png = Program_Icon_Builtin[i];
    if (name != png.Program) continue;
    QImage picture;
    if (picture.loadFromData(png.Bytes, static_cast<int>(png.Length), "PNG")) pictures.push_back(std::move(picture));
  }
  // Built-in pictures are ordered by their decoded width.
  std::sort(pictures.begin(), pictures.end(), [](const QImage& a, const QImage& b) { return a.width() < b.width(); });
  return pictures;
}

void Program_Icon_Use(const std::string& name) {
  // Without a QGuiApplication instance there is no window icon to set, so the call does nothing.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QIcon icon;
  for (const QImage& picture : Program_Icon_Pictures(name, Program_Icon_Folders()))
    icon.addPixmap(QPixmap::fromImage(picture));
  QGuiApplication::setWindowIcon(icon);
  QGuiApplication::setDesktopFileName(QString::fromStdString(name));
}
