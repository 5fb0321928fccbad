/*
 * Builds screen gamma ramps from a power curve and sets them only on the display controllers under
 * the show's window, each paired with its ramp saved by Save_Gamma_Ramp, which must run first.
 * Also sets up fixed-function lighting and switches it and sphere-mapped texture generation on and
 * off. Reads machine facts (video memory, processor speed, screen and work-area sizes) into All
 * and builds the data folder paths.
 */
#include "glowsaver/scene/GL_Utilities.h"

#include "glowsaver/host/ALL_Variables.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Gamma.h"
#include "platform/Platform_System_Info.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Entry i is (i / size)^g times 65536, clamped to 65535. For g = 1 and size 256, entry 128 is
// 32768 and entry 0 is 0; a size of 0 gives an empty table.
std::vector<uint16_t> Gamma_Ramp_Table(double g, size_t size) {
  std::vector<uint16_t> table(size, 0);
  for (size_t i = 0; i < size; ++i) {
    double v = std::pow(static_cast<double>(i) / static_cast<double>(size), g) * 65536.0;
    table[i] = static_cast<uint16_t>(std::clamp(v, 0.0, 65535.0));
  }
  return table;
}

void Save_Gamma_Ramp() { All.Saved_Gamma_Ramp = Gamma_Read_All(); }

void Apply_Gamma(double g) {
  const auto& saved = All.Saved_Gamma_Ramp.Crtcs;
  std::vector<Crtc_Ramp> ramps, set_back;
  // A controller with no saved ramp is skipped. The new table takes the saved red ramp's length
  // and is used for all three colours.
  for (uint32_t crtc : Gamma_Crtcs_Under(Desktop().X11_Window_Id(All.GL_Window))) {
    auto it = std::find_if(saved.begin(), saved.end(), [&](const Crtc_Ramp& r) { return r.Crtc == crtc; });
    if (it == saved.end()) continue;
    std::vector<uint16_t> table = Gamma_Ramp_Table(g, it->Red.size());
    ramps.push_back({crtc, table, table, table});
    set_back.push_back(*it);
  }
  // When nothing under the window was saved, the gamma is not touched and no message is printed.
  if (ramps.empty()) return;
  std::string why;
  if (!Gamma_Change(ramps, set_back, &why))
    std::fprintf(stderr, "glowsaver: the screen's gamma is left as it is: %s\n", why.c_str());
}

void Restore_Gamma_Ramp() { Gamma_Set_Back(); }

void Set_Scene_Lighting() {
  static const GLfloat White[] = {1.0f, 1.0f, 1.0f, 1.0f};
  static const GLfloat Light_Position[] = {-1.0f, 1.0f, -1.0f, 1.0f};
  static const GLfloat Two_Sided[] = {1.0f};
  // 1.
  Gl.Enable(GL_LIGHTING);
  Gl.Enable(GL_LIGHT0);
  Gl.LightModelfv(GL_LIGHT_MODEL_TWO_SIDE, Two_Sided);
  // 2. Given while the model-view matrix is the identity: fixed to the viewer.
  Gl.MatrixMode(GL_MODELVIEW);
  Gl.PushMatrix();
  Gl.LoadIdentity();
  // A w of 1 makes light 0 a point light at (-1, 1, -1) in eye coordinates.
  Gl.Lightfv(GL_LIGHT0, GL_POSITION, Light_Position);
  Gl.PopMatrix();
  Gl.Lightfv(GL_LIGHT0, GL_DIFFUSE, White);
  Gl.Lightfv(GL_LIGHT0, GL_AMBIENT, White);
  Gl.Lightfv(GL_LIGHT0, GL_SPECULAR, White);
  // 3. The current colour drives ambient and diffuse of both faces (the
  // colour-material mode's default).
  Gl.Enable(GL_COLOR_MATERIAL);
  // 4.
  Gl.Materialfv(GL_FRONT_AND_BACK, GL_AMBIENT, White);
  Gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, White);
  Gl.Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, White);
  Gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, 128.0f);
  // 5.
  Gl.ShadeModel(GL_SMOOTH);
  Gl.Enable(GL_CULL_FACE);
  Gl.Enable(GL_NORMALIZE);
}

// Switches back on only what Lighting_Off switches off. The light, material and colour-material
// settings from Set_Scene_Lighting stay as they are.
void Lighting_On() {
  Gl.Enable(GL_LIGHTING);
  Gl.Enable(GL_LIGHT0);
  Gl.Enable(GL_CULL_FACE);
}

void Lighting_Off() {
  Gl.Disable(GL_LIGHTING);
  Gl.Disable(GL_LIGHT0);
  Gl.Disable(GL_CULL_FACE);
}

void Sphere_Map_On() {
  Gl.TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  Gl.TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
  Gl.Enable(GL_TEXTURE_GEN_S);
  Gl.Enable(GL_TEXTURE_GEN_T);
}

void Sphere_Map_Off() {
  Gl.Disable(GL_TEXTURE_GEN_S);
  Gl.Disable(GL_TEXTURE_GEN_T);
}

// Integer division to whole units of 1,000,000 bytes happens before the float, so 1,500,000 bytes
// gives 1.
float Video_Memory_MB_Of(uint64_t bytes) { return static_cast<float>(bytes / 1000000); }

float Video_Memory_MB() {
  auto& desktop = Desktop();
  std::function<void*(const char*)> glx_lookup;
  // The lookup is given only for a GLX context; otherwise it stays empty.
  if (desktop.Gl_Context_Is_Glx()) glx_lookup = [&desktop](const char* name) { return desktop.Gl_Proc_Address(name); };
  return Video_Memory_MB_Of(Gl_Video_Memory_Bytes(glx_lookup));
}

float CPU_Speed_MHz() { return static_cast<float>(Cpu_Speed_MHz()); }

std::string Windows_Dir() { return User_Data_Folder() + "glowsaver/"; }

std::string System_Dir() { return User_Data_Folder() + "glowsaver/system/"; }

// Each group is written only when its query succeeds, else All keeps its earlier values; bytes per
// pixel is bpp / 8, so 32 gives 4. It returns true in every case.
bool Read_Screen_Metrics() {
  auto& s = All;
  int w = 0, h = 0, bpp = 0, work_w = 0, work_h = 0;
  if (Desktop().Screen_Metrics(w, h, bpp)) {
    s.Desktop_Width = w;
    s.Desktop_Height = h;
    s.Desktop_Bpp = bpp;
    s.Desktop_Bytes_Per_Pixel = bpp / 8;
    s.Half_Screen_Width = w / 2;
  }
  if (Desktop().Work_Area(work_w, work_h)) s.Half_Work_Height = work_h / 2;
  return true;
}
