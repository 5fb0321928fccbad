// Blob_Unit: the blob group: the sphere of the wobbling body (1586 vertices,
// 3168 textured triangles), its undeformed copy, the per-vertex wobble
// phases and the display list of one tentacle segment (a textured cube),
// built once per process after the GL context exists and kept until the
// process ends; and the group's frame: the body wobbling and spinning, the
// six tentacles of 25 shrinking segments swaying and drifting. GUI thread only.
#pragma once

#include "glowsaver/objects/Point3.h"

#include <array>
#include <cstdint>

// Three vertex indices and the texture coordinates of the three corners in
// the same order.
struct Blob_Face {
  std::array<int32_t, 3> Vertex{};
  std::array<std::array<float, 2>, 3> Tex{};
};

inline constexpr int Blob_Vertex_Count = 1586;
inline constexpr int Blob_Face_Count = 3168;
// Radius 10, 48 vertices around each of 33 rings, a vertex at each pole.
inline constexpr float Blob_Radius = 10.0f;
inline constexpr int Blob_Ring_Vertices = 48;
inline constexpr int Blob_Rings = 33;

struct Blob_Mesh_Data {
  std::array<Point3, Blob_Vertex_Count> Vertices{};
  std::array<Blob_Face, Blob_Face_Count> Faces{};
};

struct Blob_Meshes {
  Blob_Mesh_Data Mesh;                          // the deformed sphere drawn each frame
  Blob_Mesh_Data Rest;                          // the sphere as built: the undeformed vertices
  std::array<Point3, Blob_Vertex_Count> Phase{}; // per-vertex phase triple of the wobble
  uint32_t Tentacle_Segment_List = 0;            // display list of one textured cube
  // The body's corners as drawn, face by face: u, v, x, y, z each, refilled
  // from Mesh every frame and handed to GL as one array.
  std::array<float, Blob_Face_Count * 3 * 5> Corners{};
};

// The process's blob meshes (`Blob_Mesh`, `Blob_Rest`, `Blob_Phase`,
// `Tentacle_Segment_List`).
Blob_Meshes& Blob();

// The sphere: vertex 0 the bottom pole, ring n (0 .. 32, bottom to top)
// from vertex 1 + 48 n, vertex 1585 the top pole; the bottom fan, 32 bands
// of two triangles per step around, the top fan; the texture wraps three
// times around and about three times from pole to pole.
void Build_Blob_Sphere(Blob_Mesh_Data& mesh);
// The wobble phases of the rest positions: (5 atan2(y, x), 6 atan2(z, x), 8 atan2(z, y)).
void Build_Blob_Phases(const Blob_Mesh_Data& rest, std::array<Point3, Blob_Vertex_Count>& phase);
// The sphere, its rest copy, the phases and the segment list (needs a current context).
void Build_Blob_Meshes();

// Moves every vertex of Blob_Mesh out along its radius for the animation
// clock t (ms): by a factor of 1 to 1 + 6 Blob_Amplitude, three cosines of
// its own phases.
void Deform_Blob(float t);
// Draws one frame of the group: kind 1 the body (or the sprite cloud), kind
// 2 the tentacles, kind 3 a smaller body with the tentacles. Advances
// Blob_Spin_Damp and Tentacle_Drift.
void Draw_Blob_Group(int kind);
// The hub and the six arms at the current matrix, for the animation clock t (ms).
void Draw_Tentacles(float t);
