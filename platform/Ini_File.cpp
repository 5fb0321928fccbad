/*
 * Parses a private-profile settings file into compact line records over one byte store, answers
 * lookups by scanning those records, and writes edits back by replacing the file atomically. The
 * constructor reads the bytes once, then splits them into lines and classifies each as a header, a
 * key or other, with a 7-bit name hash. Lookups compare that hash first and only then parse the
 * line's text again with Header_Name or Parse_Key_Line. Edits never rewrite stored bytes:
 * Store_Line appends each new text to Store_ and points the record at it, so Store_ only grows
 * while the object lives. Text() joins the records with CRLF, and Write_Back refuses to write when
 * the read was refused.
 */
#include "platform/Ini_File.h"

#include "platform/Platform_Files.h"
#include "platform/Platform_Types.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && Is_Blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && Is_Blank(text.back())) text.remove_suffix(1);
  return text;
}

// Only ASCII letters fold, so names compare the same under any locale and bytes above 127 must
// match exactly.
char Lower_Ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Same_Name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower_Ascii(a[i]) != Lower_Ascii(b[i])) return false;
  return true;
}

// The name of a section header line, or nothing when the line is not one.
std::optional<std::string_view> Header_Name(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  // A missing ']' still makes a header ("[Name" gives "Name"), and text after ']' is ignored ("[A]
  // x" gives "A").
  size_t close = line.find(']');
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct Key_Line {
  std::string_view Key, Value;
};

// The key and value of a key line, or nothing for headers, comments and
// lines without "=".
std::optional<Key_Line> Parse_Key_Line(std::string_view line) {
  std::string_view trimmed = Trim(line);
  // A line starting with '[' is never a key even if it holds '=', so "[a=b]" stays a header; ';'
  // lines are comments.
  if (trimmed.empty() || trimmed.front() == '[' || trimmed.front() == ';') return std::nullopt;
  size_t equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  std::string_view key = Trim(trimmed.substr(0, equals));
  // "=x" has an empty key and stays an other line.
  if (key.empty()) return std::nullopt;
  std::string_view value = Trim(trimmed.substr(equals + 1));
  // The quotes go only when both ends match: 'a" keeps both, and a lone " (one byte) stays.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return Key_Line{key, value};
}

}  // namespace

std::string Ini_Write_Error_Text(const std::string& path) {
  std::string text(Ini_Write_Error_Format);
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  return text;
}

std::optional<int32_t> Ini_Parse_Integer(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  // The sign comes before any hex prefix, so "-$10" reads as -16.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  bool hex = false;
  if (i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits ("-", "0x", "$") is nothing.
  if (i >= text.size()) return std::nullopt;
  // Decimal: magnitude up to 2^31 (the negative limit); hexadecimal: 32 bits.
  const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'                                    ? c - '0'
                : hex && Lower_Ascii(c) >= 'a' && Lower_Ascii(c) <= 'f' ? Lower_Ascii(c) - 'a' + 10
                                                                        : -1;
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
    // Checking after every digit keeps value at most 2^32 before the next multiply, so the 64-bit
    // arithmetic cannot overflow.
    if (value > limit) return std::nullopt;
  }
  // Two's complement of 32 bits, so "$FFFFFFFF" is -1 and "-2147483648" fits.
  uint32_t bits = static_cast<uint32_t>(value);
  // For example, "-2147483648" gives value 0x80000000, whose negation is the same bits, which is
  // INT32_MIN.
  if (negative) bits = ~bits + 1u;
  return static_cast<int32_t>(bits);
}

