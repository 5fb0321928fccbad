#include "glowsaver/render/Tunnel_Unit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_GL.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

Tunnel_Geometry& Tunnel() {
  static Tunnel_Geometry geometry;
  return geometry;
}

namespace {

constexpr double Pi = std::numbers::pi;

// Brightness of the far slices: 1 up to last_full, then 1 - (k - ramp_zero) / 10.
float Tunnel_Slice_Brightness(int k, int last_full, int ramp_zero) {
  return k <= last_full ? 1.0f : 1.0f - static_cast<float>(k - ramp_zero) / 10.0f;
}

// The per-slice colour: the dimming grey, then the tint over it; both set alpha 1.
void Tunnel_Slice_Colour(bool dim, float b) {
  const auto& s = All;
  if (dim) Gl.Color3f(b, b, b);
  if (s.Tunnel_Tinted) Gl.Color3ub(s.Tunnel_Color_R, s.Tunnel_Color_G, s.Tunnel_Color_B);
}

void Tunnel_Vertex(const float (&p)[3]) { Gl.Vertex3f(p[0], p[1], p[2]); }

}  // namespace

void Build_Tunnel_Grids() {
  auto& g = Tunnel();
  g.StarBurst_Measured_Texture = 0;
  for (int i = 0; i <= 32; ++i)
    for (int j = 0; j <= 32; ++j) {
      const double a = i * Pi / 16;
      const double r = 3.0 - j / 12.0;
      g.Style2_Grid[i][j][0] = static_cast<float>(std::cos(a) * r);
      g.Style2_Grid[i][j][1] = static_cast<float>(std::sin(a) * r);
      g.Style2_Grid[i][j][2] = static_cast<float>(-j);
    }
  for (auto& p : g.Particle_Seeds) {
    // Six draws in this order: the drift first, then the position.
    p.vx = static_cast<float>(RandInt(100)) / 2000.0f - 0.025f;
    p.vy = static_cast<float>(RandInt(100)) / 2000.0f - 0.025f;
    p.vz = static_cast<float>(RandInt(100)) / 3000.0f + 0.2f;
    p.x = static_cast<float>(RandInt(100)) / 1000.0f;
    p.y = static_cast<float>(RandInt(100)) / 1000.0f;
    p.z = static_cast<float>(RandInt(100)) / 10.0f;
  }
  for (int step = 0; step < Particle_Scatter_Steps; ++step)
    for (auto& p : g.Particle_Seeds) {
      p.x += p.vx;
      p.y += p.vy;
      p.z += p.vz;
      if (std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z) > 16.0f) p.x = p.y = p.z = 0;
    }
}

void Animate_Style1_Grid() {
  const auto& s = All;
  auto& g = Tunnel();
  const double P = s.Tunnel_Phase;
  // The sway of ring 0, taken off every ring so the mouth stays centred.
  const double x0 = 2 * std::sin(P / 29) + std::cos(P / 13);
  const double y0 = 2 * std::cos(P / 33) + std::sin(P / 17);
  for (int i = 0; i <= 12; ++i) {
    const double a = i * Pi / 6;
    for (int j = 0; j <= 38; ++j) {
      const double w = 2.0 * j + P;
      const double x = std::cos(a) * (3.0 - j / static_cast<double>(s.X_Collapse)) + 2 * std::sin(w / 29) +
                       std::cos(w / 13) - x0;
      const double y = std::sin(a) * (3.0 - j / static_cast<double>(s.Y_Collapse)) + 2 * std::cos(w / 33) +
                       std::sin(w / 17) - y0;
      g.Style1_Grid[i][j][0] = static_cast<float>(x);
      g.Style1_Grid[i][j][1] = static_cast<float>(y);
      g.Style1_Grid[i][j][2] = -s.Far_Param * static_cast<float>(j);
    }
  }
}

