#include "platform/Screensaver_Registration.h"

#include "platform/Platform_Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

// isspace() of the C locale, as XScreenSaver strips with it.
bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool Is_Blank_Text(std::string_view text) {
  for (char c : text)
    if (!Is_Blank(c)) return false;
  return true;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// ---- The user file, read the way the XScreenSaver daemon reads it.

// A character of a logical line (after joining and escapes) and the raw
// bytes [Raw_Begin, Raw_End) of the file it came from.
struct Mapped_Char {
  char C;
  size_t Raw_Begin, Raw_End;
};

// A part of a `programs:` value between two "\n" separators: characters
// [Begin, End) of the value.
struct Segment {
  size_t Begin, End;
};

struct Logical_Line {
  size_t Begin = 0, End = 0;       // raw bytes, End after the final LF when there is one
  std::vector<Mapped_Char> Chars;  // after joining and escapes
  bool Is_Programs = false;
  // For a `programs:` line: the raw position after its ':', the value's
  // characters (the final LF left out) and its segments, in order; the
  // separator between segment i and i + 1 is the value character at
  // Segments[i].End.
  size_t After_Colon = 0;
  std::vector<Mapped_Char> Value;
  std::vector<Segment> Segments;
};

std::string Text_Of(const std::vector<Mapped_Char>& chars, size_t begin, size_t end) {
  std::string text;
  for (size_t i = begin; i < end; ++i) text += chars[i].C;
  return text;
}

// The daemon reads a line with fgets; while the buffer is longer than 2 bytes
// and does not end with LF, or has a backslash before its final byte, it
// drops that backslash and the byte after it and reads the next line onto
// the end. Then each backslash and the byte after it become one byte
// (n: LF, r: CR, t: TAB, else the byte itself).
std::vector<Logical_Line> Read_Logical_Lines(std::string_view text) {
  std::vector<Logical_Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    Logical_Line line;
    line.Begin = pos;
    std::vector<size_t> raw;  // raw index of each byte of the joined buffer
    auto read_physical = [&]() {
      if (pos >= text.size()) return false;
      const size_t lf = text.find('\n', pos);
      const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
      for (size_t i = pos; i < end; ++i) raw.push_back(i);
      pos = end;
      return true;
    };
    read_physical();
    while (raw.size() > 2 && (text[raw.back()] != '\n' || text[raw[raw.size() - 2]] == '\\')) {
      if (text[raw[raw.size() - 2]] == '\\') raw.resize(raw.size() - 2);
      if (!read_physical()) break;
    }
    line.End = pos;
    for (size_t k = 0; k < raw.size(); ++k) {
      const char c = text[raw[k]];
      if (c != '\\') {
        line.Chars.push_back({c, raw[k], raw[k] + 1});
        continue;
      }
      if (k + 1 == raw.size()) break;  // the daemon copies the NUL after it: the text ends
      const char n = text[raw[k + 1]];
      const char out = n == 'n' ? '\n' : n == 'r' ? '\r' : n == 't' ? '\t' : n;
      line.Chars.push_back({out, raw[k], raw[k + 1] + 1});
      ++k;
    }
    // The key: the text before the first ':', leading blanks skipped;
    // comments start with '#', '!' or ';'.
    size_t first = 0;
    while (first < line.Chars.size() && Is_Blank(line.Chars[first].C)) ++first;
    if (first < line.Chars.size()) {
      const char lead = line.Chars[first].C;
      size_t colon = first;
      while (colon < line.Chars.size() && line.Chars[colon].C != ':') ++colon;
      if (lead != '#' && lead != '!' && lead != ';' && colon < line.Chars.size() && colon - first == 8) {
        constexpr std::string_view key = "programs";
        bool same = true;
        for (size_t i = 0; i < key.size(); ++i) same = same && Lower(line.Chars[first + i].C) == key[i];
        if (same) {
          line.Is_Programs = true;
          line.After_Colon = line.Chars[colon].Raw_End;
          line.Value.assign(line.Chars.begin() + static_cast<std::ptrdiff_t>(colon) + 1, line.Chars.end());
          // The line's own LF is not a separator.
          if (!line.Value.empty() && line.Value.back().C == '\n' && line.Value.back().Raw_End == line.End &&
              line.Value.back().Raw_End - line.Value.back().Raw_Begin == 1)
            line.Value.pop_back();
          size_t begin = 0;
          for (size_t i = 0; i <= line.Value.size(); ++i) {
            if (i == line.Value.size() || line.Value[i].C == '\n') {
              line.Segments.push_back({begin, i});
              begin = i + 1;
            }
          }
        }
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

// An entry as the daemon parses it: blanks, "-", "visual:", "\"name\"", command.
Screensaver_Hack Parse_Hack(std::string_view entry) {
  Screensaver_Hack hack;
  size_t i = 0;
  auto skip_blanks = [&]() {
    while (i < entry.size() && Is_Blank(entry[i])) ++i;
  };
  skip_blanks();
  if (i < entry.size() && entry[i] == '-') {
    hack.Enabled = false;
    ++i;
    skip_blanks();
  }
  const size_t visual = i;
  while (i < entry.size() && entry[i] != ':' && entry[i] != '"' && !Is_Blank(entry[i])) ++i;
  if (i < entry.size() && entry[i] == ':') {
    hack.Visual = std::string(entry.substr(visual, i - visual));
    ++i;
    skip_blanks();
  } else {
    i = visual;
  }
  if (i < entry.size() && entry[i] == '"') {
    const size_t name = ++i;
    while (i < entry.size() && entry[i] != '"') ++i;
    hack.Name = std::string(entry.substr(name, i - name));
    if (i < entry.size()) ++i;
    skip_blanks();
  }
  size_t end = entry.size();
  while (end > i && Is_Blank(entry[end - 1])) --end;
  hack.Command = std::string(entry.substr(i, end - i));
  return hack;
}

// The last `programs:` line, or nothing.
const Logical_Line* Last_Programs_Line(const std::vector<Logical_Line>& lines) {
  const Logical_Line* last = nullptr;
  for (const auto& line : lines)
    if (line.Is_Programs) last = &line;
  return last;
}

// The non-blank entries of a `programs:` line, each with its segment index.
struct Listed_Hack {
  Screensaver_Hack Hack;
  size_t Segment_Index;
};
std::vector<Listed_Hack> Listed_Hacks(const Logical_Line& line) {
  std::vector<Listed_Hack> hacks;
  for (size_t s = 0; s < line.Segments.size(); ++s) {
    const std::string text = Text_Of(line.Value, line.Segments[s].Begin, line.Segments[s].End);
    if (!Is_Blank_Text(text)) hacks.push_back({Parse_Hack(text), s});
  }
  return hacks;
}

// The file's own list (empty when it has none or a blank one).
std::vector<Screensaver_Hack> User_List(const std::vector<Logical_Line>& lines) {
  std::vector<Screensaver_Hack> list;
  if (const Logical_Line* programs = Last_Programs_Line(lines))
    for (auto& listed : Listed_Hacks(*programs)) list.push_back(std::move(listed.Hack));
  return list;
}

// The text of every line that is neither a `programs:` line nor our marker,
// without its final LF: what an edit must leave alone.
std::vector<std::string> Other_Lines(const std::vector<Logical_Line>& lines) {
  std::vector<std::string> other;
  for (const auto& line : lines) {
    if (line.Is_Programs) continue;
    std::string text = Text_Of(line.Chars, 0, line.Chars.size());
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text != Screensaver_Marker_Line) other.push_back(std::move(text));
  }
  return other;
}

// ---- The app-defaults file (Xrm syntax).

// The entries of the last `*programs` resource, as written (escapes undone,
// the blanks around them kept, so that they are written again in their own
// layout), blank ones left out.
std::vector<std::string> App_Defaults_Entries(std::string_view text) {
  std::vector<std::string> entries;
  // One byte of a logical line: escaped (after a backslash), or where a
  // backslash-LF joined two lines (C unused).
  struct Xrm_Char {
    char C;
    bool Escaped, Join;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    std::vector<Xrm_Char> line;
    while (pos < text.size() && text[pos] != '\n') {
      if (text[pos] == '\\' && pos + 1 < text.size()) {
        line.push_back({text[pos + 1], text[pos + 1] != '\n', text[pos + 1] == '\n'});
        pos += 2;
        continue;
      }
      line.push_back({text[pos], false, false});
      ++pos;
    }
    ++pos;
    auto plain = [&](size_t i, char c) { return !line[i].Escaped && !line[i].Join && line[i].C == c; };
    size_t i = 0;
    while (i < line.size() && (plain(i, ' ') || plain(i, '\t') || line[i].Join)) ++i;
    if (i == line.size() || plain(i, '!') || plain(i, '#')) continue;
    size_t colon = i;
    while (colon < line.size() && !plain(colon, ':')) ++colon;
    if (colon == line.size()) continue;
    std::string key;
    for (size_t k = i; k < colon; ++k)
      if (!line[k].Join) key += line[k].C;
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    for (std::string_view app : {"XScreenSaver", "xscreensaver"})
      if (key.starts_with(app)) key.erase(0, app.size());
    if (key != "*programs" && key != ".programs" && key != "*Programs" && key != ".Programs") continue;
    // The value: blanks after ':' skipped up to the first joined line; \n
    // is LF, \ddd an octal byte, \\ a backslash, \<blank> the blank, any
    // other escape kept as written; a NUL ends it.
    size_t v = colon + 1;
    while (v < line.size() && (plain(v, ' ') || plain(v, '\t'))) ++v;
    std::string value;
    for (; v < line.size(); ++v) {
      const Xrm_Char c = line[v];
      if (c.Join) continue;
      char out = c.C;
      if (c.Escaped) {
        auto octal = [&](size_t k) {
          return k < line.size() && !line[k].Escaped && !line[k].Join && line[k].C >= '0' && line[k].C <= '7';
        };
        if (c.C == 'n') {
          out = '\n';
        } else if (c.C >= '0' && c.C <= '7' && octal(v + 1) && octal(v + 2)) {
          out = static_cast<char>(((c.C - '0') * 64 + (line[v + 1].C - '0') * 8 + (line[v + 2].C - '0')) & 0xff);
          v += 2;
        } else if (c.C != '\\' && c.C != ' ' && c.C != '\t') {
          value += '\\';
        }
      }
      if (out == '\0') break;
      value += out;
    }
    entries.clear();
    size_t begin = 0;
    for (size_t k = 0; k <= value.size(); ++k) {
      if (k == value.size() || value[k] == '\n') {
        std::string entry = value.substr(begin, k - begin);
        if (!Is_Blank_Text(entry)) entries.push_back(std::move(entry));
        begin = k + 1;
      }
    }
  }
  return entries;
}

// ---- Writing entries.

// `text` in the user file's escapes.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

// The column after `text` starting at `column`, tabs every 8.
size_t Column_After(std::string_view text, size_t column) {
  for (char c : text) column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
  return column;
}

// Our entry's line in the layout of XScreenSaver's settings program: the
// entry at column 32, the "\n" at column 76.
std::string Entry_Line_Body(std::string_view raw_entry) {
  std::string line = "\t\t\t\t" + std::string(raw_entry);
  size_t column = Column_After(line, 0);
  while (column < 72) {
    line += '\t';
    column = (column / 8 + 1) * 8;
  }
  return line + "    ";
}

constexpr std::string_view Programs_Head = "programs:\t\t\t\t\t\t\t\t      \\\n";

// The list Screensaver_Add_Entry writes for a user without a list: the
// marker line, then the system's entries and ours, the last line ending
// with "\n" and LF.
std::string Made_List(const std::vector<std::string>& defaults, std::string_view raw_entry) {
  std::string block = std::string(Screensaver_Marker_Line) + "\n" + std::string(Programs_Head);
  for (const auto& entry : defaults) block += Escape(entry) + "\\n\\\n";
  return block + Entry_Line_Body(raw_entry) + "\\n\n";
}

std::string Quote_For_Sh(std::string_view path) {
  bool plain = !path.empty();
  for (char c : path)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("_./+,:@%=-").find(c) != std::string_view::npos);
  if (plain) return std::string(path);
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The first word of an sh command, quoting undone.
std::string First_Word(std::string_view command) {
  std::string word;
  size_t i = 0;
  while (i < command.size() && Is_Blank(command[i])) ++i;
  while (i < command.size() && !Is_Blank(command[i])) {
    const char c = command[i++];
    if (c == '\'') {
      while (i < command.size() && command[i] != '\'') word += command[i++];
      ++i;
    } else if (c == '"') {
      while (i < command.size() && command[i] != '"') {
        if (command[i] == '\\' && i + 1 < command.size() &&
            std::string_view("\"\\$`").find(command[i + 1]) != std::string_view::npos)
          ++i;
        word += command[i++];
      }
      ++i;
    } else if (c == '\\' && i < command.size()) {
      word += command[i++];
    } else {
      word += c;
    }
  }
  return word;
}

std::vector<Screensaver_Hack> Without_Ours(std::vector<Screensaver_Hack> list, std::string_view program) {
  std::erase_if(list, [&](const Screensaver_Hack& hack) { return Screensaver_Hack_Runs(hack, program); });
  return list;
}

// Most entries of ours Screensaver_Remove_Entry takes out of one list.
constexpr int Max_Removed_Entries = 16;

Screensaver_Text_Edit Refused(std::string_view text, std::string why) {
  Screensaver_Text_Edit edit;
  edit.Text = std::string(text);
  edit.Error = std::move(why);
  return edit;
}

Screensaver_Text_Edit Unchanged(std::string_view text) {
  Screensaver_Text_Edit edit;
  edit.Ok = true;
  edit.Text = std::string(text);
  return edit;
}

std::string Spliced(std::string_view text, size_t begin, size_t end, std::string_view insert) {
  return std::string(text.substr(0, begin)) + std::string(insert) + std::string(text.substr(end));
}

}  // namespace

std::optional<std::string> Screensaver_Entry_Text(std::string_view program, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (program.empty() || program.front() != '/') return fail("the program path is not absolute");
  for (unsigned char c : program)
    if (c < 0x20 || c == 0x7f) return fail("the program path holds a control character");
  return "\"" + std::string(Screensaver_Pretty_Name) + "\"  " + Quote_For_Sh(program) + " --root";
}

bool Screensaver_Hack_Runs(const Screensaver_Hack& hack, std::string_view program) {
  const std::string word = First_Word(hack.Command);
  if (word.empty()) return false;
  if (word == program) return true;
  const size_t slash = program.rfind('/');
  return word.find('/') == std::string::npos && slash != std::string_view::npos && word == program.substr(slash + 1);
}

std::vector<Screensaver_Hack> Screensaver_App_Defaults_List(std::string_view app_defaults_text) {
  std::vector<Screensaver_Hack> list;
  for (const auto& entry : App_Defaults_Entries(app_defaults_text)) list.push_back(Parse_Hack(entry));
  return list;
}

std::vector<Screensaver_Hack> Screensaver_Effective_List(std::string_view user_text,
                                                         std::optional<std::string_view> app_defaults_text) {
  std::vector<Screensaver_Hack> list = User_List(Read_Logical_Lines(user_text));
  if (list.empty() && app_defaults_text) list = Screensaver_App_Defaults_List(*app_defaults_text);
  return list;
}

Screensaver_Text_Edit Screensaver_Add_Entry(std::string_view user_text,
                                            std::optional<std::string_view> app_defaults_text,
                                            std::string_view program) {
  if (user_text.find('\0') != std::string_view::npos) return Refused(user_text, "the file holds a NUL byte");
  std::string why;
  const auto entry = Screensaver_Entry_Text(program, &why);
  if (!entry) return Refused(user_text, why);
  const std::string raw_entry = Escape(*entry);
  const Screensaver_Hack ours = Parse_Hack(*entry);

  const auto lines = Read_Logical_Lines(user_text);
  const Logical_Line* programs = Last_Programs_Line(lines);
  const std::vector<Listed_Hack> listed = programs ? Listed_Hacks(*programs) : std::vector<Listed_Hack>{};
  std::vector<Screensaver_Hack> expected;
  std::string text;
  if (!listed.empty()) {
    // The user's own list: one line more at its end.
    for (const auto& l : listed) {
      if (Screensaver_Hack_Runs(l.Hack, program)) return Unchanged(user_text);
      expected.push_back(l.Hack);
    }
    const Segment last = programs->Segments.back();
    const std::string last_text = Text_Of(programs->Value, last.Begin, last.End);
    if (programs->Segments.size() > 1 && Is_Blank_Text(last_text)) {
      // The list ends with "\n": ours goes right after it, with its own "\n".
      const size_t at = programs->Value[last.Begin - 1].Raw_End;
      text = Spliced(user_text, at, at, "\\\n" + Entry_Line_Body(raw_entry) + "\\n");
    } else {
      // The last entry has no "\n" after it: ours goes after its last
      // non-blank character, with a "\n" before it.
      size_t end = last.End;
      while (Is_Blank(programs->Value[end - 1].C)) --end;
      const size_t at = programs->Value[end - 1].Raw_End;
      text = Spliced(user_text, at, at, "\\n\\\n\t\t\t\t" + raw_entry);
    }
  } else {
    // No list of the user's own: the system's list and ours, after the
    // last (blank) `programs:` line, else at the top of the file.
    const auto defaults = app_defaults_text ? App_Defaults_Entries(*app_defaults_text) : std::vector<std::string>{};
    for (const auto& d : defaults) {
      expected.push_back(Parse_Hack(d));
      if (Screensaver_Hack_Runs(expected.back(), program)) return Unchanged(user_text);
    }
    const std::string block = Made_List(defaults, raw_entry);
    const size_t at = programs ? programs->End : 0;
    if (at == user_text.size() && !user_text.empty() && user_text.back() != '\n')
      text = std::string(user_text) + "\n" + block.substr(0, block.size() - 1);
    else
      text = Spliced(user_text, at, at, block);
  }
  expected.push_back(ours);

  const auto new_lines = Read_Logical_Lines(text);
  if (User_List(new_lines) != expected || Other_Lines(new_lines) != Other_Lines(lines))
    return Refused(user_text, "the programs list cannot be extended without changing other lines");
  Screensaver_Text_Edit edit;
  edit.Ok = edit.Changed = true;
  edit.Text = std::move(text);
  return edit;
}

Screensaver_Text_Edit Screensaver_Remove_Entry(std::string_view user_text,
                                               std::optional<std::string_view> app_defaults_text,
                                               std::string_view program) {
  if (user_text.find('\0') != std::string_view::npos) return Refused(user_text, "the file holds a NUL byte");
  std::string why;
  const auto entry = Screensaver_Entry_Text(program, &why);
  if (!entry) return Refused(user_text, why);
  std::string text(user_text);

  // The list adding made for a user without a list, when it is the one in
  // use and still as it was made: out with its marker line.
  {
    const auto defaults = app_defaults_text ? App_Defaults_Entries(*app_defaults_text) : std::vector<std::string>{};
    const std::string block = Made_List(defaults, Escape(*entry));
    std::optional<std::string> candidate;
    const std::string at_end = "\n" + block.substr(0, block.size() - 1);
    if (!text.empty() && text.back() != '\n' && text.ends_with(at_end)) {
      candidate = text.substr(0, text.size() - at_end.size());
    } else {
      for (size_t at = text.rfind(block); at != std::string::npos;
           at = at ? text.rfind(block, at - 1) : std::string::npos)
        if (at == 0 || text[at - 1] == '\n') {
          candidate = Spliced(text, at, at + block.size(), "");
          break;
        }
    }
    if (candidate) {
      const auto lines = Read_Logical_Lines(text);
      const auto new_lines = Read_Logical_Lines(*candidate);
      auto effective = [&](const std::vector<Logical_Line>& l) {
        auto list = User_List(l);
        if (list.empty() && app_defaults_text) list = Screensaver_App_Defaults_List(*app_defaults_text);
        return list;
      };
      if (effective(new_lines) == Without_Ours(effective(lines), program) &&
          Other_Lines(new_lines) == Other_Lines(lines))
        text = std::move(*candidate);
    }
  }

  // Every entry of ours in the list in use, one at a time: the entry with
  // the "\n" after it, or for the last entry the "\n" before it. Each is
  // checked by reading the whole text again: a list with more entries of
  // ours than anyone makes by hand is refused rather than read for minutes.
  for (int round = 0;; ++round) {
    const auto lines = Read_Logical_Lines(text);
    const Logical_Line* programs = Last_Programs_Line(lines);
    if (!programs) break;
    const auto listed = Listed_Hacks(*programs);
    size_t k = 0;
    while (k < listed.size() && !Screensaver_Hack_Runs(listed[k].Hack, program)) ++k;
    if (k == listed.size()) break;
    if (round == Max_Removed_Entries)
      return Refused(user_text, "more than " + std::to_string(Max_Removed_Entries) + " entries of Glowsaver");
    std::vector<Screensaver_Hack> expected;
    for (size_t i = 0; i < listed.size(); ++i)
      if (i != k) expected.push_back(listed[i].Hack);

    const size_t s = listed[k].Segment_Index;
    const auto& segs = programs->Segments;
    const auto& value = programs->Value;
    const size_t seg_begin = s == 0 ? programs->After_Colon : value[segs[s].Begin - 1].Raw_End;
    size_t nonblank = segs[s].End;
    while (Is_Blank(value[nonblank - 1].C)) --nonblank;
    const size_t seg_end = value[nonblank - 1].Raw_End;
    std::vector<std::pair<size_t, size_t>> cuts;
    if (s + 1 < segs.size()) cuts.push_back({seg_begin, value[segs[s].End].Raw_End});
    if (s > 0) cuts.push_back({value[segs[s].Begin - 1].Raw_Begin, seg_end});
    cuts.push_back({seg_begin, seg_end});
    bool done = false;
    const auto other_lines = Other_Lines(lines);
    for (const auto& [begin, end] : cuts) {
      std::string candidate = Spliced(text, begin, end, "");
      const auto new_lines = Read_Logical_Lines(candidate);
      if (User_List(new_lines) == expected && Other_Lines(new_lines) == other_lines) {
        text = std::move(candidate);
        done = true;
        break;
      }
    }
    if (!done) return Refused(user_text, "an entry of Glowsaver cannot be taken out without changing other lines");
  }

  Screensaver_Text_Edit edit;
  edit.Ok = true;
  edit.Changed = text != user_text;
  edit.Text = std::move(text);
  return edit;
}

// ---- The user's file.

namespace {

using Status = Screensaver_Registration_Status;

Screensaver_Registration_Result Result(Status status, std::string reason = {}) { return {status, std::move(reason)}; }

std::string Errno_Text(const std::string& path) { return path + ": " + std::strerror(errno); }

// Largest file read: the real ones are about 10 and 30 kB.
constexpr off_t Max_File_Bytes = 1 << 20;

enum class Read_Outcome { Read, Missing, Failed };

// The whole regular file at `path` into *bytes; *mode gets its permission
// bits. Opened without blocking, so a FIFO or a device is refused instead of
// waiting for ever for a writer; with `follow_links` false a symbolic link
// is refused too (the caller has resolved the links it allows).
Read_Outcome Read_Whole(const std::string& path, bool follow_links, std::string* bytes, mode_t* mode,
                        std::string* why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (follow_links ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    if (errno == ENOENT) return Read_Outcome::Missing;
    *why = errno == ELOOP && !follow_links ? path + ": not a regular file" : Errno_Text(path);
    return Read_Outcome::Failed;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    *why = Errno_Text(path);
    close(fd);
    return Read_Outcome::Failed;
  }
  if (!S_ISREG(st.st_mode) || st.st_size > Max_File_Bytes) {
    *why = !S_ISREG(st.st_mode) ? path + ": not a regular file"
                                : path + ": larger than " + std::to_string(Max_File_Bytes) + " bytes";
    close(fd);
    return Read_Outcome::Failed;
  }
  if (mode) *mode = st.st_mode & 07777;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bytes->clear();
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = Errno_Text(path);
      close(fd);
      return Read_Outcome::Failed;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<size_t>(n));
    if (bytes->size() > static_cast<size_t>(Max_File_Bytes)) {
      *why = path + ": larger than " + std::to_string(Max_File_Bytes) + " bytes";
      close(fd);
      return Read_Outcome::Failed;
    }
  }
  close(fd);
  return Read_Outcome::Read;
}

// The process's umask, read without changing it.
mode_t Current_Umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  return 022;
}

