// The blob group: the sphere's vertex numbering, a closed surface wound one
// way, the texture coordinates of the fans and bands, the wobble phases, the
// tentacle segment's cube, and the group's frame (recorded from the GL calls):
// the wobble, the spin damping, the tentacle drift, the calls per kind.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/objects/Blob_Unit.h"
#include "platform/Platform_GL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;

// Builds the sphere on the first call and keeps it for every test in the process; tests only read
// it.
const Blob_Mesh_Data& Sphere() {
  static const auto mesh = [] {
    auto m = std::make_unique<Blob_Mesh_Data>();
    Build_Blob_Sphere(*m);
    return m;
  }();
  return *mesh;
}

// Vertex 0 is the bottom pole, then 33 rings of 48 vertices each, ring 0 to ring 32, then the top
// pole at 1 + 48 × 33 = 1585.
TEST(Blob_Sphere, Vertices_Are_Numbered_Pole_Rings_Pole_On_A_Sphere_Of_Radius_10) {
  const auto& v = Sphere().Vertices;
  struct Case {
    int Vertex;
    double X, Y, Z;
  };
  // Ring j lies at polar angle (j + 1)·2π/68 from the bottom pole, so ring 0 has radius r1 at
  // height −y1, and ring 16 at 17·2π/68 = π/2 is the equator. Within a ring, vertex i is at φ =
  // i·2π/48, with x = r sin φ and z = r cos φ; vertex 12 is therefore at φ = π/2, on +x.
  const double r1 = 10 * std::sin(2 * Pi / 68), y1 = 10 * std::cos(2 * Pi / 68);
  for (const Case& c : std::vector<Case>{
           {0, 0, -10, 0},
           {1, 0, -y1, r1},                                  // ring 0 (k = 1), phi = 0
           {1 + 12, r1, -y1, 0},                              // ring 0, phi = pi / 2
           {1 + 48 * 16, 0, 0, 10},                           // ring 16, the equator
           {1 + 48 * 16 + 24, 0, 0, -10},                     // the equator, phi = pi
           {1 + 48 * 17, 0, 10 * std::sin(2 * Pi / 68), y1},  // ring 17: the first upper ring
           {1 + 48 * 32 + 36, -r1, y1, 0},                    // ring 32, phi = 3 pi / 2
           {1585, 0, 10, 0},
       }) {
    EXPECT_NEAR(v[static_cast<size_t>(c.Vertex)].X, c.X, 1e-5) << c.Vertex;
    EXPECT_NEAR(v[static_cast<size_t>(c.Vertex)].Y, c.Y, 1e-5) << c.Vertex;
    EXPECT_NEAR(v[static_cast<size_t>(c.Vertex)].Z, c.Z, 1e-5) << c.Vertex;
  }
  for (const Point3& p : v) EXPECT_NEAR(std::sqrt(p.X * p.X + p.Y * p.Y + p.Z * p.Z), 10.0, 1e-4);
  // Heights never fall along the numbering up to the last ring, which also rules out a ring stored
  // out of order.
  for (size_t i = 1; i + 1 < v.size(); ++i) ASSERT_LT(v[i - 1].Y, v[i].Y + 1e-5f) << "rings rise from bottom to top";
}

