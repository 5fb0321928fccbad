/*
 * Splits a roff manual page into named parts and turns one part into HTML for the help page.
 * Man_Excerpts scans the page for marker comment lines and keeps the raw roff between each begin
 * and end marker, along with the line number where the part starts. Man_Excerpt_Html reads one
 * part line by line. Paragraph requests, .TP, .br, font macros and text lines become runs of text,
 * and those runs are gathered into plain or tagged blocks. The blocks are then written as <p>
 * paragraphs or <dl> entries. Any request, escape or special character not handled here fails
 * through Refuse, which names the roff line it came from.
 */
#include "resources/help/Man_Excerpts.h"

#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// A roff comment line. A part begins with this marker followed by its name and ends with this
// marker followed by "end".
const std::string Marker = ".\\\" help-page: ";

// Break carries no text, and Append never merges it with a neighbour.
enum class Font { Roman, Bold, Italic, Break };

// A piece of text in one font (Break: a line break, no text).
struct Run {
  Font Face;
  std::string Text;
};
using Runs = std::vector<Run>;

// A paragraph, or a tagged paragraph (.TP) with its tag.
struct Block {
  bool Tagged = false;
  Runs Tag;
  Runs Body;
};

// Each error carries the manual page's own line number, so a build failure points at the roff
// source.
[[noreturn]] void Refuse(int line, const std::string& why) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + why);
}

// Empty text is dropped, and text in the same face as the last run joins that run, so switching to
// the font already in use still leaves one run; a Break is always a run of its own.
void Append(Runs& runs, Font face, const std::string& text) {
  if (text.empty() && face != Font::Break) return;
  if (face != Font::Break && !runs.empty() && runs.back().Face == face)
    runs.back().Text += text;
  else
    runs.push_back({face, text});
}

// Only these seven two-letter names are known; any other \( name fails.
std::string Special_Character(const std::string& name, int line) {
  if (name == "lq") return "\u201C";
  if (name == "rq") return "\u201D";
  if (name == "aq") return "'";
  if (name == "dq") return "\"";
  if (name == "em") return "\u2014";
  if (name == "en") return "\u2013";
  if (name == "mu") return "\u00D7";
  Refuse(line, "the special character \\(" + name + " is not one the help page knows");
}

// Appends the roff text `roff` (a text line or a macro's argument) to
// `runs`, starting in `face`; \fB, \fI, \fR and \fP change the font inside it.
void Decode(const std::string& roff, Font face, Runs& runs, int line) {
  // `previous` is the font before the last change, which \fP returns to. For example, starting
  // Roman, \fB gives Bold with previous Roman, and then \fP gives Roman with previous Bold. Before
  // any change it equals the starting font, so a leading \fP changes nothing.
  Font previous = face;
  std::string text;
  auto change = [&](Font next) {
    Append(runs, face, text);
    text.clear();
    previous = face;
    face = next;
  };
  for (size_t i = 0; i < roff.size(); ++i) {
    const char c = roff[i];
    if (c != '\\') {
      // Tabs pass through; any other control character is refused.
      if (static_cast<unsigned char>(c) < 32 && c != '\t') Refuse(line, "a control character");
      text += c;
      continue;
    }
    if (++i == roff.size()) Refuse(line, "a backslash at the end of the line");
    switch (roff[i]) {
      case '-':
        text += '-';
        break;
      case 'e':
      case '\\':
        text += '\\';
        break;
      // \& adds nothing, so a line holding only \& yields no run, and the caller skips that line.
      case '&':
        break;
      case '~':
      case ' ':
        text += ' ';
        break;
      case '(':
        // The name is the two characters after '('; afterwards i rests on the second of them, and
        // the loop steps past it.
        if (i + 2 >= roff.size()) Refuse(line, "a special character without its name");
        text += Special_Character(roff.substr(i + 1, 2), line);
        i += 2;
        break;
      case 'f':
        if (i + 1 == roff.size()) Refuse(line, "a font change without its font");
        switch (roff[++i]) {
          case 'B':
            change(Font::Bold);
            break;
          case 'I':
            change(Font::Italic);
            break;
          case 'R':
            change(Font::Roman);
            break;
          case 'P':
            change(previous);
            break;
          default:
            Refuse(line, std::string("the font \\f") + roff[i] + " is not one the help page knows");
        }
        break;
      default:
        Refuse(line, std::string("the escape \\") + roff[i] + " is not one the help page knows");
    }
  }
  Append(runs, face, text);
}