// True when this user may not write the file at `path` (permission bits
// `mode`): no write bit at all (root too is kept out), or no write access
// for this user, or a read-only file system.
bool Read_Only(const std::string& path, mode_t mode) {
  if ((mode & 0222) == 0) return true;
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

// Replaces `path` with `bytes`: a temporary file beside it, written and
// flushed, given `mode`, then renamed over it. On failure the old file is
// untouched and the temporary file gone.
bool Replace_File(const std::string& path, std::string_view bytes, mode_t mode, std::string* why) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = (folder == "/" ? "" : folder) + "/." + name + ".glowsaver-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *why = Errno_Text(folder);
    return false;
  }
  // Named after the file being replaced: the temporary file is gone again.
  const auto copy_failed = [&] { return path + ": its new text cannot be written beside it: " + std::strerror(errno); };
  auto fail = [&](const std::string& reason) {
    *why = reason;
    close(fd);
    unlink(temp.c_str());
    return false;
  };
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(copy_failed());
    done += static_cast<size_t>(n);
  }
  if (fchmod(fd, mode) != 0 || fsync(fd) != 0) return fail(copy_failed());
  if (close(fd) != 0) {
    *why = copy_failed();
    unlink(temp.c_str());
    return false;
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    *why = Errno_Text(path);
    unlink(temp.c_str());
    return false;
  }
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool On_Search_Path(const std::string& search_path, std::string_view program) {
  size_t begin = 0;
  while (begin <= search_path.size()) {
    size_t end = search_path.find(':', begin);
    if (end == std::string::npos) end = search_path.size();
    const std::string folder = search_path.substr(begin, end - begin);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + std::string(program);
      struct stat st {};
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) return true;
    }
    begin = end + 1;
  }
  return false;
}

