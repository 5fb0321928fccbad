// Fuzz target: the POINTS outline texts of the shaped windows (any bytes:
// the resource files that hold them can be replaced by a user). The input
// is split at its first NUL byte into the X and the Y text. Besides the
// sanitizers' watch, it checks what the parser promises: a refused outline
// has a reason on one line; an accepted one holds 1 .. Outline_Capacity
// points, and each text written again (CR LF between the numbers) reads
// back the same.
#include "Fuzz_Support.h"

#include "platform/Points_Outline.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view x_text = input.substr(0, split);
  const std::string_view y_text = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
  std::string why;
  auto outline = Parse_Outline(x_text, y_text, &why);
  if (!outline) {
    Fuzz_Check(!why.empty() && why.find('\n') == std::string::npos, "a refused outline has a reason on one line");
    return 0;
  }
  Fuzz_Check(!outline->empty() && outline->size() <= static_cast<size_t>(Outline_Capacity),
             "an outline holds 1 .. Outline_Capacity points");
  std::string xs, ys;
  for (const Outline_Point& p : *outline) {
    xs += (xs.empty() ? "" : "\r\n") + std::to_string(p.X);
    ys += (ys.empty() ? "" : "\r\n") + std::to_string(p.Y);
  }
  auto again = Parse_Outline(xs, ys, &why);
  Fuzz_Check(again && *again == *outline, "an outline written again reads back the same");
  return 0;
}
