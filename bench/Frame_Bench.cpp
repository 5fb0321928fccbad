// Frame_Bench: the cost of the real frame, kind by kind (style 1, style 2, a
// style cross-fade, a skin cross-fade, the intro), full screen under Xvfb with
// Mesa's llvmpipe at 1280x720 and 1920x1080, next to the same layers drawn plainly
// in the same run: a full-window textured quad per layer, and for the tube
// the background quad plus a 13x39 textured tube, each layer opaque or
// blended as the frame's own (the fill-rate limit). The ratio is frame / limit. The processor time per frame outside the GL driver
// is Compose_Frame with the GL entry points set to stubs that do nothing.
// Then the text overlays: the style-1 frame with the frame-rate line and the
// clock with the date, then also the help panel (with its resolution and
// frame-rate lines), shown where their slides leave them, against the same
// frame without them, measured in turns in the same run. Then the objects:
// the style-1 frame with the blob, the tentacles, both, the sprite cloud, a
// UFO of each model and the jump gate, each against the same frame without
// it, in turns; the processor time includes the blob's per-frame deform.
// Last, the intro's star-burst disc, the jump gate's flight and the sprite
// cloud beside the plain style-1 frame and beside XScreenSaver's atunnel
// drawn in a window of the same size on the same X server (its frames
// counted with the swap-count probe preloaded, its processor time read from
// the system): wall and processor time per frame, in turns, with the load
// average. Prints figures; asserts nothing.
//
// Usage: frame_bench [frames] [atunnel]   (GLOWSAVER_TREE names the install tree;
//   "atunnel" measures only the last part)
#include "E2e_Support.h"
#include "Show_Runs.h"
#include "Overlays_Slid_In.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/host/Asset_Decoding.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/objects/Blob_Unit.h"
#include "glowsaver/objects/Morphing_3D_obj.h"
#include "glowsaver/objects/UFO_Unit.h"
#include "glowsaver/render/Compose_Frame_Unit.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/render/Tunnel_Unit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "glowsaver/scene/Picture_Mirrors.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_GL.h"
#include "platform/Resource_Module.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 5;

struct Frame_Kind {
  const char* Name;
  std::function<void()> Set_State; // the show's variables for this kind of frame
  std::function<void()> Draw_Limit; // the same layers drawn plainly
};

double Seconds_Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Thread_Cpu_Seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

uint32_t Skin_Texture(const Resource_Module& library, const char* name) {
  auto bytes = library.Read("JPEG", name);
  if (!bytes) return 0;
  auto picture = Decode_Jpeg(*bytes);
  if (!picture) return 0;
  // As the loader makes tunnel skins: mirror-tiled, 32 bits.
  Pixel_Picture tiled = Texture_Mirror_Tile(*picture);
  Picture_Set_Bits_Per_Pixel(tiled, 32);
  return Texture_From_Bitmap(tiled);
}

// The font strip and the help panel picture, as the scene set-up makes them.
uint32_t Font_Strip_Texture(const Resource_Module& library) {
  auto bytes = library.Read(Font_Resource_Type, Font_Resource_Name);
  TTGAImage image;
  if (!bytes || !image.LoadFromStream(*bytes)) return 0;
  return TGA_To_Texture(image, GL_BGRA);
}

// A picture of the library as it is (the help panel, a star burst).
uint32_t Picture_Texture(const Resource_Module& library, const char* name) {
  auto bytes = library.Read("JPEG", name);
  if (!bytes) return 0;
  auto picture = Decode_Jpeg(*bytes);
  return picture ? Texture_From_Bitmap(*picture) : 0;
}

uint32_t Help_Panel_Picture_Texture(const Resource_Module& library) { return Picture_Texture(library, "Help_Panel"); }

// The text overlays on or off (where their slides in end), showing 60 frames
// a second. `panel` adds the help panel and its two lines to the others.
void Show_Overlays(bool shown, bool panel = true) {
  Show_Overlays_Slid_In(shown, panel);
  All.Current_FPS = 60;
}

// The layers of a limit frame: the background plate as the frame draws it
// (Draw_Background), a textured quad over the whole window per further layer,
// and the style-1 tube plainly.

enum class Quad_Blend { Opaque, Half, Additive };

