#include "glowsaver/objects/Morphing_3D_obj.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Random_Unit.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_GL.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

// Half the side of a sprite's squares while the cloud rests and while it morphs.
constexpr float Sprite_Rest_Half_Size = 0.25f;
constexpr float Sprite_Morph_Half_Size = 0.23f;

bool Is_Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// A piece of the file as it may be shown in a message: at most 40
// characters, anything unprintable as "?".
std::string Quoted(std::string_view text) {
  std::string shown = "\"";
  for (size_t i = 0; i < text.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    shown += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
  }
  if (text.size() > 40) shown += "...";
  return shown + "\"";
}

// The point count: an optional sign and decimal digits, blanks around them
// allowed. Counts beyond the int64 range saturate (they are refused as too
// large anyway).
std::optional<int64_t> Parse_Count(std::string_view line) {
  while (!line.empty() && Is_Blank(line.front())) line.remove_prefix(1);
  while (!line.empty() && Is_Blank(line.back())) line.remove_suffix(1);
  bool negative = false;
  if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
    negative = line.front() == '-';
    line.remove_prefix(1);
  }
  if (line.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    if (value < std::numeric_limits<int64_t>::max() / 10) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// One coordinate: a decimal real (optional sign, digits with an optional
// point, optional exponent) that a float can hold.
enum class Number_Read { Ok, Not_A_Number, Out_Of_Range };
Number_Read Parse_Coordinate(std::string_view token, float& value) {
  std::string_view digits = token;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) return Number_Read::Not_A_Number;
  }
  // from_chars also reads "inf" and "nan", which are no coordinates: a
  // number ends in a digit or its point.
  if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.back())) || digits.back() == '.'))
    return Number_Read::Not_A_Number;
  double d = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
  if (ec == std::errc::result_out_of_range) return Number_Read::Out_Of_Range;
  if (ec != std::errc() || end != digits.data() + digits.size()) return Number_Read::Not_A_Number;
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return Number_Read::Out_Of_Range;
  value = static_cast<float>(d);
  return Number_Read::Ok;
}

// The whole file, or nothing when it cannot be opened (the reason in `why`:
// missing, or not a regular file) or is larger than Shape_File_Max_Bytes
// (`too_large` set).
std::optional<std::string> Read_Shape_File(const std::string& path, bool* too_large, std::string* why) {
  File_Refusal refusal = File_Refusal::None;
  std::optional<std::string> text = Read_File_Capped(path, Shape_File_Max_Bytes, why, &refusal);
  *too_large = refusal == File_Refusal::Too_Large;
  return text;
}

// Reads shape file `number` into `shape`. A file that cannot be opened ends
// the run, as the run cannot go on without the files its loader wrote; a
// damaged one is reported and leaves `shape` empty.
bool Load_Shape_File(int number, int32_t min_points, TObjekt& shape) {
  const std::string path = Shape_File_Path(number);
  bool too_large = false;
  std::string why;
  std::optional<std::string> text = Read_Shape_File(path, &too_large, &why);
  if (!text && !too_large) {
    std::fprintf(stderr, "glowsaver: shape file: cannot open %s\n", why.c_str());
    Halt_Process(1);
  }
  std::optional<TObjekt> parsed;
  if (too_large)
    why = "larger than " + std::to_string(Shape_File_Max_Bytes >> 20) + " MiB";
  else
    parsed = Parse_Shape_Text(*text, min_points, &why);
  if (!parsed) {
    std::fprintf(stderr, "glowsaver: shape file %s: %s; the sprite cloud is left out of this run\n", path.c_str(),
                 why.c_str());
    shape = {};
    return false;
  }
  shape = std::move(*parsed);
  return true;
}

// The shape a request key asks for: 53 shape 1, 54 shape 2, 55 shape 3, 56 the cloud.
const TObjekt& Shape_Of_Key(const Morph_Objects& m, uint8_t key) {
  switch (key) {
    case Morph_First_Key:
      return m.Objekt_Shape_1;
    case Morph_First_Key + 1:
      return m.Objekt_Shape_2;
    case Morph_First_Key + 2:
      return m.Objekt_Shape_3;
    default:
      return m.Objekt_Cloud;
  }
}

