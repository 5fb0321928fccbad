// The solid models' constant mesh tables (the generated Mesh_Tables): each
// model's exact sizes and extents, indices in range with every vertex and
// normal used, unit normals, faces with area whose corner normals lie on the
// face's side, and surfaces that are closed and wound outwards (UFO 4's
// belly lamp is the one open part: a dome whose rim sits inside the hull).
#include "glowsaver/objects/Mesh_Tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Case {
  std::string Name;
  const Mesh_Table& Table;
  int Faces, Vertices, Normals;
  Point3 Extent;   // the vertices fill -Extent .. +Extent on each axis
  int Open_Edges;  // edges of open parts: wound one way more often than the other
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"UFO 1", UFO_Meshes[0], 1420, 733, 1217, {0.5f, 0.5f, 0.206f}, 0},
      {"UFO 2", UFO_Meshes[1], 2394, 1267, 2102, {0.5f, 0.5f, 0.125f}, 0},
      {"UFO 3", UFO_Meshes[2], 8464, 2868, 4355, {0.5f, 0.5f, 0.092f}, 0},
      {"UFO 4", UFO_Meshes[3], 43513, 13789, 23472, {0.5f, 0.5f, 0.108f}, 23},
      {"Jump gate", Jump_Gate_Mesh, 5140, 2776, 2564, {0.325f, 0.5f, 0.325f}, 0},
  };
  return cases;
}

