/*
 * Keeps name=value entries under [section] headers in a small text file whose path an environment
 * variable can override. Each read and each write loads the whole file again through Read_Lines; a
 * write edits the lines in memory and saves the whole text with Write_File_Atomically. Sections
 * and names match without regard to ASCII case, while values come back exactly as stored.
 */
#include "platform/Key_Store.h"

#include "platform/Platform_Files.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// ASCII letters only; other bytes, UTF-8 included, are left as they are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Far above what the store's few keys take.
constexpr size_t Key_Store_Max_Bytes = 1 << 20;

// Only spaces, tabs and carriage returns count: "  a=b \t" gives "a=b".
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The store's lines; none when it is missing or cannot be used (a pipe or
// a device in its place is not waited on, a huge file is not read).
std::vector<std::string> Read_Lines(const std::string& path) {
  std::vector<std::string> lines;
  auto text = Read_File_Capped(path, Key_Store_Max_Bytes, nullptr);
  if (!text) return lines;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    // getline drops the '\n' but not the '\r' of a CRLF file.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool Is_Section(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  // The name inside the brackets is not trimmed, so "[ A ]" names " A ", which does not match "A".
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = t.substr(1, t.size() - 2);
  return true;
}

} // namespace

std::string Key_Store_Path() {
  // A set but empty variable falls back to the config folder.
  if (const char* forced = std::getenv("GLOWSAVER_KEY_STORE"); forced && *forced) return forced;
  return User_Config_Folder() + "Tarvik/Registry.ini";
}

std::optional<std::string> Key_Store_Read(const std::string& key, const std::string& name) {
  std::string want_key = Lower(key), want_name = Lower(name), section;
  bool inside = false;
  // Each header sets `inside` afresh, so a repeated section is searched as well, and the first
  // matching name found wins.
  for (const auto& line : Read_Lines(Key_Store_Path())) {
    if (Is_Section(line, &section)) {
      inside = Lower(section) == want_key;
      continue;
    }
    size_t eq = line.find('=');
    if (inside && eq != std::string::npos && Lower(Trim(line.substr(0, eq))) == want_name)
      return line.substr(eq + 1);
  }
  return std::nullopt;
}

bool Key_Store_Write(const std::string& key, const std::string& name, const std::string& value) {
  std::vector<std::string> lines = Read_Lines(Key_Store_Path());
  std::string want_key = Lower(key), want_name = Lower(name), section;
  bool inside = false, written = false;
  // The index just after the section's last non-blank line, so a new entry goes before any
  // trailing blank lines: in "[A]", "x=1", "", "[B]", writing y lands at index 2, after "x=1".
  size_t section_end = std::string::npos;
  for (size_t i = 0; i < lines.size() && !written; ++i) {
    if (Is_Section(lines[i], &section)) {
      // Only the first matching section is edited; the next header ends the search.
      if (inside) break;
      inside = Lower(section) == want_key;
      if (inside) section_end = i + 1;
      continue;
    }
    if (!inside) continue;
    size_t eq = lines[i].find('=');
    if (eq != std::string::npos && Lower(Trim(lines[i].substr(0, eq))) == want_name) {
      // The name is written as the caller spells it, replacing the old spelling's case.
      lines[i] = name + "=" + value;
      written = true;
    } else if (!Trim(lines[i]).empty()) {
      section_end = i + 1;
    }
  }
  if (!written) {
    if (section_end == std::string::npos) {
      // A missing section, or a missing file, is added at the end with the new entry under it.
      lines.push_back("[" + key + "]");
      section_end = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(section_end), name + "=" + value);
  }
  std::ostringstream text;
  for (const auto& line : lines) text << line << '\n';
  return Write_File_Atomically(Key_Store_Path(), text.str(), nullptr);
}
