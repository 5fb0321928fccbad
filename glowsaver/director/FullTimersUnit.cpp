/*
 * Runs the tunnel show as a relay of timers on the form. Each waiting timer switches itself off,
 * prepares a step and enables a stepping timer. Each stepping timer moves one shared value in All
 * per tick until it reaches a bound, then switches itself off and arms the next wait, mostly
 * through Preset_Pause plus an extra delay. Start_Show leads through the intro fade to
 * Start_Cycles, which picks the entry by run mode. Set_New_texx_TimerTimer calls Start_Show again.
 * Step fields such as Drift_Turned, V_Coord_Step and Collapse_Step are shared between stages, so
 * each wait sets them before its timer starts.
 */
#include "glowsaver/director/FullTimersUnit.h"

#include "glowsaver/director/Object_Events_Unit.h"
#include "glowsaver/director/Overlay_Slides_Unit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Keys_Unit.h"
#include "glowsaver/host/Random_Unit.h"

#include <algorithm>
#include <cmath>

namespace {

// abs(Gauss(s)): the magnitude of a clamped normal draw, 0 .. s.
float Gauss_Abs(float s) { return std::fabs(Gauss_Clamped(s)); }

}  // namespace

// A negative interval becomes 0 instead of wrapping to a huge unsigned value: -5 gives 0, not
// 4294967291.
void Arm(Platform_Timer& timer, int32_t interval_ms) {
  timer.Set_Interval(static_cast<uint32_t>(std::max(interval_ms, 0)));
  timer.Set_Enabled(true);
}

// A nonzero setting is used as given. A setting of 0 stands for a random pause, RandInt(15000)
// plus 5000 ms, drawn anew on each call so every wait gets its own length.
int32_t Preset_Pause(int32_t milliseconds) { return milliseconds != 0 ? milliseconds : RandInt(15000) + 5000; }

// Does nothing while alien objects are off, so the stages can call it without testing.
void TFULL_Timers_Form::Blob_Show() {
  if (All.Show_Alien_Objects) Start_Blob_Show(*this);
}

// Particles_On is raised before the burst starts and is not lowered here.
void TFULL_Timers_Form::Particle_Burst() {
  All.Particles_On = True32;
  Start_Particle_Burst(*this);
}

// Example: with Presets_Change_Interval_Ms at 4000 and extra_ms 2000, the timer fires after 6000
// ms. With 0, the random pause is added to 2000.
void TFULL_Timers_Form::Arm_After_Pause(Platform_Timer& timer, int32_t extra_ms) {
  Arm(timer, Preset_Pause(All.Presets_Change_Interval_Ms) + extra_ms);
}

// ---- tunnel speed -------------------------------------------------------------

void TFULL_Timers_Form::Angle_Speed_TimerTimer() { All.Tunnel_Phase += All.Tunnel_Speed; }

// Steps the phase by Tunnel_Velocity, while Angle_Speed_TimerTimer follows Tunnel_Speed, which the
// presets and changers keep moving.
void TFULL_Timers_Form::Angle_by_TrackBarSpeed_TimerTimer() { All.Tunnel_Phase += All.Tunnel_Velocity; }

// Travel off stops both phase timers. Travel on enables just one, picked by Random_Velocities, and
// leaves the other's state alone.
void TFULL_Timers_Form::Set_Tunnel_Travel(bool travel) {
  if (!travel) {
    Angle_Speed_Timer.Set_Enabled(false);
    Angle_by_TrackBarSpeed_Timer.Set_Enabled(false);
  } else if (All.Random_Velocities) {
    Angle_Speed_Timer.Set_Enabled(true);
  } else {
    Angle_by_TrackBarSpeed_Timer.Set_Enabled(true);
  }
}

// ---- show cycle start -----------------------------------------------------------

void TFULL_Timers_Form::Start_Show() {
  auto& s = All;
  // While StarBurst_Blue_Fixed is set (RandInt(4) gave 3), the intro and the fade leave the blue
  // star-burst channel alone.
  StarBurst_Blue_Fixed = RandInt(4) == 3;
  if (s.Use_Extra_Layer) {
    // The star-burst intro hands over to the tint fade itself once green saturates.
    StarBurst_Intro_Timer.Set_Enabled(true);
  } else {
    // No disc: a short fade-in of the tint from 70.
    s.Intro_Finished = True32;
    // Example at step 2: each channel goes 70, 72 … 254, and the next tick's test (above 253) sets
    // 255, so the fade ends on the 93rd tick.
    s.Tunnel_Color_R = s.Tunnel_Color_G = s.Tunnel_Color_B = 70;
    Fade_In_Step = 2;
    Arm(TunnnelFadeIN_Timer, 20);
  }
  // The jump gate runs only with the extra layer; otherwise its flag is cleared each time the show
  // restarts.
  if (s.Use_Extra_Layer) {
    s.Jump_Gate_On = True32;
    JG_Step_Timer.Set_Enabled(true);
  } else {
    s.Jump_Gate_On = False32;
  }
}