void Draw_Background() {
  const auto& s = All;
  Gl.PushMatrix();
  Gl.LoadIdentity();
  Gl.Translatef(0, 0, -50);
  Gl.Enable(GL_DEPTH_TEST);
  Gl.Enable(GL_TEXTURE_2D);
  Bind_Scene_Texture(s.Background_Texture);
  Gl.Disable(GL_BLEND);
  Gl.Color3f(1, 1, 1);
  Gl.Begin(GL_QUADS);
  Gl.TexCoord2f(0, 0), Gl.Vertex3f(-28, -21, 0);
  Gl.TexCoord2f(0, 1), Gl.Vertex3f(-28, 21, 0);
  Gl.TexCoord2f(1, 1), Gl.Vertex3f(28, 21, 0);
  Gl.TexCoord2f(1, 0), Gl.Vertex3f(28, -21, 0);
  Gl.End();
  Gl.PopMatrix();
}

void Draw_Style1(bool dim) {
  const auto& s = All;
  const auto& g = Tunnel().Style1_Grid;
  const float sigma = s.TexCoord2f_Sshift;
  for (int k = 0; k <= 37; ++k) {
    const float t0 = static_cast<float>(k) / s.Style_Boltanka + 0.02f * s.Tunnel_Phase;
    const float t1 = static_cast<float>(k + 1) / s.Style_Boltanka + 0.02f * s.Tunnel_Phase * s.V_Coord;
    Tunnel_Slice_Colour(dim, Tunnel_Slice_Brightness(k, 34, 36));
    Gl.Begin(GL_QUADS);
    for (int m = 0; m <= 11; ++m) {
      // Around the tube the texture runs once, from s = -0.25 to 0.75.
      const float s0 = static_cast<float>(m - 3) / 12.0f;
      const float s1 = static_cast<float>(m - 2) / 12.0f;
      Gl.TexCoord2f(s0, t0), Tunnel_Vertex(g[m][k]);
      Gl.TexCoord2f(s1, t0 + sigma), Tunnel_Vertex(g[m + 1][k]);
      Gl.TexCoord2f(s1 + sigma, t1 + sigma), Tunnel_Vertex(g[m + 1][k + 1]);
      Gl.TexCoord2f(s0 + sigma, t1), Tunnel_Vertex(g[m][k + 1]);
    }
    Gl.End();
  }
}

void Draw_Style2(bool dim) {
  const auto& s = All;
  auto& g = Tunnel().Style2_Grid;
  const float sigma = s.TexCoord2f_Sshift;
  const double P = s.Tunnel_Phase;
  // The cone's depth (it flattens and turns towards the viewer as
  // Style_Morph grows) and its texture coordinates for this draw.
  float tex_s[33][33];
  float tex_t[33][33];
  const float depth = s.Style_Morph - s.Far_Param;
  for (int i = 0; i <= 32; ++i)
    for (int j = 0; j <= 32; ++j) {
      g[i][j][2] = depth * static_cast<float>(j);
      tex_s[i][j] = static_cast<float>(std::cos((8.0 * j + P) / 60) / 2 + i / 32.0);
      tex_t[i][j] = static_cast<float>((j + P) / 120 * s.V_Coord + j / 32.0);
    }
  for (int q = 0; q <= 31; ++q) {
    Tunnel_Slice_Colour(dim, Tunnel_Slice_Brightness(q, 22, 24));
    Gl.Begin(GL_QUADS);
    for (int r = 0; r <= 31; ++r) {
      Gl.TexCoord2f(tex_s[r][q], tex_t[r][q]), Tunnel_Vertex(g[r][q]);
      Gl.TexCoord2f(tex_s[r + 1][q], tex_t[r + 1][q] + sigma), Tunnel_Vertex(g[r + 1][q]);
      Gl.TexCoord2f(tex_s[r + 1][q + 1] + sigma, tex_t[r + 1][q + 1] + sigma), Tunnel_Vertex(g[r + 1][q + 1]);
      Gl.TexCoord2f(tex_s[r][q + 1] + sigma, tex_t[r][q + 1]), Tunnel_Vertex(g[r][q + 1]);
    }
    Gl.End();
  }
}

