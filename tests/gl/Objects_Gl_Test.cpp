// The show's objects drawn on a real context (Mesa llvmpipe under an Xvfb of
// the suite's own), each alone on black, as the frame draws them: every UFO
// model as a flat, wide saucer below the centre; the jump gate as a ring
// around an open centre with its red runway lights, whose lamps and halos
// fade with it and whose halos cover their lamps at a pulse of 0; the blob
// group's kinds on the side of the screen the show chose. A UFO and the gate
// look the same whatever layer the frame drew before them. Each picture is
// also left in the build folder (objects-actual/) to be looked at.
#include <gtest/gtest.h>

#include "Gl_Test_Support.h"
#include "Overlays_Slid_In.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/objects/Blob_Unit.h"
#include "glowsaver/objects/Morphing_3D_obj.h"
#include "glowsaver/objects/UFO_Unit.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/render/Overlays_Unit.h"
#include "glowsaver/render/Tunnel_Unit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_GL.h"

#include <QImage>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int Width = 320, Height = 240;
// A pixel is lit when one of its channels is above this level.
constexpr int Lit_Level = 24;

// A name fit for a file: letters and digits kept, everything else '-'.
std::string File_Name_Of(std::string_view name) {
  std::string out;
  for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return out;
}

struct Lit_Box {
  int Left = Width, Top = Height, Right = -1, Bottom = -1;
  long Count = 0;
  int W() const { return Right - Left + 1; }
  int H() const { return Bottom - Top + 1; }
  double Centre_X() const { return (Left + Right) / 2.0; }
  double Centre_Y() const { return (Top + Bottom) / 2.0; }
};

class Objects_Gl : public Gl_Display_Test {
 protected:
  static void SetUpTestSuite() { Start_Display(Width, Height); }
  static void TearDownTestSuite() { Stop_Display(); }
  void SetUp() override {
    ASSERT_TRUE(Have_Qt_Display());
    ASSERT_TRUE(Open_Offscreen_Scene(Width, Height));
    Random_Set_State(11);
    // The scene's start state, as the scene set-up leaves it.
    Gl.ClearColor(0, 0, 0, 1);
    Gl.ClearDepth(1.0);
    Gl.Enable(GL_DEPTH_TEST);
    Gl.DepthFunc(GL_LESS);
    Gl.Enable(GL_TEXTURE_2D);
    Gl.AlphaFunc(GL_GREATER, 0.9f);
    Set_Scene_Lighting();
    Lighting_Off();
    Skin = Plasma_Texture();
    All.Tunnel_Texture_A = All.Tunnel_Texture_B = Skin;
    All.Background_Texture = All.StarBurst_Texture = All.Font_Texture = All.Help_Panel_Texture = Skin;
    Tunnel() = Tunnel_Geometry{};
    Build_Tunnel_Grids();
    All.UFO_Texture = Skin;
    All.Blob_Textures[0] = Skin;
    All.Blob_Tex_Index = All.Tentacle_Tex_Index = 1;
    Reset_UFO_State();
    Build_UFO_Lists();
    Build_Jump_Gate_List();
    Build_Blob_Meshes();
    // The cloud's shapes: a ring of 400 points and a line of as many.
    std::ofstream ring(Shape_File_Path(1)), line(Shape_File_Path(2));
    ring << "// ring\n400\n";
    line << "400\n";
    for (int i = 0; i < 400; ++i) {
      ring << 1.6 * std::cos(i * 0.0157) << ' ' << 1.6 * std::sin(i * 0.0157) << " 0.5\n";
      line << (i - 200) / 200.0 << " 0.6 0.4\n";
    }
    ring.close();
    line.close();
    Load_Morph_Objects();
    All.StarBurst_Frame_Textures[0] = Skin;
    All.StarBurst_Frame = 1;
  }
  void TearDown() override {
    Free_Morph_Objects();
    Remove_Process_Temp_Folder();
    Shutdown_GL();
  }

