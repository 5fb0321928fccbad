/*
 * Reads the catalogue's INI file into a Deck_Catalogue and caps reads of description files.
 * Read_Catalogue first has Ini_File check the file and its size, then reads the entry count and
 * the year. It then builds each entry from the keys suffixed with Two_Digits of its number,
 * dropping and reporting any entry whose stem the name filter refuses.
 */
#include "saverdeck/Deck_Catalogue.h"

#include "platform/Ini_File.h"
#include "platform/Platform_Files.h"
#include "saverdeck/Catalogue_Names.h"

#include <algorithm>

namespace {

constexpr size_t Value_Max = 2047;  // characters of a value the reader takes
// The top entry number; it fits the uint8_t Number, so the cast in the loop never wraps.
constexpr int32_t Entries_Max = 255;

// Missing keys read as empty; a 3000-character value keeps its first 2047.
std::string Value(const Ini_File& ini, const char* section, const std::string& key) {
  std::string value = ini.Read_String(section, key, "");
  if (value.size() > Value_Max) value.resize(Value_Max);
  return value;
}

}  // namespace

std::optional<std::string> Read_Description(const std::string& path, std::string* why) {
  return Read_File_Capped(path, Description_Max_Bytes, why);
}

Deck_Catalogue Read_Catalogue(const std::string& path, std::vector<std::string>* refused, const char* missing_head) {
  Deck_Catalogue catalogue;
  catalogue.File_Found = File_Exists(path);
  // Without missing_head a missing file yields no entries; with it, reading goes on so each key's
  // default applies.
  if (!catalogue.File_Found && !missing_head) return catalogue;
  const Ini_File ini(path, Catalogue_File_Max_Bytes);
  if (!ini.Refused().empty()) {
    if (refused) refused->push_back("the catalogue is not read: " + ini.Refused());
    return catalogue;
  }
  // A max_num of 300 becomes 255 and a negative one becomes 0, which leaves the loop below empty.
  catalogue.Entry_Count = std::clamp(ini.Read_Integer("max_of_files", "max_num", 1), 0, Entries_Max);
  catalogue.Label_Year = ini.Read_String("Year", "Label_Year", "2010");
  if (catalogue.Label_Year.size() > Value_Max) catalogue.Label_Year.resize(Value_Max);
  for (int32_t n = 1; n <= catalogue.Entry_Count; ++n) {
    Catalogue_Entry entry;
    entry.Number = static_cast<uint8_t>(n);
    const std::string nn = Two_Digits(entry.Number);
    entry.Head = Value(ini, "headers", "head_" + nn);
    if (entry.Head.empty() && missing_head) entry.Head = missing_head;
    std::string why;
    // A refused entry is skipped, so Entries can be shorter than Entry_Count, and each kept entry
    // keeps its number from the file.
    if (!Catalogue_Stem_Allowed(entry.Head, &why)) {
      if (refused) refused->push_back("entry " + nn + " left out: its stem (head_" + nn + ") is refused: " + why);
      continue;
    }
    entry.Name = Value(ini, "screensavers", "name_" + nn);
    entry.Id = Value(ini, "orders", "id_" + nn);
    entry.File_Exe = Value(ini, "downloads", "file_exe_" + nn);
    entry.Sha256 = Value(ini, "downloads", "sha256_" + nn);
    catalogue.Entries.push_back(std::move(entry));
  }
  return catalogue;
}
