// The object events and the motion of the solid models: a blob show's
// growth, kinds and texture indexes; the particle burst's colour and its
// travel under a second P; a UFO flight from start to its fade's end and
// the next flight's model; the UFO's resting depth; the gate's path and its
// fade, never shown again.
#include "glowsaver/director/FullTimersUnit.h"
#include "glowsaver/director/Object_Events_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/objects/Morphing_3D_obj.h"
#include "glowsaver/objects/UFO_Unit.h"
#include "glowsaver/render/Scene_Setup_Unit.h"
#include "platform/Platform_Clock.h"
#include "platform/Platform_GL.h"
#include "platform/Platform_Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class Object_Events : public ::testing::Test {
 protected:
  std::unique_ptr<TFULL_Timers_Form> F;

  void SetUp() override {
    Clock_Use_Virtual(10 * Timer_Grid_Period_Us);
    Messages_Reset();
    Reset_All_Variables();
    Reset_UFO_State();
    Random_Set_State(20261212);
    F = std::make_unique<TFULL_Timers_Form>();
    Install_Object_Event_Handlers(*F);
    All.Run_Mode_Fullscreen = True32;
    Morph().Cloud_Available = true;
  }
  void TearDown() override {
    Set_UFO_Flight_End_Handler(nullptr);
    F.reset();
    Messages_Reset();
    Reset_All_Variables();
    Reset_UFO_State();
    Morph().Cloud_Available = false;
    Clock_Use_Real();
  }
  // Ticks Blob_in_Timer until it switches itself off; the number of ticks.
  int Grow() {
    int ticks = 0;
    while (F->Blob_in_Timer.Enabled() && ticks < 10000) {
      Blob_in_Tick(*F);
      ++ticks;
    }
    return ticks;
  }
};

TEST_F(Object_Events, A_Blob_Show_Grows_To_1_2_Less_Its_Wobble_Rests_Twice_And_Shrinks_Out) {
  struct Case {
    float Amplitude;
    int Ticks;    // about 0.006 per tick from 0
    float Scale;  // just above 1.2 - amplitude
  };
  for (const Case c : {Case{0.3f, 151, 0.9f}, Case{0.05f, 192, 1.15f}}) {
    SCOPED_TRACE(c.Amplitude);
    All.Blob_Scale = 0;
    All.Blob_Amplitude = c.Amplitude;
    F->Blob_in_Timer.Set_Enabled(true);
    EXPECT_NEAR(Grow(), c.Ticks, 1);
    EXPECT_GT(All.Blob_Scale, c.Scale);
    EXPECT_LT(All.Blob_Scale, c.Scale + 0.0125f);
    EXPECT_TRUE(F->Blob_wait_Timer.Enabled());
    F->Blob_wait_Timer.Set_Enabled(false);
  }
  // A whole cloud show: two waits (the second longer than a blob's), then
  // out; no kind flag is left on and shows are allowed again.
  All.Blob_Scale = 0;
  All.Blob_Textures_Count = 20;
  All.Blob_Tex_Index = All.Tentacle_Tex_Index = 1;
  do {
    All.Blob_Show_Blob = All.Blob_Show_Both = All.Blob_Show_Tentacles = All.Blob_Show_Cloud = False32;
    All.Show_Alien_Objects = True32;
    Start_Blob_Show(*F);
  } while (!All.Blob_Show_Cloud);
  EXPECT_FALSE(All.Show_Alien_Objects);
  EXPECT_EQ(All.Blob_Amplitude, 0.3f);
  Grow();
  Blob_wait_Tick(*F);
  EXPECT_GE(F->Blob_wait_Timer.Interval(), 5000u);
  EXPECT_TRUE(F->Blob_wait_Timer.Enabled());
  Blob_wait_Tick(*F);
  EXPECT_FALSE(F->Blob_wait_Timer.Enabled());
  ASSERT_TRUE(F->Blob_out_Timer.Enabled());
  int out_ticks = 0;
  while (F->Blob_out_Timer.Enabled() && out_ticks < 1000) Blob_out_Tick(*F), ++out_ticks;
  EXPECT_NEAR(out_ticks, 152, 2);
  EXPECT_EQ(All.Blob_Scale, 0.0f);
  EXPECT_EQ(All.Blob_Wait_Count, 0);
  EXPECT_TRUE(All.Show_Alien_Objects);
  EXPECT_FALSE(All.Blob_Show_Blob || All.Blob_Show_Both || All.Blob_Show_Tentacles || All.Blob_Show_Cloud);
}