  // A colourful 64x64 skin: bands of hue crossing each other.
  static uint32_t Plasma_Texture() {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const double a = x / 64.0 * 6.2832, b = y / 64.0 * 6.2832;
        pixels.push_back(static_cast<uint8_t>(128 + 127 * std::sin(a + b)));
        pixels.push_back(static_cast<uint8_t>(128 + 127 * std::sin(2 * a - b + 2)));
        pixels.push_back(static_cast<uint8_t>(128 + 127 * std::cos(a - 2 * b)));
        pixels.push_back(255);
      }
    return Create_Texture(64, 64, GL_RGBA, pixels.data());
  }

  // Clears, runs `draw`, reads the frame back and leaves it as `name`.png.
  QImage Frame(const std::string& name, const std::function<void()>& draw) { return Frame_After(name, {}, draw); }
  // Runs `before` (a layer the frame draws earlier), then clears the picture
  // it drew but not the GL state it left, and goes on as Frame.
  QImage Frame_After(const std::string& name, const std::function<void()>& before, const std::function<void()>& draw) {
    if (before) {
      Gl.LoadIdentity();
      before();
    }
    Gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Gl.LoadIdentity();
    draw();
    EXPECT_EQ(Gl.GetError(), static_cast<GLenum>(GL_NO_ERROR)) << name;
    Pixel_Picture shot;
    EXPECT_TRUE(Desktop().Gl_Read_Back_Buffer(All.GL_Window, shot));
    QImage image(Width, Height, QImage::Format_RGB888);
    for (int y = 0; y < shot.Height && y < Height; ++y)
      for (int x = 0; x < shot.Width && x < Width; ++x) {
        const uint8_t* p =
            &shot.Pixels[static_cast<size_t>(y) * shot.Row_Bytes() + static_cast<size_t>(x) * shot.Bytes_Per_Pixel()];
        image.setPixel(x, y, qRgb(p[2], p[1], p[0]));
      }
    std::filesystem::create_directories(GLOWSAVER_ACTUAL_DIR);
    image.save(QString::fromStdString(std::string(GLOWSAVER_ACTUAL_DIR) + "/" + name + ".png"));
    return image;
  }
  static Lit_Box Lit(const QImage& image) {
    Lit_Box box;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) <= Lit_Level) continue;
        box.Left = std::min(box.Left, x), box.Right = std::max(box.Right, x);
        box.Top = std::min(box.Top, y), box.Bottom = std::max(box.Bottom, y);
        ++box.Count;
      }
    return box;
  }
  // How many pixels are lit in this colour family.
  template <class Is>
  static long Count(const QImage& image, Is is) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += is(image.pixel(x, y)) ? 1 : 0;
    return n;
  }
  static bool Red_Lamp(QRgb p) { return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 90; }
  static bool Yellow_Halo(QRgb p) { return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 110; }
  // A skin of one colour.
  static uint32_t Plain_Texture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels;
    for (int n = 0; n < 8 * 8; ++n) pixels.insert(pixels.end(), {r, g, b, 255});
    return Create_Texture(8, 8, GL_RGBA, pixels.data());
  }
  // The gate where it begins to fade, its lights at `pulse`.
  static void Place_Gate(float alpha, float pulse) {
    All.Jump_Gate_On = True32;
    All.JG_Pos = 4;
    All.JG_Alpha = alpha;
    All.JG_Pulse = pulse;
  }
  uint32_t Skin = 0;
};

