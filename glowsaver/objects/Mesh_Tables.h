// Mesh_Tables: the solid models of the show as constant indexed triangle
// meshes: UFO models 1 to 4 and the jump gate. The tables are generated C++
// (resources/meshes, the mesh generator, writes them at build time from
// fixed seeds); the scene set-up compiles each into a display list once.
#pragma once

#include "glowsaver/objects/Point3.h"

#include <array>
#include <cstdint>

// One triangle: vertex indices V0, V1, V2, then normal indices N0, N1, N2
// (0-based; corner k uses Vertex[k] and Normal[k]). Seen from outside the
// solid the corners run counter-clockwise.
struct Mesh_Face {
  std::array<int32_t, 3> Vertex{};
  std::array<int32_t, 3> Normal{};
};

struct Mesh_Table {
  const Point3* Vertices;  // Vertex_Count entries
  int32_t Vertex_Count;
  const Point3* Normals;   // Normal_Count entries, each of unit length
  int32_t Normal_Count;
  const Mesh_Face* Faces;  // Face_Count entries
  int32_t Face_Count;
};

// UFO_Meshes[0 .. 3] are UFO models 1 .. 4: discs of diameter 1 lying in
// the x-y plane, the dome towards +z.
extern const std::array<Mesh_Table, 4> UFO_Meshes;
// The gate: a short corridor along the y axis (the list turns y into the
// viewing depth), its rings and struts around that axis in x and z.
extern const Mesh_Table Jump_Gate_Mesh;