// A textured quad over the whole window: opaque, blended half and half, or
// added to the picture (as the star-burst disc adds its two copies).
void Plain_Window_Quad(uint32_t texture, Quad_Blend blend) {
  Gl.PushMatrix();
  Gl.LoadIdentity();
  Gl.Translatef(0, 0, -2);
  Gl.BindTexture(GL_TEXTURE_2D, texture);
  Gl.Enable(GL_TEXTURE_2D);
  Gl.DepthFunc(GL_LEQUAL);
  if (blend == Quad_Blend::Half) {
    Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl.Enable(GL_BLEND);
  } else if (blend == Quad_Blend::Additive) {
    Gl.BlendFunc(GL_ONE, GL_ONE);
    Gl.Enable(GL_BLEND);
  } else {
    Gl.Disable(GL_BLEND);
  }
  Gl.Color4f(1, 1, 1, 0.5f);
  Gl.Begin(GL_QUADS);
  Gl.TexCoord2f(0, 0), Gl.Vertex3f(-2, -1.5f, 0);
  Gl.TexCoord2f(1, 0), Gl.Vertex3f(2, -1.5f, 0);
  Gl.TexCoord2f(1, 1), Gl.Vertex3f(2, 1.5f, 0);
  Gl.TexCoord2f(0, 1), Gl.Vertex3f(-2, 1.5f, 0);
  Gl.End();
  Gl.Disable(GL_BLEND);
  Gl.DepthFunc(GL_LESS);
  Gl.PopMatrix();
}

// The style-1 tube as one batch: same grid, no per-slice colours; opaque, or
// blended half and half when the frame blends its tube layer too. A second
// layer on the same surface passes with GL_LEQUAL.
void Plain_Tube(uint32_t texture, bool blended = false, GLenum depth_func = GL_LESS) {
  const auto& g = Tunnel().Style1_Grid;
  Gl.DepthFunc(depth_func);
  Gl.PushMatrix();
  Gl.Translatef(0, 0, -4.2f);
  Animate_Style1_Grid();
  Gl.BindTexture(GL_TEXTURE_2D, texture);
  Gl.Enable(GL_TEXTURE_2D);
  if (blended) {
    Gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Gl.Enable(GL_BLEND);
  } else {
    Gl.Disable(GL_BLEND);
  }
  Gl.Color4f(1, 1, 1, blended ? 0.5f : 1.0f);
  Gl.Begin(GL_QUADS);
  for (int k = 0; k <= 37; ++k)
    for (int m = 0; m <= 11; ++m) {
      const float s0 = static_cast<float>(m) / 12, s1 = static_cast<float>(m + 1) / 12;
      const float t0 = static_cast<float>(k) / 32, t1 = static_cast<float>(k + 1) / 32;
      Gl.TexCoord2f(s0, t0), Gl.Vertex3fv(g[m][k]);
      Gl.TexCoord2f(s1, t0), Gl.Vertex3fv(g[m + 1][k]);
      Gl.TexCoord2f(s1, t1), Gl.Vertex3fv(g[m + 1][k + 1]);
      Gl.TexCoord2f(s0, t1), Gl.Vertex3fv(g[m][k + 1]);
    }
  Gl.End();
  Gl.Disable(GL_BLEND);
  Gl.DepthFunc(GL_LESS);
  Gl.PopMatrix();
}

void Reset_Show_State() {
  auto& s = All;
  s.Intro_Finished = True32;
  s.Tunnel_Tinted = False32;
  s.Particles_On = False32;
  s.Skin_Blend_Idle = s.Style_Blend_Idle = True32;
  s.Draw_Style1_A = s.Draw_Style1_B = s.Draw_Style2_A = s.Draw_Style2_B = False32;
  s.Style1_Grid_Frozen = False32;
  s.Blend_Alpha = 1.0f;
  s.Style_Morph = 1.15f;
  s.Far_Param = 1.0f;
  s.V_Coord = 1.0f;
}