TEST_F(Object_Events, Each_Show_Picks_One_Kind_And_Steps_The_Texture_Indexes) {
  // Twenty pictures: the body steps forwards, the tentacles backwards, each
  // wrapping; one picture: both stay 1.
  for (const int count : {20, 1}) {
    SCOPED_TRACE(count);
    All.Blob_Textures_Count = static_cast<uint8_t>(count);
    All.Blob_Tex_Index = count;
    All.Tentacle_Tex_Index = 1;
    int kinds_seen[4] = {};
    for (int show = 0; show < 200; ++show) {
      All.Show_Alien_Objects = True32;
      Start_Blob_Show(*F);
      const int on = (All.Blob_Show_Blob ? 1 : 0) + (All.Blob_Show_Both ? 1 : 0) + (All.Blob_Show_Tentacles ? 1 : 0) +
                     (All.Blob_Show_Cloud ? 1 : 0);
      ASSERT_EQ(on, 1);
      kinds_seen[0] += All.Blob_Show_Blob ? 1 : 0;
      kinds_seen[1] += All.Blob_Show_Both ? 1 : 0;
      kinds_seen[2] += All.Blob_Show_Tentacles ? 1 : 0;
      kinds_seen[3] += All.Blob_Show_Cloud ? 1 : 0;
      ASSERT_TRUE(All.Blob_Side == 1 || All.Blob_Side == -1);
      ASSERT_GE(All.Blob_Amplitude, 0.05f);
      ASSERT_LE(All.Blob_Amplitude, 0.3f);
      if (count == 1) {
        ASSERT_EQ(All.Blob_Tex_Index, 1);
        ASSERT_EQ(All.Tentacle_Tex_Index, 1);
      }
    }
    for (int k : kinds_seen) EXPECT_GT(k, 10);
    if (count == 20) {
      EXPECT_EQ(All.Blob_Tex_Index, 200 % 20 == 0 ? 20 : 200 % 20);  // 200 steps from 20 come back to 20
      EXPECT_EQ(All.Tentacle_Tex_Index, 1);                          // and from 1 backwards to 1
    }
  }
}

TEST_F(Object_Events, Without_Usable_Cloud_Shapes_The_Cloud_Kind_Is_Left_Out) {
  Morph().Cloud_Available = false;
  for (int show = 0; show < 300; ++show) {
    Start_Blob_Show(*F);
    ASSERT_FALSE(All.Blob_Show_Cloud);
    ASSERT_TRUE(All.Blob_Show_Blob || All.Blob_Show_Both || All.Blob_Show_Tentacles);
  }
}