void Draw_Tunnel() {
  const auto& s = All;
  Gl.PushMatrix();
  if (s.TexGen_S_On) Gl.Enable(GL_TEXTURE_GEN_S);
  // The second switch generates the R coordinate; T is never generated here.
  if (s.TexGen_T_On) Gl.Enable(GL_TEXTURE_GEN_R);
  Gl.Enable(GL_DEPTH_TEST);
  // During a skin fade the second texture layer lies on the same surface as
  // the first and must pass the depth test there.
  Gl.DepthFunc(s.Skin_Blend_Idle ? GL_LESS : GL_LEQUAL);
  Gl.Translatef(0, 0, -4.2f);
  if (!s.Style1_Grid_Frozen) Animate_Style1_Grid();
  Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  Gl.Enable(GL_BLEND);
  const bool both_idle = s.Skin_Blend_Idle && s.Style_Blend_Idle;
  // With no fade running every slice is drawn dimmed, with a colour of
  // alpha 1 (the grey or the tint), over a skin of alpha 255: blending
  // with GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA then gives the layer's own
  // colour, so it is drawn with blending off, the same pixels for less
  // work. Blending is switched on again after, as the layers after the
  // tunnel find it.
  const auto draw_layer = [both_idle](auto&& draw) {
    if (!both_idle) return draw();
    Gl.Disable(GL_BLEND);
    draw();
    Gl.Enable(GL_BLEND);
  };
  if (s.Draw_Style1_A) {
    Bind_Scene_Texture(s.Tunnel_Texture_A);
    Gl.Enable(GL_TEXTURE_2D);
    Gl.Color4f(1, 1, 1, s.Blend_Alpha);
    draw_layer([both_idle] { Draw_Style1(both_idle); });
  }
  if (s.Draw_Style1_B) {
    Bind_Scene_Texture(s.Tunnel_Texture_B);
    Gl.Enable(GL_TEXTURE_2D);
    Gl.Color4f(1, 1, 1, s.Style_Blend_Idle ? 1 - s.Blend_Alpha : s.Blend_Alpha);
    draw_layer([both_idle] { Draw_Style1(both_idle); });
  }
  if (s.Skin_Blend_Idle) Gl.Disable(GL_BLEND);
  // While a style swap runs, the style-2 layers keep the blending left here
  // and the opaque per-slice dimming colour.
  if (s.Draw_Style2_A) {
    Bind_Scene_Texture(s.Tunnel_Texture_A);
    Gl.Enable(GL_TEXTURE_2D);
    if (s.Style_Blend_Idle) {
      Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      Gl.Enable(GL_BLEND);
      Gl.Color4f(1, 1, 1, s.Blend_Alpha);
    }
    draw_layer([&s] { Draw_Style2(s.Skin_Blend_Idle); });
  }
  if (s.Draw_Style2_B) {
    Bind_Scene_Texture(s.Tunnel_Texture_B);
    Gl.Enable(GL_TEXTURE_2D);
    if (s.Style_Blend_Idle) {
      Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      Gl.Enable(GL_BLEND);
      Gl.Color4f(1, 1, 1, 1 - s.Blend_Alpha);
    }
    draw_layer([&s] { Draw_Style2(s.Skin_Blend_Idle); });
  }
  Gl.PopMatrix();
  Gl.Disable(GL_TEXTURE_GEN_S);
  Gl.Disable(GL_TEXTURE_GEN_R);
}

float StarBurst_Lit_Radius(const uint8_t* texels, int w, int h) {
  if (w <= 0 || h <= 0) return -1;
  // A sample at u (texels from the left edge) blends the texels around
  // u - 0.5 and u + 0.5: texel i reaches the samples from i - 0.5 to
  // i + 1.5, and with GL_REPEAT a texel on the border reaches the other
  // side's samples too.
  double farthest = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const uint8_t* t = texels + (static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)) * 4;
      if (t[0] == 0 && t[1] == 0 && t[2] == 0) continue;
      if (i == 0 || j == 0 || i == w - 1 || j == h - 1) return -1;
      for (const double u : {i - 0.5, i + 1.5})
        for (const double v : {j - 0.5, j + 1.5}) {
          const double x = u / w * 6 - 3, y = v / h * 6 - 3;
          farthest = std::max(farthest, std::sqrt(x * x + y * y));
        }
    }
  return static_cast<float>(farthest);
}