// Takes the lowest pending request when no morph runs: a digit key's
// All.Keys entry (the show's timers set it, a held key keeps it) or a user's
// press that outlived its release.
void Take_Morph_Request(Morph_Objects& m) {
  auto& s = All;
  for (uint8_t key = Morph_First_Key; key <= Morph_Last_Key; ++key) {
    bool& pressed = m.User_Requests[key - Morph_First_Key];
    if ((s.Keys[key] || pressed) && !m.Morph_Active) {
      s.Keys[key] = False32;
      pressed = false;
      m.Morph_Active = true;
      m.Objekt_To = Shape_Of_Key(m, key);
    }
  }
}

// A turn of the sprites' frame: a 3x3 matrix, rows applied to (x, y, z).
using Turn = std::array<std::array<float, 3>, 3>;

// Turns[k]: k quarter turns about the axis (0, 1, 1), as k calls of
// glRotatef(90, 0, 1, 1) make them. R = [u]x + u u^T for the unit axis u
// at 90 degrees; the powers are taken in double and rounded once.
const std::array<Turn, 4>& Quarter_Turns() {
  static const std::array<Turn, 4> turns = [] {
    const double a = std::sqrt(0.5);
    const double r[3][3] = {{0, -a, a}, {a, 0.5, 0.5}, {-a, 0.5, 0.5}};
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    std::array<Turn, 4> out{};
    for (size_t k = 0; k < 4; ++k) {
      for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) out[k][i][j] = static_cast<float>(m[i][j]);
      double next[3][3] = {};
      for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
          for (size_t l = 0; l < 3; ++l) next[i][j] += r[i][l] * m[l][j];
      std::memcpy(m, next, sizeof m);
    }
    return out;
  }();
  return turns;
}

// A sprite inside the frame's quad batch: three squares of side 2 h centred
// on p, one in each pair of axes, each carrying the whole texture once,
// their corners turned by `turn`.
void Draw_Sprite(const Point3& p, float h, const Turn& turn) {
  const float x0 = p.X - h, x1 = p.X + h, y0 = p.Y - h, y1 = p.Y + h, z0 = p.Z - h, z1 = p.Z + h;
  auto corner = [&turn](float u, float v, float x, float y, float z) {
    Gl.TexCoord2f(u, v);
    Gl.Vertex3f(turn[0][0] * x + turn[0][1] * y + turn[0][2] * z, turn[1][0] * x + turn[1][1] * y + turn[1][2] * z,
                turn[2][0] * x + turn[2][1] * y + turn[2][2] * z);
  };
  // x-y at z = p.z
  corner(0, 0, x0, y0, p.Z);
  corner(1, 0, x1, y0, p.Z);
  corner(1, 1, x1, y1, p.Z);
  corner(0, 1, x0, y1, p.Z);
  // x-z at y = p.y
  corner(0, 0, x0, p.Y, z0);
  corner(1, 0, x1, p.Y, z0);
  corner(1, 1, x1, p.Y, z1);
  corner(0, 1, x0, p.Y, z1);
  // y-z at x = p.x
  corner(0, 0, p.X, y0, z0);
  corner(1, 0, p.X, y1, z0);
  corner(1, 1, p.X, y1, z1);
  corner(0, 1, p.X, y0, z1);
}

void Free_Points(TObjekt& o) {
  o.Count = 0;
  std::vector<Point3>().swap(o.Points);
}

}  // namespace

Morph_Objects& Morph() {
  static Morph_Objects* objects = new Morph_Objects();  // lives until the process ends
  return *objects;
}