std::vector<Frame_Kind> Frame_Kinds(uint32_t skin_a, uint32_t skin_b, uint32_t star_burst) {
  auto& s = All;
  const auto skin_fade = [&s] {
    Reset_Show_State();
    s.Skin_Blend_Idle = False32;
    s.Draw_Style1_A = s.Draw_Style1_B = True32;
    s.Blend_Alpha = 0.5f;
  };
  return {
      {"style 1",
       [&s] {
         Reset_Show_State();
         s.Draw_Style1_A = True32;
       },
       [=] {
         Draw_Background();
         Plain_Tube(skin_a);
       }},
      {"style 2",
       [&s] {
         Reset_Show_State();
         s.Draw_Style2_A = True32;
         s.Style1_Grid_Frozen = True32;
         s.Style_Morph = 0.0f; // the whirlpool as a swap leaves it
       },
       [=] {
         Draw_Background();
         Plain_Window_Quad(skin_a, Quad_Blend::Opaque);
       }},
      {"style cross-fade",
       [&s] {
         Reset_Show_State();
         s.Style_Blend_Idle = False32;
         s.Draw_Style1_A = s.Draw_Style2_A = True32;
         s.Style_Morph = 0.6f;
         s.Blend_Alpha = 0.5f;
       },
       [=] {
         Draw_Background();
         Plain_Tube(skin_a, true);
         Plain_Window_Quad(skin_a, Quad_Blend::Half);
       }},
      {"skin cross-fade", skin_fade,
       [=] {
         Draw_Background();
         Plain_Tube(skin_a, true);
         Plain_Window_Quad(skin_b, Quad_Blend::Half);
       }},
      // Half-way through the intro: the tunnel tinted as it fades in, the
      // star-burst disc's two turning copies added over it. The limit adds
      // two copies of its picture over the whole window: every pixel pays
      // for the tube and two added layers, as in the frame.
      {"intro",
       [&s, star_burst] {
         Reset_Show_State();
         s.Draw_Style1_A = True32;
         s.Intro_Finished = False32;
         s.StarBurst_Texture = star_burst;
         s.StarBurst_Color_R = 128, s.StarBurst_Color_G = 160, s.StarBurst_Color_B = 255;
         s.Tunnel_Tinted = True32;
         s.Tunnel_Color_R = s.Tunnel_Color_G = s.Tunnel_Color_B = 128;
       },
       [=] {
         Draw_Background();
         Plain_Tube(skin_a);
         Plain_Window_Quad(star_burst, Quad_Blend::Additive);
         Plain_Window_Quad(star_burst, Quad_Blend::Additive);
       }},
      // The second skin layer is a tube too: 912 triangles to set up where
      // the limit's quad has 2. This limit draws both layers as plain tubes.
      {"  (tube limit)", skin_fade,
       [=] {
         Draw_Background();
         Plain_Tube(skin_a, true);
         Plain_Tube(skin_b, true, GL_LEQUAL);
       }},
  };
}

// Milliseconds per frame of `draw` followed by the swap, over `frames` frames.
double Ms_Per_Frame(const std::function<void()>& draw, int frames) {
  auto& s = All;
  for (int n = 0; n < 3; ++n) {
    draw();
    Desktop().Gl_Swap_Buffers(s.GL_Window);
  }
  Gl.Finish();
  const double start = Seconds_Now();
  for (int n = 0; n < frames; ++n) {
    draw();
    Desktop().Gl_Swap_Buffers(s.GL_Window);
  }
  Gl.Finish();
  return (Seconds_Now() - start) * 1000.0 / frames;
}

// Milliseconds of our own processor time per frame of `draw`, with every
// GL entry point a stub.
double Cpu_Ms_Per_Frame(const std::function<void()>& draw) {
  Gl_Unbind();
  const int cpu_frames = 2000;
  const double cpu_start = Thread_Cpu_Seconds();
  for (int n = 0; n < cpu_frames; ++n) draw();
  const double cpu_ms = (Thread_Cpu_Seconds() - cpu_start) * 1000.0 / cpu_frames;
  Gl_Bind([](const char* name) { return Desktop().Gl_Proc_Address(name); });
  return cpu_ms;
}

// The frame and its limit measured in turns, so that a change in the
// machine's load touches both; the best run of each counts.
std::pair<double, double> Frame_And_Limit_Ms(const std::function<void()>& frame, const std::function<void()>& limit,
                                             int frames) {
  double best_frame = 1e9, best_limit = 1e9;
  for (int run = 0; run < Runs; ++run) {
    best_frame = std::min(best_frame, Ms_Per_Frame(frame, frames));
    best_limit = std::min(best_limit, Ms_Per_Frame(limit, frames));
  }
  return {best_frame, best_limit};
}