TEST_F(Object_Events, A_Particle_Burst_Is_Never_Dark_And_A_Second_P_Keeps_Its_Travel) {
  for (int burst = 0; burst < 2000; ++burst) {
    Start_Particle_Burst(*F);
    ASSERT_TRUE(All.Particle_Color_R >= 40 || All.Particle_Color_G >= 40 || All.Particle_Color_B >= 40);
    ASSERT_GE(All.Particle_Spacing, 5);
    ASSERT_LE(All.Particle_Spacing, 12);
    ASSERT_GE(All.StarBurst_Frame, 1);
    ASSERT_LE(All.StarBurst_Frame, All.StarBurst_Frames_Count);
  }
  All.Particle_Z = 0;
  All.Particles_On = True32;
  for (int t = 0; t < 200; ++t) ParticleZ_Tick(*F);
  const uint8_t old[4] = {All.Particle_Color_R, All.Particle_Color_G, All.Particle_Color_B, All.Particle_Spacing};
  Start_Particle_Burst(*F);  // P again
  EXPECT_EQ(All.Particle_Z, 200.0f);
  const uint8_t now[4] = {All.Particle_Color_R, All.Particle_Color_G, All.Particle_Color_B, All.Particle_Spacing};
  EXPECT_NE(std::vector<uint8_t>(old, old + 4), std::vector<uint8_t>(now, now + 4));
  int ticks = 200;
  while (F->ParticleZ_Timer.Enabled() && ticks < 1000) ParticleZ_Tick(*F), ++ticks;
  EXPECT_EQ(ticks, 502);  // a burst from 0 ends on its 502nd tick
  EXPECT_FALSE(All.Particles_On);
  EXPECT_EQ(All.Particle_Z, 0.0f);
  // Outside the full-screen run the particles always use the first frame.
  All.Run_Mode_Fullscreen = False32;
  All.StarBurst_Frame = 5;
  Start_Particle_Burst(*F);
  EXPECT_EQ(All.StarBurst_Frame, 1);
}

TEST_F(Object_Events, A_UFO_Flight_Leaves_Fades_Resets_And_Arms_The_Next_With_The_Next_Model) {
  All.Current_UFO_Model = 2;
  All.UFO_Textures = {11, 12, 13, 14, 15};
  All.Tunnel_Texture_A = 7;
  for (int flight = 1; flight <= 4; ++flight) {
    SCOPED_TRACE(flight);
    UFO_Start_Tick(*F);
    EXPECT_TRUE(All.UFO_Flying);
    EXPECT_GE(F->Timer_UFO_Change.Interval(), 15000u);
    EXPECT_LT(F->Timer_UFO_Change.Interval(), 60000u);
    for (int frame = 0; frame < 100; ++frame) Draw_UFO();
    UFO_Change_Tick(*F);
    EXPECT_FALSE(F->Timer_UFO_Change.Enabled());
    int frames = 0;
    while (All.UFO_Flying && frames < 1000) Draw_UFO(), ++frames;
    EXPECT_NEAR(frames, 99, 1);  // the opacity falls 0.01 a frame to 0.01
    EXPECT_FALSE(All.UFO_Leaving);
    EXPECT_EQ(UFO().UFO_Alpha, 1.0f);
    EXPECT_EQ(UFO().UFO_Accel, 0.0f);
    EXPECT_EQ(UFO().UFO_Rise, 0.0f);
    EXPECT_NEAR(UFO().UFO_Z, -1.005f, 1e-6);  // back at -1; the frame's recession still ran
    ASSERT_TRUE(F->Timer_UFO_START.Enabled());
    EXPECT_GE(F->Timer_UFO_START.Interval(), 5000u);
    EXPECT_LT(F->Timer_UFO_START.Interval(), 35000u);
    F->Timer_UFO_START.Set_Enabled(false);
    const uint32_t tex = All.UFO_Texture;
    EXPECT_TRUE(tex == 7 || (tex >= 11 && tex <= 15));
  }
  EXPECT_EQ(All.Current_UFO_Model, 2);  // four flights on, the fifth flies the first's model
}

TEST_F(Object_Events, A_UFO_That_Keeps_Flying_Settles_Just_Below_Minus_2_5) {
  All.UFO_Flying = True32;
  for (int frame = 0; frame < 2000; ++frame) Draw_UFO();
  const float settled = UFO().UFO_Z;
  EXPECT_LT(settled, -2.5f);
  EXPECT_GT(settled, -2.502f);
  Draw_UFO();
  EXPECT_EQ(UFO().UFO_Z, settled);
}

