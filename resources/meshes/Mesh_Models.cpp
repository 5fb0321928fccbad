// Mesh_Models: the parts of each solid model (see Mesh_Models.h).
//
// Each model is drawn in its own units (a UFO's disc about 1 wide) and then
// fitted into its table's extents.
//
// The counts: 2V - F depends only on which parts a model has, not on their
// resolution, and the flat adjustments keep it. A closed part without holes
// gives 4, a ring 0, an antenna (mast and ball sharing one vertex) 2, a
// two-sided sheet of c by r points about -2cr (four faces per vertex), an
// open dome of s columns s + 2. The numbers of repeated details make 2V - F
// exact; resolutions and faceting bring the vertices and normals to just
// under the table's counts, and the adjustments add the rest. UFO 3 and 4
// have about three faces per vertex, more than closed surfaces give (two):
// their flanges and vanes are two-sided sheets. UFO 4's odd face count needs
// one open part: its belly lamp, a dome whose open rim sits inside the hull.
// Every other part is a closed solid.
#include "resources/meshes/Mesh_Models.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

using Band = Meshgen_Band;

Meshgen_Vec Polar(double r, double angle, double z) { return {r * std::cos(angle), r * std::sin(angle), z}; }

// A quarter ellipse from (r, z0) up to the pole at z0 + h: a dome's profile
// of `points` points after the base (the last one the pole).
void Dome_Profile(std::vector<Meshgen_Profile_Point>& profile, double r, double z0, double h, int points) {
  for (int i = 1; i <= points; ++i) {
    const double a = 0.5 * Pi * i / points;
    profile.push_back({i == points ? 0.0 : r * std::cos(a), z0 + h * std::sin(a)});
  }
}

// Landing legs: `count` legs from the hull's underside out and down, each
// one closed part: a strut that flares into a round foot pad.
void Landing_Legs(Meshgen_Builder& b, int count, double r_top, double z_top, double r_foot, double z_foot,
                  double thickness, double pad, int sides, double phase) {
  for (int i = 0; i < count; ++i) {
    const double a = phase + 2 * Pi * i / count;
    Meshgen_Lathe leg;
    leg.Frame = Meshgen_Frame_Along(Polar(r_foot, a, z_foot), Polar(r_top, a, z_top));
    leg.Segments = sides;
    const double length = Meshgen_Length(Polar(r_top, a, z_top) - Polar(r_foot, a, z_foot));
    leg.Profile = {{0, 0},
                   {pad, 0, true},
                   {pad * 0.9, 0.3 * pad, true},
                   {thickness * 1.6, 0.9 * pad, true},
                   {thickness, 1.6 * pad},
                   {thickness, length, true},
                   {0, length}};
    leg.Stagger = true;
    leg.Bands = {Band::Flat, Band::Facet, Band::Cut, Band::Smooth, Band::Smooth, Band::Flat};
    b.Lathe(leg);
  }
}

// A mast from `foot` to `tip` with a ball on its end; the ball's lower pole
// is the mast's tip.
void Antenna(Meshgen_Builder& b, Meshgen_Vec foot, Meshgen_Vec tip, double r, double ball, int sides, int rows) {
  Meshgen_Lathe mast;
  mast.Frame = Meshgen_Frame_Along(foot, tip);
  mast.Segments = sides;
  const double length = Meshgen_Length(tip - foot);
  mast.Profile = {{0, 0}, {r, 0, true}};
  mast.Bands = {Band::Flat};
  mast.Groups = {-1};
  for (int i = 1; i <= rows; ++i) {
    mast.Profile.push_back({r * (1 - 0.5 * i / rows), length * i / rows});
    mast.Bands.push_back(Band::Smooth);
    mast.Groups.push_back(0);
  }
  mast.Profile.back().Crease = true;
  mast.Profile.push_back({0, length + 0.4 * r});
  mast.Bands.push_back(Band::Smooth);
  mast.Groups.push_back(-1);
  const int top = b.Lathe(mast).back()[0];
  Meshgen_Lathe knob;
  knob.Frame = mast.Frame;
  knob.Frame.Origin = tip + mast.Frame.W * (0.4 * r);
  knob.Segments = sides + 2;
  knob.Start_Pole = top;
  knob.Profile = {{0, 0}};
  for (int i = 1; i <= sides / 2; ++i) {
    const double phi = -0.5 * Pi + Pi * i / (sides / 2 + 1);
    knob.Profile.push_back({ball * std::cos(phi), ball + ball * std::sin(phi)});
  }
  knob.Profile.push_back({0, 2 * ball});
  b.Lathe(knob);
}

