// The morphing sprite cloud: the shape file reader, the loading (files,
// refusals, the order of the random draws), the morphs (exact landing, queued
// requests, a shape to itself), the sprites a frame draws (recorded from the
// GL calls), the show's next target and the user's digit keys.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Keys_Unit.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Main_Loop_Unit.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/objects/Morphing_3D_obj.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Messages.h"
#include "platform/Resource_Module.h"

#include "Unit_Test_Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// Points compare exactly: a morph's end must land on its target bit for bit.
bool operator==(const Point3& a, const Point3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }
// Lets the test framework print a point in failure messages.
void PrintTo(const Point3& p, std::ostream* out) { *out << "(" << p.X << ", " << p.Y << ", " << p.Z << ")"; }

namespace {

// Builds a shape file: a comment line, the count line, then one line per point. `%.9g` writes nine
// significant digits, enough for every float to read back to the same value, so parsed points can
// be compared exactly.
std::string Shape_Text(const std::vector<Point3>& points) {
  std::string text = "// a test shape\n" + std::to_string(points.size()) + "\n";
  // 96 bytes hold three `%.9g` numbers with their signs, exponents and separators.
  char line[96];
  for (const Point3& p : points) {
    std::snprintf(line, sizeof line, "%.9g %.9g %.9g\n", p.X, p.Y, p.Z);
    text += line;
  }
  return text;
}

// Values a hundred float steps do not add up to exactly.
const std::vector<Point3> Knot = {{0.1f, -0.7f, 0.3f}, {1.3f, 0.01f, -1.9f}, {-0.33f, 0.77f, 0.123f}};
// Planet has one point more than Knot, so as the second shape it passes the rule that a shape may
// not have fewer points than the first. Only its first three points take part in a morph.
const std::vector<Point3> Planet = {{0.9f, 0.2f, -0.6f}, {-1.1f, 1.7f, 0.05f}, {0.3f, -0.3f, 1.45f}, {5, 5, 5}};

TEST(Shape_File, Reads_Counts_And_Points_And_Refuses_Damage_With_The_Line) {
  struct Case {
    const char* Name;
    std::string Text;
    // Min_Points is the first shape's count; a shape with fewer points is refused.
    int32_t Min_Points;
    std::vector<Point3> Points;  // when accepted
    std::string Why;             // when refused
  };
  // Lines starting with `/` and empty lines are skipped before the count but still counted for
  // line numbers. The numbers may be spread over lines and split by tabs, and text after the
  // announced points is not read. Counts above 100000 are refused with the same words even when
  // they do not fit 64 bits. `nan` counts as not a number, and `1e39` lies past the largest float.
  const Case cases[] = {
      {"a slash line, an empty line, then the count",
       "/ shape\n\n3\n0 0 0\n1 2 3\n-1.5 +2.5 3e-1\n",
       1,
       {{0, 0, 0}, {1, 2, 3}, {-1.5f, 2.5f, 0.3f}},
       ""},
      {"comment lines, CR LF line ends, points across lines, a tail not read",
       "// one\r\n/two\r\n2\r\n1 2\r\n3\t4 5 6\r\nrest of the file",
       2,
       {{1, 2, 3}, {4, 5, 6}},
       ""},
      {"the count line is not a number",
       "// c\nthree\n1 2 3\n",
       1,
       {},
       "line 2: the point count \"three\" is not a number"},
      {"a count with points on its line", "1 0 0 0\n", 1, {}, "line 1: the point count \"1 0 0 0\" is not a number"},
      {"only comments", "// c\n\n/\n", 1, {}, "no point count (the file holds only comments)"},
      {"no points", "0\n", 1, {}, "line 1: the point count is 0; a shape needs at least one point"},
      {"an absurd count",
       "100001\n",
       1,
       {},
       "line 1: the point count \"100001\" is more than the 100000 a shape may hold"},
      {"a count past 64 bits",
       "99999999999999999999999\n",
       1,
       {},
       "line 1: the point count \"99999999999999999999999\" is more than the 100000 a shape may hold"},
      {"too few numbers", "2\n1 2 3\n4 5\n", 1, {}, "the file ends at the z of point 2; the count announces 2 points"},
      {"a token that is not a number",
       "2\n1 2 3\n4 five 6\n",
       1,
       {},
       "line 3: \"five\" is not a number (y of point 2)"},
      {"not a finite number", "1\n\n\nnan 0 0\n", 1, {}, "line 4: \"nan\" is not a number (x of point 1)"},
      {"beyond a float", "1\n0 0 1e39\n", 1, {}, "line 2: \"1e39\" is out of range (z of point 1)"},
      {"fewer points than the first shape",
       "2\n1 2 3\n4 5 6\n",
       3,
       {},
       "line 1: the shape has 2 points, fewer than the 3 of the first shape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string why;
    // On refusal the result is empty and `why` holds the whole message; an accepted shape leaves
    // `why` unchecked.
    auto shape = Parse_Shape_Text(c.Text, c.Min_Points, &why);
    if (c.Why.empty()) {
      ASSERT_TRUE(shape) << why;
      // Count must agree with the number of points read.
      EXPECT_EQ(shape->Count, static_cast<int32_t>(c.Points.size()));
      EXPECT_EQ(shape->Points, c.Points);
    } else {
      EXPECT_FALSE(shape);
      EXPECT_EQ(why, c.Why);
    }
  }
}

// GL calls of a cloud frame.
struct Sprite_Record {
  // The colour in force when the sprite's first corner was sent.
  std::array<float, 3> Colour{};
  std::vector<std::array<float, 5>> Corners;  // u, v, x, y, z
};
// Everything one `Draw_Morph_Cloud` call sent through the `Gl` table.
struct Frame_Record {
  std::array<float, 3> Colour{};
  std::array<float, 2> Tex{};
  std::vector<Sprite_Record> Sprites;  // every 12 corners one sprite, with the colour at its first
  int Batches = 0;                     // Begin calls
  int Rotations = 0;                   // Rotatef(90, 0, 1, 1)
  int Other_Rotations = 0;
  std::vector<std::pair<GLenum, GLenum>> Blends;
  std::vector<GLenum> Enabled, Disabled;
};
// The `Gl` hooks capture nothing, so they reach the fixture's record through this pointer.
Frame_Record* Frame = nullptr;

class Morph_Cloud : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_All_Variables();
    Morph() = Morph_Objects{};
    // The real GL entries are saved here and put back in TearDown, so hooks never outlive the
    // test.
    Saved = Gl;
    Frame = &Record;
    Gl.Begin = [](GLenum) { ++Frame->Batches; };
    Gl.Color3f = [](GLfloat r, GLfloat g, GLfloat b) { Frame->Colour = {r, g, b}; };
    Gl.TexCoord2f = [](GLfloat u, GLfloat v) { Frame->Tex = {u, v}; };
    Gl.Vertex3f = [](GLfloat x, GLfloat y, GLfloat z) {
      // A new sprite starts at every thirteenth vertex and takes the colour set last, so a sprite
      // records the colour in force at its first corner.
      if (Frame->Sprites.empty() || Frame->Sprites.back().Corners.size() == 12)
        Frame->Sprites.push_back({Frame->Colour, {}});
      Frame->Sprites.back().Corners.push_back({Frame->Tex[0], Frame->Tex[1], x, y, z});
    };
    Gl.Rotatef = [](GLfloat a, GLfloat x, GLfloat y, GLfloat z) {
      // Only a 90-degree turn about (0, 1, 1) counts as a rotation; any other turn is counted
      // apart.
      ++(a == 90 && x == 0 && y == 1 && z == 1 ? Frame->Rotations : Frame->Other_Rotations);
    };
    Gl.BlendFunc = [](GLenum s, GLenum d) { Frame->Blends.emplace_back(s, d); };
    Gl.Enable = [](GLenum c) { Frame->Enabled.push_back(c); };
    Gl.Disable = [](GLenum c) { Frame->Disabled.push_back(c); };
  }
  void TearDown() override {
    Gl = Saved;
    Morph() = Morph_Objects{};
    // Also removes the shape files that `Load` wrote into the run's folder.
    Remove_Process_Temp_Folder();
  }
  // Writes the run's shape files and loads them.
  void Load(const std::string& first, const std::string& second) {
    // Files 1 and 2 are written before the load, which reads both.
    Write_All(Shape_File_Path(1), first);
    Write_All(Shape_File_Path(2), second);
    Load_Morph_Objects();
  }
  void Load_Knot_And_Planet() {
    Load(Shape_Text(Knot), Shape_Text(Planet));
    // A fatal failure here ends only this helper; the calling test goes on.
    ASSERT_TRUE(Morph_Cloud_Available());
  }
  // Draws `frames` cloud frames.
  void Draw(int frames) {
    for (int n = 0; n < frames; ++n) {
      // Each frame starts from an empty record, so after `Draw(n)` the record holds only the last
      // frame.
      Record = {};
      Draw_Morph_Cloud();
    }
  }
  Gl_Functions Saved{};
  Frame_Record Record;
};

