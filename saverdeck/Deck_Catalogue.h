// Deck_Catalogue: the catalogue file "global.xml" as the manager reads it.
//
// The file is a private-profile (INI) file: [max_of_files] max_num is the
// number of entries N (default 1); [Year] Label_Year the year of the About
// page (default "2010"); entry n (1 .. N, an 8-bit number, so at most 255)
// has its keys with the suffix Two_Digits(n): [headers] head_NN, the file
// stem that names its description and screenshots and is its caption;
// [screensavers] name_NN, [orders] id_NN, [downloads] file_exe_NN. A value
// is read up to 2047 characters.
//
// The catalogue comes from a server: an entry whose stem the filter of
// Catalogue_Names refuses (or that has none) is left out of the list, with
// a line on stderr, and none of its values ever names a file. A missing
// file reads as no entries; so does a file that is refused (larger than
// Catalogue_File_Max_Bytes, or not a regular file), with a line saying why. Read by the main window's list fill; GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Catalogue_Entry {
  uint8_t Number = 0;    // 1 .. 255
  std::string Head;      // the file stem; passed the filter
  std::string Name;      // name_NN
  std::string Id;        // id_NN
  std::string File_Exe;  // file_exe_NN, the installer's name on the server (not yet filtered)
  std::string Sha256;    // sha256_NN of [downloads]: the installer's digest in hex, or empty
};

struct Deck_Catalogue {
  bool File_Found = false;
  int32_t Entry_Count = 0;  // max_num as read, held to 0 .. 255
  std::string Label_Year = "2010";
  std::vector<Catalogue_Entry> Entries;  // the usable entries, in number order
};

// The largest catalogue file read, bytes: far above any real catalogue (a
// few kilobytes per entry), so that only a file that is no catalogue is refused.
inline constexpr size_t Catalogue_File_Max_Bytes = 4u << 20;

// The largest description file read, bytes.
inline constexpr size_t Description_Max_Bytes = 1u << 20;

// The text of an entry's description file; std::nullopt with *why set when
// it is missing, unreadable or larger than Description_Max_Bytes.
std::optional<std::string> Read_Description(const std::string& path, std::string* why);

// Reads the catalogue at `path`. Each entry left out adds a line to
// *refused (when given) saying which and why. With `missing_head`, an entry
// without a stem takes that one, and a missing file reads as the defaults
// (one entry): the catalogue update fetches the files of such an entry.
Deck_Catalogue Read_Catalogue(const std::string& path, std::vector<std::string>* refused = nullptr,
                              const char* missing_head = nullptr);