struct Vec {
  double X, Y, Z;
};
Vec operator-(Vec a, Vec b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
double Dot(Vec a, Vec b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
Vec Cross(Vec a, Vec b) { return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X}; }
Vec To_Vec(const Point3& p) { return {p.X, p.Y, p.Z}; }

TEST(Mesh_Tables, Each_Model_Has_Its_Exact_Sizes_And_Fills_Its_Extents) {
  for (const Case& c : Cases()) {
    const Mesh_Table& t = c.Table;
    EXPECT_EQ(t.Face_Count, c.Faces) << c.Name;
    EXPECT_EQ(t.Vertex_Count, c.Vertices) << c.Name;
    EXPECT_EQ(t.Normal_Count, c.Normals) << c.Name;
    Point3 lo = t.Vertices[0], hi = t.Vertices[0];
    for (int i = 0; i < t.Vertex_Count; ++i) {
      const Point3& p = t.Vertices[i];
      lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
      hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
    }
    // To float precision.
    EXPECT_NEAR(lo.X, -c.Extent.X, 1e-6) << c.Name;
    EXPECT_NEAR(hi.X, c.Extent.X, 1e-6) << c.Name;
    EXPECT_NEAR(lo.Y, -c.Extent.Y, 1e-6) << c.Name;
    EXPECT_NEAR(hi.Y, c.Extent.Y, 1e-6) << c.Name;
    EXPECT_NEAR(lo.Z, -c.Extent.Z, 1e-6) << c.Name;
    EXPECT_NEAR(hi.Z, c.Extent.Z, 1e-6) << c.Name;
  }
}

TEST(Mesh_Tables, Indices_Are_In_Range_Every_Vertex_And_Normal_Is_Used_Normals_Are_Unit) {
  for (const Case& c : Cases()) {
    const Mesh_Table& t = c.Table;
    std::vector<int> vertex_used(static_cast<size_t>(t.Vertex_Count)), normal_used(static_cast<size_t>(t.Normal_Count));
    for (int f = 0; f < t.Face_Count; ++f) {
      for (int k = 0; k < 3; ++k) {
        const int v = t.Faces[f].Vertex[k], n = t.Faces[f].Normal[k];
        ASSERT_TRUE(v >= 0 && v < t.Vertex_Count) << c.Name << " face " << f;
        ASSERT_TRUE(n >= 0 && n < t.Normal_Count) << c.Name << " face " << f;
        vertex_used[static_cast<size_t>(v)] = normal_used[static_cast<size_t>(n)] = 1;
      }
    }
    EXPECT_EQ(std::count(vertex_used.begin(), vertex_used.end(), 0), 0) << c.Name << ": unused vertices";
    EXPECT_EQ(std::count(normal_used.begin(), normal_used.end(), 0), 0) << c.Name << ": unused normals";
    for (int i = 0; i < t.Normal_Count; ++i) {
      const Vec n = To_Vec(t.Normals[i]);
      ASSERT_NEAR(std::sqrt(Dot(n, n)), 1.0, 1e-5) << c.Name << " normal " << i;
    }
  }
}

TEST(Mesh_Tables, Faces_Have_Area_And_Their_Corner_Normals_Point_To_The_Face_Side) {
  // A face of the 1-wide model smaller than 1e-8 would be a degenerate one.
  for (const Case& c : Cases()) {
    const Mesh_Table& t = c.Table;
    int degenerate = 0, wrong_side = 0;
    for (int f = 0; f < t.Face_Count; ++f) {
      const Mesh_Face& face = t.Faces[f];
      const Vec a = To_Vec(t.Vertices[face.Vertex[0]]), b = To_Vec(t.Vertices[face.Vertex[1]]),
                d = To_Vec(t.Vertices[face.Vertex[2]]);
      const Vec normal = Cross(b - a, d - a);
      if (0.5 * std::sqrt(Dot(normal, normal)) < 1e-8) ++degenerate;
      for (int k = 0; k < 3; ++k)
        if (Dot(normal, To_Vec(t.Normals[face.Normal[k]])) <= 0) ++wrong_side;
    }
    EXPECT_EQ(degenerate, 0) << c.Name;
    EXPECT_EQ(wrong_side, 0) << c.Name;
  }
}

TEST(Mesh_Tables, Surfaces_Are_Closed_And_Every_Part_Is_Wound_Outwards) {
  for (const Case& c : Cases()) {
    const Mesh_Table& t = c.Table;
    // Closed: each edge runs as often one way as the other (two-sided thin
    // sheets hold each face twice, once per side), except the open parts'.
    std::map<std::pair<int, int>, int> edges;
    for (int f = 0; f < t.Face_Count; ++f)
      for (int k = 0; k < 3; ++k) ++edges[{t.Faces[f].Vertex[k], t.Faces[f].Vertex[(k + 1) % 3]}];
    int open = 0;
    for (const auto& [edge, count] : edges) {
      const auto back = edges.find({edge.second, edge.first});
      open += std::max(0, count - (back == edges.end() ? 0 : back->second));
    }
    EXPECT_EQ(open, c.Open_Edges) << c.Name;

    // Outwards: the signed volume of each part (the faces joined by shared
    // vertices) about its own centre is positive, zero for a sheet.
    std::vector<int> part(static_cast<size_t>(t.Vertex_Count));
    std::iota(part.begin(), part.end(), 0);
    auto root = [&](int v) {
      while (part[static_cast<size_t>(v)] != v)
        v = part[static_cast<size_t>(v)] = part[static_cast<size_t>(part[static_cast<size_t>(v)])];
      return v;
    };
    for (int f = 0; f < t.Face_Count; ++f)
      for (int k = 1; k < 3; ++k) part[static_cast<size_t>(root(t.Faces[f].Vertex[k]))] = root(t.Faces[f].Vertex[0]);
    std::map<int, Vec> centre;
    std::map<int, int> members;
    for (int v = 0; v < t.Vertex_Count; ++v) {
      Vec& s = centre[root(v)];
      s = {s.X + t.Vertices[v].X, s.Y + t.Vertices[v].Y, s.Z + t.Vertices[v].Z};
      ++members[root(v)];
    }
    for (auto& [r, s] : centre) s = {s.X / members[r], s.Y / members[r], s.Z / members[r]};
    std::map<int, double> volume;
    for (int f = 0; f < t.Face_Count; ++f) {
      const int r = root(t.Faces[f].Vertex[0]);
      const Vec o = centre[r];
      const Vec a = To_Vec(t.Vertices[t.Faces[f].Vertex[0]]) - o, b = To_Vec(t.Vertices[t.Faces[f].Vertex[1]]) - o,
                d = To_Vec(t.Vertices[t.Faces[f].Vertex[2]]) - o;
      volume[r] += Dot(a, Cross(b, d)) / 6;
    }
    double total = 0;
    for (const auto& [r, v] : volume) {
      EXPECT_GT(v, -1e-12) << c.Name << ": a part wound inwards";
      total += v;
    }
    EXPECT_GT(total, 1e-4) << c.Name;
  }
}

}  // namespace