using Text_Editor = Screensaver_Text_Edit (*)(std::string_view, std::optional<std::string_view>, std::string_view);

// Reads the user file and the app-defaults, edits, writes when changed.
// Returns `changed` or `unchanged` as the outcome.
Screensaver_Registration_Result Edit_User_File(std::string_view program, const Screensaver_Registration_Places& places,
                                               Text_Editor editor, Status changed, Status unchanged) {
  if (places.User_File.empty()) return Result(Status::Failed, "no home folder to find .xscreensaver in");
  std::string target = places.User_File;
  struct stat st {};
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* resolved = realpath(target.c_str(), nullptr);
    if (!resolved) return Result(Status::Failed, Errno_Text(target));
    target = resolved;
    std::free(resolved);
  }
  // Only ever a folder of the user's own.
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
  if (stat(folder.c_str(), &st) == 0 && st.st_uid != geteuid())
    return Result(Status::Failed, folder + ": not a folder of this user's own");
  std::string user_text, why;
  mode_t mode = 0666 & ~Current_Umask();
  const Read_Outcome user = Read_Whole(target, false, &user_text, &mode, &why);
  if (user == Read_Outcome::Failed) return Result(Status::Failed, why);
  if (user == Read_Outcome::Missing && unchanged == Status::Not_There) return Result(Status::Not_There);

  std::string defaults_text;
  const Read_Outcome defaults = Read_Whole(places.App_Defaults, true, &defaults_text, nullptr, &why);
  if (defaults == Read_Outcome::Failed) return Result(Status::Failed, why);
  std::optional<std::string_view> defaults_view;
  if (defaults == Read_Outcome::Read) defaults_view = defaults_text;

  const Screensaver_Text_Edit edit = editor(user_text, defaults_view, program);
  if (!edit.Ok) return Result(Status::Failed, target + ": " + edit.Error);
  if (!edit.Changed) return Result(unchanged);
  if (user == Read_Outcome::Read && Read_Only(target, mode))
    return Result(Status::Failed, target + ": read-only; left as it is");
  if (!Replace_File(target, edit.Text, mode, &why)) return Result(Status::Failed, why);
  return Result(changed);
}

}  // namespace