TEST_F(Objects_Gl, Each_UFO_Model_Is_A_Wide_Flat_Saucer_Below_The_Centre) {
  for (uint8_t model = 1; model <= 4; ++model) {
    SCOPED_TRACE(model);
    All.Current_UFO_Model = model;
    All.UFO_Flying = True32;
    All.Tunnel_Phase = 0;  // no sway: the saucer in the middle
    UFO().UFO_Z = -2.5f;   // where a flight settles
    const QImage image = Frame("ufo-" + std::to_string(model), [] { Draw_UFO(); });
    const Lit_Box box = Lit(image);
    ASSERT_GT(box.Count, 800) << "hardly anything drawn";
    EXPECT_NEAR(box.Centre_X(), Width / 2.0, 6);
    EXPECT_GT(box.Centre_Y(), Height / 2.0 + 20);  // 0.7 below the eye's level
    EXPECT_GT(box.W(), 1.8 * box.H()) << "not a flat saucer: " << box.W() << "x" << box.H();
    EXPECT_LT(box.W(), Width * 0.8);
  }
}

TEST_F(Objects_Gl, The_Gate_Is_A_Ring_Around_An_Open_Centre_With_Red_Runway_Lights) {
  All.Jump_Gate_On = True32;
  All.JG_Pos = 4;  // centred at z = -3, where it begins to fade
  All.JG_Alpha = 1;
  All.JG_Pulse = 1.9f;  // the halo almost gone: the lamps show red
  const QImage image = Frame("gate", [] { Draw_Jump_Gate(); });
  const Lit_Box box = Lit(image);
  ASSERT_GT(box.Count, 2000);
  EXPECT_NEAR(box.Centre_X(), Width / 2.0, 8);
  EXPECT_NEAR(box.Centre_Y(), Height / 2.0, 8);
  // The centre stays open: the tunnel is seen through the gate.
  long open = 0;
  for (int y = Height / 2 - 8; y < Height / 2 + 8; ++y)
    for (int x = Width / 2 - 8; x < Width / 2 + 8; ++x) {
      const QRgb p = image.pixel(x, y);
      open += std::max({qRed(p), qGreen(p), qBlue(p)}) <= Lit_Level ? 1 : 0;
    }
  EXPECT_GT(open, 16 * 16 * 9 / 10);
  // Red lamps inside yellow halos.
  long red = 0;
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      const QRgb p = image.pixel(x, y);
      red += qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 90 ? 1 : 0;
    }
  EXPECT_GT(red, 20);
}

TEST_F(Objects_Gl, Lamps_And_Halos_Fade_With_The_Gate) {
  All.Tunnel_Texture_A = Plain_Texture(0, 0, 255);  // a blue gate: neither red nor yellow
  // Faded out (and the last frames before the gate is switched off, where its
  // opacity has just passed 0): nothing of the gate is left, whatever the
  // pulse.
  for (const float alpha : {0.0f, -0.004f})
    for (const float pulse : {0.0f, 0.5f, 1.0f, 1.5f}) {
      SCOPED_TRACE("opacity " + std::to_string(alpha) + ", pulse " + std::to_string(pulse));
      Place_Gate(alpha, pulse);
      const QImage image = Frame("gate-faded", [] { Draw_Jump_Gate(); });
      EXPECT_EQ(Count(image, Yellow_Halo), 0) << "halo pixels after the gate has faded";
      EXPECT_EQ(Lit(image).Count, 0) << "lit pixels after the gate has faded";
    }
  // Half faded: the halos' yellow is about half as strong as at full opacity.
  const auto yellow = [](const QImage& image) {
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        sum += std::max(0, std::min(qRed(p), qGreen(p)) - qBlue(p));
      }
    return sum;
  };
  Place_Gate(1, 0.5f);
  const double full = yellow(Frame("gate-full", [] { Draw_Jump_Gate(); }));
  Place_Gate(0.5f, 0.5f);
  const double half = yellow(Frame("gate-half", [] { Draw_Jump_Gate(); }));
  ASSERT_GT(full, 200 * 150);
  EXPECT_NEAR(half / full, 0.5, 0.15) << "the halos' yellow on a half-faded gate against a whole one";
}

