#include "glowsaver/objects/UFO_Unit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/objects/Mesh_Tables.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_GL.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

UFO_Flight_End_Handler Flight_End_Handler = nullptr;

// Compiles one mesh into display list `list` under the model transform:
// scale, then a quarter turn back about x (the model's z becomes up). Each
// corner's texture coordinate is its vertex.
void Compile_Mesh_List(uint32_t list, const Mesh_Table& mesh, float scale_x, float scale_y, float scale_z) {
  Gl.NewList(list, GL_COMPILE);
  Gl.PushMatrix();
  Gl.Scalef(scale_x, scale_y, scale_z);
  Gl.Rotatef(-90, 1, 0, 0);
  Gl.Begin(GL_TRIANGLES);
  for (int32_t f = 0; f < mesh.Face_Count; ++f) {
    const Mesh_Face& face = mesh.Faces[f];
    for (size_t k = 0; k < 3; ++k) {
      const Point3& n = mesh.Normals[face.Normal[k]];
      const Point3& v = mesh.Vertices[face.Vertex[k]];
      Gl.Normal3f(n.X, n.Y, n.Z);
      Gl.TexCoord3f(v.X, v.Y, v.Z);
      Gl.Vertex3f(v.X, v.Y, v.Z);
    }
  }
  Gl.End();
  Gl.PopMatrix();
  Gl.EndList();
}

constexpr float UFO_Scale[3] = {1, 0.5f, 1};
constexpr float Jump_Gate_Scale = 3;

// The flight ends once the fade is done: everything back to the start
// values, the next model, the next flight armed, a new skin and blending.
void End_Flight() {
  auto& s = All;
  UFO_State& u = UFO();
  s.UFO_Leaving = False32;
  s.UFO_Flying = False32;
  u.UFO_Accel = 0;
  u.UFO_Rise = 0;
  u.UFO_Alpha = 1;
  u.UFO_Z = -1;
  s.Current_UFO_Model = s.Current_UFO_Model >= 4 ? 1 : uint8_t(s.Current_UFO_Model + 1);
  const int32_t pause = RandInt(30000) + 5000;
  if (Flight_End_Handler) Flight_End_Handler(pause);
  s.UFO_Texture = Pick_UFO_Texture();
  u.UFO_Additive = RandInt(3) == 0;
}

// The depth state a solid model needs, whatever the layer before it left
// (the sprite cloud leaves the depth test off, a skin fade GL_LEQUAL):
// depth tested and written with GL_LESS. Pushed, so the layers after the
// model find the depth state as they would without it; End_Model_Depth
// gives it back.
void Begin_Model_Depth() {
  Gl.PushAttrib(GL_DEPTH_BUFFER_BIT);
  Gl.Enable(GL_DEPTH_TEST);
  Gl.DepthFunc(GL_LESS);
  Gl.DepthMask(GL_TRUE);
}

void End_Model_Depth() { Gl.PopAttrib(); }

// How much larger than its lamp a halo is at least (units of the model): at
// a pulse of 0 the halo would be the lamp's very sphere and the two would
// fight for depth. A margin far above the depth buffer's step at the gate's
// distances and far below a pixel; a pulse of 0.01 or more (the pulse moves
// in steps of 0.02) already makes the halo larger than this.
constexpr float Halo_Min_Margin = 0.0005f;

// One runway light: a red lamp inside a yellow halo that grows and fades
// with the pulse. Both fade with the gate. `opaque`: blending is off, for
// the lamp only (the gate at full opacity); the light leaves it on.
void Draw_Light(bool opaque) {
  const auto& s = All;
  const UFO_State& u = UFO();
  if (!u.Light_Quadric) return;  // no quadric could be made
  Gl.Color4f(1, 0, 0, s.JG_Alpha);
  Glu.Sphere(u.Light_Quadric, u.JG_Light_Radius, 16, 16);
  if (opaque) Gl.Enable(GL_BLEND);
  Gl.Color4f(1, 1, 0, (1 - s.JG_Pulse / 2) * std::clamp(s.JG_Alpha, 0.0f, 1.0f));
  Glu.Sphere(u.Light_Quadric, u.JG_Light_Radius + std::max(s.JG_Pulse / 20, Halo_Min_Margin), 16, 16);
}

// The six planes of the view volume in the current model space, each
// (a, b, c, d) with a unit normal pointing into the volume: a point lies
// inside when a x + b y + c z + d >= 0 for every plane. From the projection
// times the model-view matrix, whose rows give the clip-space bounds.
struct View_Planes {
  float Plane[6][4] = {};
};

