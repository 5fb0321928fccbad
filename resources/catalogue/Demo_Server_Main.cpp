// saverdeck_demo_server: writes the web root of a demonstration catalogue
// server, laid out as the manager requests its files:
//
//   OUT/Tarvik-screensavers-manager/global.xml   the catalogue of CATALOGUE, plus in
//                                                [downloads] sha256_NN=<hex digest of installer NN>
//   OUT/Tarvik-screensavers-manager/txt/         the catalogue's descriptions  } relative links to
//   OUT/Tarvik-screensavers-manager/screens/     the catalogue's screenshots   } CATALOGUE's folders
//   OUT/files/<file_exe_NN>                      entry NN's installer
//
// Usage: saverdeck_demo_server CATALOGUE TEMPLATE OUT PACK...
//
// CATALOGUE is the demonstration catalogue's folder (global.xml, txt/,
// screens/). Each installer is TEMPLATE (a POSIX sh script) with its
// placeholders filled in and, after its last line, one of the PACK files
// (glowsaver add-on skin packs) coded in base64: entry 1 carries the first
// pack, entry 2 the second, and so on round the list. An installer run with
// "/SILENT" puts its pack into the Plugins folder of the user's glowsaver.
//
// The web root is made in OUT.new and then put in place of OUT, so a failed
// run leaves the previous one as it was. The same inputs give the same
// bytes. Build-time tool; single-threaded.
#include "platform/Ini_File.h"
#include "resources/catalogue/Catalogue_Folder.h"
#include "saverdeck/Catalogue_Names.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The server's folder of the catalogue and its per-entry files, and of the installers.
constexpr const char* Demo_Catalogue_Folder = "Tarvik-screensavers-manager";
constexpr const char* Demo_Installer_Folder = "files";
// Line length of the installers' base64 text.
constexpr int Demo_Base64_Line = 76;

std::string Demo_Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

void Demo_Write_File(const fs::path& path, const std::string& bytes, fs::perms perms) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
  fs::permissions(path, perms);
}

// Lower-case hexadecimal SHA-256 digest of `bytes`.
std::string Demo_Sha256(const std::string& bytes) {
  QByteArray digest = QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                               QCryptographicHash::Sha256);
  return digest.toHex().toStdString();
}

// `bytes` in base64, Demo_Base64_Line characters a line, each line ended by LF.
std::string Demo_Base64_Lines(const std::string& bytes) {
  const QByteArray coded =
      QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
  std::string text;
  for (qsizetype at = 0; at < coded.size(); at += Demo_Base64_Line) {
    text += coded.mid(at, Demo_Base64_Line).toStdString();
    text += '\n';
  }
  return text;
}

// Replaces every place of `placeholder` in `text`; a template without it is
// not the template this tool fills.
void Demo_Fill(std::string& text, const std::string& placeholder, const std::string& value) {
  size_t at = text.find(placeholder);
  if (at == std::string::npos) throw std::runtime_error("the installer template has no " + placeholder);
  for (; at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

// A pack to carry: its file name (which names it in glowsaver's list of
// known packs) and its bytes.
struct Demo_Pack {
  std::string File;
  std::string Bytes;
};

// The installer of entry `name` (its display name) with file name `file` carrying `pack`.
std::string Demo_Installer_Text(const std::string& text_template, const std::string& name, const std::string& file,
                                const Demo_Pack& pack) {
  std::string text = text_template;
  Demo_Fill(text, "@NAME@", name);
  Demo_Fill(text, "@FILE@", file);
  Demo_Fill(text, "@PACK@", pack.File);
  Demo_Fill(text, "@PACK_BYTES@", std::to_string(pack.Bytes.size()));
  Demo_Fill(text, "@PACK_SHA256@", Demo_Sha256(pack.Bytes));
  if (text.empty() || text.back() != '\n') text += '\n';
  return text + Demo_Base64_Lines(pack.Bytes);
}

// A value that goes into the installer's text as it stands: on one line,
// and (the pack's file name) between single quotes of the script.
void Demo_Check_Plain(const std::string& what, const std::string& value) {
  for (char c : value) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\'' || c == '\\' || c == 0x7f)
      throw std::runtime_error(what + " \"" + value + "\" holds a quote, backslash or control character");
  }
}

void Demo_Make(const fs::path& catalogue, const fs::path& template_file, const fs::path& out,
               const std::vector<fs::path>& pack_files) {
  const std::string text_template = Demo_Read_File(template_file);
  std::vector<Demo_Pack> packs;
  for (const fs::path& path : pack_files) {
    Demo_Pack pack{path.filename().string(), Demo_Read_File(path)};
    Demo_Check_Plain("the pack file name", pack.File);
    if (!pack.File.ends_with(".dtexx") || pack.Bytes.empty())
      throw std::runtime_error(path.string() + " is no skin pack (an archive whose name ends with .dtexx)");
    packs.push_back(std::move(pack));
  }

  Ini_File ini((catalogue / "global.xml").string());
  const int32_t count = ini.Read_Integer("max_of_files", "max_num", 1);
  if (count < 1 || count > 255)
    throw std::runtime_error("the catalogue holds " + std::to_string(count) + " entries; 1 to 255 are served");
  for (const char* folder : {"txt", "screens"}) {
    if (!fs::is_directory(catalogue / folder))
      throw std::runtime_error("the catalogue has no folder " + (catalogue / folder).string());
  }

  Catalogue_Replace_Folder(out, [&](const fs::path& fresh) {
    fs::create_directories(fresh / Demo_Catalogue_Folder);
    fs::create_directories(fresh / Demo_Installer_Folder);
    for (int32_t i = 1; i <= count; ++i) {
      const std::string nn = Two_Digits(static_cast<uint8_t>(i));
      const std::string head = ini.Read_String("headers", "head_" + nn, "");
      const std::string file = ini.Read_String("downloads", "file_exe_" + nn, "");
      const std::string name = ini.Read_String("screensavers", "name_" + nn, head);
      std::string why;
      if (!Catalogue_Stem_Allowed(file, &why)) throw std::runtime_error("file_exe_" + nn + " \"" + file + "\": " + why);
      Demo_Check_Plain("name_" + nn, name);
      const Demo_Pack& pack = packs[static_cast<size_t>(i - 1) % packs.size()];
      const std::string installer = Demo_Installer_Text(text_template, name, file, pack);
      const fs::path path = fresh / Demo_Installer_Folder / file;
      if (fs::exists(path)) throw std::runtime_error("two entries name the installer " + file);
      Demo_Write_File(path, installer, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
      ini.Write_String("downloads", "sha256_" + nn, Demo_Sha256(installer));
      std::printf("saverdeck_demo_server: %s (%zu bytes) carries %s for %s\n", file.c_str(), installer.size(),
                  pack.File.c_str(), head.c_str());
    }
    // The per-entry files are the catalogue's own, through links that hold
    // as long as the two folders stay side by side.
    const fs::path served = fs::absolute(out) / Demo_Catalogue_Folder;
    for (const char* folder : {"txt", "screens"})
      fs::create_directory_symlink(fs::relative(fs::absolute(catalogue) / folder, served),
                                   fresh / Demo_Catalogue_Folder / folder);
    Demo_Write_File(fresh / Demo_Catalogue_Folder / "global.xml", ini.Text(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: saverdeck_demo_server CATALOGUE TEMPLATE OUT PACK...\n");
    return 2;
  }
  try {
    Demo_Make(argv[1], argv[2], argv[3], std::vector<fs::path>(argv + 4, argv + argc));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "saverdeck_demo_server: %s\n", e.what());
    return 1;
  }
  return 0;
}