// Byte arithmetic throughout: channels saturate at 255 by the tests, not by
// the type.
void TFULL_Timers_Form::StarBurst_Intro_TimerTimer() {
  auto& s = All;
  // Red climbs by one and blue by two per tick. The above-252 test catches blue at 253 or 254
  // before a +2 could pass 255 and wrap the byte.
  s.StarBurst_Color_R = s.StarBurst_Color_R > 252 ? 255 : uint8_t(s.StarBurst_Color_R + 1);
  if (!StarBurst_Blue_Fixed) s.StarBurst_Color_B = s.StarBurst_Color_B > 252 ? 255 : uint8_t(s.StarBurst_Color_B + 2);
  // Green alone ends the intro: once above 253 it is pinned to 255 and the tint fade takes over,
  // whatever red and blue have reached.
  if (s.StarBurst_Color_G > 253) {
    s.StarBurst_Color_G = 255;
    StarBurst_Intro_Timer.Set_Enabled(false);
    TunnnelFadeIN_Timer.Set_Enabled(true);
  } else {
    s.StarBurst_Color_G = uint8_t(s.StarBurst_Color_G + 1);
  }
}

void TFULL_Timers_Form::TunnnelFadeIN_TimerTimer() {
  auto& s = All;
  // Each tint channel climbs by Fade_In_Step while its star-burst channel sinks by one, handing
  // the colour from the burst to the tunnel.
  if (s.Tunnel_Color_R > 253) {
    s.Tunnel_Color_R = 255;
    s.StarBurst_Color_R = 0;
  } else {
    s.Tunnel_Color_R = uint8_t(s.Tunnel_Color_R + Fade_In_Step);
    s.StarBurst_Color_R = uint8_t(s.StarBurst_Color_R - 1);
  }
  if (s.Tunnel_Color_B > 253) {
    s.Tunnel_Color_B = 255;
    if (!StarBurst_Blue_Fixed) s.StarBurst_Color_B = 0;
  } else {
    s.Tunnel_Color_B = uint8_t(s.Tunnel_Color_B + Fade_In_Step);
    if (!StarBurst_Blue_Fixed) s.StarBurst_Color_B = uint8_t(s.StarBurst_Color_B - 1);
  }
  // Green is tested last and decides the end: the fade stops, the tint is dropped and Start_Cycles
  // begins the timed stages. Starting from equal channels, red and blue reach 255 on the same
  // tick.
  if (s.Tunnel_Color_G > 253) {
    s.Tunnel_Color_G = 255;
    s.StarBurst_Color_G = 0;
    s.Tunnel_Tinted = False32;
    s.Intro_Finished = True32;
    TunnnelFadeIN_Timer.Set_Enabled(false);
    Start_Cycles();
    return;
  }
  s.Tunnel_Color_G = uint8_t(s.Tunnel_Color_G + Fade_In_Step);
  s.StarBurst_Color_G = uint8_t(s.StarBurst_Color_G - 1);
}

void TFULL_Timers_Form::Style_Swap_If_Shown() {
  // Presses Key_Style_Swap, the key the style changer also presses, only when morphing is on and a
  // style-2 layer is drawn; otherwise the call does nothing.
  if (All.Tunnel_Start_Morphing && (All.Draw_Style2_A || All.Draw_Style2_B)) Process_Keys_Once(107);
}