namespace {

// Measures the lit part of the bound star-burst texture, once per texture.
void StarBurst_Measure_Bound_Texture(uint32_t texture) {
  auto& g = Tunnel();
  if (g.StarBurst_Measured_Texture == texture && texture != 0) return;
  GLint w = 0, h = 0;
  Gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  Gl.GetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  g.StarBurst_Texels_Wide = w;
  g.StarBurst_Texels_High = h;
  g.StarBurst_Lit_Radius = -1;
  g.StarBurst_Mipmapped = false;
  // A texture without pixels (none yet, or no GL) is looked at again.
  g.StarBurst_Measured_Texture = w > 0 && h > 0 ? texture : 0;
  if (w <= 0 || h <= 0) return;
  // Its mipmaps go down to 1 x 1 (a texture without them would be
  // incomplete under the default filter, and drawn as if untextured).
  int last = 0;
  while ((w >> last) > 1 || (h >> last) > 1) ++last;
  GLint last_w = 0, last_h = 0;
  Gl.GetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_WIDTH, &last_w);
  Gl.GetTexLevelParameteriv(GL_TEXTURE_2D, last, GL_TEXTURE_HEIGHT, &last_h);
  g.StarBurst_Mipmapped = last_w == 1 && last_h == 1;
  std::vector<uint8_t> texels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  Gl.GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  g.StarBurst_Lit_Radius = StarBurst_Lit_Radius(texels.data(), w, h);
}

// The matrices and the viewport the disc is drawn with.
struct StarBurst_View {
  GLfloat Model_View[16] = {};
  GLfloat Projection[16] = {};
  GLint Viewport[4] = {};
};

StarBurst_View StarBurst_Current_View() {
  StarBurst_View v;
  Gl.GetFloatv(GL_MODELVIEW_MATRIX, v.Model_View);
  Gl.GetFloatv(GL_PROJECTION_MATRIX, v.Projection);
  Gl.GetIntegerv(GL_VIEWPORT, v.Viewport);
  return v;
}

// The window box (x, y, width, height) that holds every pixel of the disc
// within `radius` of its centre, two pixels around it for the rounding of
// the interpolation, cut to the viewport. False when a corner of the square
// around that circle lies at or behind the viewer (no box then).
bool StarBurst_Window_Box(const StarBurst_View& v, float radius, GLint box[4]) {
  const GLint* vp = v.Viewport;
  if (vp[2] <= 0 || vp[3] <= 0) return false;
  double left = 1e30, right = -1e30, bottom = 1e30, top = -1e30;
  for (const float x : {-radius, radius})
    for (const float y : {-radius, radius}) {
      // Column-major matrices: element (row r, column c) at c * 4 + r.
      double eye[4], clip[4];
      for (int r = 0; r < 4; ++r)
        eye[r] = v.Model_View[r] * x + v.Model_View[4 + r] * y + v.Model_View[12 + r];
      for (int r = 0; r < 4; ++r)
        clip[r] = v.Projection[r] * eye[0] + v.Projection[4 + r] * eye[1] + v.Projection[8 + r] * eye[2] +
                  v.Projection[12 + r] * eye[3];
      if (!(clip[3] > 1e-6)) return false;
      const double wx = vp[0] + (clip[0] / clip[3] + 1) / 2 * vp[2];
      const double wy = vp[1] + (clip[1] / clip[3] + 1) / 2 * vp[3];
      left = std::min(left, wx), right = std::max(right, wx);
      bottom = std::min(bottom, wy), top = std::max(top, wy);
    }
  const double vx = vp[0], vy = vp[1], vw = vp[2], vh = vp[3];
  const double x0 = std::clamp(std::floor(left) - 2, vx, vx + vw);
  const double x1 = std::clamp(std::ceil(right) + 2, vx, vx + vw);
  const double y0 = std::clamp(std::floor(bottom) - 2, vy, vy + vh);
  const double y1 = std::clamp(std::ceil(top) + 2, vy, vy + vh);
  box[0] = static_cast<GLint>(x0);
  box[1] = static_cast<GLint>(y0);
  box[2] = static_cast<GLint>(x1 - x0);
  box[3] = static_cast<GLint>(y1 - y0);
  return true;
}