TEST_F(Morph_Cloud, Loading_Takes_The_Shapes_Then_Draws_The_Cloud_Then_The_First_Target) {
  Random_Set_State(20240611);
  Load_Knot_And_Planet();
  const Morph_Objects& m = Morph();
  // The first file fills shapes 1 and 3 and the live, from and to point sets; only shape 2 holds
  // the second file.
  EXPECT_EQ(m.Objekt_Shape_1.Points, Knot);
  EXPECT_EQ(m.Objekt_Shape_3.Points, Knot);
  EXPECT_EQ(m.Objekt_Live.Points, Knot);
  EXPECT_EQ(m.Objekt_From.Points, Knot);
  EXPECT_EQ(m.Objekt_To.Points, Knot);
  EXPECT_EQ(m.Objekt_Shape_2.Points, Planet);
  EXPECT_FALSE(m.Morph_Active);
  // The order of the draws: x, y, z of each of the 901 points, then the target.
  Random_Set_State(20240611);
  ASSERT_EQ(m.Objekt_Cloud.Count, 901);
  ASSERT_EQ(m.Objekt_Cloud.Points.size(), 901u);
  for (const Point3& p : m.Objekt_Cloud.Points) {
    for (float v : {p.X, p.Y, p.Z}) {
      // Each coordinate is a draw from RandInt(14000) over 1000, less 7: a draw of 0 gives -7.0
      // and one of 13999 gives 6.999, so every value lies in [-7, 7).
      ASSERT_EQ(v, static_cast<float>(RandInt(14000)) / 1000.0f - 7.0f);
      ASSERT_GE(v, -7.0f);
      ASSERT_LT(v, 7.0f);
    }
  }
  // The first target is drawn after the 2703 coordinate draws.
  EXPECT_EQ(m.Morph_Shape, RandInt(3) + 5);
}