void TFULL_Timers_Form::Start_Cycles() {
  auto& s = All;
  // With one skin or none, automatic skin change is cleared so the skin changer below is never
  // armed.
  if (s.Skins_Quantity <= 1) s.Auto_Skin_Change = False32;
  if (s.Run_Mode_Fullscreen) {
    // In full screen, the skin changer is armed for 7000 plus RandInt(5000) ms and the style
    // changer for a preset pause plus 190000 ms. Wait_before_Preset_00_Timer starts the chain.
    if (s.Auto_Skin_Change) Arm(AllTexturesChanger_Timer, RandInt(5000) + 7000);
    if (s.Tunnel_Start_Morphing) Arm_After_Pause(AllStylesChanger_Timer, 190000);
    Wait_before_Preset_00_Timer.Set_Enabled(true);
    // The start-up choices act once per run: later cycles find them cleared.
    if (s.Tunnel_Start_Whirlpool) {
      Process_Keys_Once(107);
      s.Tunnel_Start_Whirlpool = False32;
    }
    if (s.Show_FPS_Overlay) {
      Process_Keys_Once(70);
      s.Show_FPS_Overlay = False32;
    }
    if (s.Show_Help_Overlay) {
      // The start-up panel unrolls from the right (variant 2).
      Overlay_Slides.Help_Variant = 1;
      Process_Keys_Once(112);
      s.Show_Help_Overlay = False32;
    }
    if (s.Show_Time_Overlay) {
      Process_Keys_Once(84);
      s.Show_Time_Overlay = False32;
    }
  } else if (s.Run_Mode_Preview) {
    // Two draws: the delay is 1000 plus RandInt of a bound that is itself random.
    int32_t bound = RandInt(5000);  // a random bound drawn first
    Arm(Wait_before_Preset_01_Timer, RandInt(bound) + 1000);
  } else if (s.Run_Mode_Settings) {
    // The settings preview skips the V_Coord climb of Preset_00. V_Coord is set to 1, and the
    // speed presets start at the timer's present interval.
    s.V_Coord = 1.0f;
    Wait_before_Preset_01_Timer.Set_Enabled(true);
  }
}

void TFULL_Timers_Form::Wait_before_Preset_00_TimerTimer() {
  auto& s = All;
  // V_Coord rises 0.01 per tick up to 1; from 0.5 that takes 50 ticks.
  s.V_Coord += 0.01f;
  if (s.V_Coord < 1.0f) return;
  Wait_before_Preset_00_Timer.Set_Enabled(false);
  s.V_Coord = 1.0f;
  // Alien objects start 15000 plus RandInt(30000) ms later, apart from the presets chain.
  if (s.Show_Alien_Objects) Arm(Timer_UFO_START, RandInt(30000) + 15000);
  // Without the presets cycle the full-screen chain ends here.
  if (s.Use_Presets_Cycle) Arm_After_Pause(Wait_before_Preset_01_Timer, 30000);
}

// ---- presets 01 .. 06: the tunnel speed ---------------------------------------------

void TFULL_Timers_Form::Wait_before_Preset_01_TimerTimer() {
  Wait_before_Preset_01_Timer.Set_Enabled(false);
  // A step of 0.01 to 0.02 per tick, drawn once for the whole descent.
  Preset_Step = Gauss_Abs(0.01f) + 0.01f;
  Preset_01_Timer.Set_Enabled(true);
}

void TFULL_Timers_Form::Preset_01_TimerTimer() {
  auto& s = All;
  s.Tunnel_Speed -= Preset_Step;
  // The speed goes through zero into reverse and stops somewhere between -0.3 and -0.4.
  if (s.Tunnel_Speed > -0.3f - Gauss_Abs(0.1f)) return;  // a new bound every tick
  Preset_01_Timer.Set_Enabled(false);
  Arm_After_Pause(Wait_before_Preset_02_Timer, 2000);
  Blob_Show();
}

void TFULL_Timers_Form::Wait_before_Preset_02_TimerTimer() {
  Wait_before_Preset_02_Timer.Set_Enabled(false);
  Preset_Step = Gauss_Abs(0.005f) + 0.01f;
  Preset_02_Timer.Set_Enabled(true);
}

void TFULL_Timers_Form::Preset_02_TimerTimer() {
  auto& s = All;
  s.Tunnel_Speed += Preset_Step;
  // Climbs back at 0.01 to 0.015 per tick. At or above zero, the speed is set to 0.05 so the next
  // stage starts from a known value.
  if (s.Tunnel_Speed < 0.0f) return;
  Preset_02_Timer.Set_Enabled(false);
  s.Tunnel_Speed = 0.05f;
  Arm(Wait_before_Preset_03_Timer, RandInt(3500) + 1500);
}

void TFULL_Timers_Form::Wait_before_Preset_03_TimerTimer() {
  Wait_before_Preset_03_Timer.Set_Enabled(false);
  Blob_Show();
  Preset_03_Timer.Set_Enabled(true);
}

void TFULL_Timers_Form::Preset_03_TimerTimer() {
  auto& s = All;
  s.Tunnel_Speed += 0.005f;
  // Example: from 0.05 at 0.005 per tick, the speed reaches 0.45 after about 80 ticks.
  if (s.Tunnel_Speed < 0.45f) return;
  Preset_03_Timer.Set_Enabled(false);
  Arm_After_Pause(Wait_before_Preset_04_Timer, 5000);
}

void TFULL_Timers_Form::Wait_before_Preset_04_TimerTimer() {
  Wait_before_Preset_04_Timer.Set_Enabled(false);
  Particle_Burst();
  // The sign is taken once, before the first tick, so the timer brakes from the right side of
  // zero. Each branch ends when the speed reaches zero from its own side.
  Speed_Was_Positive = All.Tunnel_Speed >= 0.0f;
  Preset_04_Timer.Set_Enabled(true);
}