std::vector<float>* Gate_Depths = nullptr;

TEST_F(Object_Events, The_Gate_Flies_From_Z_1_To_Minus_3_Fades_Below_Zero_And_Is_Gone_For_The_Run) {
  const Gl_Functions saved = Gl;
  std::vector<float> depths;
  Gate_Depths = &depths;
  Gl.Translatef = [](GLfloat, GLfloat, GLfloat z) { Gate_Depths->push_back(z); };
  for (const float pos : {0.0f, 4.0f}) {
    All.JG_Pos = pos;
    depths.clear();
    Draw_Jump_Gate();
    ASSERT_FALSE(depths.empty());
    EXPECT_FLOAT_EQ(depths.front(), 1 - pos);
  }
  Gl = saved;
  // The timer's run: 800 ticks of approach, then the fade.
  All.JG_Pos = 0;
  All.JG_Alpha = 1;
  All.Jump_Gate_On = True32;
  F->JG_Step_Timer.Set_Enabled(true);
  float lowest_alpha = 1;
  int ticks = 0;
  while (F->JG_Step_Timer.Enabled() && ticks < 5000) {
    JG_Step_Tick(*F);
    ++ticks;
    lowest_alpha = std::min(lowest_alpha, All.JG_Alpha);
    ASSERT_GE(All.JG_Pulse, 0.0f);
    ASSERT_LE(All.JG_Pulse, 2.0f);
    if (ticks < 800) {
      ASSERT_EQ(All.JG_Alpha, 1.0f);  // 800 steps of 0.005 to reach 4 (float sums: 799 or 800)
    }
  }
  EXPECT_NEAR(ticks, 1002, 2);
  EXPECT_LT(lowest_alpha, 0.0f);
  EXPECT_FALSE(All.Jump_Gate_On);
  // A later show cycle switches it on again; the first tick switches it off.
  All.Jump_Gate_On = True32;
  F->JG_Step_Timer.Set_Enabled(true);
  JG_Step_Tick(*F);
  EXPECT_FALSE(All.Jump_Gate_On);
  EXPECT_FALSE(F->JG_Step_Timer.Enabled());
}

int Lists_Made = 0;

TEST_F(Object_Events, Scene_Set_Up_Builds_The_Models_Only_For_The_Full_Screen_Run) {
  const Gl_Functions saved = Gl;
  Gl.GenLists = [](GLsizei n) -> GLuint { return static_cast<GLuint>(Lists_Made += n); };
  for (const bool full_screen : {false, true}) {
    SCOPED_TRACE(full_screen);
    Lists_Made = 0;
    UFO() = UFO_State{};
    All.Run_Mode_Fullscreen = To_Bool32(full_screen);
    All.Run_Mode_Preview = To_Bool32(!full_screen);
    All.Use_Extra_Layer = True32;
    All.Jump_Gate_On = True32;
    All.UFO_Textures = {11, 12, 13, 14, 15};
    All.Tunnel_Texture_A = 7;
    Setup_Scene_Objects();
    EXPECT_EQ(Lists_Made, full_screen ? 5 : 0);
    EXPECT_EQ(UFO().UFO_Lists[3], full_screen ? 4u : 0u);
    EXPECT_EQ(UFO().Jump_Gate_List, full_screen ? 5u : 0u);
    EXPECT_EQ(bool(All.Jump_Gate_On), full_screen);
    EXPECT_EQ(bool(All.Use_Extra_Layer), full_screen);
    if (full_screen) {
      EXPECT_GE(UFO().JG_Light_Radius, 0.01f);
      EXPECT_LE(UFO().JG_Light_Radius, 0.04f + 1e-6f);
      EXPECT_TRUE(All.UFO_Texture == 7 || (All.UFO_Texture >= 11 && All.UFO_Texture <= 15));
    }
  }
  Gl = saved;
}

}  // namespace