Ini_File::Ini_File(std::string path, size_t max_bytes) : Path_(std::move(path)) {
  // A line of the file must fit a line's size field.
  max_bytes = std::min(max_bytes, Line_Max_Bytes);
  File_Refusal refusal = File_Refusal::None;
  auto bytes = Read_File_Capped(Path_, max_bytes, &Read_Error_, &refusal);
  if (!bytes) {
    // A missing file is an empty one; anything else is refused, and kept.
    Unreadable_ = refusal != File_Refusal::Missing;
    if (!Unreadable_) Read_Error_.clear();
    return;
  }
  Store_ = std::move(*bytes);
  size_t start = 0;
  // The mark is skipped, but At offsets still count from the start of Store_, so Text_Of needs no
  // adjustment.
  if (std::string_view(Store_).starts_with("\xEF\xBB\xBF")) {
    Byte_Order_Mark_ = true;
    start = 3;
  }
  // CR LF, CR alone and LF alone each end a line.
  auto line_end = [&](size_t at) { return Store_.find_first_of("\r\n", at); };
  // "\r\n" is one line end of two bytes, a lone CR or LF one byte: "a\r\r\nb" is the lines "a", ""
  // and "b".
  auto next_line = [&](size_t end) { return end + (Store_.compare(end, 2, "\r\n") == 0 ? 2 : 1); };
  size_t count = 0;
  // This counting pass walks the lines exactly as the loop below does, so the reserve fits
  // exactly.
  for (size_t at = start; at < Store_.size(); ++count) {
    const size_t end = line_end(at);
    at = end == std::string::npos ? Store_.size() : next_line(end);
  }
  Lines_.reserve(count);
  while (start < Store_.size()) {
    size_t end = line_end(start);
    if (end == std::string::npos) end = Store_.size();
    Line line = Classify(std::string_view(Store_).substr(start, end - start));
    line.At = static_cast<uint32_t>(start);
    Lines_.push_back(line);
    // A final line end adds no empty line: "a\r\n" is one line, because start then equals the size
    // and the loop stops.
    start = end < Store_.size() ? next_line(end) : end;
  }
}

// FNV-1a over the lowered bytes, masked to 7 bits to fit the record; equal hashes only make a
// Same_Name check worthwhile.
uint32_t Ini_File::Name_Hash(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<uint8_t>(Lower_Ascii(c))) * 16777619u;
  return hash & 0x7Fu;
}

Ini_File::Line Ini_File::Classify(std::string_view text) {
  Line line;
  line.Size = static_cast<uint32_t>(text.size());
  line.Kind = Other_Line;
  // Other lines keep hash 0, which is never compared, because lookups test Kind first.
  line.Name_Hash = 0;
  if (auto name = Header_Name(text)) {
    line.Kind = Header_Line;
    line.Name_Hash = Name_Hash(*name);
  } else if (auto key = Parse_Key_Line(text)) {
    line.Kind = Key_Line;
    line.Name_Hash = Name_Hash(key->Key);
  }
  return line;
}

std::string_view Ini_File::Name_Of(size_t line) const {
  // Called only for lines Classify marked as header or key, so parsing the same text again finds a
  // name.
  if (Is_Header(line)) return *Header_Name(Text_Of(line));
  return Parse_Key_Line(Text_Of(line))->Key;
}

std::string_view Ini_File::Value_Of(size_t line) const { return Parse_Key_Line(Text_Of(line))->Value; }

Ini_File::Line Ini_File::Store_Line(std::string_view text) {
  text = text.substr(0, Line_Max_Bytes);
  Line line = Classify(text);
  line.At = static_cast<uint32_t>(Store_.size());
  Store_.append(text);
  return line;
}

// The replaced text stays in Store_, unreferenced.
void Ini_File::Set_Line(size_t at, std::string_view text) { Lines_[at] = Store_Line(text); }

void Ini_File::Insert_Line(size_t at, std::string_view text) {
  Lines_.insert(Lines_.begin() + static_cast<std::ptrdiff_t>(at), Store_Line(text));
}

void Ini_File::Erase_Lines(size_t first, size_t end) {
  Lines_.erase(Lines_.begin() + static_cast<std::ptrdiff_t>(first), Lines_.begin() + static_cast<std::ptrdiff_t>(end));
}

int Ini_File::Find_Section(std::string_view section) const {
  const uint32_t hash = Name_Hash(section);
  for (size_t i = 0; i < Lines_.size(); ++i)
    if (Is_Header(i) && Lines_[i].Name_Hash == hash && Same_Name(Name_Of(i), section)) return static_cast<int>(i);
  return -1;
}

int Ini_File::Section_End(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < Lines_.size() && !Is_Header(i)) ++i;
  return static_cast<int>(i);
}

int Ini_File::Find_Key(int header, std::string_view key) const {
  const uint32_t hash = Name_Hash(key);
  for (int i = header + 1, end = Section_End(header); i < end; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (Is_Key(at) && Lines_[at].Name_Hash == hash && Same_Name(Name_Of(at), key)) return i;
  }
  return -1;
}