void TFULL_Timers_Form::Preset_04_TimerTimer() {
  auto& s = All;
  if (Speed_Was_Positive) {
    s.Tunnel_Speed -= 0.01f;
    if (s.Tunnel_Speed > 0.0f) return;
  } else {
    s.Tunnel_Speed += 0.02f;
    if (s.Tunnel_Speed < 0.0f) return;
  }
  Preset_04_Timer.Set_Enabled(false);
  // Both branches end at the same restart speed of 0.02.
  s.Tunnel_Speed = 0.02f;
  Arm(Wait_before_Preset_05_Timer, RandInt(3500) + 1500);
}

void TFULL_Timers_Form::Wait_before_Preset_05_TimerTimer() {
  Wait_before_Preset_05_Timer.Set_Enabled(false);
  Blob_Show();
  Preset_05_Timer.Set_Enabled(true);
  Particle_Burst();
}

void TFULL_Timers_Form::Preset_05_TimerTimer() {
  auto& s = All;
  s.Tunnel_Speed += 0.005f;
  // Example: from 0.02, the speed reaches 0.3 after about 56 ticks.
  if (s.Tunnel_Speed < 0.3f) return;
  Preset_05_Timer.Set_Enabled(false);
  Arm_After_Pause(Wait_before_Preset_06_Timer, 2000);
}

void TFULL_Timers_Form::Wait_before_Preset_06_TimerTimer() {
  Wait_before_Preset_06_Timer.Set_Enabled(false);
  Preset_06_Timer.Set_Enabled(true);
}

void TFULL_Timers_Form::Preset_06_TimerTimer() {
  auto& s = All;
  s.Tunnel_Speed -= 0.01f;
  // From the roughly 0.3 left by Preset_05, one tick of -0.01 already passes the bound. A higher
  // speed is first brought down to 0.3.
  if (s.Tunnel_Speed > 0.3f) return;
  Preset_06_Timer.Set_Enabled(false);
  // The cruising speed lies between 0.25 and 0.5.
  s.Tunnel_Speed = Gauss_Abs(0.25f) + 0.25f;  // the cruising speed
  Blob_Show();
  Arm_After_Pause(Wait_before_Change_Params_01_Timer, 2000);
}

// ---- depth spacing ----------------------------------------------------------------------

void TFULL_Timers_Form::Wait_before_Change_Params_01_TimerTimer() {
  Wait_before_Change_Params_01_Timer.Set_Enabled(false);
  Blob_Show();
  // A descent step of 0.001 to 0.002 per tick.
  Far_Param_Step = Gauss_Abs(0.001f) + 0.001f;
  Particle_Burst();
  Far_Param_Timer_01.Set_Enabled(true);
}

void TFULL_Timers_Form::Far_Param_Timer_01Timer() {
  auto& s = All;
  s.Far_Param -= Far_Param_Step;
  // Far_Param is lowered to 0.09 or just below before the wait for the second drift.
  if (s.Far_Param > 0.09f) return;
  Far_Param_Timer_01.Set_Enabled(false);
  Arm_After_Pause(Wait_before_Change_Params_02_Timer, 2000);
}

void TFULL_Timers_Form::Wait_before_Change_Params_02_TimerTimer() {
  Wait_before_Change_Params_02_Timer.Set_Enabled(false);
  Particle_Burst();
  Far_Param_Step = Gauss_Abs(0.004f) + 0.006f;
  // The drift is two-phase: a turn left over from an earlier drift must not
  // end it on its first tick.
  Drift_Turned = false;
  Far_Param_Timer_02.Set_Enabled(true);
}

void TFULL_Timers_Form::Far_Param_Timer_02Timer() {
  auto& s = All;
  s.Far_Param += Far_Param_Step;
  // Above 3.5 the drift turns: a falling step of 0.02 to 0.04 per tick replaces the rising one.
  // Since the drift starts at 0.09 or less, the 0.9 test alone would pass on the first tick.
  if (s.Far_Param >= 3.5f) {
    Far_Param_Step = -0.02f - Gauss_Abs(0.02f);
    Drift_Turned = true;
  }
  if (!(Drift_Turned && s.Far_Param <= 0.9f)) return;
  Far_Param_Timer_02.Set_Enabled(false);
  // The end value is fixed at 0.85 whatever the last step overshot. With special effects, the V
  // stretch stages follow; otherwise the chain jumps ahead to the narrowing.
  s.Far_Param = 0.85f;
  Blob_Show();
  Arm_After_Pause(s.Use_Special_Effects ? Wait_before_Change_Params_03_Timer : Wait_before_Change_Params_05_Timer,
                  2000);
  Style_Swap_If_Shown();
}