std::optional<TObjekt> Parse_Shape_Text(std::string_view text, int32_t min_points, std::string* why) {
  auto fail = [&](int line, const std::string& what) {
    *why = (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what;
    return std::nullopt;
  };
  // 1, 2. Comments, then the count line.
  size_t at = 0;
  int line = 0;
  std::optional<std::string_view> count_line;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string_view l = text.substr(at, end - at);
    ++line;
    at = end < text.size() ? end + 1 : end;
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    if (l.empty() || l.front() == '/') continue;
    count_line = l;
    break;
  }
  if (!count_line) return fail(0, "no point count (the file holds only comments)");
  const std::optional<int64_t> count = Parse_Count(*count_line);
  if (!count) return fail(line, "the point count " + Quoted(*count_line) + " is not a number");
  if (*count <= 0)
    return fail(line, "the point count is " + std::to_string(*count) + "; a shape needs at least one point");
  if (*count > Shape_Max_Points)
    return fail(line, "the point count " + Quoted(*count_line) + " is more than the " +
                          std::to_string(Shape_Max_Points) + " a shape may hold");
  if (*count < min_points)
    return fail(line, "the shape has " + std::to_string(*count) + " points, fewer than the " +
                          std::to_string(min_points) + " of the first shape");
  // 3. x, y, z of each point, separated by any white space.
  TObjekt shape;
  shape.Count = static_cast<int32_t>(*count);
  // Each number takes at least two bytes: the text bounds the array, not the count.
  shape.Points.reserve(std::min(static_cast<size_t>(shape.Count), text.size() / 6 + 1));
  static const char* const Axis[3] = {"x", "y", "z"};
  ++line;  // the numbers start on the line after the count
  for (int32_t i = 0; i < shape.Count; ++i) {
    float xyz[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      while (at < text.size() && Is_Blank(text[at])) line += text[at++] == '\n';
      if (at >= text.size())
        return fail(0, "the file ends at the " + std::string(Axis[k]) + " of point " + std::to_string(i + 1) +
                           "; the count announces " + std::to_string(shape.Count) + " points");
      const size_t start = at;
      while (at < text.size() && !Is_Blank(text[at])) ++at;
      const std::string_view token = text.substr(start, at - start);
      const Number_Read read = Parse_Coordinate(token, xyz[k]);
      if (read != Number_Read::Ok)
        return fail(line, Quoted(token) +
                              (read == Number_Read::Not_A_Number ? " is not a number" : " is out of range") + " (" +
                              Axis[k] + " of point " + std::to_string(i + 1) + ")");
    }
    shape.Points.push_back({xyz[0], xyz[1], xyz[2]});
  }
  return shape;
}

void Load_Morph_Objects() {
  Morph_Objects& m = Morph();
  // 1. Live, shape 1 and shape 3 are the first file, shape 2 the second,
  // which must hold at least as many points. Reading draws no random numbers.
  const bool first = Load_Shape_File(1, 1, m.Objekt_Shape_1);
  const bool second = Load_Shape_File(2, first ? m.Objekt_Shape_1.Count : 1, m.Objekt_Shape_2);
  m.Objekt_Live = m.Objekt_Shape_1;
  m.Objekt_Shape_3 = m.Objekt_Shape_1;
  // 2. The random cloud, x, y, z of each point in turn; drawn whatever the
  // files held, so the rest of the run sees the same random sequence.
  m.Objekt_Cloud.Count = Morph_Cloud_Points;
  m.Objekt_Cloud.Points.assign(Morph_Cloud_Points, Point3{});
  for (Point3& p : m.Objekt_Cloud.Points) {
    p.X = static_cast<float>(RandInt(14000)) / 1000.0f - 7.0f;
    p.Y = static_cast<float>(RandInt(14000)) / 1000.0f - 7.0f;
    p.Z = static_cast<float>(RandInt(14000)) / 1000.0f - 7.0f;
  }
  // 3.
  m.Morph_Shape = static_cast<uint8_t>(RandInt(3) + 5);
  // 4.
  m.Objekt_From = m.Objekt_Shape_1;
  m.Objekt_To = m.Objekt_Shape_1;
  m.Morph_Active = false;
  m.Morph_Frame = 0;
  m.User_Requests = {};
  // Every loop runs over the first shape's count, the random cloud included.
  const bool cloud_fits = m.Objekt_Shape_1.Count <= Morph_Cloud_Points;
  if (first && !cloud_fits)
    std::fprintf(stderr,
                 "glowsaver: shape file %s: the shape has %d points, more than the %d of the random cloud; the "
                 "sprite cloud is left out of this run\n",
                 Shape_File_Path(1).c_str(), static_cast<int>(m.Objekt_Shape_1.Count), Morph_Cloud_Points);
  m.Cloud_Available = first && second && cloud_fits;
}

void Free_Morph_Objects() {
  Morph_Objects& m = Morph();
  for (TObjekt* o : {&m.Objekt_Shape_1, &m.Objekt_Shape_2, &m.Objekt_Shape_3, &m.Objekt_Cloud, &m.Objekt_Live,
                     &m.Objekt_From, &m.Objekt_To})
    Free_Points(*o);
  m.Cloud_Available = false;
  m.Morph_Active = false;
  m.Morph_Frame = 0;
}