// This process's processor time so far (the GL driver's threads included).
double Own_Cpu_Seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Wall and processor time per frame; the processor time is the whole
// process's (the GL driver's threads included), as atunnel's is read.
struct Frame_Cost {
  double Ms = 1e9, Cpu_Ms = 1e9;
};

Frame_Cost Cost_Per_Frame(const std::function<void()>& draw, int frames) {
  auto& s = All;
  for (int n = 0; n < 3; ++n) {
    draw();
    Desktop().Gl_Swap_Buffers(s.GL_Window);
  }
  Gl.Finish();
  const double start = Seconds_Now(), cpu_start = Own_Cpu_Seconds();
  for (int n = 0; n < frames; ++n) {
    draw();
    Desktop().Gl_Swap_Buffers(s.GL_Window);
  }
  Gl.Finish();
  return {(Seconds_Now() - start) * 1000.0 / frames, (Own_Cpu_Seconds() - cpu_start) * 1000.0 / frames};
}

// atunnel in a window of the whole screen of `x`, over `seconds` once it
// has shown its first frames: its wall and processor time per frame and
// its frames per second; none (a line on stderr) when it failed.
std::optional<Frame_Cost> Atunnel_Cost(const Xvfb_Server& x, double seconds, const std::string& shader_cache,
                                       double* fps) {
  const std::vector<Atunnel_Figures> figures =
      Run_Atunnels(x, {{0, 0, x.Width(), x.Height()}}, seconds, shader_cache, "frame_bench");
  if (figures.size() != 1 || figures[0].Fps <= 0) return std::nullopt;
  *fps = figures[0].Fps;
  return Frame_Cost{1000.0 / figures[0].Fps, 1000.0 * figures[0].Cpu_Per_Second / figures[0].Fps};
}