// ---- V stretch: dip and hump ---------------------------------------------------------------

void TFULL_Timers_Form::V_Dip_Step() {
  auto& s = All;
  s.V_Coord += V_Coord_Step;
  // After the turn the step stays fixed, and the caller ends the stage when V_Coord is back at 1.
  if (Drift_Turned) return;
  // Example from 1.0 at -0.0002: 100 ticks to 0.98, then about 14 ticks at -0.0007 to 0.97. There
  // it turns to +0.0005 and needs about 60 ticks back to 1.0.
  if (s.V_Coord <= 0.98f) V_Coord_Step = -0.0007f;
  if (s.V_Coord <= 0.97f) {
    V_Coord_Step = 0.0005f;
    Drift_Turned = true;
  }
}

void TFULL_Timers_Form::V_Hump_Step() {
  auto& s = All;
  s.V_Coord += V_Coord_Step;
  if (Drift_Turned) return;
  // Mirror of the dip: the rise steepens at 1.02 and turns at 1.03 to fall by 0.0005 per tick.
  if (s.V_Coord >= 1.02f) V_Coord_Step = 0.0007f;
  if (s.V_Coord >= 1.03f) {
    V_Coord_Step = -0.0005f;
    Drift_Turned = true;
  }
}

void TFULL_Timers_Form::Wait_before_Change_Params_03_TimerTimer() {
  auto& s = All;
  Wait_before_Change_Params_03_Timer.Set_Enabled(false);
  Blob_Show();
  s.V_Coord = 1.0f;
  Particle_Burst();
  V_Coord_Step = -0.0002f;
  // Each stage of the first dip and hump draws a new speed between 0.25 and 0.45.
  s.Tunnel_Speed = Gauss_Abs(0.2f) + 0.25f;
  Drift_Turned = false;
  V_Coord_Timer_01.Set_Enabled(true);
}

void TFULL_Timers_Form::V_Coord_Timer_01Timer() {
  V_Dip_Step();
  // The dip stays below 1 from its first tick, so the stage ends only after the turn has brought
  // V_Coord back up.
  if (All.V_Coord < 1.0f) return;
  V_Coord_Timer_01.Set_Enabled(false);
  All.V_Coord = 1.0f;
  Arm_After_Pause(Wait_before_Change_Params_04_Timer, 2000);
}

void TFULL_Timers_Form::Wait_before_Change_Params_04_TimerTimer() {
  auto& s = All;
  Wait_before_Change_Params_04_Timer.Set_Enabled(false);
  Blob_Show();
  s.V_Coord = 1.0f;
  V_Coord_Step = 0.0002f;
  s.Tunnel_Speed = Gauss_Abs(0.2f) + 0.25f;
  Drift_Turned = false;
  V_Coord_Timer_02.Set_Enabled(true);
}

void TFULL_Timers_Form::V_Coord_Timer_02Timer() {
  V_Hump_Step();
  if (All.V_Coord > 1.0f) return;
  V_Coord_Timer_02.Set_Enabled(false);
  All.V_Coord = 1.0f;
  Arm_After_Pause(Wait_before_Change_Params_05_Timer, 2000);
}

// ---- narrowing ----------------------------------------------------------------------------

void TFULL_Timers_Form::Collapse_Out_And_In_Step(float& collapse) {
  // The step flips to -0.05 once the value reaches 16, whatever size it had. Callers pass the X or
  // the Y collapse field.
  collapse += Collapse_Step;
  if (collapse >= 16.0f) Collapse_Step = -0.05f;
}

void TFULL_Timers_Form::Wait_before_Change_Params_05_TimerTimer() {
  Wait_before_Change_Params_05_Timer.Set_Enabled(false);
  Collapse_Step = 0.05f;
  Style_Swap_If_Shown();
  X_Collapse_Timer_01.Set_Enabled(true);
}

void TFULL_Timers_Form::X_Collapse_Timer_01Timer() {
  Collapse_Out_And_In_Step(All.X_Collapse);
  // Example from 12 at 0.05: 80 ticks up to 16, then 200 ticks down to 6, where the value is
  // pinned.
  if (All.X_Collapse > 6.0f) return;
  X_Collapse_Timer_01.Set_Enabled(false);
  All.X_Collapse = 6.0f;
  Arm_After_Pause(Wait_before_Change_Params_06_Timer, 2000);
}

void TFULL_Timers_Form::Wait_before_Change_Params_06_TimerTimer() {
  Wait_before_Change_Params_06_Timer.Set_Enabled(false);
  Particle_Burst();
  Collapse_Step = 0.05f;
  Style_Swap_If_Shown();
  X_Collapse_Timer_02.Set_Enabled(true);
}

