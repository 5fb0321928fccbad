#include "glowsaver/objects/Blob_Unit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/objects/Morphing_3D_obj.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_GL.h"

#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double Two_Pi = 2.0 * std::numbers::pi;
// Rings are 2 pi / 68 apart from pole to pole; steps around are 2 pi / 48.
constexpr double Ring_Step = Two_Pi / 68.0;
constexpr double Around_Step = Two_Pi / Blob_Ring_Vertices;
// Texture: 16 steps around per copy (three copies), 3/35 per ring.
constexpr float U_Step = 1.0f / 16.0f;
constexpr float V_Step = 3.0f / 35.0f;

void Set_Face(Blob_Face& face, std::array<int32_t, 3> vertices, std::array<std::array<float, 2>, 3> tex) {
  face.Vertex = vertices;
  face.Tex = tex;
}

// One corner of the segment cube: texture coordinate, then vertex.
struct Cube_Corner {
  float U, V, X, Y, Z;
};

// Six faces of the cube from -1 to +1, each carrying the whole texture once.
constexpr Cube_Corner Cube_Corners[24] = {
    // z = +1
    {0, 0, -1, -1, 1}, {1, 0, 1, -1, 1}, {1, 1, 1, 1, 1}, {0, 1, -1, 1, 1},
    // z = -1
    {1, 0, -1, -1, -1}, {1, 1, -1, 1, -1}, {0, 1, 1, 1, -1}, {0, 0, 1, -1, -1},
    // y = +1
    {0, 1, -1, 1, -1}, {0, 0, -1, 1, 1}, {1, 0, 1, 1, 1}, {1, 1, 1, 1, -1},
    // y = -1
    {1, 1, -1, -1, -1}, {0, 1, 1, -1, -1}, {0, 0, 1, -1, 1}, {1, 0, -1, -1, 1},
    // x = +1
    {1, 0, 1, -1, -1}, {1, 1, 1, 1, -1}, {0, 1, 1, 1, 1}, {0, 0, 1, -1, 1},
    // x = -1
    {0, 0, -1, -1, -1}, {1, 0, -1, -1, 1}, {1, 1, -1, 1, 1}, {0, 1, -1, 1, -1},
};

constexpr int Arm_Segments = 25;

// One arm: each segment a step further out, bent by the same two angles
// (degrees) and 0.9 times the size of the one before.
void Draw_Arm(float alpha, float beta) {
  const uint32_t segment = Blob().Tentacle_Segment_List;
  for (int n = 0; n < Arm_Segments; ++n) {
    Gl.Translatef(2.25f, 0, 0);
    Gl.Rotatef(alpha, 0, 1, 0);
    Gl.Rotatef(beta, 1, 0, 0);
    Gl.CallList(segment);
    Gl.Scalef(0.9f, 0.9f, 0.9f);
  }
}

// Binds entry `index` (1-based) of `textures`, or no texture for an index
// outside the table.
template <size_t N> void Bind_Entry(const std::array<uint32_t, N>& textures, int32_t index) {
  Bind_Scene_Texture(index >= 1 && index <= static_cast<int32_t>(N) ? textures[static_cast<size_t>(index - 1)] : 0);
}