// The show's heavier frames (the intro's star-burst disc, the jump gate's
// flight, the sprite cloud) beside the plain style-1 frame and beside
// atunnel drawn in a window of the same size, in turns: each round every
// frame kind and then atunnel; the best round of each counts.
void Compare_With_Plain_And_Atunnel(const Xvfb_Server& x, int frames, const std::function<void()>& frame,
                                    uint32_t star_burst) {
  auto& s = All;
  constexpr int Rounds = 3;
  constexpr double Atunnel_Seconds = 3;
  const bool atunnel = access(Atunnel_Program, X_OK) == 0;
  struct Show_Frame {
    const char* Name;
    std::function<void()> Set_State;  // from the plain style-1 frame on
    std::function<void()> Step;       // before each frame
  };
  const auto plain = [&s] {
    s.Blob_Show_Blob = s.Blob_Show_Tentacles = s.Blob_Show_Both = s.Blob_Show_Cloud = False32;
    s.UFO_Flying = s.Jump_Gate_On = False32;
    s.Intro_Finished = True32;
    s.Tunnel_Tinted = False32;
  };
  const Show_Frame kinds[] = {
      {"plain style 1", [] {}, [] {}},
      // Half-way through the intro: the tunnel tinted as it fades in.
      {"intro (star burst)",
       [&s, star_burst] {
         s.Intro_Finished = False32;
         s.StarBurst_Texture = star_burst;
         s.StarBurst_Color_R = 128, s.StarBurst_Color_G = 160, s.StarBurst_Color_B = 255;
         s.Tunnel_Tinted = True32;
         s.Tunnel_Color_R = s.Tunnel_Color_G = s.Tunnel_Color_B = 128;
       },
       [] {}},
      // The whole flight, from behind the viewer to its end, in the frames
      // of one turn; the lights pulse as the show's timer makes them.
      {"gate flight",
       [&s] {
         s.Jump_Gate_On = True32;
         s.JG_Alpha = 1;
         s.JG_Pos = 0;
       },
       [&s, frames] {
         s.JG_Pos += 4.0f / static_cast<float>(frames + 3);
         if (s.JG_Pos > 4) s.JG_Pos = 0;
         s.JG_Pulse += 0.02f;
         if (s.JG_Pulse > 2) s.JG_Pulse = 0;
       }},
      {"sprite cloud", [&s] { s.Blob_Show_Cloud = True32; }, [] {}},
  };
  constexpr size_t Kinds = std::size(kinds);
  std::array<Frame_Cost, Kinds> best{};
  Frame_Cost best_atunnel;
  double atunnel_fps = 0;
  Temp_Folder shader_cache;
  std::printf("\n%dx%d: the show's heavier frames beside the plain style-1 frame and beside XScreenSaver's atunnel\n"
              "(one %dx%d window of its own on the same X server, default options, its frames counted over %.0f s);\n"
              "%d rounds in turns, the best of each; processor time of the whole process, the GL driver's threads\n"
              "included. Load average %s at the start\n",
              x.Width(), x.Height(), x.Width(), x.Height(), Atunnel_Seconds, Rounds, Bench_Load().c_str());
  for (int round = 0; round < Rounds; ++round) {
    for (size_t k = 0; k < Kinds; ++k) {
      plain();
      kinds[k].Set_State();
      const Frame_Cost cost = Cost_Per_Frame(
          [&frame, &kinds, k] {
            kinds[k].Step();
            frame();
          },
          frames);
      best[k].Ms = std::min(best[k].Ms, cost.Ms);
      best[k].Cpu_Ms = std::min(best[k].Cpu_Ms, cost.Cpu_Ms);
    }
    plain();
    if (atunnel) {
      double fps = 0;
      if (const auto cost = Atunnel_Cost(x, Atunnel_Seconds, shader_cache.Path(), &fps)) {
        if (cost->Cpu_Ms < best_atunnel.Cpu_Ms) atunnel_fps = fps;
        best_atunnel.Ms = std::min(best_atunnel.Ms, cost->Ms);
        best_atunnel.Cpu_Ms = std::min(best_atunnel.Cpu_Ms, cost->Cpu_Ms);
      }
    }
    std::printf("  round %d done, load average %s\n", round + 1, Bench_Load().c_str());
  }
  const bool have_atunnel = best_atunnel.Cpu_Ms < 1e9;
  std::printf("%-20s %10s %12s %10s %14s\n", "frame", "ms/frame", "cpu ms/frame", "of plain", "cpu of atunnel");
  for (size_t k = 0; k < Kinds; ++k) {
    char of_atunnel[32] = "-";
    if (have_atunnel) std::snprintf(of_atunnel, sizeof of_atunnel, "%.2f", best[k].Cpu_Ms / best_atunnel.Cpu_Ms);
    std::printf("%-20s %10.2f %12.2f %10.2f %14s\n", kinds[k].Name, best[k].Ms, best[k].Cpu_Ms,
                best[k].Ms / best[0].Ms, of_atunnel);
  }
  if (have_atunnel)
    std::printf("%-20s %10.2f %12.2f %10s %14s   (%.1f fps; its frame time includes its own pause)\n", "atunnel",
                best_atunnel.Ms, best_atunnel.Cpu_Ms, "", "1.00", atunnel_fps);
  else
    std::printf("atunnel: %s\n", atunnel ? "it failed (see stderr)"
                                          : "not installed (install xscreensaver-gl to see it beside glowsaver)");
  std::printf("load average %s at the end\n", Bench_Load().c_str());
}