void TFULL_Timers_Form::X_Collapse_Timer_02Timer() {
  All.X_Collapse += Collapse_Step;
  // From 6 at 0.05, the climb back to 12 takes 120 ticks; the Y climb uses 0.1, so 60 ticks.
  if (All.X_Collapse < 12.0f) return;
  X_Collapse_Timer_02.Set_Enabled(false);
  All.X_Collapse = 12.0f;
  Arm_After_Pause(Wait_before_Change_Params_07_Timer, 2000);
}

void TFULL_Timers_Form::Wait_before_Change_Params_07_TimerTimer() {
  Wait_before_Change_Params_07_Timer.Set_Enabled(false);
  Collapse_Step = 0.05f;
  Style_Swap_If_Shown();
  Y_Collapse_Timer_01.Set_Enabled(true);
}

void TFULL_Timers_Form::Y_Collapse_Timer_01Timer() {
  Collapse_Out_And_In_Step(All.Y_Collapse);
  if (All.Y_Collapse > 6.0f) return;
  Y_Collapse_Timer_01.Set_Enabled(false);
  All.Y_Collapse = 6.0f;
  Arm_After_Pause(Wait_before_Change_Params_08_Timer, 2000);
}

void TFULL_Timers_Form::Wait_before_Change_Params_08_TimerTimer() {
  Wait_before_Change_Params_08_Timer.Set_Enabled(false);
  Particle_Burst();
  Collapse_Step = 0.1f;
  Style_Swap_If_Shown();
  Y_Collapse_Timer_02.Set_Enabled(true);
}

void TFULL_Timers_Form::Y_Collapse_Timer_02Timer() {
  auto& s = All;
  s.Y_Collapse += Collapse_Step;
  if (s.Y_Collapse < 12.0f) return;
  Y_Collapse_Timer_02.Set_Enabled(false);
  s.Y_Collapse = 12.0f;
  // With special effects, the texture-repeat stages run at their timer's present interval;
  // otherwise the cycle closes through Set_New_texx_Timer.
  if (s.Use_Special_Effects)
    Style_Boltanka_Timer_01.Set_Enabled(true);
  else
    Arm_After_Pause(Set_New_texx_Timer, 2000);
  // When RandInt(3) gives 1, the style changer is also enabled at whatever interval it last had,
  // running beside the chain.
  if (s.Tunnel_Start_Morphing && RandInt(3) == 1) AllStylesChanger_Timer.Set_Enabled(true);
}

// ---- texture repeat ------------------------------------------------------------------------

void TFULL_Timers_Form::Style_Boltanka_Timer_01Timer() {
  // Style_Boltanka goes down to 5, up to 92 and down to 32. Each end is pinned and followed by a
  // wait of 3000 plus RandInt(13000) ms; 5 to 92 at 0.2 takes about 435 ticks.
  All.Style_Boltanka -= 0.1f;
  if (All.Style_Boltanka > 5.0f) return;
  Style_Boltanka_Timer_01.Set_Enabled(false);
  All.Style_Boltanka = 5.0f;
  Arm(Style_Boltanka_Timer_Waiter_01, RandInt(13000) + 3000);
}

void TFULL_Timers_Form::Style_Boltanka_Timer_Waiter_01Timer() {
  Style_Boltanka_Timer_Waiter_01.Set_Enabled(false);
  Style_Boltanka_Timer_02.Set_Enabled(true);
}

void TFULL_Timers_Form::Style_Boltanka_Timer_02Timer() {
  All.Style_Boltanka += 0.2f;
  if (All.Style_Boltanka < 92.0f) return;
  Style_Boltanka_Timer_02.Set_Enabled(false);
  All.Style_Boltanka = 92.0f;
  Arm(Style_Boltanka_Timer_Waiter_02, RandInt(13000) + 3000);
}

void TFULL_Timers_Form::Style_Boltanka_Timer_Waiter_02Timer() {
  Style_Boltanka_Timer_Waiter_02.Set_Enabled(false);
  Style_Boltanka_Timer_03.Set_Enabled(true);
}

void TFULL_Timers_Form::Style_Boltanka_Timer_03Timer() {
  All.Style_Boltanka -= 0.3f;
  if (All.Style_Boltanka > 32.0f) return;
  Style_Boltanka_Timer_03.Set_Enabled(false);
  // 92 to 32 at 0.3 takes 200 ticks, after which the generated-coordinate stages follow.
  All.Style_Boltanka = 32.0f;
  Arm_After_Pause(Start_Texx_S_Timer, 2000);
}