// A faceted light: a ball of `sides` flat facets around and `rings` rows,
// each facet a quad or, cut, two triangles.
void Light(Meshgen_Builder& b, Meshgen_Vec centre, double r, int sides, int rings, bool cut = true) {
  Meshgen_Lathe light;
  light.Frame.Origin = centre;
  light.Segments = sides;
  light.Profile = {{0, -r}};
  for (int i = 1; i <= rings; ++i) {
    const double phi = -0.5 * Pi + Pi * i / (rings + 1);
    light.Profile.push_back({r * std::cos(phi), r * std::sin(phi)});
  }
  light.Profile.push_back({0, r});
  light.Stagger = true;
  light.Bands.assign(rings + 1, cut ? Band::Cut : Band::Facet);
  b.Lathe(light);
}

// ---- UFO 1: a plain saucer cut like a gem: hull and dome of flat facets
// on staggered rings, three legs, a ring of lights and a short antenna.
void Build_UFO_1(Meshgen_Builder& b, int lights, int) {
  Meshgen_Lathe hull;
  hull.Segments = 28;
  hull.Phase = Pi / 28;
  hull.Profile = {{0, -0.10},           {0.10, -0.10, true},  {0.18, -0.088, true}, {0.27, -0.068, true},
                  {0.36, -0.044, true}, {0.44, -0.018, true}, {0.50, 0.0, true},    {0.47, 0.022, true},
                  {0.40, 0.042, true},  {0.31, 0.06, true},   {0.22, 0.072, true},  {0.16, 0.078, true}};
  Dome_Profile(hull.Profile, 0.16, 0.078, 0.15, 5);
  hull.Stagger = true;
  hull.Bands.assign(hull.Profile.size() - 1, Band::Cut);
  hull.Bands[0] = Band::Flat;
  b.Lathe(hull);
  Landing_Legs(b, 3, 0.22, -0.08, 0.31, -0.19, 0.012, 0.035, 8, Pi / 2);
  for (int i = 0; i < lights; ++i) Light(b, Polar(0.455, 2 * Pi * (i + 0.5) / lights, 0.02), 0.02, 8, 2);
  Antenna(b, {0, 0, 0.22}, {0, 0, 0.255}, 0.006, 0.01, 6, 1);
}

// The hull of UFOs 2 to 4: a lathe whose bands from the second on are
// plates (faceted), the first `cuts` of them cut into triangles, up to the
// dome's band, and smooth from there.
void Plated_Hull(Meshgen_Builder& b, Meshgen_Lathe hull, int dome_band, int cuts) {
  hull.Bands.assign(hull.Profile.size() - 1, Band::Smooth);
  hull.Bands[0] = Band::Flat;
  for (int i = 1; i < dome_band; ++i) hull.Bands[i] = i <= cuts ? Band::Cut : Band::Facet;
  b.Lathe(hull);
}

// ---- UFO 2: a flatter saucer with a vertical rim band of twenty port
// windows, a low glass dome, three legs, lights and two antennas.
void Build_UFO_2(Meshgen_Builder& b, int lights, int cuts) {
  Meshgen_Lathe hull;
  hull.Segments = 40;
  hull.Stagger = true;
  hull.Profile = {{0, -0.075},          {0.12, -0.075, true}, {0.22, -0.06, true},  {0.31, -0.045, true},
                  {0.39, -0.028, true}, {0.45, -0.014, true}, {0.50, -0.006, true}, {0.50, 0.012, true},
                  {0.45, 0.022, true},  {0.38, 0.034, true},  {0.30, 0.046, true},  {0.23, 0.054, true}};
  Dome_Profile(hull.Profile, 0.21, 0.058, 0.11, 5);
  Plated_Hull(b, hull, 16, cuts);
  for (int i = 0; i < 20; ++i) Light(b, Polar(0.497, 2 * Pi * (i + 0.5) / 20, 0.003), 0.008, 6, 2);
  for (int i = 0; i < lights; ++i) Light(b, Polar(0.36, 2 * Pi * (i + 0.25) / lights, 0.037), 0.016, 6, 2);
  Landing_Legs(b, 3, 0.2, -0.06, 0.28, -0.125, 0.01, 0.028, 8, Pi / 2);
  for (int i = 0; i < 2; ++i) {
    const double a = Pi / 2 + Pi * i;
    Antenna(b, Polar(0.25, a, 0.048), Polar(0.27, a, 0.1), 0.004, 0.008, 6, 2);
  }
}