// True when the disc faces the viewer squarely (a model-view of a
// translation only, a perspective projection without skew) and every pixel
// of it magnifies its texture of w x h texels at least twice along each
// axis, whatever the disc's turn about its centre: the texture's level-0
// footprint per pixel is then at most half a texel, so a level of detail
// below 0 everywhere, where the mipmapped texture is sampled from level 0
// with the magnification filter (GL_LINEAR), the very filter a GL_LINEAR
// minification filter gives.
bool StarBurst_Magnified(const StarBurst_View& v, int w, int h) {
  const GLfloat* m = v.Model_View;
  const GLfloat* p = v.Projection;
  const bool translation = m[0] == 1 && m[5] == 1 && m[10] == 1 && m[15] == 1 && m[1] == 0 && m[2] == 0 &&
                           m[3] == 0 && m[4] == 0 && m[6] == 0 && m[7] == 0 && m[8] == 0 && m[9] == 0 &&
                           m[11] == 0;
  const bool perspective = p[1] == 0 && p[3] == 0 && p[4] == 0 && p[7] == 0 && p[11] == -1 && p[15] == 0;
  const double depth = -m[14];
  if (!translation || !perspective || depth <= 0 || w <= 0 || h <= 0) return false;
  // Window pixels per disc unit along x and y at the disc's depth.
  const double across = std::fabs(p[0]) / depth * v.Viewport[2] / 2;
  const double up = std::fabs(p[5]) / depth * v.Viewport[3] / 2;
  const double texels_per_unit = std::max(w, h) / 6.0;
  return texels_per_unit <= 0.5 * std::min(across, up);
}

}  // namespace

void Draw_StarBurst_Disc() {
  const auto& s = All;
  Gl.PushMatrix();
  Gl.Translatef(0, 0, -4.3f);
  Gl.Disable(GL_DEPTH_TEST);
  Gl.Enable(GL_TEXTURE_2D);
  Gl.BlendFunc(GL_ONE, GL_ONE);
  Gl.Enable(GL_BLEND);
  Gl.Color3ub(s.StarBurst_Color_R, s.StarBurst_Color_G, s.StarBurst_Color_B);
  const auto quad = [] {
    Gl.Begin(GL_QUADS);
    Gl.TexCoord2f(0, 0), Gl.Vertex3f(-3, -3, 0);
    Gl.TexCoord2f(1, 0), Gl.Vertex3f(3, -3, 0);
    Gl.TexCoord2f(1, 1), Gl.Vertex3f(3, 3, 0);
    Gl.TexCoord2f(0, 1), Gl.Vertex3f(-3, 3, 0);
    Gl.End();
  };
  Bind_Scene_Texture(s.StarBurst_Texture);
  StarBurst_Measure_Bound_Texture(s.StarBurst_Texture);
  const Tunnel_Geometry& g = Tunnel();
  const StarBurst_View view = StarBurst_Current_View();
  // The texture's filter and the scissor are given back after (the
  // texture may be another layer's too). The additive quads add nothing
  // where the texture is black: the scissor keeps them to the box around
  // the lit circle, the same circle whatever the turn about the centre.
  Gl.PushAttrib(GL_SCISSOR_BIT | GL_TEXTURE_BIT);
  if (g.StarBurst_Mipmapped && StarBurst_Magnified(view, g.StarBurst_Texels_Wide, g.StarBurst_Texels_High))
    Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  GLint box[4] = {};
  if (g.StarBurst_Lit_Radius >= 0 && StarBurst_Window_Box(view, g.StarBurst_Lit_Radius, box)) {
    // Within a scissor box already set (a frame drawn smaller).
    if (Gl.IsEnabled(GL_SCISSOR_TEST)) {
      GLint set[4] = {};
      Gl.GetIntegerv(GL_SCISSOR_BOX, set);
      const GLint x0 = std::max(box[0], set[0]), y0 = std::max(box[1], set[1]);
      const GLint x1 = std::min(box[0] + box[2], set[0] + set[2]), y1 = std::min(box[1] + box[3], set[1] + set[3]);
      box[0] = x0, box[1] = y0, box[2] = std::max(0, x1 - x0), box[3] = std::max(0, y1 - y0);
    }
    Gl.Scissor(box[0], box[1], box[2], box[3]);
    Gl.Enable(GL_SCISSOR_TEST);
  }
  Gl.Rotatef(static_cast<float>(s.Anim_Clock_Ms) / 100.0f, 0, 0, 1);
  quad();
  // The second copy turns the other way: -Anim_Clock_Ms / 100 in total.
  Gl.Rotatef(-static_cast<float>(s.Anim_Clock_Ms) / 50.0f, 0, 0, 1);
  Bind_Scene_Texture(s.StarBurst_Texture);
  quad();
  Gl.PopAttrib();
  Gl.Disable(GL_BLEND);
  Gl.Enable(GL_DEPTH_TEST);
  Gl.PopMatrix();
}