// There are 48 bottom-fan faces, 96 faces in each of the 32 bands, and 48 top-fan faces: 3168 in
// all.
TEST(Blob_Sphere, Faces_Close_The_Surface_Wound_One_Way) {
  // Every directed edge once, and its reverse once: each edge joins exactly
  // two faces that agree on their winding; every vertex is used.
  std::map<std::pair<int, int>, int> edges;
  // A vertex that no face uses would leave a hole the edge check cannot see.
  std::vector<int> used(Blob_Vertex_Count, 0);
  for (const Blob_Face& f : Sphere().Faces) {
    for (int k = 0; k < 3; ++k) {
      const int a = f.Vertex[static_cast<size_t>(k)], b = f.Vertex[static_cast<size_t>((k + 1) % 3)];
      ASSERT_GE(a, 0);
      ASSERT_LT(a, Blob_Vertex_Count);
      ++edges[{a, b}];
      ++used[static_cast<size_t>(a)];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << edge.first << "->" << edge.second;
    // A missing reverse edge means an open border; a reverse edge seen twice would already fail
    // the count of 1.
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "->" << edge.second;
  }
  for (int i = 0; i < Blob_Vertex_Count; ++i) EXPECT_GT(used[static_cast<size_t>(i)], 0) << i;
}

TEST(Blob_Sphere, Fans_And_Bands_Carry_Their_Texture_Coordinates) {
  struct Case {
    int Face;
    std::array<int32_t, 3> Vertex;
    std::array<std::array<float, 2>, 3> Tex;
  };
  // d and e are the v of rings 0 and 1, since ring j has v = (j + 1)·3/35, so top is ring 32's v.
  // Around a ring u = i/16, so the 48 vertices span u from 0 to 3, and the last face in each ring
  // closes at u = 3 on vertex i = 0.
  const float d = 3.0f / 35, e = 6.0f / 35, top = 99.0f / 35;
  for (const Case& c : std::vector<Case>{
           {0, {0, 2, 1}, {{{0.5f, 0}, {1 / 16.0f, d}, {0, d}}}},
           {47, {0, 1, 48}, {{{0.5f, 0}, {3, d}, {47 / 16.0f, d}}}},
           {48, {1, 2, 49}, {{{0, d}, {1 / 16.0f, d}, {0, e}}}},
           {49, {2, 50, 49}, {{{1 / 16.0f, d}, {1 / 16.0f, e}, {0, e}}}},
           {48 + 94, {48, 1, 96}, {{{47 / 16.0f, d}, {3, d}, {47 / 16.0f, e}}}},
           {48 + 96 * 31 + 95, {1489, 1537, 1584}, {{{3, 32 * 3 / 35.0f}, {3, top}, {47 / 16.0f, top}}}},
           {3120, {1537, 1538, 1585}, {{{0, top}, {1 / 16.0f, top}, {0.5f, 1}}}},
           {3167, {1584, 1537, 1585}, {{{47 / 16.0f, top}, {3, top}, {0.5f, 1}}}},
       }) {
    const Blob_Face& f = Sphere().Faces[static_cast<size_t>(c.Face)];
    EXPECT_EQ(f.Vertex, c.Vertex) << c.Face;
    for (size_t k = 0; k < 3; ++k)
      for (size_t j = 0; j < 2; ++j) EXPECT_NEAR(f.Tex[k][j], c.Tex[k][j], 1e-6) << c.Face << " corner " << k;
  }
}

TEST(Blob_Sphere, Phases_Come_From_The_Rest_Positions) {
  auto phase = std::make_unique<std::array<Point3, Blob_Vertex_Count>>();
  // The phase table is a separate array built from the shared rest sphere; at the bottom pole it
  // gives −5π/2, 0 and 8π.
  Build_Blob_Phases(Sphere(), *phase);
  const auto& p = *phase;
  EXPECT_NEAR(p[0].X, 5 * -Pi / 2, 1e-5);  // (0, -10, 0)
  EXPECT_NEAR(p[0].Y, 0, 1e-6);
  EXPECT_NEAR(p[0].Z, 8 * Pi, 1e-5);
  const size_t east = 1 + 48 * 16 + 12;  // the equator at phi = pi / 2: (10, 0, 0)
  EXPECT_NEAR(p[east].X, 0, 1e-5);
  EXPECT_NEAR(p[east].Y, 0, 1e-5);
  EXPECT_NEAR(p[east].Z, 8 * std::atan2(Sphere().Vertices[east].Z, Sphere().Vertices[east].Y), 1e-6);
}

// One vertex as recorded, with the texture coordinate that was set just before it.
struct Corner {
  float U, V, X, Y, Z;
};
// The GL hooks are lambdas without captures, so they reach the test's vector through this pointer.
std::vector<Corner>* Recorded = nullptr;
float Next_U = 0, Next_V = 0;

TEST(Tentacle_Segment, A_Cube_Of_Six_Outward_Faces_Each_With_The_Whole_Texture) {
  std::vector<Corner> corners;
  Recorded = &corners;
  // Gl is restored right after building, with no ASSERT in between, so later tests always get the
  // real functions back.
  const Gl_Functions saved = Gl;
  // The list id 7 returned here is what the segment list must hold afterwards.
  Gl.GenLists = [](GLsizei) -> GLuint { return 7; };
  Gl.TexCoord2f = [](GLfloat u, GLfloat v) { Next_U = u, Next_V = v; };
  Gl.Vertex3f = [](GLfloat x, GLfloat y, GLfloat z) { Recorded->push_back({Next_U, Next_V, x, y, z}); };
  Build_Blob_Meshes();
  Gl = saved;
  EXPECT_EQ(Blob().Tentacle_Segment_List, 7u);
  // After building, the deformed mesh starts out equal to the rest mesh.
  EXPECT_EQ(Blob().Rest.Vertices[5].Y, Blob().Mesh.Vertices[5].Y);
  // Six quads of four corners each, recorded in face order.
  ASSERT_EQ(corners.size(), 24u);
  for (size_t face = 0; face < 6; ++face) {
    const Corner* c = &corners[4 * face];
    // The face's outward normal: the axis all four corners share, with its sign.
    float n[3] = {0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
      auto at = [&](int k) { return axis == 0 ? c[k].X : axis == 1 ? c[k].Y : c[k].Z; };
      if (at(0) == at(1) && at(1) == at(2) && at(2) == at(3)) n[axis] = at(0);
    }
    // Exactly one axis must be shared by all four corners, at ±1.
    EXPECT_EQ(std::abs(n[0]) + std::abs(n[1]) + std::abs(n[2]), 1.0f) << "face " << face;
    // Counter-clockwise seen from outside.
    const float ax = c[1].X - c[0].X, ay = c[1].Y - c[0].Y, az = c[1].Z - c[0].Z;
    const float bx = c[2].X - c[1].X, by = c[2].Y - c[1].Y, bz = c[2].Z - c[1].Z;
    // The cross product of the first two edges points the way the corners turn. For example, on
    // the z = +1 face, the corners (−1, −1), (1, −1), (1, 1) give a = (2, 0, 0), b = (0, 2, 0) and
    // cross = (0, 0, 4), whose dot with n is 4 > 0.
    const float cross[3] = {ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
    EXPECT_GT(cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2], 0) << "face " << face;
    float u_sum = 0, v_sum = 0;
    for (int k = 0; k < 4; ++k) u_sum += c[k].U, v_sum += c[k].V;
    // Corners using 0 and 1 twice each on both axes sum to 2, which means the whole texture is on
    // the face.
    EXPECT_EQ(u_sum, 2.0f) << "face " << face;
    EXPECT_EQ(v_sum, 2.0f) << "face " << face;
  }
}

// What a frame of the group asks of GL.
struct Frame_Record {
  // CallList calls are counted but do nothing, so each tentacle list counts once, not by its
  // vertices.
  int Lists_Called = 0;
  int Vertices = 0;
  std::vector<GLuint> Bound;
  std::vector<std::array<float, 3>> Scales;
};
// Reached by the capture-free hooks, like Recorded.
Frame_Record* Frame = nullptr;

// Builds the meshes with list id 3, then swaps in counting hooks. Blob texture i is named 100 + i,
// so a bound name shows which table slot was used.
class Blob_Group : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_All_Variables();
    Saved = Gl;
    Frame = &Record;
    Gl.GenLists = [](GLsizei) -> GLuint { return 3; };
    Build_Blob_Meshes();
    Gl.CallList = [](GLuint) { ++Frame->Lists_Called; };
    Gl.Vertex3f = [](GLfloat, GLfloat, GLfloat) { ++Frame->Vertices; };
    // Only whole-array triangle draws count, which is how the body is drawn.
    Gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
      if (mode == GL_TRIANGLES && first == 0) Frame->Vertices += count;
    };
    Gl.BindTexture = [](GLenum, GLuint name) { Frame->Bound.push_back(name); };
    Gl.Scalef = [](GLfloat x, GLfloat y, GLfloat z) { Frame->Scales.push_back({x, y, z}); };
    // Slots count from 1 in the indexes: blob index 4 binds 103, and tentacle index 20 binds 119.
    for (size_t i = 0; i < All.Blob_Textures.size(); ++i) All.Blob_Textures[i] = static_cast<uint32_t>(100 + i);
    All.Blob_Scale = 1.0f;
  }
  void TearDown() override { Gl = Saved; }
  Gl_Functions Saved{};
  Frame_Record Record;
};