// ---- UFO 3: a thin saucer inside a wide rippled flange, a high dome, a
// ring of lights, six vanes on the upper hull, three legs. The lower hull's
// first `cuts` bands are plates.
void Build_UFO_3(Meshgen_Builder& b, int lights, int cuts) {
  Meshgen_Lathe hull;
  hull.Segments = 40;
  hull.Profile = {{0, -0.06},     {0.10, -0.06, true}, {0.12, -0.055},       {0.20, -0.046},
                  {0.28, -0.034}, {0.36, -0.018},      {0.41, -0.004, true}, {0.41, 0.006, true},
                  {0.36, 0.02},   {0.29, 0.032},       {0.22, 0.042},        {0.19, 0.047, true}};
  Dome_Profile(hull.Profile, 0.17, 0.05, 0.085, 8);
  hull.Bands.assign(hull.Profile.size() - 1, Band::Smooth);
  hull.Bands[0] = Band::Flat;
  for (int i = 1; i <= cuts; ++i) hull.Bands[i] = Band::Facet;
  b.Lathe(hull);
  // The flange: a thin two-sided ring from inside the hull's rim out to 0.5,
  // rippled twelve times around.
  b.Sheet(96, 16, true, Meshgen_Builder::Sheet_Shading::Smooth, [](double s, double t) {
    const double a = 2 * Pi * s, r = 0.395 + 0.105 * t;
    return Polar(r, a, -0.004 + 0.05 * (r - 0.40) * std::cos(12 * a));
  });
  for (int i = 0; i < lights; ++i) Light(b, Polar(0.33, 2 * Pi * (i + 0.5) / lights, 0.026), 0.011, 6, 2, false);
  for (int i = 0; i < 6; ++i) {
    const double a = 2 * Pi * i / 6;
    b.Sheet(6, 5, false, Meshgen_Builder::Sheet_Shading::Flat, [a](double s, double t) {
      const double r = 0.23 + 0.09 * s;
      return Polar(r, a, 0.044 - 0.03 * (r - 0.23) + 0.05 * t * (1 - s * 0.7));
    });
  }
  Landing_Legs(b, 3, 0.18, -0.05, 0.26, -0.10, 0.009, 0.024, 8, Pi / 2);
}

// ---- UFO 4: the richest: a finely tessellated hull with panel ridges, a
// rippled flange, a ring of lamps, many ports, antennae, four legs, a belly
// lamp. The hull's first `cuts` bands above the bottom plate are plates.
double UFO_4_Panels(double angle, int point) {
  // Raised ridges between the 16 panels of the upper and lower hull.
  if (point < 3 || point > 14) return 1.0;
  const double c = std::cos(16 * angle);
  return 1.0 + 0.02 * std::pow(std::max(0.0, c), 8.0);
}