void Run_Size(int width, int height, int frames, const Resource_Module& library, bool all_sections) {
  Xvfb_Server x(width, height);
  setenv("DISPLAY", x.Display_Name().c_str(), 1);
  static int argc = 1;
  static char arg0[] = "frame_bench";
  static char* argv[] = {arg0, nullptr};
  Desktop_Use(Make_Qt_Display(argc, argv, "Quenloth ScreenSaver"));
  Reset_All_Variables();
  Host = Host_State{};
  auto& s = All;
  s.Run_Mode_Fullscreen = True32;
  s.Desktop_Bpp = 24;
  s.View_Width = width;
  s.View_Height = height;
  s.GL_Window = Create_Fullscreen_Window(width, height);
  if (!s.GL_Window || !Setup_Pixel_Format(width, height)) {
    std::printf("%dx%d: no GL window\n", width, height);
    Desktop_Use(nullptr);
    return;
  }
  Desktop().Show_Window(s.GL_Window, true);
  Gl.ClearColor(0, 0, 0, 1);
  Gl.ClearDepth(1.0);
  Gl.Enable(GL_DEPTH_TEST);
  Gl.DepthFunc(GL_LESS);
  Gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  Random_Set_State(11);
  Build_Tunnel_Grids();
  s.Background_Texture = Skin_Texture(library, "BCKGRND");
  const uint32_t skin_a = Skin_Texture(library, "Texx_01");
  const uint32_t skin_b = Skin_Texture(library, "Texx_02");
  s.Tunnel_Texture_A = skin_a;
  s.Tunnel_Texture_B = skin_b;
  const uint32_t star_burst = Picture_Texture(library, "Starburst_01");
  // The overlays' pictures, and the alpha test the texts rely on.
  s.Font_Texture = Font_Strip_Texture(library);
  s.Help_Panel_Texture = Help_Panel_Picture_Texture(library);
  if (!s.Font_Texture || !s.Help_Panel_Texture)
    std::printf("%dx%d: no font strip or help panel picture\n", width, height);
  Gl.AlphaFunc(GL_GREATER, 0.9f);

  const auto frame = [&s] {
    s.Tunnel_Phase += 0.7f;
    s.Anim_Clock_Ms += 16;
    Compose_Frame();
  };
  const auto limit_frame = [&s](const std::function<void()>& layers) {
    return [&s, layers] {
      s.Tunnel_Phase += 0.7f;
      Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      Gl.LoadIdentity();
      layers();
    };
  };
  if (all_sections) {
    std::printf("\n%dx%d, %d frames per run, best of %d runs each, frame and limit in turns\n", width, height, frames, Runs);
    std::printf("%-18s %8s %10s %10s %8s %14s\n", "frame", "fps", "ms/frame", "limit ms", "ratio", "cpu ms (ours)");
    for (const Frame_Kind& kind : Frame_Kinds(skin_a, skin_b, star_burst)) {
      kind.Set_State();
      const auto [ms, limit] = Frame_And_Limit_Ms(frame, limit_frame(kind.Draw_Limit), frames);
      // Our own processor time: the same frame with every GL entry a stub.
      const double cpu_ms = Cpu_Ms_Per_Frame(frame);
      std::printf("%-18s %8.1f %10.2f %10.2f %8.2f %14.3f\n", kind.Name, 1000.0 / ms, ms, limit, ms / limit, cpu_ms);
    }

    // The overlays over the style-1 frame, against the same frame without them.
    Frame_Kinds(skin_a, skin_b, star_burst).front().Set_State();
    std::printf("\nstyle 1 with the text overlays where their slides leave them, against style 1 without them\n"
                "(in turns, best of %d runs each): the frame-rate line and the clock with the date, then also\n"
                "the help panel with its resolution and frame-rate lines\n",
                Runs);
    std::printf("%-18s %8s %10s %10s %8s %14s %14s\n", "frame", "fps", "ms/frame", "without ms", "ratio",
                "cpu ms (ours)", "cpu ms without");
    const auto without_overlays = [&frame] {
      Show_Overlays(false);
      frame();
    };
    const double without_cpu = Cpu_Ms_Per_Frame(without_overlays);
    for (bool panel : {false, true}) {
      const auto with_overlays = [&frame, panel] {
        Show_Overlays(true, panel);
        frame();
      };
      const auto [with_ms, without_ms] = Frame_And_Limit_Ms(with_overlays, without_overlays, frames);
      const double with_cpu = Cpu_Ms_Per_Frame(with_overlays);
      std::printf("%-18s %8.1f %10.2f %10.2f %8.2f %14.3f %14.3f\n", panel ? "+ texts and panel" : "+ texts",
                  1000.0 / with_ms, with_ms, without_ms, with_ms / without_ms, with_cpu, without_cpu);
    }
  }
  Show_Overlays(false);

  // The objects over the style-1 frame, against style 1 without them.
  Set_Scene_Lighting();
  Lighting_Off();
  Build_Blob_Meshes();
  Build_UFO_Lists();
  Build_Jump_Gate_List();
  // The cloud's shapes from the library, as the loader writes them.
  Write_Shape_Files(library, Shape_File_Path(1), Shape_File_Path(2));
  Load_Morph_Objects();
  s.Morph_Rotate = True32;
  s.Blob_Textures[0] = Skin_Texture(library, "BlobPlasmaTex_01");
  s.StarBurst_Frame_Textures[0] = Skin_Texture(library, "Starburst_15");
  s.UFO_Texture = Skin_Texture(library, "ufo_texx_01");
  s.Blob_Tex_Index = s.Tentacle_Tex_Index = s.StarBurst_Frame = 1;
  const auto no_objects = [&s] {
    s.Blob_Show_Blob = s.Blob_Show_Tentacles = s.Blob_Show_Both = s.Blob_Show_Cloud = False32;
    s.UFO_Flying = s.Jump_Gate_On = False32;
  };
  struct Object_Kind {
    const char* Name;
    std::function<void()> Set_State;
  };
  const Object_Kind objects[] = {
      {"+ blob", [&s] { s.Blob_Show_Blob = True32; }},
      {"+ tentacles", [&s] { s.Blob_Show_Tentacles = True32; }},
      {"+ blob, tentacles", [&s] { s.Blob_Show_Both = True32; }},
      {"+ sprite cloud", [&s] { s.Blob_Show_Cloud = True32; }},
      {"+ UFO 1", [&s] { s.UFO_Flying = True32, s.Current_UFO_Model = 1; }},
      {"+ UFO 2", [&s] { s.UFO_Flying = True32, s.Current_UFO_Model = 2; }},
      {"+ UFO 3", [&s] { s.UFO_Flying = True32, s.Current_UFO_Model = 3; }},
      {"+ UFO 4", [&s] { s.UFO_Flying = True32, s.Current_UFO_Model = 4; }},
      {"+ jump gate", [&s] { s.Jump_Gate_On = True32, s.JG_Pos = 2, s.JG_Alpha = 1; }},
      {"+ gate arriving", [&s] { s.Jump_Gate_On = True32, s.JG_Pos = 0.5f, s.JG_Alpha = 1; }},
  };
  s.Blob_Scale = 1.0f;
  s.Blob_Amplitude = 0.3f;
  s.Blob_Side = -1;
  if (all_sections) {
    std::printf("\nstyle 1 with one object of the show, against style 1 without it (in turns, best of %d runs each);\n"
                "the blob group grown (scale 1, wobble 0.3), the UFO resting at its depth, the gate 1 unit ahead\n"
                "(arriving: half a unit behind the viewer, its lights from behind the viewer into the view)\n",
                Runs);
    std::printf("%-18s %8s %10s %10s %8s %14s %14s\n", "frame", "fps", "ms/frame", "without ms", "ratio",
                "cpu ms (ours)", "cpu ms without");
    no_objects();
    const double plain_cpu = Cpu_Ms_Per_Frame(frame);
    for (const Object_Kind& object : objects) {
      const auto with_object = [&frame, &no_objects, &object] {
        no_objects();
        object.Set_State();
        frame();
      };
      const auto without_object = [&frame, &no_objects] {
        no_objects();
        frame();
      };
      const auto [with_ms, without_ms] = Frame_And_Limit_Ms(with_object, without_object, frames);
      const double with_cpu = Cpu_Ms_Per_Frame(with_object);
      std::printf("%-18s %8.1f %10.2f %10.2f %8.2f %14.3f %14.3f\n", object.Name, 1000.0 / with_ms, with_ms, without_ms,
                  with_ms / without_ms, with_cpu, plain_cpu);
    }
  }
  no_objects();
  Compare_With_Plain_And_Atunnel(x, frames, frame, star_burst);
  Free_Morph_Objects();
  Remove_Process_Temp_Folder();
  Shutdown_GL();
  Desktop_Use(nullptr);
}

} // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  // "atunnel": only the heavier frames beside the plain one and atunnel.
  const bool all_sections = argc <= 2 || std::string(argv[2]) != "atunnel";
  setenv("GLOWSAVER_TREE", GLOWSAVER_TREE_DEFAULT, 0); // the build's tree unless one is named
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  std::string error;
  auto library = Resource_Module::Open(Tree_Folder() + "/Plugins/ServiceFullSet.bioTarvik", &error);
  if (!library) {
    std::printf("no resource library: %s\n", error.c_str());
    return 1;
  }
  std::printf("frame cost, llvmpipe under Xvfb; limit = the same layers drawn plainly\n");
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) Run_Size(w, h, frames, *library, all_sections);
  return 0;
}