Screensaver_Registration_Places Screensaver_Registration_Default_Places() {
  Screensaver_Registration_Places places;
  if (const std::string home = User_Home_Folder(); !home.empty()) places.User_File = home + ".xscreensaver";
  places.App_Defaults = std::string(Screensaver_App_Defaults_File);
  if (const char* path = std::getenv("PATH")) places.Search_Path = path;
  return places;
}

Screensaver_Registration_Result Screensaver_Register(std::string_view program,
                                                     const Screensaver_Registration_Places& places) {
  if (!On_Search_Path(places.Search_Path, "xscreensaver")) return Result(Status::No_XScreenSaver);
  return Edit_User_File(program, places, Screensaver_Add_Entry, Status::Added, Status::Already_There);
}

Screensaver_Registration_Result Screensaver_Unregister(std::string_view program,
                                                       const Screensaver_Registration_Places& places) {
  return Edit_User_File(program, places, Screensaver_Remove_Entry, Status::Removed, Status::Not_There);
}

std::string Screensaver_Register_Message(const Screensaver_Registration_Result& result, std::string_view program,
                                         std::string_view user_file) {
  switch (result.Status) {
    case Status::No_XScreenSaver:
      return std::string(Screensaver_Not_Installed_Hint);
    case Status::Failed: {
      const auto entry = Screensaver_Entry_Text(program);
      const std::string line = entry ? *entry : std::string(program) + " --root";
      const std::string file = user_file.empty() ? std::string("~/.xscreensaver") : std::string(user_file);
      return "Glowsaver was not added to XScreenSaver's list of display modes (" + result.Reason +
             "). Add Glowsaver to XScreenSaver's list by hand: put the line " + line + " into the programs: list of " +
             file + ".";
    }
    default:
      return {};
  }
}

const char* Screensaver_Registration_Status_Name(Screensaver_Registration_Status status) {
  switch (status) {
    case Status::Added:
      return "Added";
    case Status::Already_There:
      return "Already_There";
    case Status::Removed:
      return "Removed";
    case Status::Not_There:
      return "Not_There";
    case Status::No_XScreenSaver:
      return "No_XScreenSaver";
    case Status::Failed:
      return "Failed";
  }
  return "?";
}
