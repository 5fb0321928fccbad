// The scene's lighting and the sphere-map switches on a real context (Mesa
// llvmpipe under an Xvfb of the test's own): the state each leaves, read
// back from GL; and the renderer's video memory as the probe reports it.
#include <gtest/gtest.h>

#include "Gl_Test_Support.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_GL.h"
#include "platform/Resource_Module.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

using Get_Lightfv = void (*)(GLenum, GLenum, GLfloat*);
using Get_Materialfv = void (*)(GLenum, GLenum, GLfloat*);
using Get_Tex_Geniv = void (*)(GLenum, GLenum, GLint*);
using Get_Booleanv = void (*)(GLenum, GLboolean*);

constexpr int Width = 64, Height = 64;

class GL_Utilities_Gl : public Gl_Display_Test {
 protected:
  static void SetUpTestSuite() { Start_Display(320, 240); }
  static void TearDownTestSuite() { Stop_Display(); }
  void SetUp() override {
    ASSERT_TRUE(Have_Qt_Display());
    ASSERT_TRUE(Open_Offscreen_Scene(Width, Height));
  }
  void TearDown() override { Shutdown_GL(); }

  template <typename F> static F Entry(const char* name) {
    return reinterpret_cast<F>(Desktop().Gl_Proc_Address(name));
  }
  static bool On(GLenum cap) { return Gl.IsEnabled(cap) == GL_TRUE; }
};

TEST_F(GL_Utilities_Gl, Scene_Lighting_Leaves_The_Listed_State_And_Off_Switches_Only_The_Three) {
  // A model-view matrix that is not the identity: the light is still placed
  // relative to the viewer.
  Gl.MatrixMode(GL_MODELVIEW);
  Gl.LoadIdentity();
  Gl.Translatef(5.0f, 0.0f, -3.0f);
  Set_Scene_Lighting();
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_COLOR_MATERIAL, GL_CULL_FACE, GL_NORMALIZE}) EXPECT_TRUE(On(cap)) << cap;

  std::array<GLfloat, 4> v{};
  Entry<Get_Lightfv>("glGetLightfv")(GL_LIGHT0, GL_POSITION, v.data());
  EXPECT_EQ(v, (std::array<GLfloat, 4>{-1, 1, -1, 1})) << "the light's place in eye coordinates";
  for (GLenum colour : {GL_DIFFUSE, GL_AMBIENT, GL_SPECULAR}) {
    Entry<Get_Lightfv>("glGetLightfv")(GL_LIGHT0, colour, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{1, 1, 1, 1})) << colour;
  }
  GLboolean two_sided = GL_FALSE;
  Entry<Get_Booleanv>("glGetBooleanv")(GL_LIGHT_MODEL_TWO_SIDE, &two_sided);
  EXPECT_EQ(two_sided, GL_TRUE);
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    Gl.Disable(GL_COLOR_MATERIAL); // the colour material would answer for ambient and diffuse
    Entry<Get_Materialfv>("glGetMaterialfv")(face, GL_SPECULAR, v.data());
    EXPECT_EQ(v, (std::array<GLfloat, 4>{1, 1, 1, 1})) << face;
    GLfloat shininess = 0;
    Entry<Get_Materialfv>("glGetMaterialfv")(face, GL_SHININESS, &shininess);
    EXPECT_EQ(shininess, 128.0f) << face;
    Gl.Enable(GL_COLOR_MATERIAL);
  }
  GLint shading = 0, colour_face = 0, colour_mode = 0;
  Gl.GetIntegerv(GL_SHADE_MODEL, &shading);
  Gl.GetIntegerv(GL_COLOR_MATERIAL_FACE, &colour_face);
  Gl.GetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &colour_mode);
  EXPECT_EQ(shading, GL_SMOOTH);
  EXPECT_EQ(colour_face, GL_FRONT_AND_BACK);
  EXPECT_EQ(colour_mode, GL_AMBIENT_AND_DIFFUSE);

  Lighting_Off();
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE}) EXPECT_FALSE(On(cap)) << cap;
  for (GLenum cap : {GL_COLOR_MATERIAL, GL_NORMALIZE}) EXPECT_TRUE(On(cap)) << cap;
  Lighting_On();
  for (GLenum cap : {GL_LIGHTING, GL_LIGHT0, GL_CULL_FACE}) EXPECT_TRUE(On(cap)) << cap;
}

TEST_F(GL_Utilities_Gl, Sphere_Map_Off_Keeps_The_Mode_For_The_Next_On) {
  Sphere_Map_On();
  EXPECT_TRUE(On(GL_TEXTURE_GEN_S));
  EXPECT_TRUE(On(GL_TEXTURE_GEN_T));
  Sphere_Map_Off();
  EXPECT_FALSE(On(GL_TEXTURE_GEN_S));
  EXPECT_FALSE(On(GL_TEXTURE_GEN_T));
  for (GLenum coordinate : {GL_S, GL_T}) {
    GLint mode = 0;
    Entry<Get_Tex_Geniv>("glGetTexGeniv")(coordinate, GL_TEXTURE_GEN_MODE, &mode);
    EXPECT_EQ(mode, GL_SPHERE_MAP) << coordinate;
  }
}

TEST_F(GL_Utilities_Gl, The_Renderer_Tells_Only_Dedicated_Video_Memory) {
  // Mesa's software renderer answers GLX_MESA_query_renderer with the
  // machine's whole memory, which is not video memory of its own.
  const char* renderer = reinterpret_cast<const char*>(Gl.GetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr);
  const float mb = Video_Memory_MB();
  std::printf("renderer %s, dedicated video memory: %.0f MB\n", renderer, mb);
  if (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe")) {
    EXPECT_EQ(mb, 0.0f);
  }
}

}  // namespace