// A macro's arguments: separated by blanks, a quoted one may hold blanks
// ("" in it is a quote), an escaped blank ("\ ") separates nothing.
std::vector<std::string> Arguments(const std::string& rest) {
  std::vector<std::string> arguments;
  size_t i = 0;
  while (true) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i == rest.size()) return arguments;
    std::string argument;
    const bool quoted = rest[i] == '"';
    if (quoted) ++i;
    while (i < rest.size()) {
      const char c = rest[i];
      if (c == '\\' && i + 1 < rest.size()) {
        argument += rest.substr(i, 2);
        i += 2;
        continue;
      }
      if (quoted && c == '"') {
        if (i + 1 < rest.size() && rest[i + 1] == '"') {
          argument += '"';
          i += 2;
          continue;
        }
        ++i;
        break;
      }
      if (!quoted && c == ' ') break;
      argument += c;
      ++i;
    }
    arguments.push_back(argument);
  }
}

// The runs of a font macro's line; false when `name` is no font macro.
bool Font_Macro(const std::string& name, const std::string& rest, Runs& runs, int line) {
  static const std::map<std::string, std::pair<Font, Font>> alternating = {
      {"BR", {Font::Bold, Font::Roman}},   {"RB", {Font::Roman, Font::Bold}},  {"IR", {Font::Italic, Font::Roman}},
      {"RI", {Font::Roman, Font::Italic}}, {"BI", {Font::Bold, Font::Italic}}, {"IB", {Font::Italic, Font::Bold}},
  };
  const std::vector<std::string> arguments = Arguments(rest);
  // .B and .I read all their arguments as one text, with one blank between each.
  if (name == "B" || name == "I") {
    if (arguments.empty()) Refuse(line, "." + name + " without its text on the same line");
    std::string joined;
    for (const std::string& argument : arguments) joined += (joined.empty() ? "" : " ") + argument;
    Decode(joined, name == "B" ? Font::Bold : Font::Italic, runs, line);
    return true;
  }
  const auto found = alternating.find(name);
  if (found == alternating.end()) return false;
  if (arguments.empty()) Refuse(line, "." + name + " without its text on the same line");
  // The alternating macros join their arguments with no blank; even-numbered ones take the first
  // font and odd-numbered ones the second. For example, .BR ls (1) gives bold ls followed by roman
  // (1).
  for (size_t k = 0; k < arguments.size(); ++k)
    Decode(arguments[k], k % 2 == 0 ? found->second.first : found->second.second, runs, line);
  return true;
}

// Bold text becomes <code> and italic becomes <em>; all text is escaped.
std::string Runs_Html(const Runs& runs) {
  std::string html;
  for (const Run& run : runs) {
    switch (run.Face) {
      case Font::Roman:
        html += Help_Html_Escape(run.Text);
        break;
      case Font::Bold:
        html += "<code>" + Help_Html_Escape(run.Text) + "</code>";
        break;
      case Font::Italic:
        html += "<em>" + Help_Html_Escape(run.Text) + "</em>";
        break;
      case Font::Break:
        html += "<br>\n";
        break;
    }
  }
  return html;
}

}  // namespace