TEST_F(Morph_Cloud, Damaged_Shape_Files_Leave_The_Cloud_Out_With_A_Line_Naming_The_File) {
  // 902 points, one more than the random cloud holds.
  std::vector<Point3> big(902, Point3{0.5f, 0.5f, 0.5f});
  struct Case {
    const char* Name;
    std::string First, Second;
    int File;         // the file the message names
    std::string Why;  // what it says is wrong
  } cases[] = {
      {"the second shape has fewer points than the first", Shape_Text(Planet), Shape_Text(Knot), 2,
       "line 2: the shape has 3 points, fewer than the 4 of the first shape"},
      {"the first count is not a number", "x\n", Shape_Text(Planet), 1,
       "line 1: the point count \"x\" is not a number"},
      {"the first shape has more points than the random cloud", Shape_Text(big), Shape_Text(big), 1,
       "the shape has 902 points, more than the 901 of the random cloud"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Random_Set_State(7);
    // The refusal is written to stderr, so it is captured to check its text.
    testing::internal::CaptureStderr();
    Load(c.First, c.Second);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(Morph_Cloud_Available());
    EXPECT_NE(said.find("glowsaver: shape file " + Shape_File_Path(c.File) + ": " + c.Why +
                        "; the sprite cloud is left out of this run\n"),
              std::string::npos)
        << said;
    // The random sequence is the one of a good run.
    Random_Set_State(7);
    // A refused load still makes all 3 × 901 coordinate draws, so the target draw falls at the
    // same place in the sequence as in a good run.
    for (int n = 0; n < 3 * 901; ++n) RandInt(14000);
    EXPECT_EQ(Morph().Morph_Shape, RandInt(3) + 5);
    // Nothing is drawn, nothing read past an array.
    All.Keys[56] = True32;
    Draw(1);
    EXPECT_TRUE(Record.Sprites.empty());
  }
}

TEST_F(Morph_Cloud, A_Shape_File_That_Cannot_Be_Opened_Ends_The_Run) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child has a run folder of its own, without files
  // No shape files were written in this test, so opening the first one fails and the process exits
  // with code 1.
  EXPECT_EXIT(Load_Morph_Objects(), testing::ExitedWithCode(1),
              "glowsaver: shape file: cannot open .*/001\\.txt: No such file or directory");
}