TEST_F(Objects_Gl, At_A_Pulse_Of_0_Every_Halo_Covers_Its_Lamp) {
  // At a pulse of 0 the halo is opaque and would be the lamp's own sphere;
  // it stays in front of its lamp, as one step of the pulse later: every
  // lamp yellow, none red, none speckled.
  All.Tunnel_Texture_A = Plain_Texture(0, 0, 255);  // a blue gate: neither red nor yellow
  Place_Gate(1, 0);
  const QImage zero = Frame("gate-pulse-0", [] { Draw_Jump_Gate(); });
  Place_Gate(1, 0.02f);
  const QImage next = Frame("gate-pulse-0.02", [] { Draw_Jump_Gate(); });
  const long yellow = Count(next, Yellow_Halo);
  ASSERT_GT(yellow, 200);
  EXPECT_EQ(Count(next, Red_Lamp), 0);
  EXPECT_EQ(Count(zero, Red_Lamp), 0) << "lamp pixels in front of their halos";
  EXPECT_NEAR(static_cast<double>(Count(zero, Yellow_Halo)), static_cast<double>(yellow), yellow * 0.05);
}

// A UFO (each model, opaque, additive, leaving) and the gate are drawn after
// every layer the frame can draw before them, and look exactly as when drawn
// alone in the scene's start state: each sets the colour and the GL state its
// own drawing needs (the sprite cloud leaves the depth test off and the
// colour of its last sprite, the particles and the star-burst their colours,
// the tunnel its dimming grey or its tint, a skin fade GL_LEQUAL).
TEST_F(Objects_Gl, A_Model_Looks_The_Same_Whatever_Layer_Was_Drawn_Before_It) {
  ASSERT_TRUE(Morph_Cloud_Available());
  struct Object {
    const char* Name;
    std::function<void()> Draw;
  };
  const auto ufo = [](uint8_t model, bool additive, bool leaving) {
    return [=] {
      All.Current_UFO_Model = model;
      All.UFO_Flying = True32;
      All.UFO_Leaving = To_Bool32(leaving);
      All.Tunnel_Phase = 20;
      UFO_State& u = UFO();
      u.UFO_Additive = additive;
      u.UFO_Z = -2.6f;
      u.UFO_Accel = u.UFO_Rise = 0;
      u.UFO_Alpha = 0.6f;
      Draw_UFO();
    };
  };
  const Object objects[] = {
      {"ufo-1", ufo(1, false, false)},
      {"ufo-2", ufo(2, false, false)},
      {"ufo-3", ufo(3, false, false)},
      {"ufo-4", ufo(4, false, false)},
      {"ufo-2-additive", ufo(2, true, false)},
      {"ufo-3-leaving", ufo(3, false, true)},
      {"gate",
       [] {
         Place_Gate(0.8f, 0.6f);
         Draw_Jump_Gate();
       }},
  };
  // The tunnel's flags for a layer: opaque, no tint, only the first style-1 skin.
  const auto tunnel = [](bool skin_idle, bool style_idle) {
    All.Skin_Blend_Idle = To_Bool32(skin_idle);
    All.Style_Blend_Idle = To_Bool32(style_idle);
    All.Tunnel_Tinted = False32;
    All.Draw_Style1_A = True32;
    All.Draw_Style1_B = All.Draw_Style2_A = All.Draw_Style2_B = False32;
    All.Blend_Alpha = 0.4f;
  };
  const auto blob = [](bool body, bool cloud, bool tentacles) {
    All.Blob_Show_Blob = To_Bool32(body);
    All.Blob_Show_Cloud = To_Bool32(cloud);
    All.Blob_Show_Tentacles = To_Bool32(tentacles);
    All.Blob_Scale = 0.9f;
    All.Anim_Clock_Ms = 5000;
  };
  const Object layers[] = {
      {"background", [] { Draw_Background(); }},
      {"tube, dimmed at its end",
       [&] {
         tunnel(true, true);
         Draw_Tunnel();
       }},
      {"tinted tube",
       [&] {
         tunnel(true, true);
         All.Tunnel_Tinted = True32;
         All.Tunnel_Color_R = 255, All.Tunnel_Color_G = 40, All.Tunnel_Color_B = 0;
         Draw_Tunnel();
       }},
      {"whirlpool, dimmed to 0.3 at its end",
       [&] {
         tunnel(true, true);
         All.Draw_Style1_A = False32;
         All.Draw_Style2_A = True32;
         Draw_Tunnel();
       }},
      {"skin cross-fade",
       [&] {
         tunnel(false, true);
         All.Draw_Style1_B = True32;
         Draw_Tunnel();
       }},
      {"star-burst disc",
       [] {
         All.StarBurst_Color_R = All.StarBurst_Color_G = 255, All.StarBurst_Color_B = 0;
         Draw_StarBurst_Disc();
       }},
      {"blob",
       [&] {
         blob(true, false, false);
         Draw_Blob_Group(1);
       }},
      {"sprite cloud",
       [&] {
         blob(false, true, false);
         Draw_Blob_Group(1);
       }},
      {"tentacles",
       [&] {
         blob(false, false, true);
         Draw_Blob_Group(2);
       }},
      {"particle burst",
       [] {
         All.Particle_Color_R = 0, All.Particle_Color_G = 255, All.Particle_Color_B = 60;
         All.Particle_Spacing = 1;
         All.Particle_Z = 60;
         Draw_Particles();
       }},
      {"additive UFO", ufo(1, true, false)},
      {"leaving UFO", ufo(1, false, true)},
      {"jump gate", objects[6].Draw},
      {"overlays with the help panel",
       [] {
         All.Intro_Finished = True32;
         Show_Overlays_Slid_In(true);
         Draw_Overlays();
         Show_Overlays_Slid_In(false);
       }},
  };
  for (const Object& object : objects) {
    SCOPED_TRACE(object.Name);
    const QImage alone = Frame(object.Name, object.Draw);
    ASSERT_GT(Lit(alone).Count, 800) << "hardly anything drawn";
    for (const Object& layer : layers) {
      SCOPED_TRACE(std::string("after the ") + layer.Name);
      const QImage after =
          Frame_After(std::string(object.Name) + "-after-" + File_Name_Of(layer.Name), layer.Draw, object.Draw);
      long differ = 0;
      for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) differ += after.pixel(x, y) != alone.pixel(x, y) ? 1 : 0;
      EXPECT_EQ(differ, 0) << "pixels that differ from the model drawn alone";
    }
  }
}