TEST_F(Blob_Group, The_Wobble_Pushes_Each_Vertex_Out_Along_Its_Radius) {
  // With amplitude 0 the time cannot move any vertex.
  All.Blob_Amplitude = 0.0f;
  Deform_Blob(12345.0f);
  for (int i = 0; i < Blob_Vertex_Count; ++i)
    ASSERT_EQ(Blob().Mesh.Vertices[static_cast<size_t>(i)].Y, Blob().Rest.Vertices[static_cast<size_t>(i)].Y) << i;

  All.Blob_Amplitude = 0.3f;
  Deform_Blob(0.0f);
  for (size_t i : {size_t{0}, size_t{1 + 48 * 16 + 12}, size_t{700}, size_t{1585}}) {
    const Point3& ph = Blob().Phase[i];
    // The scale along the radius: each cosine lies in [−1, 1], so f stays between 1 and 1 + 6 ×
    // 0.3 = 2.8. For example, all phases 0 give f = 1.
    const double f = 1 + (3 - std::cos(ph.X) - std::cos(ph.Y) - std::cos(ph.Z)) * 0.3;
    const Point3& r = Blob().Rest.Vertices[i];
    const Point3& v = Blob().Mesh.Vertices[i];
    EXPECT_NEAR(v.X, f * r.X, 1e-4) << i;
    EXPECT_NEAR(v.Y, f * r.Y, 1e-4) << i;
    EXPECT_NEAR(v.Z, f * r.Z, 1e-4) << i;
  }
  for (int n = 0; n < 50; ++n) {
    Deform_Blob(static_cast<float>(n) * 997.0f);
    // Samples every 97th vertex across 50 times spread 997 apart.
    for (size_t i = 0; i < Blob().Phase.size(); i += 97) {
      const Point3& r = Blob().Rest.Vertices[i];
      const Point3& v = Blob().Mesh.Vertices[i];
      const double ratio = std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z) / std::sqrt(r.X * r.X + r.Y * r.Y + r.Z * r.Z);
      ASSERT_GE(ratio, 1.0 - 1e-5);
      ASSERT_LE(ratio, 1.0 + 6 * 0.3 + 1e-5);
    }
  }
}