TEST_F(Morph_Cloud, A_Morph_Lands_Exactly_On_Its_Target_And_The_Next_Starts_From_There) {
  Load_Knot_And_Planet();
  const Morph_Objects& m = Morph();
  // Key 56 asks for a morph to shape 8, the cloud; key 53 asks for the first shape, 54 the second
  // and 55 the third.
  All.Keys[56] = True32;
  // The frame that takes a request clears its key; after `Morph_Steps - 1` frames the morph is
  // still running on its last step.
  Draw(Morph_Steps - 1);
  EXPECT_EQ(All.Keys[56], False32) << "the request is taken";
  EXPECT_TRUE(m.Morph_Active);
  EXPECT_EQ(m.Morph_Frame, Morph_Steps - 1);
  // The last step ends the morph and puts the frame count back to 0.
  Draw(1);
  EXPECT_FALSE(m.Morph_Active);
  EXPECT_EQ(m.Morph_Frame, 0);
  // The live set has Knot's three points, so it lands on the cloud's first three.
  const std::vector<Point3> cloud(m.Objekt_Cloud.Points.begin(), m.Objekt_Cloud.Points.begin() + 3);
  EXPECT_EQ(m.Objekt_Live.Points, cloud);
  // The from set takes the whole cloud, all 901 points, as the start of the next morph.
  EXPECT_EQ(m.Objekt_From.Points, m.Objekt_Cloud.Points);
  // At rest the points stay.
  Draw(5);
  EXPECT_EQ(m.Objekt_Live.Points, cloud);
  // Back to the knot: the first step starts at the cloud's points.
  All.Keys[53] = True32;
  Draw(1);
  for (size_t i = 0; i < 3; ++i) {
    const Point3 &c = cloud[i], &k = Knot[i];
    // Each step moves a point one hundredth of the way from its start to its target. For example,
    // a start x of 3.0 and a target x of 0.1 give 3.0 - 2.9 / 100 = 2.971.
    EXPECT_EQ(m.Objekt_Live.Points[i].X, c.X - (c.X - k.X) / 100) << i;
    EXPECT_EQ(m.Objekt_Live.Points[i].Y, c.Y - (c.Y - k.Y) / 100) << i;
    EXPECT_EQ(m.Objekt_Live.Points[i].Z, c.Z - (c.Z - k.Z) / 100) << i;
  }
  // After the remaining steps the points equal Knot exactly, not a sum of a hundred float steps.
  Draw(Morph_Steps - 1);
  EXPECT_EQ(m.Objekt_Live.Points, Knot);
}

