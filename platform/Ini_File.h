// Ini_File: our reader and writer of private-profile settings files.
//
// The format: 8-bit text; CRLF line ends (CR alone and LF alone end a line
// too; a UTF-8 byte-order mark at the start, which some editors write, is
// not part of the first line); a line "[Name]" starts a section; a line
// "Key=Value" holds a key of the section above it; other lines (blank lines,
// ";" comments, lines without "=") are kept as they are and mean nothing.
// Section and key names compare without regard to ASCII case; spaces and
// tabs around names and values are not part of them, and a value wrapped in
// a matching pair of ' or " loses the pair. When a section or key appears
// twice, the first one counts.
//
// One object is one pass over one file: the constructor reads the whole
// file (a regular file of at most the reader's cap, opened without waiting)
// and notes what each line is, the Read_ and Write_ calls work on the copy in
// memory, Write_Back replaces the file with the copy in one crash-safe step
// (the old file stays whole until the new one is complete on disk). The copy
// is compact: the file's bytes once, and eight bytes per line. Nothing is
// kept open and nothing is cached between objects: make one, use it, drop it.
//
// Writes follow the private-profile conventions: an existing key keeps its
// place and its spelling, a new key goes after the last line of its section,
// a new section goes at the end of the file. Integers are written in decimal,
// flags as "1" or "0". A byte-order mark the file had is written again.
//
// The screensaver's settings and the manager's catalogue use it, on the GUI
// thread; it has no shared state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The largest file the reader takes unless told otherwise, bytes: far above
// any settings file (a few kilobytes), so that only a file that is no
// settings file is refused.
inline constexpr size_t Ini_File_Max_Bytes = size_t{1} << 20;

// The text of a refused write; "%s" stands for the file's path.
inline constexpr std::string_view Ini_Write_Error_Format = "Unable to write to %s";
// Ini_Write_Error_Format with `path` in place of "%s".
std::string Ini_Write_Error_Text(const std::string& path);

// A number as the reader takes it: an optional sign, then decimal digits, or
// hexadecimal digits after "0x" / "0X" / "$". Decimal must fit 32 bits
// signed; hexadecimal may use all 32 bits ("$FFFFFFFF" is -1). Anything else
// (empty, a stray character, too many digits) is nothing.
std::optional<int32_t> Ini_Parse_Integer(std::string_view text);

class Ini_File {
 public:
  // Reads the file at `path`. A file that does not exist (or whose folder
  // does not) reads as empty. A file that is refused (larger than
  // `max_bytes`, not a regular file, or unreadable) also reads as empty,
  // Refused() says why, and Write_Back then refuses to replace it, so its
  // content is never lost.
  explicit Ini_File(std::string path, size_t max_bytes = Ini_File_Max_Bytes);

  const std::string& Path() const { return Path_; }
  // Why the file was not read ("<path>: <reason>"), or "" when it was read
  // or does not exist.
  const std::string& Refused() const { return Read_Error_; }

  bool Section_Exists(std::string_view section) const;
  bool Key_Exists(std::string_view section, std::string_view key) const;

  // The value of a key, or `default_value` when the section or key is missing.
  // A key present with an empty value reads as "".
  std::string Read_String(std::string_view section, std::string_view key, std::string_view default_value) const;
  // The key's value as Ini_Parse_Integer reads it; `default_value` when the
  // key is missing or its value does not parse.
  int32_t Read_Integer(std::string_view section, std::string_view key, int32_t default_value) const;
  // A check key: true exactly when the integer (default `default_value`) is 1.
  bool Read_Check(std::string_view section, std::string_view key, int32_t default_value) const;
  // A bool key: true when the integer (default 1 or 0) is not 0.
  bool Read_Bool(std::string_view section, std::string_view key, bool default_value) const;

  // A value cannot hold a line break; it ends at the first CR or LF.
  void Write_String(std::string_view section, std::string_view key, std::string_view value);
  void Write_Integer(std::string_view section, std::string_view key, int32_t value);
  void Write_Bool(std::string_view section, std::string_view key, bool value);
  // Removes every section of that name with all its lines.
  void Erase_Section(std::string_view section);
  // Removes every line (and the byte-order mark): Write_Back then writes
  // only what is written from now on.
  void Clear();

  // The file as Write_Back writes it: the byte-order mark the file began
  // with, if any, then each line followed by CRLF.
  std::string Text() const;

  // Replaces the file with Text() through Write_File_Atomically. A settings
  // file that is a symbolic link stays one: the file it leads to is
  // replaced. Refuses a file whose permission bits allow no one to write (a
  // read-only file stays read-only, whoever runs us) and a file that was
  // refused when read. On failure the file on disk is exactly as it was and
  // *reason (if given) says why in the system's words; the user-facing text
  // is Ini_Write_Error_Text(Path()).
  bool Write_Back(std::string* reason) const;

 private:
  // Line index of the first section header of that name, or -1.
  int Find_Section(std::string_view section) const;
  // One past the last line of the section whose header is at `header`.
  int Section_End(int header) const;
  // Line index of the first line of key `key` in the section at `header`, or -1.
  int Find_Key(int header, std::string_view key) const;
  // The value of a key, when the section and key exist.
  std::optional<std::string> Find_Value(std::string_view section, std::string_view key) const;

  // What a line is, noted once when the line is set, with a few bits of
  // its name's hash so that lookups skip almost every other line without
  // reading it; its name and value are found again from its text.
  enum Line_Kind : uint32_t { Other_Line = 0, Header_Line = 1, Key_Line = 2 };
  // The longest line, bytes (the size field's 23 bits): longer than any
  // file the reader takes; a longer written line is cut.
  static constexpr size_t Line_Max_Bytes = (size_t{1} << 23) - 1;
  // One line: where its text lies in Store_ (without its line end).
  struct Line {
    uint32_t At = 0;
    uint32_t Size : 23;
    uint32_t Kind : 2;
    uint32_t Name_Hash : 7;
  };
  static Line Classify(std::string_view text);
  static uint32_t Name_Hash(std::string_view name);
  std::string_view Text_Of(size_t line) const {
    return std::string_view(Store_).substr(Lines_[line].At, Lines_[line].Size);
  }
  bool Is_Header(size_t line) const { return Lines_[line].Kind == Header_Line; }
  bool Is_Key(size_t line) const { return Lines_[line].Kind == Key_Line; }
  std::string_view Name_Of(size_t line) const;
  std::string_view Value_Of(size_t line) const;
  // Every change of Lines_ goes through these; a new text is added to Store_.
  Line Store_Line(std::string_view text);
  void Set_Line(size_t at, std::string_view text);
  void Insert_Line(size_t at, std::string_view text);
  void Erase_Lines(size_t first, size_t end);

  std::string Path_;
  std::string Store_;             // the file's bytes as read, then the text of every line set since
  std::vector<Line> Lines_;       // in file order
  bool Byte_Order_Mark_ = false;  // the file began with a UTF-8 byte-order mark
  bool Unreadable_ = false;       // the file exists but was refused
  std::string Read_Error_;        // why, in the system's words
};