// ---- generated texture coordinates -------------------------------------------------------------

void TFULL_Timers_Form::Start_Texx_S_TimerTimer() {
  auto& s = All;
  Start_Texx_S_Timer.Set_Enabled(false);
  // Here a blob show comes only one time in three.
  if (s.Show_Alien_Objects && RandInt(3) == 2) Blob_Show();
  // Only one coordinate generator is on at a time: S here, T after the next wait, then both off.
  s.TexGen_T_On = False32;
  s.TexGen_S_On = True32;
  // V_Coord starts at 1.0 when RandInt(5) is below 3, else at 0.97.
  s.V_Coord = RandInt(5) < 3 ? 1.0f : 0.97f;
  Arm_After_Pause(Wait_before_Change_Texx_01_Timer, 7000);
}

void TFULL_Timers_Form::Wait_before_Change_Texx_01_TimerTimer() {
  Wait_before_Change_Texx_01_Timer.Set_Enabled(false);
  All.TexGen_S_On = False32;
  All.TexGen_T_On = True32;
  Arm_After_Pause(Start_Texx_T_Timer, 7000);
}

void TFULL_Timers_Form::Start_Texx_T_TimerTimer() {
  Start_Texx_T_Timer.Set_Enabled(false);
  All.TexGen_S_On = False32;
  All.TexGen_T_On = False32;
  Style_Swap_If_Shown();
  Arm_After_Pause(Wait_before_Change_V_Coord_Timer_01, 5000);
}

// ---- second V dip and hump -------------------------------------------------------------------

void TFULL_Timers_Form::Wait_before_Change_V_Coord_Timer_01Timer() {
  auto& s = All;
  Wait_before_Change_V_Coord_Timer_01.Set_Enabled(false);
  Blob_Show();
  // The second dip runs at a speed between 0.3 and 0.4 and reuses V_Dip_Step with a fresh step and
  // turn state.
  s.Tunnel_Speed = Gauss_Abs(0.1f) + 0.3f;
  Drift_Turned = false;
  V_Coord_Step = -0.0002f;
  s.V_Coord = 1.0f;
  V_Coord_Timer_011.Set_Enabled(true);
}

void TFULL_Timers_Form::V_Coord_Timer_011Timer() {
  V_Dip_Step();
  if (All.V_Coord < 1.0f) return;
  V_Coord_Timer_011.Set_Enabled(false);
  All.V_Coord = 1.0f;
  Arm_After_Pause(Wait_before_Change_V_Coord_Timer_02, 2000);
}

void TFULL_Timers_Form::Wait_before_Change_V_Coord_Timer_02Timer() {
  Wait_before_Change_V_Coord_Timer_02.Set_Enabled(false);
  Blob_Show();
  // The hump continues from the 1.0 the dip ended on; V_Coord is not reset here.
  V_Coord_Step = 0.0002f;
  Particle_Burst();
  Drift_Turned = false;
  V_Coord_Timer_012.Set_Enabled(true);
}

void TFULL_Timers_Form::V_Coord_Timer_012Timer() {
  auto& s = All;
  V_Hump_Step();
  // During the fall the depth spacing grows, up to 1.5.
  if (V_Coord_Step < 0.0f && s.V_Coord <= 1.03f) s.Far_Param = std::min(s.Far_Param + 0.005f, 1.5f);
  if (s.V_Coord > 1.0f) return;
  V_Coord_Timer_012.Set_Enabled(false);
  s.V_Coord = 1.0f;
  Arm_After_Pause(Wait_before_TexCoord2f_Sshift_Timer_01, 2000);
}

// ---- texture shift ------------------------------------------------------------------------------

void TFULL_Timers_Form::Wait_before_TexCoord2f_Sshift_Timer_01Timer() {
  auto& s = All;
  Wait_before_TexCoord2f_Sshift_Timer_01.Set_Enabled(false);
  Particle_Burst();
  // The shift restarts from 0, so the four shift timers trace 0 up to 0.6, back to 0, down to -0.4
  // and back to 0, each by Sshift_Step per tick.
  s.TexCoord2f_Sshift = 0.0f;
  if (s.Tunnel_Start_Morphing && RandInt(3) == 1) AllStylesChanger_Timer.Set_Enabled(true);
  Style_Swap_If_Shown();
  TexCoord2f_Sshift_Timer_01.Set_Enabled(true);
}

void TFULL_Timers_Form::TexCoord2f_Sshift_Timer_01Timer() {
  All.TexCoord2f_Sshift += Sshift_Step;
  if (All.TexCoord2f_Sshift < 0.6f) return;
  TexCoord2f_Sshift_Timer_01.Set_Enabled(false);
  TexCoord2f_Sshift_Timer_02.Set_Enabled(true);
}