TEST_F(Morph_Cloud, Requests_During_A_Morph_Wait_And_Run_In_Turn_Lowest_Key_First) {
  Load_Knot_And_Planet();
  const Morph_Objects& m = Morph();
  All.Keys[56] = True32;
  Draw(10);
  // Requests made during a morph are kept and wait until it ends.
  All.Keys[55] = True32;
  All.Keys[54] = True32;
  Draw(Morph_Steps - 10);
  EXPECT_FALSE(m.Morph_Active) << "the cloud morph has ended";
  EXPECT_EQ(All.Keys[54], True32) << "both still wait";
  EXPECT_EQ(All.Keys[55], True32);
  // The first frame after the morph takes the lowest waiting key, 54, and leaves 55 set.
  Draw(1);
  EXPECT_EQ(m.Objekt_To.Points, Planet) << "key 54 first";
  EXPECT_EQ(All.Keys[54], False32);
  EXPECT_EQ(All.Keys[55], True32);
  Draw(Morph_Steps - 1);
  // The live set keeps the first shape's three points, so it ends on Planet's first three.
  EXPECT_EQ(m.Objekt_Live.Points, std::vector<Point3>(Planet.begin(), Planet.begin() + 3));
  Draw(1);
  // Key 55 is the third shape, which the load filled from the first file, so the target is Knot
  // again.
  EXPECT_EQ(m.Objekt_To.Points, Knot) << "then key 55, the third shape";
  EXPECT_EQ(All.Keys[55], False32);
  Draw(Morph_Steps - 1);
  EXPECT_FALSE(m.Morph_Active);
  EXPECT_EQ(m.Objekt_Live.Points, Knot);
}

TEST_F(Morph_Cloud, A_Morph_From_A_Shape_To_Itself_Moves_Nothing) {
  Load_Knot_And_Planet();
  // Both keys name a shape that holds Knot, the same as the live points.
  for (int key : {53, 55}) {
    SCOPED_TRACE(key);
    All.Keys[static_cast<size_t>(key)] = True32;
    for (int n = 0; n < Morph_Steps; ++n) {
      Draw(1);
      // The morph runs its full `Morph_Steps` frames and ends only on the last one, though no
      // point moves.
      ASSERT_TRUE(Morph().Morph_Active || n == Morph_Steps - 1);
      ASSERT_EQ(Morph().Objekt_Live.Points, Knot) << "frame " << n;
    }
    EXPECT_FALSE(Morph().Morph_Active);
  }
}

// The sprite of point p with half-size h: three squares through p, each
// with the whole texture.
void Expect_Sprite(const Sprite_Record& sprite, const Point3& p, float h) {
  ASSERT_EQ(sprite.Corners.size(), 12u);
  for (size_t face = 0; face < 3; ++face) {
    const float* plane = face == 0 ? &p.Z : face == 1 ? &p.Y : &p.X;
    // With corners stored as u, v, x, y, z, face 0 fixes index 4 (z), face 1 index 3 (y) and face
    // 2 index 2 (x).
    const size_t fixed = 4 - face;  // the corner's coordinate that lies in the square's plane
    float u_sum = 0, v_sum = 0;
    for (size_t k = 0; k < 4; ++k) {
      const auto& c = sprite.Corners[4 * face + k];
      EXPECT_EQ(c[fixed], *plane) << "face " << face;
      for (size_t axis = 2; axis < 5; ++axis)
        if (axis != fixed) {
          // Each of the other two coordinates lies h from p, on one side or the other.
          EXPECT_NEAR(std::abs(c[axis] - (&p.X)[axis - 2]), h, 1e-6) << "face " << face;
        }
      u_sum += c[0];
      v_sum += c[1];
    }
    // The four texture corners of the whole texture, (0,0), (1,0), (1,1) and (0,1), sum to 2 in u
    // and 2 in v.
    EXPECT_EQ(u_sum, 2.0f);
    EXPECT_EQ(v_sum, 2.0f);
  }
}

