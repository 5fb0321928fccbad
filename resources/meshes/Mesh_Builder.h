// Mesh_Builder: the mesh generator's toolbox for the solid models of the
// show. A model is put together from parts (surfaces of revolution, rods,
// balls, two-sided sheets) into one indexed triangle mesh whose normals are
// indexed apart from its vertices; the builder then brings the mesh to its
// exact table sizes with small flat adjustments, fits it into its extents,
// checks it and prints it as C++ tables.
//
// Units are model units (the disc of a UFO is 1 wide after the fit). Angles
// are radians. Everything is plain double arithmetic in a fixed order, so
// the same parts give the same bytes on every run.
#pragma once

#include <array>
#include <string>
#include <vector>

struct Meshgen_Vec {
  double X = 0, Y = 0, Z = 0;
};
inline Meshgen_Vec operator+(Meshgen_Vec a, Meshgen_Vec b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline Meshgen_Vec operator-(Meshgen_Vec a, Meshgen_Vec b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline Meshgen_Vec operator*(Meshgen_Vec a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }
double Meshgen_Dot(Meshgen_Vec a, Meshgen_Vec b);
Meshgen_Vec Meshgen_Cross(Meshgen_Vec a, Meshgen_Vec b);
double Meshgen_Length(Meshgen_Vec a);
Meshgen_Vec Meshgen_Unit(Meshgen_Vec a);

// A right-handed frame: a point of a part is Origin + U r cos(a) + V r sin(a)
// + W z for the radius r, angle a and height z of a surface of revolution.
struct Meshgen_Frame {
  Meshgen_Vec Origin{};
  Meshgen_Vec U{1, 0, 0}, V{0, 1, 0}, W{0, 0, 1};
};
// The frame whose W runs from `from` towards `to` (U and V any pair that
// completes it).
Meshgen_Frame Meshgen_Frame_Along(Meshgen_Vec from, Meshgen_Vec to);

// How a band between two profile points is shaded: smooth (normals shared
// across the band's rows and columns, split only at creases), faceted (each
// quad of the band its own normal), cut (each triangle its own normal: a cut
// gem's facets, on staggered rings) or flat (one normal for the whole band:
// a disc square to the axis).
enum class Meshgen_Band { Smooth, Facet, Cut, Flat };

struct Meshgen_Profile_Point {
  double R = 0, Z = 0;
  bool Crease = false;  // the normals of the bands below and above it differ
};

// A surface of revolution about the frame's W axis. The profile runs from
// bottom to top with the solid's inside towards the axis; a point of radius
// 0 at either end is a pole (one vertex). An end with a radius above 0 is
// left open unless Loop joins the last point back to the first (a ring).
struct Meshgen_Lathe {
  Meshgen_Frame Frame;
  int Segments = 16;
  double Phase = 0;  // angle of the first column
  std::vector<Meshgen_Profile_Point> Profile;
  std::vector<Meshgen_Band> Bands;  // one per band; empty: all smooth
  // Bands of one group (0, 1, ...) share their normals along the profile:
  // smooth ones one per column, faceted ones one per side (straight
  // stretches of a cylinder, cone or prism). -1: none.
  std::vector<int> Groups;
  bool Loop = false;
  bool Stagger = false;  // every other ring turned by half a column
  int Start_Pole = -1;   // an existing vertex to use as the first pole
  // Radius factor at (angle, profile index); null: 1.
  double (*Radius_Factor)(double angle, int point) = nullptr;
};

// Vertex indices of a lathe: the ring of each profile point (one entry for a
// pole).
using Meshgen_Rings = std::vector<std::vector<int>>;

// The counts of one table.
struct Meshgen_Counts {
  int Faces = 0, Vertices = 0, Normals = 0;
};

// What a finished table must be: its counts, its extents and the number of
// edges of its open parts (an edge whose two sides are not both wound).
struct Meshgen_Target {
  std::string Name;  // the C++ name of the table's arrays, e.g. "UFO_1"
  Meshgen_Counts Counts;
  Meshgen_Vec Extent;  // vertices fill -Extent .. +Extent on each axis
  int Open_Edges = 0;
};

class Meshgen_Builder {
 public:
  int Vertex(Meshgen_Vec p);
  int Smooth_Normal();  // the mean of the faces that use it
  void Face(std::array<int, 3> v, std::array<int, 3> n, bool trim_site = false);

  Meshgen_Rings Lathe(const Meshgen_Lathe& lathe);
  // A capped rod from `from` to `to` with radii r0 and r1, `sides` columns
  // and `rows` rows along its length; faceted sides for a prism or box.
  void Rod(Meshgen_Vec from, Meshgen_Vec to, double r0, double r1, int sides, int rows = 1, bool facets = false,
           double phase = 0);
  // A thin sheet seen from both sides: each face twice, the back one with
  // its corners reversed and normals of its own (the lit objects are drawn
  // with back faces culled). Point(s, t) for s in 0..1 (columns) and t in
  // 0..1 (rows); Wrap joins the last column to the first. Normals: one per
  // vertex and side (Smooth) or one per side (Flat, a plane sheet).
  enum class Sheet_Shading { Smooth, Flat };
  template <class Point_Fn>
  void Sheet(int columns, int rows, bool wrap, Sheet_Shading shading, Point_Fn point) {
    std::vector<Meshgen_Vec> points;
    for (int j = 0; j < rows; ++j)
      for (int i = 0; i < columns; ++i)
        points.push_back(point(wrap ? double(i) / columns : double(i) / (columns - 1), double(j) / (rows - 1)));
    Sheet_Points(columns, rows, wrap, shading, points);
  }

  Meshgen_Counts Counts() const;
  // 2 V - F: the part of the counts that the parts' shapes fix (the flat
  // adjustments keep it).
  int Euler_Budget() const;
  // Drops the normals no face uses (a crease's side next to a faceted band)
  // and tells whether the adjustments can reach the target: an empty
  // string or the reason they cannot.
  std::string Check_Adjustments(const Meshgen_Counts& target);
  // Brings the counts to the target with flat centroid splits (+1 vertex,
  // +2 faces) and rivets (+1 vertex, +1 normal, +2 faces) on trim sites.
  // Returns an empty string or the reason it cannot.
  std::string Adjust_To(const Meshgen_Counts& target);
  // Computes the smooth normals, fits the vertices into the extents (an
  // affine map per axis; normals follow) and checks the table against the
  // target. Returns an empty string or every fault found.
  std::string Finish(const Meshgen_Target& target);
  // The table as C++ arrays named <Name>_Vertices, _Normals, _Faces.
  std::string Print_Arrays(const std::string& name) const;

 private:
  struct Normal_Slot {
    Meshgen_Vec Value{};
  };
  struct Mesh_Triangle {
    std::array<int, 3> V, N;
    bool Trim_Site;
  };
  void Sheet_Points(int columns, int rows, bool wrap, Sheet_Shading shading, const std::vector<Meshgen_Vec>& points);
  void Compute_Normals();
  double Area(const Mesh_Triangle& t) const;
  Meshgen_Vec Face_Normal(const Mesh_Triangle& t) const;
  std::vector<Meshgen_Vec> Vertices_;
  std::vector<Normal_Slot> Normals_;
  std::vector<Mesh_Triangle> Faces_;
};
