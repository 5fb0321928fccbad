// Catalogue_Keys: the spelling of an entry's keys in the catalogue file
// "global.xml" (an INI file): the entry number's key suffix and the file
// names of an entry's description and screenshots, relative to the
// catalogue's folder.
// Used by the demonstration catalogue's generator (saverdeck_catalogue) and
// its tests. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>

// The key suffix of entry `number` (1..255): "01" .. "09" for 1..9 (0 gives
// "00"), the plain decimal form from 10 on ("10", "99", "255").
inline std::string Catalogue_Two_Digits(uint8_t number) {
  std::string digits = std::to_string(number);
  return number < 10 ? "0" + digits : digits;
}

// "txt/<head>.txt": the entry's description.
inline std::string Catalogue_Description_File(const std::string& head) { return "txt/" + head + ".txt"; }

// "screens/<head>-<k>.jpg": screenshot k (1, 2, 3) of the entry.
inline std::string Catalogue_Screenshot_File(const std::string& head, int k) {
  return "screens/" + head + "-" + std::to_string(k) + ".jpg";
}
