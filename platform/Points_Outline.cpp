/*
 * Turns the two POINTS texts into a list of outline points. Parse_Points_Text splits one text at
 * CR LF, checks each line with Parse_Line, and stops at Outline_Capacity. Parse_Outline parses the
 * Y text first, then the X text, and pairs them by index. Every refusal goes through Fail, which
 * fills the optional reason string and returns false.
 */
#include "platform/Points_Outline.h"

#include <charconv>

namespace {

bool Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// One line's number: digits with an optional leading minus, nothing else.
bool Parse_Line(std::string_view line, int32_t& value) {
  if (line.empty()) return false;
  // The explicit digit scan refuses "+", spaces and a lone "-" before from_chars runs.
  const size_t digits = line.front() == '-' ? 1 : 0;
  if (line.size() == digits) return false;
  for (size_t i = digits; i < line.size(); ++i)
    if (line[i] < '0' || line[i] > '9') return false;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  // from_chars reports out of range for a value beyond 32 bits, e.g. "2147483648", which is then
  // refused.
  return error == std::errc() && end == line.data() + line.size();
}

// A line quoted for a message: printable bytes as they are, the rest as \xNN,
// cut after 20 bytes.
std::string Quoted(std::string_view line) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (size_t i = 0; i < line.size() && i < 20; ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // The "..." marks a line cut at 20 bytes.
  if (line.size() > 20) out += "...";
  return out + "\"";
}

}  // namespace

std::optional<std::vector<int32_t>> Parse_Points_Text(std::string_view text, std::string* why) {
  std::vector<int32_t> numbers;
  if (text.empty()) {
    Fail(why, "no points");
    return std::nullopt;
  }
  // A final CR LF ends the last line; it does not start another.
  if (text.ends_with("\r\n")) text.remove_suffix(2);
  size_t line_number = 0;
  for (size_t start = 0;;) {
    ++line_number;
    // Only CR LF splits lines, so a lone LF stays inside a line and fails the digit check.
    const size_t end = text.find("\r\n", start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    // The check comes before each line, so a valid line past the capacity is still refused.
    if (numbers.size() == static_cast<size_t>(Outline_Capacity)) {
      Fail(why, "more than " + std::to_string(Outline_Capacity) + " points");
      return std::nullopt;
    }
    int32_t value = 0;
    if (!Parse_Line(line, value)) {
      Fail(why, "line " + std::to_string(line_number) + " " + Quoted(line) +
                    (line.empty() ? " is blank" : " is not a whole number of 32 bits"));
      return std::nullopt;
    }
    numbers.push_back(value);
    if (end == std::string_view::npos) break;
    start = end + 2;
  }
  return numbers;
}

std::optional<std::vector<Outline_Point>> Parse_Outline(std::string_view x_text, std::string_view y_text,
                                                        std::string* why) {
  std::string reason;
  // The Y text is checked first, so when both texts are faulty the Y fault is reported.
  auto ys = Parse_Points_Text(y_text, &reason);
  if (!ys) {
    Fail(why, "y list: " + reason);
    return std::nullopt;
  }
  auto xs = Parse_Points_Text(x_text, &reason);
  if (!xs) {
    Fail(why, "x list: " + reason);
    return std::nullopt;
  }
  if (xs->size() != ys->size()) {
    Fail(why, "the x list has " + std::to_string(xs->size()) + " points, the y list " + std::to_string(ys->size()));
    return std::nullopt;
  }
  std::vector<Outline_Point> points(ys->size());
  // The sizes already match, so each index pairs one x with one y.
  for (size_t i = 0; i < points.size(); ++i) points[i] = {(*xs)[i], (*ys)[i]};
  return points;
}