void TFULL_Timers_Form::TexCoord2f_Sshift_Timer_02Timer() {
  auto& s = All;
  s.TexCoord2f_Sshift -= Sshift_Step;
  // In the lower half of the return, Far_Param shrinks by 0.005 per tick, but not below 0.3.
  if (s.TexCoord2f_Sshift <= 0.3f) s.Far_Param = std::max(s.Far_Param - 0.005f, 0.3f);
  if (s.TexCoord2f_Sshift > 0.0f) return;
  TexCoord2f_Sshift_Timer_02.Set_Enabled(false);
  s.TexCoord2f_Sshift = 0.0f;
  Arm_After_Pause(Wait_before_TexCoord2f_Sshift_Timer_02, 2000);
}

void TFULL_Timers_Form::Wait_before_TexCoord2f_Sshift_Timer_02Timer() {
  Wait_before_TexCoord2f_Sshift_Timer_02.Set_Enabled(false);
  Blob_Show();
  Style_Swap_If_Shown();
  Particle_Burst();
  TexCoord2f_Sshift_Timer_03.Set_Enabled(true);
}

void TFULL_Timers_Form::TexCoord2f_Sshift_Timer_03Timer() {
  All.TexCoord2f_Sshift -= Sshift_Step;
  if (All.TexCoord2f_Sshift > -0.4f) return;
  TexCoord2f_Sshift_Timer_03.Set_Enabled(false);
  TexCoord2f_Sshift_Timer_04.Set_Enabled(true);
}

void TFULL_Timers_Form::TexCoord2f_Sshift_Timer_04Timer() {
  auto& s = All;
  s.TexCoord2f_Sshift += Sshift_Step;
  // In the last 0.1 of the return, Far_Param grows by 0.01 per tick, up to 1.0.
  if (s.TexCoord2f_Sshift >= -0.1f) s.Far_Param = std::min(s.Far_Param + 0.01f, 1.0f);
  if (s.TexCoord2f_Sshift < 0.0f) return;
  TexCoord2f_Sshift_Timer_04.Set_Enabled(false);
  s.TexCoord2f_Sshift = 0.0f;
  Blob_Show();
  Arm_After_Pause(Set_New_texx_Timer, 2000);
}

// ---- end of the show cycle ----------------------------------------------------------------------

void TFULL_Timers_Form::Set_New_texx_TimerTimer() {
  auto& s = All;
  Set_New_texx_Timer.Set_Enabled(false);
  // The per-cycle skin change: a press of Enter (a skin step).
  if (s.Run_Mode_Fullscreen && !s.No_Skin_Change_Per_Cycle) Process_Keys_Once(13);
  // The new speed before the restart is 0.15 to 0.3 when RandInt(3) gives 2, else 0.25 to 0.55.
  // Start_Show then replays the intro and the whole chain.
  s.Tunnel_Speed = RandInt(3) == 2 ? Gauss_Abs(0.15f) + 0.15f : Gauss_Abs(0.3f) + 0.25f;
  Start_Show();
}

void TFULL_Timers_Form::Stop_Texture_Drifts(bool reset_speed) {
  auto& s = All;
  // Returns the drift values to their rest state and switches off the timers of the
  // generated-coordinate, second V and shift stages. Other stages' timers, Set_New_texx_Timer
  // among them, keep their state, and Far_Param keeps its value.
  s.Auto_Drift_Armed = True32;
  // Speeds are reset only when asked and only in full screen.
  if (reset_speed && s.Run_Mode_Fullscreen) {
    s.Tunnel_Speed = 0.3f;
    s.Tunnel_Velocity = 0.3f;
  }
  s.TexCoord2f_Sshift = 0.0f;
  s.V_Coord = 1.0f;
  s.X_Collapse = 12.0f;
  s.Y_Collapse = 12.0f;
  s.TexGen_T_On = False32;
  s.TexGen_S_On = False32;
  for (Platform_Timer* t :
       {&Start_Texx_S_Timer, &Start_Texx_T_Timer, &Wait_before_Change_Texx_01_Timer,
        &Wait_before_Change_V_Coord_Timer_01, &V_Coord_Timer_011, &Wait_before_Change_V_Coord_Timer_02,
        &V_Coord_Timer_012, &Wait_before_TexCoord2f_Sshift_Timer_01, &TexCoord2f_Sshift_Timer_01,
        &TexCoord2f_Sshift_Timer_02, &Wait_before_TexCoord2f_Sshift_Timer_02, &TexCoord2f_Sshift_Timer_03,
        &TexCoord2f_Sshift_Timer_04})
    t->Set_Enabled(false);
}