void Build_UFO_4(Meshgen_Builder& b, int lamps, int cuts) {
  Meshgen_Lathe hull;
  hull.Segments = 128;
  hull.Profile = {{0, -0.08}, {0.07, -0.08, true}, {0.09, -0.076, true}};
  for (int i = 1; i <= 5; ++i) {
    const double r = 0.09 + 0.32 * i / 5;
    hull.Profile.push_back({r, -0.076 + 0.066 * i / 5 * (r / 0.41)});
  }
  hull.Profile.back().Crease = true;
  hull.Profile.push_back({0.42, 0.0, true});
  for (int i = 1; i <= 6; ++i) {
    const double r = 0.41 - 0.20 * i / 6;
    hull.Profile.push_back({r, 0.012 + 0.04 * i / 6 * (1.3 - r)});
  }
  hull.Profile.back().Crease = true;
  Dome_Profile(hull.Profile, 0.19, 0.058, 0.12, 7);
  hull.Radius_Factor = UFO_4_Panels;
  hull.Bands.assign(hull.Profile.size() - 1, Band::Smooth);
  hull.Bands[0] = Band::Flat;
  for (int i = 1; i <= cuts; ++i) hull.Bands[i] = Band::Facet;
  b.Lathe(hull);
  b.Sheet(256, 34, true, Meshgen_Builder::Sheet_Shading::Smooth, [](double s, double t) {
    const double a = 2 * Pi * s, r = 0.405 + 0.095 * t;
    return Polar(r, a, -0.002 + 0.03 * (r - 0.405) * std::cos(16 * a) - 0.02 * t * t);
  });
  for (int i = 0; i < lamps; ++i) Light(b, Polar(0.395, 2 * Pi * (i + 0.5) / lamps, 0.014), 0.007, 10, 2);
  for (int i = 0; i < 48; ++i) {
    const double a = 2 * Pi * (i + 0.5) / 48;
    b.Rod(Polar(0.30, a, 0.03), Polar(0.31, a, 0.036), 0.008, 0.007, 8);
  }
  for (int i = 0; i < 2; ++i) {
    const double a = Pi * i;
    Antenna(b, Polar(0.07, a, 0.15), Polar(0.1, a, 0.23), 0.004, 0.008, 8, 6);
  }
  Landing_Legs(b, 4, 0.2, -0.06, 0.27, -0.13, 0.01, 0.026, 10, Pi / 4);
  Meshgen_Lathe lamp;
  lamp.Frame.Origin = {0, 0, -0.079};
  lamp.Frame.W = {0, 0, -1};
  lamp.Frame.V = {0, -1, 0};
  lamp.Segments = 23;
  lamp.Profile = {{0.05, 0}};
  Dome_Profile(lamp.Profile, 0.05, 0, 0.02, 6);
  b.Lathe(lamp);
}

// ---- The jump gate: a corridor along y of four rings tied by eight struts
// in pairs (at 45 degrees either side of the diagonals), clamped to each
// ring and braced in each bay, with a rail under each of the four rows of
// runway lights (right, left, top, bottom at radius 0.3, just inside the
// rings' opening at 0.302), marker lamps on the end rings and three
// equipment boxes on the top rail. The rings have `details` columns; the
// first `cuts` bands of each are cut into triangle facets.
Meshgen_Vec Gate_Point(double r, double angle, double y) { return {r * std::cos(angle), y, r * std::sin(angle)}; }

void Gate_Box(Meshgen_Builder& b, Meshgen_Vec from, Meshgen_Vec to, double half, double phase) {
  b.Rod(from, to, half * std::sqrt(2.0), half * std::sqrt(2.0), 4, 1, true, phase);
}

