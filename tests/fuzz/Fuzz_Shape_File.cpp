// Fuzz target: the sprite cloud's shape files (any bytes: the files lie in
// the run's own folder, where anything may damage them between the loader's
// writing and the scene's reading).
//
// The first byte chooses the point count the shape must reach (0 .. 255, as
// the second file is read against the first); the rest is the file. Besides
// the sanitizers' watch, it checks what the reader promises: a refused file
// has a reason on one line; an accepted one has a count within 1 ..
// Shape_Max_Points and at least the asked minimum, exactly that many points,
// every coordinate finite; and the points written again read back the same.
#include "Fuzz_Support.h"

#include "glowsaver/objects/Morphing_3D_obj.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t min_points = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string why;
  auto shape = Parse_Shape_Text(text, min_points, &why);
  if (!shape) {
    Fuzz_Check(!why.empty() && why.find('\n') == std::string::npos, "a refused file has a reason on one line");
    return 0;
  }
  Fuzz_Check(shape->Count >= 1 && shape->Count <= Shape_Max_Points, "a count within 1 .. Shape_Max_Points");
  Fuzz_Check(shape->Count >= min_points, "at least the points of the first shape");
  Fuzz_Check(shape->Points.size() == static_cast<size_t>(shape->Count), "as many points as the count");
  std::string again = "// written again\n" + std::to_string(shape->Count) + "\n";
  char line[128];
  for (const Point3& p : shape->Points) {
    Fuzz_Check(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z), "finite coordinates");
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", p.X, p.Y, p.Z);
    again += line;
  }
  auto reread = Parse_Shape_Text(again, min_points, &why);
  Fuzz_Check(reread && reread->Count == shape->Count, "a shape written again reads back");
  for (size_t i = 0; i < shape->Points.size(); ++i) {
    const Point3 &a = shape->Points[i], &b = reread->Points[i];
    Fuzz_Check(a.X == b.X && a.Y == b.Y && a.Z == b.Z, "a shape written again reads back the same points");
  }
  return 0;
}