// The deformed body's 3168 triangles: their corners in face order gathered
// into one array and drawn in one call, not 9504 vertex calls.
void Draw_Body(Blob_Meshes& b) {
  float* out = b.Corners.data();
  for (const Blob_Face& f : b.Mesh.Faces)
    for (size_t k = 0; k < 3; ++k) {
      const Point3& v = b.Mesh.Vertices[static_cast<size_t>(f.Vertex[k])];
      *out++ = f.Tex[k][0];
      *out++ = f.Tex[k][1];
      *out++ = v.X;
      *out++ = v.Y;
      *out++ = v.Z;
    }
  constexpr GLsizei Stride = 5 * sizeof(float);
  Gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
  Gl.EnableClientState(GL_VERTEX_ARRAY);
  Gl.TexCoordPointer(2, GL_FLOAT, Stride, b.Corners.data());
  Gl.VertexPointer(3, GL_FLOAT, Stride, b.Corners.data() + 2);
  Gl.DrawArrays(GL_TRIANGLES, 0, Blob_Face_Count * 3);
  Gl.DisableClientState(GL_VERTEX_ARRAY);
  Gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace

Blob_Meshes& Blob() {
  static Blob_Meshes* meshes = new Blob_Meshes(); // lives until the process ends
  return *meshes;
}

void Build_Blob_Sphere(Blob_Mesh_Data& mesh) {
  auto& v = mesh.Vertices;
  const double radius = Blob_Radius;
  v[0] = {0, -Blob_Radius, 0};
  // Ring n at height y with radius r.
  auto ring = [&](int n, double y, double r) {
    for (int l = 0; l < Blob_Ring_Vertices; ++l) {
      const double phi = l * Around_Step;
      v[static_cast<size_t>(1 + Blob_Ring_Vertices * n + l)] = {static_cast<float>(r * std::sin(phi)),
                                                                static_cast<float>(y),
                                                                static_cast<float>(r * std::cos(phi))};
    }
  };
  // Lower rings, the 17th the equator; then the upper rings.
  for (int k = 1; k <= 17; ++k) ring(k - 1, -radius * std::cos(k * Ring_Step), radius * std::sin(k * Ring_Step));
  for (int k = 1; k <= 16; ++k) ring(16 + k, radius * std::sin(k * Ring_Step), radius * std::cos(k * Ring_Step));
  v[Blob_Vertex_Count - 1] = {0, Blob_Radius, 0};

  auto& faces = mesh.Faces;
  const int n = Blob_Ring_Vertices;
  for (int c = 0; c < n; ++c) {
    const auto cf = static_cast<float>(c);
    Set_Face(faces[static_cast<size_t>(c)], {0, (c + 1) % n + 1, c + 1},
             {{{0.5f, 0}, {(cf + 1) * U_Step, V_Step}, {cf * U_Step, V_Step}}});
  }
  for (int a = 0; a < Blob_Rings - 1; ++a) {
    const float d = static_cast<float>(a + 1) * V_Step, e = static_cast<float>(a + 2) * V_Step;
    for (int f = 0; f < n; ++f) {
      const int g = n * a + f, q = n * a + (f + 1) % n + 1;
      const float u0 = static_cast<float>(f) * U_Step, u1 = static_cast<float>(f + 1) * U_Step;
      const auto first = static_cast<size_t>(n + 2 * n * a + 2 * f);
      Set_Face(faces[first], {g + 1, q, g + 49}, {{{u0, d}, {u1, d}, {u0, e}}});
      Set_Face(faces[first + 1], {q, q + 48, g + 49}, {{{u1, d}, {u1, e}, {u0, e}}});
    }
  }
  const int top_ring = 1 + n * (Blob_Rings - 1);
  const float top_v = 99.0f / 35.0f;
  for (int i = 0; i < n; ++i) {
    const auto fi = static_cast<float>(i);
    Set_Face(faces[static_cast<size_t>(Blob_Face_Count - n + i)],
             {top_ring + i, top_ring + (i + 1) % n, Blob_Vertex_Count - 1},
             {{{fi * U_Step, top_v}, {(fi + 1) * U_Step, top_v}, {0.5f, 1}}});
  }
}

void Build_Blob_Phases(const Blob_Mesh_Data& rest, std::array<Point3, Blob_Vertex_Count>& phase) {
  for (size_t i = 0; i < phase.size(); ++i) {
    const Point3& p = rest.Vertices[i];
    phase[i] = {5.0f * std::atan2(p.Y, p.X), 6.0f * std::atan2(p.Z, p.X), 8.0f * std::atan2(p.Z, p.Y)};
  }
}

void Build_Blob_Meshes() {
  Blob_Meshes& b = Blob();
  Build_Blob_Sphere(b.Mesh);
  b.Rest = b.Mesh;
  Build_Blob_Phases(b.Rest, b.Phase);
  b.Tentacle_Segment_List = Gl.GenLists(1);
  Gl.NewList(b.Tentacle_Segment_List, GL_COMPILE);
  Gl.Begin(GL_QUADS);
  for (const Cube_Corner& c : Cube_Corners) {
    Gl.TexCoord2f(c.U, c.V);
    Gl.Vertex3f(c.X, c.Y, c.Z);
  }
  Gl.End();
  Gl.EndList();
}

void Deform_Blob(float t) {
  Blob_Meshes& b = Blob();
  const float a = All.Blob_Amplitude;
  const float s = t / 2000.0f;
  for (size_t i = 0; i < b.Phase.size(); ++i) {
    const Point3& ph = b.Phase[i];
    const float f =
        ((1 - std::cos(5 * s + ph.X)) + (1 - std::cos(7 * s + ph.Y)) + (1 - std::cos(8 * s + ph.Z))) * a + 1;
    const Point3& r = b.Rest.Vertices[i];
    b.Mesh.Vertices[i] = {f * r.X, f * r.Y, f * r.Z};
  }
}

void Draw_Tentacles(float t) {
  // 1. The hub; the 0.9 stays for all six arms.
  Gl.CallList(Blob().Tentacle_Segment_List);
  Gl.Scalef(0.9f, 0.9f, 0.9f);
  // 2..7. Along +x, -z, -x, +z, +y and -y: the turns are not undone between arms.
  auto arm = [](float alpha, float beta) {
    Gl.PushMatrix();
    Draw_Arm(alpha, beta);
    Gl.PopMatrix();
  };
  arm(std::sin(t / 600) * 25, std::sin(t / 800) * 25);
  Gl.Rotatef(90, 0, 1, 0);
  arm(std::cos(t / 500) * 25, -std::sin(t / 800) * 25);
  Gl.Rotatef(90, 0, 1, 0);
  arm(std::sin(t / 500) * 25, std::cos(t / 600) * 25);
  Gl.Rotatef(90, 0, 1, 0);
  arm(std::sin(t / 600) * 25, -std::sin(t / 400) * 25);
  Gl.Rotatef(90, 0, 0, 1);
  arm(std::sin(t / 600) * 25, std::cos(t / 400) * 25);
  Gl.Rotatef(180, 0, 0, 1);
  arm(-std::sin(t / 400) * 25, -std::cos(t / 800) * 25);
}

void Draw_Blob_Group(int kind) {
  auto& s = All;
  Blob_Meshes& b = Blob();
  const auto t = static_cast<float>(s.Anim_Clock_Ms);
  // 1.
  Gl.PushMatrix();
  Gl.Translatef(0, 0, -2.1f);
  Gl.Color3f(1, 1, 1);
  Gl.Disable(GL_BLEND);
  Gl.Enable(GL_DEPTH_TEST);
  // 2. Beside the tunnel, on the show's side, at the show's scale.
  Gl.Translatef(static_cast<float>(s.Blob_Side) * s.Blob_Scale / 1.5f, -s.Blob_Scale / 2.2f, 0);
  Gl.Scalef(s.Blob_Scale, s.Blob_Scale, 1);
  // 3. The body (or the cloud).
  if (kind == 1 || kind == 3) {
    Gl.PushMatrix();
    Gl.Rotatef(t / 40, 0, 1, 0);
    Gl.Rotatef(t / 20, 0, 0, 1);
    Deform_Blob(t);
    const float scale = kind == 3 ? 0.01f : 0.015f;
    Gl.Scalef(scale, scale, scale);
    s.Blob_Spin_Damp += s.Blob_Wait_Count <= 1 ? 0.008f : -0.006f;
    Gl.Rotatef((t - s.Blob_Start_Clock) / (1 + s.Blob_Spin_Damp), 0, 0, 1);
    Gl.Enable(GL_TEXTURE_2D);
    if (s.Blob_Show_Cloud) {
      // The morphing sprite cloud in this frame, with the star-burst frame texture.
      Bind_Entry(s.StarBurst_Frame_Textures, s.StarBurst_Frame);
      Draw_Morph_Cloud();
    } else {
      Bind_Entry(s.Blob_Textures, s.Blob_Tex_Index);
      Draw_Body(b);
    }
    Gl.PopMatrix();
  }
  // 4. The tentacles, drifting once the show has waited.
  if (kind == 2 || kind == 3) {
    Gl.PushMatrix();
    Gl.Scalef(0.05f, 0.05f, 0.05f);
    if (s.Blob_Wait_Count >= 1) {
      if (!(s.Tentacle_Drift > 6)) s.Tentacle_Drift += 0.05f;
      Gl.Translatef(std::cos(t / 400) * s.Tentacle_Drift, std::cos(t / 500) * s.Tentacle_Drift, 0);
    }
    Gl.Rotatef(t / 20, 1, 0, 0);
    Gl.Rotatef(t / 40, 0, 1, 0);
    Gl.Enable(GL_TEXTURE_2D);
    Bind_Entry(s.Blob_Textures, s.Tentacle_Tex_Index);
    Draw_Tentacles(t);
    Gl.PopMatrix();
  }
  // 5.
  Gl.PopMatrix();
}