std::optional<std::string> Ini_File::Find_Value(std::string_view section, std::string_view key) const {
  int header = Find_Section(section);
  if (header < 0) return std::nullopt;
  int at = Find_Key(header, key);
  if (at < 0) return std::nullopt;
  return std::string(Value_Of(static_cast<size_t>(at)));
}

bool Ini_File::Section_Exists(std::string_view section) const { return Find_Section(section) >= 0; }

bool Ini_File::Key_Exists(std::string_view section, std::string_view key) const {
  return Find_Value(section, key).has_value();
}

std::string Ini_File::Read_String(std::string_view section, std::string_view key,
                                  std::string_view default_value) const {
  auto value = Find_Value(section, key);
  return value ? *value : std::string(default_value);
}

int32_t Ini_File::Read_Integer(std::string_view section, std::string_view key, int32_t default_value) const {
  auto value = Find_Value(section, key);
  if (!value) return default_value;
  return Ini_Parse_Integer(*value).value_or(default_value);
}

bool Ini_File::Read_Check(std::string_view section, std::string_view key, int32_t default_value) const {
  return Bool_From_One(Read_Integer(section, key, default_value));
}

bool Ini_File::Read_Bool(std::string_view section, std::string_view key, bool default_value) const {
  return Int_To_Bool(Read_Integer(section, key, default_value ? 1 : 0));
}

void Ini_File::Write_String(std::string_view section, std::string_view key, std::string_view value) {
  value = value.substr(0, value.find_first_of("\r\n"));
  int header = Find_Section(section);
  if (header < 0) {
    Insert_Line(Lines_.size(), "[" + std::string(section) + "]");
    Insert_Line(Lines_.size(), std::string(key) + "=" + std::string(value));
    return;
  }
  if (int at = Find_Key(header, key); at >= 0) {
    // Keep the key as the file spells it.
    std::string spelled(Name_Of(static_cast<size_t>(at)));
    Set_Line(static_cast<size_t>(at), spelled + "=" + std::string(value));
    return;
  }
  // After the last line of the section that is not blank.
  int insert = Section_End(header);
  while (insert > header + 1 && Trim(Text_Of(static_cast<size_t>(insert - 1))).empty()) --insert;
  Insert_Line(static_cast<size_t>(insert), std::string(key) + "=" + std::string(value));
}

void Ini_File::Write_Integer(std::string_view section, std::string_view key, int32_t value) {
  Write_String(section, key, std::to_string(value));
}

void Ini_File::Write_Bool(std::string_view section, std::string_view key, bool value) {
  Write_String(section, key, value ? "1" : "0");
}

void Ini_File::Clear() {
  Erase_Lines(0, Lines_.size());
  Byte_Order_Mark_ = false;
}

void Ini_File::Erase_Section(std::string_view section) {
  // The search starts again after each erase because the line indices shift; it ends when no
  // header of that name is left.
  for (int header = Find_Section(section); header >= 0; header = Find_Section(section))
    Erase_Lines(static_cast<size_t>(header), static_cast<size_t>(Section_End(header)));
}

std::string Ini_File::Text() const {
  std::string text;
  size_t size = Byte_Order_Mark_ ? 3 : 0;
  // Each line plus its CRLF, so the text is built with no reallocation.
  for (const Line& line : Lines_) size += line.Size + 2;
  text.reserve(size);
  if (Byte_Order_Mark_) text += "\xEF\xBB\xBF";
  for (size_t i = 0; i < Lines_.size(); ++i) {
    text += Text_Of(i);
    text += "\r\n";
  }
  return text;
}

bool Ini_File::Write_Back(std::string* reason) const {
  auto fail = [&](const std::string& why) {
    if (reason) *reason = why;
    return false;
  };
  // A file that was refused when read is never overwritten with the empty copy.
  if (Unreadable_) return fail(Read_Error_ + " (the file is left as it is)");
  std::string why;
  // Through a symbolic link to the file it leads to: the link stays.
  const auto target = Write_Target_Path(Path_, &why);
  if (!target) return fail(why);
  struct stat info;
  // A failing stat (no file yet) skips this check, so a new file can still be created.
  if (stat(target->c_str(), &info) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return fail(*target + ": the file is read-only");
  // errno still holds the failure of the W_OK access call, which gives the system's reason.
  if (access(target->c_str(), F_OK) == 0 && access(target->c_str(), W_OK) != 0)
    return fail(*target + ": " + std::strerror(errno));
  if (!Write_File_Atomically(*target, Text(), &why)) return fail(why);
  return true;
}