TEST_F(Blob_Group, Each_Kind_Draws_Its_Parts_With_Its_Textures) {
  struct Case {
    int Kind;
    int Vertices, Lists;
    std::vector<GLuint> Bound;
    float Body_Scale;
  };
  All.Blob_Tex_Index = 4;
  All.Tentacle_Tex_Index = 20;
  // Kind 1 draws the body only, 3168 faces × 3 vertices, scaled by 0.015. Kind 2 draws the
  // tentacles only, 1 + 6 × 25 list calls with no body scale. Kind 3 draws both, with the body
  // scaled by 0.01.
  for (const Case& c : {Case{1, 3168 * 3, 0, {103}, 0.015f}, Case{2, 0, 1 + 6 * 25, {119}, 0},
                        Case{3, 3168 * 3, 1 + 6 * 25, {103, 119}, 0.01f}}) {
    Record = {};
    Draw_Blob_Group(c.Kind);
    EXPECT_EQ(Record.Vertices, c.Vertices) << c.Kind;
    EXPECT_EQ(Record.Lists_Called, c.Lists) << c.Kind;
    EXPECT_EQ(Record.Bound, c.Bound) << c.Kind;
    const bool body_scaled = std::any_of(Record.Scales.begin(), Record.Scales.end(), [&](const auto& s) {
      return s[0] == c.Body_Scale && s[1] == c.Body_Scale && s[2] == c.Body_Scale;
    });
    // A Body_Scale of 0 means no uniform body scale is expected at all.
    EXPECT_EQ(body_scaled, c.Body_Scale != 0) << c.Kind;
  }
  // The body's array: each face's corners in order, texture coordinate then
  // the deformed vertex.
  const Blob_Meshes& b = Blob();
  for (size_t f = 0; f < b.Mesh.Faces.size(); f += 37)
    for (size_t k = 0; k < 3; ++k) {
      // Five floats per corner (u, v, x, y, z); corner k of face f starts at (3f + k) × 5.
      const float* c = &b.Corners[(3 * f + k) * 5];
      const Point3& v = b.Mesh.Vertices[static_cast<size_t>(b.Mesh.Faces[f].Vertex[k])];
      ASSERT_EQ((std::array<float, 5>{c[0], c[1], c[2], c[3], c[4]}),
                (std::array<float, 5>{b.Mesh.Faces[f].Tex[k][0], b.Mesh.Faces[f].Tex[k][1], v.X, v.Y, v.Z}))
          << "face " << f << " corner " << k;
    }
}

TEST_F(Blob_Group, Spin_Damping_And_Tentacle_Drift_Step_Per_Frame) {
  All.Blob_Wait_Count = 1;
  All.Tentacle_Drift = 6.0f;
  for (int n = 0; n < 3; ++n) Draw_Blob_Group(3);
  // With a wait count of 1, each of the three frames adds 0.008 to the damping.
  EXPECT_FLOAT_EQ(All.Blob_Spin_Damp, 3 * 0.008f);
  // The drift rises to 6.05 on the first frame and then stays there.
  EXPECT_FLOAT_EQ(All.Tentacle_Drift, 6.05f) << "the drift stops once it is above 6";
  All.Blob_Wait_Count = 2;
  Draw_Blob_Group(1);
  // A wait count of 2 takes 0.006 back off.
  EXPECT_FLOAT_EQ(All.Blob_Spin_Damp, 3 * 0.008f - 0.006f);
  All.Blob_Wait_Count = 0;
  All.Tentacle_Drift = 0.0f;
  Draw_Blob_Group(2);
  EXPECT_EQ(All.Tentacle_Drift, 0.0f) << "no drift before the show has waited";
}

TEST_F(Blob_Group, A_Texture_Index_Outside_Its_Table_Binds_No_Texture) {
  // Both indexes start at 0, before a blob show has chosen any.
  All.Blob_Tex_Index = 0;
  All.Tentacle_Tex_Index = 21;
  Draw_Blob_Group(3);
  // Index 0 and index 21 both fall outside the table, so each part binds texture 0.
  EXPECT_EQ(Record.Bound, (std::vector<GLuint>{0, 0}));
}

} // namespace
