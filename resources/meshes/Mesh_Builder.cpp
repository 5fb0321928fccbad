// Mesh_Builder: parts, exact adjustments, fit, checks and printing of one
// solid model's table (see Mesh_Builder.h).
#include "resources/meshes/Mesh_Builder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace {

constexpr double Meshgen_Pi = 3.14159265358979323846;
// A face smaller than this (in the fitted model, whose disc is 1 wide) is
// taken for a degenerate one.
constexpr double Meshgen_Min_Area = 1e-8;

}  // namespace

double Meshgen_Dot(Meshgen_Vec a, Meshgen_Vec b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
// The operand order sets the sign: Face_Normal's Cross(b - a, c - a) points outwards when the
// corners a, b, c run counter-clockwise seen from outside.
Meshgen_Vec Meshgen_Cross(Meshgen_Vec a, Meshgen_Vec b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Meshgen_Length(Meshgen_Vec a) { return std::sqrt(Meshgen_Dot(a, a)); }
Meshgen_Vec Meshgen_Unit(Meshgen_Vec a) {
  const double length = Meshgen_Length(a);
  // A zero vector gives +Z instead of dividing by zero, so a normal slot whose angle-weighted sum
  // is zero still comes out as a unit vector.
  return length > 0 ? a * (1.0 / length) : Meshgen_Vec{0, 0, 1};
}

// The helper axis is Z unless W is within about 25 degrees of Z, where the cross product would be
// short; then X is used. U = helper x W and V = W x U make U x V = W. Example: from (0,0,0) to
// (1,0,0) gives W = (1,0,0), U = (0,1,0) and V = (0,0,1). If from equals to, W falls back to
// (0,0,1) and U becomes (0,-1,0).
Meshgen_Frame Meshgen_Frame_Along(Meshgen_Vec from, Meshgen_Vec to) {
  Meshgen_Frame frame;
  frame.Origin = from;
  frame.W = Meshgen_Unit(to - from);
  const Meshgen_Vec helper = std::fabs(frame.W.Z) < 0.9 ? Meshgen_Vec{0, 0, 1} : Meshgen_Vec{1, 0, 0};
  frame.U = Meshgen_Unit(Meshgen_Cross(helper, frame.W));
  frame.V = Meshgen_Cross(frame.W, frame.U);
  return frame;
}

// Indices are positions in append order and are never reused. Faces, rings and Start_Pole refer to
// vertices by this number.
int Meshgen_Builder::Vertex(Meshgen_Vec p) {
  Vertices_.push_back(p);
  return static_cast<int>(Vertices_.size()) - 1;
}

// The slot starts at zero. Compute_Normals fills it with the angle-weighted mean of every face
// corner that names it.
int Meshgen_Builder::Smooth_Normal() {
  Normals_.push_back({});
  return static_cast<int>(Normals_.size()) - 1;
}

// Only faces marked as trim sites can receive the splits and rivets of Adjust_To. Lathe marks only
// its Flat bands, and Sheet_Points marks none.
void Meshgen_Builder::Face(std::array<int, 3> v, std::array<int, 3> n, bool trim_site) {
  Faces_.push_back({v, n, trim_site});
}

// Bands join profile point b to b + 1, and with Loop the last point also joins back to point 0.
// group_normals is local to this call, so a group shares its normals only among the bands of one
// lathe. Each quad is wound with the angle increasing along a-b and the profile rising along b-c.
// At angle 0 this gives V x W = U, which points outwards.
Meshgen_Rings Meshgen_Builder::Lathe(const Meshgen_Lathe& lathe) {
  const int points = static_cast<int>(lathe.Profile.size());
  const int segments = lathe.Segments;
  const int bands = lathe.Loop ? points : points - 1;
  // Only the first or last point can be a pole, and only when its radius is exactly 0. A Loop has
  // no poles.
  auto is_pole = [&](int p) { return !lathe.Loop && (p == 0 || p == points - 1) && lathe.Profile[p].R == 0; };
  auto band_kind = [&](int b) { return lathe.Bands.empty() ? Meshgen_Band::Smooth : lathe.Bands[b]; };
  auto band_group = [&](int b) { return lathe.Groups.empty() ? -1 : lathe.Groups[b]; };
  std::map<int, std::vector<int>> group_normals;

  Meshgen_Rings rings(points);
  for (int p = 0; p < points; ++p) {
    const Meshgen_Profile_Point& point = lathe.Profile[p];
    const Meshgen_Frame& f = lathe.Frame;
    if (is_pole(p)) {
      // Start_Pole replaces only the first pole. The last pole always gets a new vertex.
      const int given = p == 0 ? lathe.Start_Pole : -1;
      rings[p].push_back(given >= 0 ? given : Vertex(f.Origin + f.W * point.Z));
      continue;
    }
    for (int j = 0; j < segments; ++j) {
      // Odd rings are turned by half a column. Example: with 8 segments, column j of ring 1 sits
      // at Phase + 2 pi (j + 0.5) / 8.
      const double stagger = lathe.Stagger && p % 2 ? 0.5 : 0.0;
      const double angle = lathe.Phase + 2 * Meshgen_Pi * (j + stagger) / segments;
      // The radius factor sees the staggered angle and the profile index.
      const double r = point.R * (lathe.Radius_Factor ? lathe.Radius_Factor(angle, p) : 1.0);
      rings[p].push_back(Vertex(f.Origin + f.U * (r * std::cos(angle)) + f.V * (r * std::sin(angle)) + f.W * point.Z));
    }
  }

  // Smooth normals of each profile point: the one towards the band below
  // and the one towards the band above (the same unless it is a crease).
  std::vector<std::vector<int>> below(points), above(points);
  for (int p = 0; p < points; ++p) {
    // A pole without a crease needs only one normal, because all its columns meet at one vertex. A
    // crease away from a pole gets a second set of slots, so the bands below and above it are lit
    // apart.
    const int columns = is_pole(p) && !lathe.Profile[p].Crease ? 1 : segments;
    for (int j = 0; j < columns; ++j) below[p].push_back(Smooth_Normal());
    above[p] = below[p];
    if (lathe.Profile[p].Crease && !is_pole(p)) {
      above[p].clear();
      for (int j = 0; j < columns; ++j) above[p].push_back(Smooth_Normal());
    }
  }
  // A pole ring has one entry for every column. j % segments wraps column `segments` back to 0,
  // which closes each ring.
  auto vertex = [&](int p, int j) { return rings[p].size() == 1 ? rings[p][0] : rings[p][j % segments]; };
  auto smooth = [&](const std::vector<int>& slots, int j) {
    return slots.size() == 1 ? slots[0] : slots[j % segments];
  };

  for (int b = 0; b < bands; ++b) {
    const int p0 = b, p1 = (b + 1) % points;
    const Meshgen_Band kind = band_kind(b);
    // The whole Flat band, such as a cap, shares this one slot.
    const int flat = kind == Meshgen_Band::Flat ? Smooth_Normal() : -1;
    // Flat bands take the exact adjustments.
    const bool site = kind == Meshgen_Band::Flat;
    for (int j = 0; j < segments; ++j) {
      std::array<int, 4> n{};
      // In a grouped smooth band, both rows of a column use the same slot, and so do all bands of
      // the group. Normals then vary around the axis but not along it, as on a straight cylinder.
      // The order of n is a, b, c, d.
      if (kind == Meshgen_Band::Smooth && band_group(b) >= 0) {
        std::vector<int>& column = group_normals[band_group(b)];
        while (static_cast<int>(column.size()) < segments) column.push_back(Smooth_Normal());
        n = {column[j], column[(j + 1) % segments], column[(j + 1) % segments], column[j]};
      } else if (kind == Meshgen_Band::Smooth) {
        // The lower ring uses its "above" slots and the upper ring its "below" slots, so the two
        // sides of a crease never share a slot.
        n = {smooth(above[p0], j), smooth(above[p0], j + 1), smooth(below[p1], j + 1), smooth(below[p1], j)};
      } else {
        // A Facet or Cut quad takes one slot. If the band is grouped, that slot is the column's
        // side shared along the group; otherwise it is new for this quad.
        int slot = kind == Meshgen_Band::Flat ? flat : -1;
        if (slot < 0 && band_group(b) >= 0) {
          std::vector<int>& side = group_normals[band_group(b)];
          while (static_cast<int>(side.size()) < segments) side.push_back(Smooth_Normal());
          slot = side[j];
        } else if (slot < 0) {
          slot = Smooth_Normal();
        }
        n = {slot, slot, slot, slot};
      }
      // a and bb lie on the lower ring at columns j and j + 1; d and c lie on the upper ring at
      // the same columns.
      const int a = vertex(p0, j), bb = vertex(p0, j + 1), c = vertex(p1, j + 1), d = vertex(p1, j);
      // A cut band gives its second triangle a normal of its own.
      const int second = kind == Meshgen_Band::Cut && !is_pole(p0) && !is_pole(p1) ? Smooth_Normal() : -1;
      // At a pole the two corners on that ring are one vertex, so only the triangle with three
      // distinct corners is emitted.
      if (is_pole(p0)) {
        Face({a, c, d}, {n[0], n[2], n[3]}, site);
      } else if (is_pole(p1)) {
        Face({a, bb, c}, {n[0], n[1], n[2]}, site);
      } else if (second >= 0 && lathe.Stagger && p0 % 2) {
        // A ring turned forwards: the quad's short diagonal is b-d.
        Face({a, bb, d}, {n[0], n[1], n[3]}, site);
        Face({bb, c, d}, {second, second, second}, site);
      } else if (second >= 0) {
        Face({a, bb, c}, {n[0], n[1], n[2]}, site);
        Face({a, c, d}, {second, second, second}, site);
      } else if (lathe.Stagger && p0 % 2) {
        // Staggered smooth or faceted quads also split along b-d, so both triangles follow the
        // turned ring.
        Face({a, bb, d}, {n[0], n[1], n[3]}, site);
        Face({bb, c, d}, {n[1], n[2], n[3]}, site);
      } else {
        Face({a, bb, c}, {n[0], n[1], n[2]}, site);
        Face({a, c, d}, {n[0], n[2], n[3]}, site);
      }
    }
  }
  // Callers can join further parts to these vertices; Antenna starts its ball on the mast's last
  // pole.
  return rings;
}

// The rod is a lathe with these bands: a Flat pole cap, `rows` side bands in group 0, and a Flat
// top cap. The ring at each end is creased, so the caps are lit apart from the side. Example: rows
// = 2 gives 5 profile points and 4 bands.
void Meshgen_Builder::Rod(Meshgen_Vec from, Meshgen_Vec to, double r0, double r1, int sides, int rows, bool facets,
                          double phase) {
  Meshgen_Lathe rod;
  rod.Frame = Meshgen_Frame_Along(from, to);
  rod.Segments = sides;
  rod.Phase = phase;
  const double length = Meshgen_Length(to - from);
  rod.Profile = {{0, 0}};
  rod.Bands = {Meshgen_Band::Flat};
  rod.Groups = {-1};
  for (int i = 0; i <= rows; ++i) {
    rod.Profile.push_back({r0 + (r1 - r0) * i / rows, length * i / rows, i == 0 || i == rows});
    if (i < rows) {
      rod.Bands.push_back(Meshgen_Band::Smooth);
      rod.Groups.push_back(0);
    }
  }
  rod.Profile.push_back({0, length});
  rod.Bands.push_back(Meshgen_Band::Flat);
  rod.Groups.push_back(-1);
  // A prism's side shares one normal along the whole rod.
  if (facets)
    for (int i = 1; i <= rows; ++i) rod.Bands[i] = Meshgen_Band::Facet;
  Lathe(rod);
}

// Points are row-major: point (i, j) is at index j * columns + i. Flat shading creates one slot
// per side and reuses slots[0] for every other point.
void Meshgen_Builder::Sheet_Points(int columns, int rows, bool wrap, Sheet_Shading shading,
                                   const std::vector<Meshgen_Vec>& points) {
  std::vector<int> v, front, back;
  for (const Meshgen_Vec& p : points) v.push_back(Vertex(p));
  for (int side = 0; side < 2; ++side) {
    std::vector<int>& slots = side == 0 ? front : back;
    for (size_t i = 0; i < points.size(); ++i) {
      slots.push_back(shading == Sheet_Shading::Smooth || i == 0 ? Smooth_Normal() : slots[0]);
    }
  }
  // Wrap adds the quad from the last column back to column 0 through i1. Example: columns = 6, j =
  // 1, i = 5 gives a = 11, b = 6, c = 12, d = 17.
  const int quads = wrap ? columns : columns - 1;
  for (int j = 0; j + 1 < rows; ++j) {
    for (int i = 0; i < quads; ++i) {
      const int i1 = (i + 1) % columns;
      const int a = j * columns + i, b = j * columns + i1, c = (j + 1) * columns + i1, d = (j + 1) * columns + i;
      Face({v[a], v[b], v[c]}, {front[a], front[b], front[c]});
      Face({v[a], v[c], v[d]}, {front[a], front[c], front[d]});
      // The back faces reverse the corner order. Each edge is therefore used in both directions,
      // and Finish's open-edge count treats a sheet as closed.
      Face({v[a], v[c], v[b]}, {back[a], back[c], back[b]});
      Face({v[a], v[d], v[c]}, {back[a], back[d], back[c]});
    }
  }
}

Meshgen_Counts Meshgen_Builder::Counts() const {
  return {static_cast<int>(Faces_.size()), static_cast<int>(Vertices_.size()), static_cast<int>(Normals_.size())};
}

// A split or a rivet adds 1 vertex and 2 faces, so neither changes 2V - F.
int Meshgen_Builder::Euler_Budget() const {
  return 2 * static_cast<int>(Vertices_.size()) - static_cast<int>(Faces_.size());
}

// The vector is not normalised. Its length is twice the area, and its direction follows the
// winding.
Meshgen_Vec Meshgen_Builder::Face_Normal(const Mesh_Triangle& t) const {
  const Meshgen_Vec a = Vertices_[t.V[0]], b = Vertices_[t.V[1]], c = Vertices_[t.V[2]];
  return Meshgen_Cross(b - a, c - a);
}

double Meshgen_Builder::Area(const Mesh_Triangle& t) const { return 0.5 * Meshgen_Length(Face_Normal(t)); }

// This call renumbers the normals as a side effect; Adjust_To calls it first, before the counts
// are taken. Surviving slots keep their order. Example: the parts give 1354 F, 700 V, 1200 N and
// the target is 1420, 733, 1217. Then rivets = 17, splits = 33 - 17 = 16, and the face gap of 66
// equals 2 * 33, so the target can be reached.
std::string Meshgen_Builder::Check_Adjustments(const Meshgen_Counts& target) {
  // Normals a lathe made for a crease side that no band uses go first.
  std::vector<int> used(Normals_.size(), 0);
  for (const Mesh_Triangle& t : Faces_)
    for (int n : t.N) used[n] = 1;
  std::vector<int> renumber(Normals_.size(), -1);
  std::vector<Normal_Slot> kept;
  for (size_t i = 0; i < Normals_.size(); ++i) {
    if (!used[i]) continue;
    renumber[i] = static_cast<int>(kept.size());
    kept.push_back(Normals_[i]);
  }
  Normals_ = kept;
  for (Mesh_Triangle& t : Faces_)
    for (int& n : t.N) n = renumber[n];

  const Meshgen_Counts now = Counts();
  const int rivets = target.Normals - now.Normals;
  const int splits = target.Vertices - now.Vertices - rivets;
  char reason[256];
  if (rivets < 0 || splits < 0 || target.Faces - now.Faces != 2 * (rivets + splits)) {
    std::snprintf(reason, sizeof reason,
                  "the parts give %d faces, %d vertices, %d normals (2V-F = %d); the table needs %d, %d, %d "
                  "(2V-F = %d)",
                  now.Faces, now.Vertices, now.Normals, Euler_Budget(), target.Faces, target.Vertices, target.Normals,
                  2 * target.Vertices - target.Faces);
    return reason;
  }
  return {};
}

// The first `rivets` steps raise rivets and the rest make flat splits. If no site is left, the
// adjustments already made stay in place.
std::string Meshgen_Builder::Adjust_To(const Meshgen_Counts& target) {
  const std::string reason = Check_Adjustments(target);
  if (!reason.empty()) return reason;
  const Meshgen_Counts now = Counts();
  const int rivets = target.Normals - now.Normals;
  const int splits = target.Vertices - now.Vertices - rivets;
  for (int k = 0; k < rivets + splits; ++k) {
    // One of the largest flat trim sites takes the next adjustment, so the
    // faces stay well shaped; among sites of (nearly) the same size a fixed
    // stride picks one, so the rivets spread over the part.
    double largest = 0;
    for (const Mesh_Triangle& t : Faces_)
      if (t.Trim_Site) largest = std::max(largest, Area(t));
    std::vector<int> sites;
    for (size_t i = 0; i < Faces_.size(); ++i)
      if (Faces_[i].Trim_Site && Area(Faces_[i]) >= 0.99 * largest) sites.push_back(static_cast<int>(i));
    // Sites within 1% of the largest are candidates. The stride 7919 spreads successive picks.
    // Example: with 5 candidates, k = 3 gives 23757 % 5 = 2, so sites[2] is chosen.
    const int best = sites.empty() ? -1 : sites[(static_cast<size_t>(k) * 7919) % sites.size()];
    const double best_area = best < 0 ? 0.0 : Area(Faces_[best]);
    if (best < 0) return "no flat face is left for the exact adjustments";
    const Mesh_Triangle t = Faces_[best];
    const Meshgen_Vec centre = (Vertices_[t.V[0]] + Vertices_[t.V[1]] + Vertices_[t.V[2]]) * (1.0 / 3);
    const bool rivet = k < rivets;
    // A rivet is a low three-sided bump with a normal of its own at its top.
    const double height = rivet ? 0.25 * std::sqrt(best_area) : 0.0;
    const int m = Vertex(centre + Meshgen_Unit(Face_Normal(t)) * height);
    const int top = rivet ? Smooth_Normal() : t.N[0];
    // A face is replaced by three faces around m: one face becomes three, giving +2 faces. Rivet
    // faces stop being sites. Split faces remain sites at a third of the area, each of them given
    // its normals from the face that was split.
    Faces_[best] = {{t.V[0], t.V[1], m}, {t.N[0], t.N[1], top}, !rivet};
    Faces_.push_back({{t.V[1], t.V[2], m}, {t.N[1], t.N[2], top}, !rivet});
    Faces_.push_back({{t.V[2], t.V[0], m}, {t.N[2], t.N[0], top}, !rivet});
  }
  return {};
}

// This must run before the fit in Finish, because the fit reshapes the normals afterwards.
void Meshgen_Builder::Compute_Normals() {
  std::vector<Meshgen_Vec> sums(Normals_.size());
  for (const Mesh_Triangle& t : Faces_) {
    const Meshgen_Vec n = Meshgen_Unit(Face_Normal(t));
    for (int k = 0; k < 3; ++k) {
      // Each corner adds the face's direction weighted by its angle there.
      const Meshgen_Vec p = Vertices_[t.V[k]];
      const Meshgen_Vec e1 = Meshgen_Unit(Vertices_[t.V[(k + 1) % 3]] - p);
      const Meshgen_Vec e2 = Meshgen_Unit(Vertices_[t.V[(k + 2) % 3]] - p);
      // Each corner is weighted by its angle, so a right-angled corner adds pi/2 times the face
      // direction. The clamp keeps acos defined when rounding pushes the dot product past 1.
      const double angle = std::acos(std::clamp(Meshgen_Dot(e1, e2), -1.0, 1.0));
      sums[t.N[k]] = sums[t.N[k]] + n * angle;
    }
  }
  for (size_t i = 0; i < Normals_.size(); ++i) Normals_[i].Value = Meshgen_Unit(sums[i]);
}

std::string Meshgen_Builder::Finish(const Meshgen_Target& target) {
  Compute_Normals();
  std::string faults;
  // Every argument is a double, so even integer counts are printed with %g.
  auto fault = [&](const char* format, double a = 0, double b = 0, double c = 0) {
    char line[256];
    std::snprintf(line, sizeof line, format, a, b, c);
    faults += "  " + target.Name + ": " + line + "\n";
  };

  // The fit: an affine map per axis puts the vertices' box on the extents.
  Meshgen_Vec lo = Vertices_[0], hi = Vertices_[0];
  for (const Meshgen_Vec& p : Vertices_) {
    lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
    hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
  }
  // The scale maps lo to -Extent and hi to +Extent on each axis. Example: X running from -0.5 to
  // 0.5 with an extent of 0.5 gives a scale of 1, and X is left unchanged.
  const Meshgen_Vec scale{2 * target.Extent.X / (hi.X - lo.X), 2 * target.Extent.Y / (hi.Y - lo.Y),
                          2 * target.Extent.Z / (hi.Z - lo.Z)};
  for (Meshgen_Vec& p : Vertices_) {
    p = {(p.X - lo.X) * scale.X - target.Extent.X, (p.Y - lo.Y) * scale.Y - target.Extent.Y,
         (p.Z - lo.Z) * scale.Z - target.Extent.Z};
  }
  // Dividing by the scale and then renormalising keeps each normal perpendicular to its stretched
  // faces. Example: (1,0,1)/sqrt 2 with a Z scale of 2 becomes the unit vector along (1, 0, 0.5).
  for (Normal_Slot& n : Normals_)
    n.Value = Meshgen_Unit({n.Value.X / scale.X, n.Value.Y / scale.Y, n.Value.Z / scale.Z});

  // The checks run on the float values the table holds.
  const Meshgen_Counts counts = Counts();
  if (counts.Faces != target.Counts.Faces || counts.Vertices != target.Counts.Vertices ||
      counts.Normals != target.Counts.Normals) {
    fault("has %g faces, %g vertices, %g normals", counts.Faces, counts.Vertices, counts.Normals);
    fault("must have %g faces, %g vertices, %g normals", target.Counts.Faces, target.Counts.Vertices,
          target.Counts.Normals);
  }
  // The values are rounded through float, so every check sees the same numbers that Print_Arrays
  // writes out.
  auto to_float = [](Meshgen_Vec p) {
    return Meshgen_Vec{static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)};
  };
  std::vector<Meshgen_Vec> v, n;
  for (const Meshgen_Vec& p : Vertices_) v.push_back(to_float(p));
  for (const Normal_Slot& s : Normals_) n.push_back(to_float(s.Value));
  Meshgen_Vec flo = v[0], fhi = v[0];
  for (const Meshgen_Vec& p : v) {
    flo = {std::min(flo.X, p.X), std::min(flo.Y, p.Y), std::min(flo.Z, p.Z)};
    fhi = {std::max(fhi.X, p.X), std::max(fhi.Y, p.Y), std::max(fhi.Z, p.Z)};
  }
  // The extents to float precision.
  const Meshgen_Vec e = target.Extent;
  const double tolerance = 1e-6;
  if (std::fabs(flo.X + e.X) > tolerance || std::fabs(fhi.X - e.X) > tolerance || std::fabs(flo.Y + e.Y) > tolerance ||
      std::fabs(fhi.Y - e.Y) > tolerance || std::fabs(flo.Z + e.Z) > tolerance || std::fabs(fhi.Z - e.Z) > tolerance) {
    fault("the vertices' box runs from %.9g, %.9g, %.9g", flo.X, flo.Y, flo.Z);
    fault("to %.9g, %.9g, %.9g, not to the extents", fhi.X, fhi.Y, fhi.Z);
  }
  for (const Meshgen_Vec& d : n)
    if (std::fabs(Meshgen_Length(d) - 1) > 1e-6) fault("a normal of length %g", Meshgen_Length(d));

  std::vector<int> vertex_used(v.size()), normal_used(n.size());
  std::map<std::pair<int, int>, int> edges;
  double volume = 0;
  int bad_area = 0, bad_side = 0;
  for (const Mesh_Triangle& t : Faces_) {
    const Meshgen_Vec a = v[t.V[0]], b = v[t.V[1]], c = v[t.V[2]];
    const Meshgen_Vec cross = Meshgen_Cross(b - a, c - a);
    if (0.5 * Meshgen_Length(cross) < Meshgen_Min_Area) ++bad_area;
    // The signed tetrahedra between the origin and each face add up to the enclosed volume. The
    // sum is positive when the faces are wound outwards.
    volume += Meshgen_Dot(a, Meshgen_Cross(b, c)) / 6;
    for (int k = 0; k < 3; ++k) {
      vertex_used[t.V[k]] = normal_used[t.N[k]] = 1;
      // A corner fails when its normal is perpendicular to the face's cross product or points
      // against it.
      if (Meshgen_Dot(cross, n[t.N[k]]) <= 0) ++bad_side;
      ++edges[{t.V[k], t.V[(k + 1) % 3]}];
    }
  }
  if (bad_area) fault("%g faces of (nearly) no area", bad_area);
  if (bad_side) fault("%g corners whose normal faces away from the face", bad_side);
  if (std::count(vertex_used.begin(), vertex_used.end(), 0)) fault("unused vertices");
  if (std::count(normal_used.begin(), normal_used.end(), 0)) fault("unused normals");
  int open_edges = 0;
  // Each directed edge counts only the uses its reverse does not match. Example: edge (3,7) used
  // twice against one use of (7,3) gives 1 open edge. A closed solid gives 0. UFO 4's open belly
  // lamp of 23 columns gives the 23 open edges its target expects.
  for (const auto& [edge, count] : edges) {
    const auto back = edges.find({edge.second, edge.first});
    open_edges += std::max(0, count - (back == edges.end() ? 0 : back->second));
  }
  if (open_edges != target.Open_Edges) fault("%g open edges, %g expected", open_edges, target.Open_Edges);
  if (volume <= 0) fault("a volume of %g: the faces are wound inwards", volume);
  return faults;
}

std::string Meshgen_Builder::Print_Arrays(const std::string& name) const {
  std::string text;
  char line[160];
  // Each value is rounded to float and printed with nine significant digits, which is enough to
  // read the same float back. "-0" is printed as "0".
  auto number = [](double x) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.9g", static_cast<double>(static_cast<float>(x)));
    return std::string(std::strcmp(digits, "-0") == 0 ? "0" : digits);
  };
  auto point = [&](Meshgen_Vec p) { return "{" + number(p.X) + "," + number(p.Y) + "," + number(p.Z) + "},\n"; };
  text += "const Point3 " + name + "_Vertices[] = {\n";
  for (const Meshgen_Vec& p : Vertices_) text += point(p);
  text += "};\nconst Point3 " + name + "_Normals[] = {\n";
  for (const Normal_Slot& s : Normals_) text += point(s.Value);
  text += "};\nconst Mesh_Face " + name + "_Faces[] = {\n";
  for (const Mesh_Triangle& t : Faces_) {
    // Each face prints its three vertex indices, then its three normal indices.
    std::snprintf(line, sizeof line, "{{%d,%d,%d},{%d,%d,%d}},\n", t.V[0], t.V[1], t.V[2], t.N[0], t.N[1], t.N[2]);
    text += line;
  }
  text += "};\n";
  return text;
}