std::map<std::string, Man_Excerpt> Man_Excerpts(const std::string& roff) {
  std::map<std::string, Man_Excerpt> excerpts;
  std::istringstream in(roff);
  std::string line, name, text;
  int number = 0, begun = 0;
  while (std::getline(in, line)) {
    ++number;
    // Lines outside a part are skipped, and marker lines are never copied into a part's text.
    if (line.compare(0, Marker.size(), Marker) != 0) {
      if (!name.empty()) text += line + "\n";
      continue;
    }
    const std::string marked = line.substr(Marker.size());
    if (marked == "end") {
      if (name.empty()) Refuse(number, "a part ends that has not begun");
      // First_Line is one past the begin marker, which is the page's line number of the part's
      // first text line.
      excerpts[name] = Man_Excerpt{text, begun + 1};
      name.clear();
      continue;
    }
    if (!name.empty()) Refuse(number, "the part " + marked + " begins inside the part " + name);
    // A name is non-empty and uses only a-z, 0-9 and -, which matches the names the help
    // template's @MAN(...)@ marker accepts.
    if (marked.empty() || marked.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos)
      Refuse(number, "a part's name is made of a-z, 0-9 and -: \"" + marked + "\"");
    if (excerpts.count(marked)) Refuse(number, "the part " + marked + " is marked twice");
    name = marked;
    text.clear();
    begun = number;
  }
  // A part still open at the end of the page fails, reported at the line of its begin marker.
  if (!name.empty()) Refuse(begun, "the part " + name + " has no end");
  return excerpts;
}

std::string Man_Excerpt_Html(const Man_Excerpt& excerpt) {
  std::vector<Block> blocks;
  bool open = false;      // text goes on in the last block
  bool tag_next = false;  // the next line is the tag of the last block
  std::istringstream in(excerpt.Roff);
  std::string line;
  // Starts one line early because the loop adds one before each line is used, so the part's first
  // line gets First_Line.
  int number = excerpt.First_Line - 1;
  while (std::getline(in, line)) {
    ++number;
    Runs runs;
    if (!line.empty() && line[0] == '.') {
      const size_t end = line.find(' ');
      const std::string name = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      const std::string rest = end == std::string::npos ? "" : line.substr(end + 1);
      if (name == "\\\"") continue;  // a comment
      // A paragraph request only closes the current block; the next text opens a new one, so
      // several requests in a row make no empty paragraphs.
      if (name == "PP" || name == "P" || name == "LP") {
        open = false;
        continue;
      }
      // .TP opens a tagged block at once. Its next line of text becomes the tag, and the lines
      // after that become the body until the next paragraph request.
      if (name == "TP") {
        blocks.push_back(Block{true, {}, {}});
        open = true;
        tag_next = true;
        continue;
      }
      if (name == "br") {
        Append(runs, Font::Break, "");
      } else if (!Font_Macro(name, rest, runs, number)) {
        Refuse(number, "the request ." + name + " is not one the help page knows");
      }
    } else {
      // Empty lines, and lines starting with a blank or a single quote, are refused rather than
      // converted.
      if (line.empty()) Refuse(number, "an empty line");
      if (line[0] == ' ' || line[0] == '\'') Refuse(number, "a line that begins with a blank or a quote");
      Decode(line, Font::Roman, runs, number);
    }
    if (runs.empty()) continue;  // a line of no text ("\&")
    if (!open) {
      blocks.push_back(Block{});
      open = true;
    }
    Block& block = blocks.back();
    Runs& into = tag_next ? block.Tag : block.Body;
    tag_next = false;
    // Lines of input are words apart.
    if (!into.empty() && runs.front().Face != Font::Break && into.back().Face != Font::Break)
      Append(into, Font::Roman, "\n");
    for (const Run& run : runs) Append(into, run.Face, run.Text);
  }
  // A .TP whose tag line never came, such as one at the very end of the part, fails here.
  if (tag_next) Refuse(number, "a .TP without its tag");

  std::string html = "<div class=\"man-excerpt\">\n";
  bool in_list = false;
  for (const Block& block : blocks) {
    // Consecutive tagged blocks share one <dl>. It opens at the first tagged block and closes at
    // the next plain paragraph or at the end.
    if (block.Tagged != in_list) {
      html += in_list ? "</dl>\n" : "<dl>\n";
      in_list = block.Tagged;
    }
    if (block.Tagged)
      html += "<dt>" + Runs_Html(block.Tag) + "</dt>\n<dd>" + Runs_Html(block.Body) + "</dd>\n";
    else
      html += "<p>" + Runs_Html(block.Body) + "</p>\n";
  }
  if (in_list) html += "</dl>\n";
  return html + "</div>\n";
}

// Only &, <, > and the double quote are replaced; a single quote passes through unchanged.
std::string Help_Html_Escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}