TEST_F(Morph_Cloud, At_Rest_Each_Sprite_Has_Its_Position_As_Its_Colour) {
  Load_Knot_And_Planet();
  All.Morph_Rotate = False32;
  struct Case {
    bool32 Additive;
    std::pair<GLenum, GLenum> Blend;
  };
  // Without additive blending the source is weighted by its colour; with it, source and
  // destination are added at full weight.
  for (const Case& c : {Case{False32, {GL_SRC_COLOR, GL_ONE}}, Case{True32, {GL_ONE, GL_ONE}}}) {
    All.Morph_Additive = c.Additive;
    Draw(1);
    EXPECT_EQ(Record.Blends, (std::vector<std::pair<GLenum, GLenum>>{c.Blend}));
    EXPECT_EQ(Record.Disabled, std::vector<GLenum>{GL_DEPTH_TEST});
    EXPECT_EQ(Record.Enabled, std::vector<GLenum>{GL_BLEND});
    EXPECT_EQ(Record.Rotations + Record.Other_Rotations, 0);
    ASSERT_EQ(Record.Sprites.size(), Knot.size());
    for (size_t i = 0; i < Knot.size(); ++i) {
      SCOPED_TRACE(i);
      const Point3& p = Knot[i];
      // For example, Knot's first point (0.1, -0.7, 0.3) is drawn with the colour (0.1, -0.7,
      // 0.3).
      EXPECT_EQ(Record.Sprites[i].Colour, (std::array<float, 3>{p.X, p.Y, p.Z}));
      // At rest a sprite's half-size is 0.25.
      Expect_Sprite(Record.Sprites[i], p, 0.25f);
    }
  }
  // Counted for the last frame only, since `Draw` clears the record before each frame.
  EXPECT_EQ(Record.Batches, 1) << "all sprites in one quad batch";
  // Turned: point i by i + 1 quarter turns about (0, 1, 1), in one batch
  // still; the matrix is not touched.
  All.Morph_Rotate = True32;
  Draw(1);
  // The turn is applied to the corners before they are sent, so no `Rotatef` reaches GL.
  EXPECT_EQ(Record.Rotations + Record.Other_Rotations, 0);
  EXPECT_EQ(Record.Batches, 1);
  ASSERT_EQ(Record.Sprites.size(), Knot.size());
  for (size_t i = 0; i < Knot.size(); ++i) {
    SCOPED_TRACE(i);
    // Rodrigues' formula, one quarter turn at a time.
    double v[3] = {Knot[i].X, Knot[i].Y, Knot[i].Z};
    // sqrt(0.5) makes (0, a, a) the unit vector along (0, 1, 1).
    const double a = std::sqrt(0.5);
    for (size_t k = 0; k <= i; ++k) {
      const double u[3] = {0, a, a};
      const double dot = u[1] * v[1] + u[2] * v[2];
      const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      for (size_t c = 0; c < 3; ++c) v[c] = cross[c] + u[c] * dot;
    }
    double centre[3] = {};
    for (const auto& corner : Record.Sprites[i].Corners)
      for (size_t c = 0; c < 3; ++c) centre[c] += corner[2 + c] / 12;
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], v[c], 1e-5) << "axis " << c;
  }
}

TEST_F(Morph_Cloud, While_Morphing_Each_Sprite_Has_The_Colour_Of_The_Point_Before) {
  Load_Knot_And_Planet();
  All.Morph_Rotate = False32;  // the sprites' corners unturned
  // Key 54 starts a morph from Knot to Planet; one frame takes one step.
  All.Keys[54] = True32;
  Draw(1);
  const auto& live = Morph().Objekt_Live.Points;
  ASSERT_EQ(Record.Sprites.size(), 3u);
  auto colour = [&](size_t i) {
    const Point3& p = live[i];
    // d is one step's move: after one frame a live point is Knot - d, and the colour, live - 2d,
    // is that point two further steps on toward Planet.
    const float dx = (Knot[i].X - Planet[i].X) / 100, dy = (Knot[i].Y - Planet[i].Y) / 100,
                dz = (Knot[i].Z - Planet[i].Z) / 100;
    return std::array<float, 3>{p.X - 2 * dx, p.Y - 2 * dy, p.Z - 2 * dz};
  };
  EXPECT_EQ(Record.Sprites[0].Colour, colour(0)) << "the first sprite: its own point's colour";
  // Each sprite after the first carries the colour of the point before it.
  for (size_t i = 1; i < 3; ++i) EXPECT_EQ(Record.Sprites[i].Colour, colour(i - 1)) << i;
  // While morphing the half-size is 0.23.
  for (size_t i = 0; i < 3; ++i) Expect_Sprite(Record.Sprites[i], live[i], 0.23f);
  // The last point's colour is still set after the last sprite, though no sprite shows it.
  EXPECT_EQ(Record.Colour, colour(2)) << "the last point's colour is set";
}