bool Morph_Cloud_Available() { return Morph().Cloud_Available; }

void Advance_Morph_Target() {
  auto& s = All;
  Morph_Objects& m = Morph();
  // 1.
  m.Morph_Shape = static_cast<uint8_t>(m.Morph_Shape >= 8 ? 5 : m.Morph_Shape + 1);
  // 2. The request is the digit's key, as if the user had pressed it.
  s.Keys[static_cast<size_t>('0' + m.Morph_Shape)] = True32;
  // 3.
  Advance_StarBurst_Frame();
}

void Advance_StarBurst_Frame() {
  auto& s = All;
  s.StarBurst_Frame += 1;
  if (s.StarBurst_Frame > s.StarBurst_Frames_Count) s.StarBurst_Frame = 1;
  if (!s.Run_Mode_Fullscreen) s.StarBurst_Frame = 1;
}

void Morph_Request_Key(uint8_t key) {
  if (key >= Morph_First_Key && key <= Morph_Last_Key) Morph().User_Requests[key - Morph_First_Key] = true;
}

void Draw_Morph_Cloud() {
  auto& s = All;
  Morph_Objects& m = Morph();
  if (!m.Cloud_Available) return;
  Take_Morph_Request(m);
  // 1.
  Gl.Disable(GL_DEPTH_TEST);
  Gl.Enable(GL_BLEND);
  if (s.Morph_Additive)
    Gl.BlendFunc(GL_ONE, GL_ONE);
  else
    Gl.BlendFunc(GL_SRC_COLOR, GL_ONE);
  // 2.
  Gl.Translatef(static_cast<float>(s.Blob_Side) * 0.5f, 0.5f, -5.0f);
  Gl.Scalef(7, 7, 7);
  // 3. The live points each take one step towards the target. While
  // morphing, each sprite has the colour set for the point before it (the
  // first sprite the colour its own point is given), which trails the
  // motion: the colour of a point is its position less two steps.
  const auto n = static_cast<size_t>(m.Objekt_Shape_1.Count);
  const float steps = static_cast<float>(Morph_Steps);
  auto step_of = [&](size_t i) {
    if (!m.Morph_Active) return Point3{};
    const Point3& a = m.Objekt_From.Points[i];
    const Point3& b = m.Objekt_To.Points[i];
    return Point3{(a.X - b.X) / steps, (a.Y - b.Y) / steps, (a.Z - b.Z) / steps};
  };
  // When turned, point i is drawn i + 1 quarter turns about (0, 1, 1): the
  // turns add up from point to point and repeat every four. They are applied
  // to the corners here, so that every sprite goes into one quad batch.
  const auto& turns = Quarter_Turns();
  Gl.Begin(GL_QUADS);
  for (size_t i = 0; i < n; ++i) {
    const Point3 d = step_of(i);
    Point3& p = m.Objekt_Live.Points[i];
    p = {p.X - d.X, p.Y - d.Y, p.Z - d.Z};
    const Turn& turn = turns[s.Morph_Rotate ? (i + 1) % 4 : 0];
    const Point3 colour{p.X - 2 * d.X, p.Y - 2 * d.Y, p.Z - 2 * d.Z};
    if (m.Morph_Active) {
      if (i == 0) Gl.Color3f(colour.X, colour.Y, colour.Z);
      Draw_Sprite(p, Sprite_Morph_Half_Size, turn);
    }
    Gl.Color3f(colour.X, colour.Y, colour.Z);
    if (!m.Morph_Active) Draw_Sprite(p, Sprite_Rest_Half_Size, turn);
  }
  Gl.End();
  // 4. After Morph_Steps frames the morph ends with every live point exactly
  // on its target: Morph_Steps float steps do not add up to the whole way,
  // and the error would grow from morph to morph.
  if (m.Morph_Active) {
    m.Morph_Frame += 1;
    if (m.Morph_Frame >= Morph_Steps) {
      m.Objekt_From = m.Objekt_To;
      for (size_t i = 0; i < n; ++i) m.Objekt_Live.Points[i] = m.Objekt_To.Points[i];
      m.Morph_Frame = 0;
      m.Morph_Active = false;
    }
  }
}