View_Planes Current_View_Planes() {
  GLfloat model_view[16] = {}, projection[16] = {};
  Gl.GetFloatv(GL_MODELVIEW_MATRIX, model_view);
  Gl.GetFloatv(GL_PROJECTION_MATRIX, projection);
  // Column-major, as GL keeps them: element (row r, column c) at c * 4 + r.
  float m[16] = {};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) m[c * 4 + r] += projection[k * 4 + r] * model_view[c * 4 + k];
  auto row = [&m](int r, int c) { return m[c * 4 + r]; };
  View_Planes planes;
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = 0; side < 2; ++side) {
      float* p = planes.Plane[axis * 2 + side];
      const float sign = side == 0 ? 1.0f : -1.0f;
      for (int c = 0; c < 4; ++c) p[c] = row(3, c) + sign * row(axis, c);
      const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
      if (length > 0)
        for (float& v : std::span(p, 4)) v /= length;
    }
  }
  return planes;
}

// True when a sphere of `radius` around (x, y, z) lies wholly outside the
// view volume, so that drawing it would change no pixel (its tessellation
// lies inside the sphere). Matrices that are not known (all zero) cull
// nothing.
bool Sphere_Outside_View(const View_Planes& planes, float x, float y, float z, float radius) {
  for (const auto& p : planes.Plane)
    if (p[0] * x + p[1] * y + p[2] * z + p[3] < -radius) return true;
  return false;
}

}  // namespace

UFO_State& UFO() {
  static UFO_State state;
  return state;
}

void Reset_UFO_State() {
  UFO_State& u = UFO();
  u.UFO_Additive = false;
  u.UFO_Z = -1;
  u.UFO_Accel = 0;
  u.UFO_Rise = 0;
  u.UFO_Alpha = 1;
}

uint32_t Pick_UFO_Texture() {
  const auto& s = All;
  if (RandInt(3) == 0) return s.UFO_Textures[static_cast<size_t>(RandInt(5))];
  return s.Tunnel_Texture_A;
}

void Set_UFO_Flight_End_Handler(UFO_Flight_End_Handler handler) { Flight_End_Handler = handler; }

void Build_UFO_Lists() {
  UFO_State& u = UFO();
  for (size_t m = 0; m < UFO_Meshes.size(); ++m) {
    u.UFO_Lists[m] = Gl.GenLists(1);
    u.UFO_List_Compiled[m] = false;
  }
}

void Build_Jump_Gate_List() {
  UFO_State& u = UFO();
  if (u.Light_Quadric) Glu.DeleteQuadric(u.Light_Quadric);  // built again (tests): no second quadric kept
  u.Light_Quadric = Glu.NewQuadric();
  if (u.Light_Quadric) {
    Glu.QuadricNormals(u.Light_Quadric, GLU_SMOOTH);
    Glu.QuadricTexture(u.Light_Quadric, GL_TRUE);
  }
  u.JG_Light_Radius = std::fabs(Gauss_Clamped(0.03f)) + 0.01f;
  u.Jump_Gate_List = Gl.GenLists(1);
  u.Jump_Gate_List_Compiled = false;
}

