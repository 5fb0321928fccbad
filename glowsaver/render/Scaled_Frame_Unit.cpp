#include "glowsaver/render/Scaled_Frame_Unit.h"

#include "platform/Platform_Display.h"
#include "platform/Platform_GL.h"

#include <algorithm>
#include <cmath>

namespace {

struct Scaled_Frame {
  int Window_Width = 1, Window_Height = 1;
  double Scale = 1.0;
  GLuint Texture = 0;
  int Texture_Width = 0, Texture_Height = 0;  // powers of two, as OpenGL 1.1 wants
};

Scaled_Frame Frame;

int Scaled_Side(int side) { return std::max(1, static_cast<int>(std::lround(side * Frame.Scale))); }

int Power_Of_Two_At_Least(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

// The texture the drawn part is copied into, large enough for it.
void Prepare_Texture(int width, int height) {
  if (Frame.Texture != 0 && Frame.Texture_Width >= width && Frame.Texture_Height >= height) return;
  if (Frame.Texture == 0) Gl.GenTextures(1, &Frame.Texture);
  Frame.Texture_Width = Power_Of_Two_At_Least(width);
  Frame.Texture_Height = Power_Of_Two_At_Least(height);
  Gl.BindTexture(GL_TEXTURE_2D, Frame.Texture);
  Gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, Frame.Texture_Width, Frame.Texture_Height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                nullptr);
  Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  Gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The frame's alpha made 1 all over the window's back buffer, its colours
// left as they are. The show's blending leaves alpha below 1 there, and
// nothing of the show reads it back; but a display server that takes the
// window's buffer with its alpha hands it on (Qt gives a Wayland window an
// ARGB surface whatever its format asks, to leave room for decorations it may
// draw): a screenshot comes out washed out, and a compositor that honours
// alpha blends the show with what lies below. Nothing happens without alpha
// bits (an X11 window of depth 24) or in a frame buffer object (the offscreen
// targets, whose pictures are made opaque where they are read).
void Make_Window_Opaque() {
  constexpr GLenum Draw_Frame_Buffer_Binding = 0x8CA6;  // GL_DRAW_FRAMEBUFFER_BINDING
  GLint alpha_bits = 0, frame_buffer = 0;
  Gl.GetIntegerv(GL_ALPHA_BITS, &alpha_bits);
  Gl.GetIntegerv(Draw_Frame_Buffer_Binding, &frame_buffer);
  if (alpha_bits == 0 || frame_buffer != 0) return;
  Gl.PushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
  Gl.Disable(GL_SCISSOR_TEST);
  Gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  Gl.ClearColor(0, 0, 0, 1);
  Gl.Clear(GL_COLOR_BUFFER_BIT);
  Gl.PopAttrib();
}

}  // namespace

void Scaled_Frame_Window_Size(int width, int height) {
  Frame.Window_Width = std::max(width, 1);
  Frame.Window_Height = std::max(height, 1);
}

void Scaled_Frame_Use_Scale(double scale) {
  Frame.Scale = std::clamp(scale, 0.5, 1.0);
  int width = 0, height = 0;
  Scaled_Frame_Drawn_Size(width, height);
  Gl.Viewport(0, 0, width, height);
  // Back at full size, the scissor box that held the clear to the smaller
  // drawn part goes too: left on, it would keep every later frame in that
  // corner and the rest of the window at its last scaled picture.
  if (!Scaled_Frame_Is_Scaled()) Gl.Disable(GL_SCISSOR_TEST);
}

void Scaled_Frame_Drawn_Size(int& width, int& height) {
  width = Scaled_Side(Frame.Window_Width);
  height = Scaled_Side(Frame.Window_Height);
}

bool Scaled_Frame_Is_Scaled() { return Frame.Scale < 1.0; }

void Scaled_Frame_Begin() {
  if (!Scaled_Frame_Is_Scaled()) return;
  int width = 0, height = 0;
  Scaled_Frame_Drawn_Size(width, height);
  // The clear covers the scissor box, not the viewport: only the drawn part
  // needs it, the rest is covered by the scaled picture.
  Gl.Enable(GL_SCISSOR_TEST);
  Gl.Scissor(0, 0, width, height);
}

void Scaled_Frame_Present(Window_Handle window) {
  if (Scaled_Frame_Is_Scaled()) {
    int width = 0, height = 0;
    Scaled_Frame_Drawn_Size(width, height);
    if (Desktop().Gl_Present_Scaled(window, width, height)) return;
    Scaled_Frame_Finish();
  }
  Make_Window_Opaque();
  Desktop().Gl_Swap_Buffers(window);
}

void Scaled_Frame_Finish() {
  if (!Scaled_Frame_Is_Scaled()) return;
  int width = 0, height = 0;
  Scaled_Frame_Drawn_Size(width, height);
  Gl.PushAttrib(GL_ALL_ATTRIB_BITS);
  Prepare_Texture(width, height);
  Gl.BindTexture(GL_TEXTURE_2D, Frame.Texture);
  Gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
  // Linear filtering near the drawn part's right and top edges reads one
  // texel beyond them: that texel repeats the edge, as the window's own
  // edge does.
  if (width < Frame.Texture_Width) Gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, width, 0, width - 1, 0, 1, height);
  if (height < Frame.Texture_Height) {
    Gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, height, 0, height - 1, width, 1);
    if (width < Frame.Texture_Width) Gl.CopyTexSubImage2D(GL_TEXTURE_2D, 0, width, height, width - 1, height - 1, 1, 1);
  }
  // The picture over the whole window, texels as they are.
  for (GLenum cap : {GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_LIGHTING, GL_FOG, GL_CULL_FACE,
                     GL_STENCIL_TEST, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_1D, GL_COLOR_MATERIAL})
    Gl.Disable(cap);
  Gl.Enable(GL_TEXTURE_2D);
  Gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  Gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  Gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  Gl.Viewport(0, 0, Frame.Window_Width, Frame.Window_Height);
  for (GLenum matrix : {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW}) {
    Gl.MatrixMode(matrix);
    Gl.PushMatrix();
    Gl.LoadIdentity();
  }
  Gl.Ortho(0, 1, 0, 1, -1, 1);
  const float u = static_cast<float>(width) / static_cast<float>(Frame.Texture_Width);
  const float v = static_cast<float>(height) / static_cast<float>(Frame.Texture_Height);
  Gl.Begin(GL_QUADS);
  Gl.TexCoord2f(0, 0);
  Gl.Vertex2f(0, 0);
  Gl.TexCoord2f(u, 0);
  Gl.Vertex2f(1, 0);
  Gl.TexCoord2f(u, v);
  Gl.Vertex2f(1, 1);
  Gl.TexCoord2f(0, v);
  Gl.Vertex2f(0, 1);
  Gl.End();
  for (GLenum matrix : {GL_MODELVIEW, GL_PROJECTION, GL_TEXTURE}) {
    Gl.MatrixMode(matrix);
    Gl.PopMatrix();
  }
  Gl.PopAttrib();
}

void Scaled_Frame_Release() {
  if (Frame.Texture != 0) Gl.DeleteTextures(1, &Frame.Texture);
  Frame.Texture = 0;
  Frame.Texture_Width = Frame.Texture_Height = 0;
  Frame.Scale = 1.0;
}