void Draw_Particles() {
  const auto& s = All;
  const auto& seeds = Tunnel().Particle_Seeds;
  const double A = s.Anim_Clock_Ms;
  const double P = s.Tunnel_Phase;
  Gl.Disable(GL_DEPTH_TEST);
  Gl.BlendFunc(GL_ONE, GL_ONE);
  Gl.Enable(GL_BLEND);
  Gl.Enable(GL_TEXTURE_2D);
  // StarBurst_Frame is 1-based; outside the frame table the default texture is used.
  const int32_t frame = s.StarBurst_Frame - 1;
  const bool in_table = frame >= 0 && static_cast<size_t>(frame) < s.StarBurst_Frame_Textures.size();
  Bind_Scene_Texture(in_table ? s.StarBurst_Frame_Textures[static_cast<size_t>(frame)] : 0u);
  Gl.Color3ub(s.Particle_Color_R, s.Particle_Color_G, s.Particle_Color_B);
  const double hx = -7 * std::cos(A / 300) - std::sin(A / 400);
  const double hy = -7 * std::sin(A / 400) - std::cos(A / 300);
  for (int n = 0; n < Particles_Drawn; ++n) {
    const auto& p = seeds[static_cast<size_t>(n)];
    const double d = s.Particle_Z - static_cast<double>(s.Particle_Spacing) * p.z;
    if (d <= 25) continue;
    const double w = 2 * d + P;
    const double cx = 5 * std::cos(w / 30) + 2 * std::sin(w / 50) + hx;
    const double cy = 5 * std::sin(w / 50) + 2 * std::cos(w / 30) + hy;
    const auto size = static_cast<float>(100 / (d / 2 + 6));
    Gl.PushMatrix();
    Gl.Translatef(static_cast<float>(cx + p.x - 1), static_cast<float>(cy + p.y - 1), static_cast<float>(-d));
    Gl.Scalef(size, size, size);
    Gl.Begin(GL_QUADS);
    Gl.TexCoord2f(0, 0), Gl.Vertex3f(-1, -1, 0);
    Gl.TexCoord2f(1, 0), Gl.Vertex3f(1, -1, 0);
    Gl.TexCoord2f(1, 1), Gl.Vertex3f(1, 1, 0);
    Gl.TexCoord2f(0, 1), Gl.Vertex3f(-1, 1, 0);
    Gl.End();
    Gl.PopMatrix();
  }
  Gl.Enable(GL_DEPTH_TEST);
  Gl.Disable(GL_BLEND);
}