void Build_Jump_Gate(Meshgen_Builder& b, int segments, int cuts) {
  constexpr double Strut_Radius = 0.311;
  const double ring_y[4] = {-0.47, -0.16, 0.16, 0.47};
  for (double y : ring_y) {
    Meshgen_Lathe ring;
    ring.Frame.Origin = {0, y, 0};
    ring.Frame.U = {1, 0, 0};
    ring.Frame.V = {0, 0, -1};
    ring.Frame.W = {0, 1, 0};
    ring.Segments = segments;
    ring.Loop = true;
    ring.Stagger = true;
    // A rounded box: inner face, back face, rounded outer face, front face.
    ring.Profile = {{0.302, 0.03, true}, {0.302, -0.03, true}, {0.315, -0.03, true}, {0.322, -0.022},
                    {0.325, 0.0},        {0.322, 0.022},       {0.315, 0.03, true}};
    ring.Bands = {Band::Smooth, Band::Flat, Band::Smooth, Band::Smooth, Band::Smooth, Band::Smooth, Band::Flat};
    ring.Groups = {0, -1, -1, -1, -1, -1, -1};
    const int bands[5] = {4, 3, 5, 2, 0};
    for (int k = 0; k < cuts; ++k) {
      ring.Bands[bands[k]] = Band::Cut;
      ring.Groups[bands[k]] = -1;
    }
    b.Lathe(ring);
  }
  for (int k = 0; k < 4; ++k) {
    const double diagonal = Pi / 4 + k * Pi / 2;
    const double pair[2] = {diagonal - Pi / 12, diagonal + Pi / 12};
    for (int bay = 0; bay < 3; ++bay) {
      const double y0 = ring_y[bay] + 0.03, y1 = ring_y[bay + 1] - 0.03;
      for (double a : pair)
        b.Rod(Gate_Point(Strut_Radius, a, y0), Gate_Point(Strut_Radius, a, y1), 0.008, 0.008, 6, 2, true);
      b.Rod(Gate_Point(Strut_Radius, pair[0], y0), Gate_Point(Strut_Radius, pair[1], y1), 0.005, 0.005, 4, 1, true);
      b.Rod(Gate_Point(Strut_Radius, pair[1], y0), Gate_Point(Strut_Radius, pair[0], y1), 0.005, 0.005, 4, 1, true);
      const double rail = k * Pi / 2;
      b.Rod(Gate_Point(0.316, rail, y0), Gate_Point(0.316, rail, y1), 0.006, 0.006, 4, 2, true, Pi / 4);
    }
    for (double y : ring_y)
      for (double a : pair)
        Gate_Box(b, Gate_Point(Strut_Radius, a, y - 0.04), Gate_Point(Strut_Radius, a, y + 0.04), 0.011, a);
    for (double y : {ring_y[0] - 0.03, ring_y[3] + 0.03}) Light(b, Gate_Point(0.313, diagonal, y * 0.995), 0.008, 6, 2);
  }
  for (int i = 0; i < 3; ++i) {
    const double y = -0.08 + 0.08 * i;
    Gate_Box(b, Gate_Point(0.316, Pi / 2, y - 0.025), Gate_Point(0.316, Pi / 2, y + 0.025), 0.008, 0);
  }
}

}  // namespace

std::string Meshgen_Build_Model(const Meshgen_Model& model, Meshgen_Builder& builder) {
  // Of the pairs that fit, the one that needs the fewest adjustments.
  int best_details = -1, best_cuts = -1, best_adjustments = 0;
  std::string reasons;
  for (int details = model.Details_From; details <= model.Details_To; ++details) {
    for (int cuts = 0; cuts <= model.Cuts_To; ++cuts) {
      Meshgen_Builder trial;
      model.Build(trial, details, cuts);
      const std::string reason = trial.Check_Adjustments(model.Target.Counts);
      if (!reason.empty()) {
        if (cuts == 0 || cuts == model.Cuts_To)
          reasons +=
              "with " + std::to_string(details) + " details and " + std::to_string(cuts) + " cuts " + reason + "\n    ";
        continue;
      }
      const int adjustments = model.Target.Counts.Vertices - trial.Counts().Vertices;
      if (best_details < 0 || adjustments < best_adjustments)
        best_details = details, best_cuts = cuts, best_adjustments = adjustments;
    }
  }
  if (best_details < 0) return "no choice of details and cuts fits:\n    " + reasons;
  builder = Meshgen_Builder{};
  model.Build(builder, best_details, best_cuts);
  return builder.Adjust_To(model.Target.Counts);
}

const std::vector<Meshgen_Model>& Meshgen_Models() {
  static const std::vector<Meshgen_Model> models = {
      {{"UFO_1", {1420, 733, 1217}, {0.5, 0.5, 0.206}, 0}, Build_UFO_1, 6, 6, 0},
      {{"UFO_2", {2394, 1267, 2102}, {0.5, 0.5, 0.125}, 0}, Build_UFO_2, 6, 12, 15},
      {{"UFO_3", {8464, 2868, 4355}, {0.5, 0.5, 0.092}, 0}, Build_UFO_3, 16, 16, 5},
      {{"UFO_4", {43513, 13789, 23472}, {0.5, 0.5, 0.108}, 23}, Build_UFO_4, 50, 50, 17},
      {{"Jump_Gate", {5140, 2776, 2564}, {0.325, 0.5, 0.325}, 0}, Build_Jump_Gate, 40, 64, 5},
  };
  return models;
}