void Draw_UFO() {
  auto& s = All;
  UFO_State& u = UFO();
  // 1.
  Gl.PushMatrix();
  Begin_Model_Depth();
  Lighting_On();
  Sphere_Map_On();
  // 2.
  if (u.UFO_Additive) {
    Gl.Enable(GL_BLEND);
    Gl.BlendFunc(GL_ONE, GL_ONE);
  } else {
    Gl.Disable(GL_BLEND);
  }
  // The saucer's own colour (with the colour material, its ambient and
  // diffuse colour): white, as the fade of a leaving UFO starts from. Without
  // it the UFO would wear the colour the layer before it left behind (the
  // sprite cloud's last sprite, the particles', the tunnel's tint or dimming).
  Gl.Color4f(1, 1, 1, 1);
  // 3. Leaving: faster and faster away, rising, fading out.
  if (s.UFO_Leaving) {
    u.UFO_Accel += 0.001f;
    u.UFO_Z -= u.UFO_Accel;
    u.UFO_Rise += 0.0001f;
    u.UFO_Alpha -= 0.01f;
    Gl.Enable(GL_BLEND);
    Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl.Color4f(1, 1, 1, u.UFO_Alpha);
    if (u.UFO_Alpha <= 0.01f) End_Flight();
  }
  // 4. Recession by zone, each test on the current depth; below -2.5 it stays.
  if (u.UFO_Z >= -2.5f && u.UFO_Z < -2.0f) u.UFO_Z -= 0.001f;
  if (u.UFO_Z >= -2.0f && u.UFO_Z < -1.5f) u.UFO_Z -= 0.003f;
  if (u.UFO_Z >= -1.5f) u.UFO_Z -= 0.005f;
  // 5. Sway with the tunnel phase and spin.
  const float d = std::sin(s.Tunnel_Phase / 50);
  Gl.Translatef(0.9f * d, u.UFO_Rise - 0.7f, u.UFO_Z);
  Gl.Rotatef(25 * d, 0, 0, 1);
  Gl.Rotatef(4 * s.Tunnel_Phase, 0, 1, 0);
  // 6.
  Gl.Enable(GL_TEXTURE_2D);
  Bind_Scene_Texture(s.UFO_Texture);
  const size_t model = s.Current_UFO_Model >= 1 && s.Current_UFO_Model <= 4 ? s.Current_UFO_Model - 1u : 0u;
  if (!u.UFO_List_Compiled[model] && u.UFO_Lists[model] != 0) {
    Compile_Mesh_List(u.UFO_Lists[model], UFO_Meshes[model], UFO_Scale[0], UFO_Scale[1], UFO_Scale[2]);
    u.UFO_List_Compiled[model] = true;
  }
  Gl.CallList(u.UFO_Lists[model]);
  // 7.
  Sphere_Map_Off();
  Lighting_Off();
  End_Model_Depth();
  Gl.PopMatrix();
}

void Draw_Jump_Gate() {
  const auto& s = All;
  // 1.
  Gl.PushMatrix();
  Begin_Model_Depth();
  Lighting_On();
  // 2. From just behind the viewer into the tunnel, turning as it goes.
  Gl.Translatef(0, 0, 1 - s.JG_Pos);
  Gl.Rotatef(17 * s.JG_Pos, 0, 0, 1);
  // 3.
  Gl.Enable(GL_BLEND);
  Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Gl.Color4f(1, 1, 1, s.JG_Alpha);
  // 4.
  Gl.Enable(GL_TEXTURE_2D);
  Bind_Scene_Texture(s.Tunnel_Texture_A);
  UFO_State& u = UFO();
  if (!u.Jump_Gate_List_Compiled && u.Jump_Gate_List != 0) {
    Compile_Mesh_List(u.Jump_Gate_List, Jump_Gate_Mesh, Jump_Gate_Scale, Jump_Gate_Scale, Jump_Gate_Scale);
    u.Jump_Gate_List_Compiled = true;
  }
  // A gate at full opacity (JG_Alpha 1 or more: the lit alpha is the
  // colour's, at most 1) over a skin of alpha 255 blends to its own colour,
  // and so do its lamps: they are drawn with blending off, the same pixels
  // for less work. The halos blend.
  const bool opaque = s.JG_Alpha >= 1;
  if (opaque) Gl.Disable(GL_BLEND);
  Gl.CallList(u.Jump_Gate_List);
  Gl.Disable(GL_TEXTURE_2D);
  // 5. Four rows of nine lights along the gate: right, left, top, bottom.
  // A light wholly outside the view (behind the viewer while the gate
  // arrives, beside the view as it passes) is not drawn: it would change no
  // pixel, and its two spheres are most of the gate's cost.
  constexpr float Rows[4][2] = {{0.9f, 0}, {-0.9f, 0}, {0, 0.9f}, {0, -0.9f}};
  const View_Planes view = Current_View_Planes();
  const float halo = u.JG_Light_Radius + std::max(s.JG_Pulse / 20, Halo_Min_Margin);
  const float bound = halo * 1.001f + 1e-4f;  // beyond rounding of the plane arithmetic
  for (const auto& row : Rows) {
    Gl.PushMatrix();
    Gl.Translatef(row[0], row[1], -1.7f);
    for (int i = 1; i <= 9; ++i) {
      if (Sphere_Outside_View(view, row[0], row[1], -1.7f + static_cast<float>(i) / 3, bound)) continue;
      Gl.PushMatrix();
      Gl.Translatef(0, 0, static_cast<float>(i) / 3);
      Draw_Light(opaque);
      if (opaque) Gl.Disable(GL_BLEND);
      Gl.PopMatrix();
    }
    Gl.PopMatrix();
  }
  // 6.
  Lighting_Off();
  Gl.Disable(GL_BLEND);
  End_Model_Depth();
  Gl.PopMatrix();
}