TEST(Morph_Target, The_Next_Target_Wraps_8_To_5_And_The_Frame_Texture_Moves_On_In_Full_Screen) {
  struct Case {
    uint8_t Shape;
    bool32 Full_Screen;
    int32_t Frame;
    uint8_t Frames_Count;
    uint8_t Next_Shape;
    int32_t Next_Frame;
  } cases[] = {
      {5, True32, 1, 9, 6, 2},  {7, True32, 8, 9, 8, 9},  {8, True32, 9, 9, 5, 1},
      {6, False32, 1, 1, 7, 1}, {8, False32, 0, 9, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "shape " << int{c.Shape} << ", frame " << c.Frame);
    Reset_All_Variables();
    Morph().Morph_Shape = c.Shape;
    All.Run_Mode_Fullscreen = c.Full_Screen;
    All.StarBurst_Frame = c.Frame;
    All.StarBurst_Frames_Count = c.Frames_Count;
    Advance_Morph_Target();
    EXPECT_EQ(Morph().Morph_Shape, c.Next_Shape);
    // Only the key of the new target is set, at 48 plus the shape: for example, shape 6 sets key
    // 54.
    for (size_t key = 0; key < All.Keys.size(); ++key)
      EXPECT_EQ(All.Keys[key] != 0, key == size_t{48} + c.Next_Shape) << key;
    EXPECT_EQ(All.StarBurst_Frame, c.Next_Frame);
  }
  // Morph_Shape was changed here, so the morph state is put back for later tests.
  Morph() = Morph_Objects{};
}

TEST_F(Morph_Cloud, A_Users_Digit_Press_Waits_For_A_Cloud_Frame_After_Its_Release) {
  struct Case {
    const char* Name;
    void (*Press_And_Release)();
    bool Morphs;
  } cases[] = {
      {"6 pressed, the one-shot handler after the frame, 6 released",
       [] {
         // The press comes through the window and the one-shot handler, and the frame is marked as
         // having seen it before the release. The key is thus up when the next cloud frame runs,
         // yet that frame still starts the morph.
         Fullscreen_Window_Proc({1, WM_KEYDOWN, 54, 0});
         Process_Keys_Once(0);
         Host.Keys_Unseen.reset();  // the frame has seen the press
         Fullscreen_Window_Proc({1, WM_KEYUP, 54, 0});
       },
       true},
      {"the show's press of 6", [] { Process_Keys_Once(54); }, true},
      {"6 tapped with keyboard control off",
       [] {
         // With keyboard control off, the show's press of 6 starts no morph.
         All.Keyboard_Control = False32;
         Process_Keys_Once(54);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset_All_Variables();
    // Host is cleared so no unseen key is left from an earlier case.
    Host = Host_State{};
    Load_Knot_And_Planet();
    c.Press_And_Release();
    EXPECT_EQ(All.Keys[54], False32) << "the key is up";
    Draw(1);
    EXPECT_EQ(Morph().Morph_Active, c.Morphs);
    if (c.Morphs) {
      EXPECT_EQ(Morph().Objekt_To.Points, Planet);
    }
    // After `Morph_Steps` more frames the morph has ended and no second one has started.
    Draw(Morph_Steps);
    EXPECT_FALSE(Morph().Morph_Active) << "one request, one morph";
  }
  // Host is cleared again so the key state of the last case does not reach later tests.
  Host = Host_State{};
}

}  // namespace