TEST_F(Objects_Gl, The_Blob_Group_Sits_On_The_Side_The_Show_Chose) {
  struct Case {
    const char* Name;
    int Kind;
    int Side;
  };
  ASSERT_TRUE(Morph_Cloud_Available());
  for (const Case c : {Case{"blob", 1, -1}, Case{"tentacles", 2, 1}, Case{"both", 3, -1}, Case{"cloud", 4, 1}}) {
    SCOPED_TRACE(c.Name);
    All.Blob_Show_Cloud = To_Bool32(c.Kind == 4);
    All.Morph_Rotate = False32;
    All.Blob_Show_Blob = To_Bool32(c.Kind == 1);
    All.Blob_Show_Tentacles = To_Bool32(c.Kind == 2);
    All.Blob_Show_Both = To_Bool32(c.Kind == 3);
    All.Blob_Scale = 0.9f;
    All.Blob_Amplitude = 0.3f;
    All.Blob_Side = c.Side;
    All.Anim_Clock_Ms = 5000;
    static int kind = 0;
    kind = c.Kind == 4 ? 1 : c.Kind;  // the cloud is drawn in the body's place
    const QImage image = Frame(std::string("blob-group-") + c.Name, [] { Draw_Blob_Group(kind); });
    const Lit_Box box = Lit(image);
    ASSERT_GT(box.Count, c.Kind == 4 ? 600 : 1500);  // the cloud is a ring of sprites
    if (c.Side < 0)
      EXPECT_LT(box.Centre_X(), Width / 2.0 - 20);
    else
      EXPECT_GT(box.Centre_X(), Width / 2.0 + 20);
  }
}

}  // namespace
