#include "glowsaver/director/Object_Events_Unit.h"

#include "glowsaver/director/FullTimersUnit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/objects/Morphing_3D_obj.h"
#include "glowsaver/objects/UFO_Unit.h"

#include <algorithm>
#include <cmath>

namespace {

// The form whose Timer_UFO_START a flight's end arms.
TFULL_Timers_Form* Flights_Form = nullptr;

// The next entry of a 1-based cycle of `count` entries, forwards or backwards.
int32_t Cycle_Up(int32_t index, int32_t count) { return index + 1 > count ? 1 : index + 1; }
int32_t Cycle_Down(int32_t index, int32_t count) { return index - 1 < 1 ? count : index - 1; }

}  // namespace

void Install_Object_Event_Handlers(TFULL_Timers_Form& form) {
  form.Blob_in_Timer.Set_Handler([&form] { Blob_in_Tick(form); });
  form.Blob_wait_Timer.Set_Handler([&form] { Blob_wait_Tick(form); });
  form.Blob_out_Timer.Set_Handler([&form] { Blob_out_Tick(form); });
  form.ParticleZ_Timer.Set_Handler([&form] { ParticleZ_Tick(form); });
  form.Timer_UFO_START.Set_Handler([&form] { UFO_Start_Tick(form); });
  form.Timer_UFO_Change.Set_Handler([&form] { UFO_Change_Tick(form); });
  form.JG_Step_Timer.Set_Handler([&form] { JG_Step_Tick(form); });
  Flights_Form = &form;
  Set_UFO_Flight_End_Handler([](int32_t pause_ms) {
    if (Flights_Form) Arm(Flights_Form->Timer_UFO_START, pause_ms);
  });
}

// ---- blob shows ----------------------------------------------------------------

void Start_Blob_Show(TFULL_Timers_Form& form) {
  auto& s = All;
  // 1. No second show until this one is over.
  s.Show_Alien_Objects = False32;
  // 2. The kind: blob 2 in 6, both 1 in 6, cloud 1 in 6, tentacles 2 in 6.
  // Without usable cloud shapes the cloud is drawn again.
  int32_t k = RandInt(6);
  while (k == 3 && !Morph_Cloud_Available()) k = RandInt(6);
  s.Blob_Show_Blob = To_Bool32(k == 0 || k == 1);
  s.Blob_Show_Both = To_Bool32(k == 2);
  s.Blob_Show_Cloud = To_Bool32(k == 3);
  s.Blob_Show_Tentacles = To_Bool32(k == 4 || k == 5);
  // 3. The body moves forwards through the blob pictures, the tentacles backwards.
  const int32_t count = s.Blob_Textures_Count;
  if (count > 1) {
    s.Blob_Tex_Index = Cycle_Up(s.Blob_Tex_Index, count);
    s.Tentacle_Tex_Index = Cycle_Down(s.Tentacle_Tex_Index, count);
  }
  // 4. The wobble: a random amplitude for the bodies, a fixed one otherwise.
  if (s.Blob_Show_Blob)
    s.Blob_Amplitude = std::fabs(Gauss_Clamped(0.2f)) + 0.05f;
  else if (s.Blob_Show_Both)
    s.Blob_Amplitude = std::fabs(Gauss_Clamped(0.15f)) + 0.05f;
  else
    s.Blob_Amplitude = 0.3f;
  // 5. The cloud's options.
  s.Morph_Rotate = To_Bool32(RandInt(3) != 2);
  s.Morph_Additive = To_Bool32(RandInt(3) == 2);
  // 6.
  const int32_t side = RandInt(4);
  s.Blob_Side = side == 0 || side == 3 ? 1 : -1;
  // 7.
  s.Tentacle_Drift = 0;
  s.Blob_Spin_Damp = 0;
  s.Blob_Start_Clock = static_cast<float>(s.Anim_Clock_Ms);
  // 8.
  form.Blob_in_Timer.Set_Enabled(true);
}

// Grows the group by 0.006 a tick up to 1.2 less the wobble, then rests.
void Blob_in_Tick(TFULL_Timers_Form& form) {
  auto& s = All;
  if (s.Blob_Scale <= 1.2f - s.Blob_Amplitude) {
    s.Blob_Scale += 0.006f;
    return;
  }
  Advance_Morph_Target();
  form.Blob_in_Timer.Set_Enabled(false);
  Arm(form.Blob_wait_Timer, RandInt(3000) + 2000);
}

// Two waits: 2 to 5 s, then 2 to 5 s for the blob and 5 to 8 s for the others.
void Blob_wait_Tick(TFULL_Timers_Form& form) {
  auto& s = All;
  form.Blob_wait_Timer.Set_Interval(
      static_cast<uint32_t>(s.Blob_Show_Blob ? RandInt(3000) + 2000 : RandInt(3000) + 5000));
  Advance_Morph_Target();
  s.Blob_Wait_Count = uint8_t(s.Blob_Wait_Count + 1);
  if (s.Blob_Wait_Count >= 2) {
    form.Blob_wait_Timer.Set_Enabled(false);
    form.Blob_out_Timer.Set_Enabled(true);
  }
}

// Shrinks the group by 0.006 a tick; below 0 the show is over.
void Blob_out_Tick(TFULL_Timers_Form& form) {
  auto& s = All;
  if (s.Blob_Scale >= 0) {
    s.Blob_Scale -= 0.006f;
    return;
  }
  s.Blob_Scale = 0;
  s.Blob_Wait_Count = 0;
  s.Show_Alien_Objects = True32;
  s.Blob_Show_Blob = s.Blob_Show_Tentacles = s.Blob_Show_Both = s.Blob_Show_Cloud = False32;
  form.Blob_out_Timer.Set_Enabled(false);
}

// ---- particle bursts --------------------------------------------------------------

void Start_Particle_Burst(TFULL_Timers_Form& form) {
  auto& s = All;
  // 1. The next star-burst frame picture for the particles.
  Advance_StarBurst_Frame();
  // 2. A colour that is not too dark: at least one channel 40 or more.
  do {
    s.Particle_Color_R = static_cast<uint8_t>(RandInt(256));
    s.Particle_Color_G = static_cast<uint8_t>(RandInt(256));
    s.Particle_Color_B = static_cast<uint8_t>(RandInt(256));
  } while (s.Particle_Color_R < 40 && s.Particle_Color_G < 40 && s.Particle_Color_B < 40);
  // 3.
  s.Particle_Spacing = static_cast<uint8_t>(RandInt(8) + 5);
  // 4. A running burst keeps its travel.
  form.ParticleZ_Timer.Set_Enabled(true);
}

// The burst travels 500 ticks and ends on the next.
void ParticleZ_Tick(TFULL_Timers_Form& form) {
  auto& s = All;
  if (s.Particle_Z > 500) {
    s.Particles_On = False32;
    form.ParticleZ_Timer.Set_Enabled(false);
    s.Particle_Z = 0;
  } else {
    s.Particle_Z += 1;
  }
}

// ---- UFO flights and the jump gate ---------------------------------------------------

// A flight starts and lasts 15 to 60 s before the UFO leaves.
void UFO_Start_Tick(TFULL_Timers_Form& form) {
  All.UFO_Flying = True32;
  form.Timer_UFO_START.Set_Enabled(false);
  Arm(form.Timer_UFO_Change, RandInt(45000) + 15000);
}

// The UFO leaves; its draw ends the flight when it has faded out.
void UFO_Change_Tick(TFULL_Timers_Form& form) {
  form.Timer_UFO_Change.Set_Enabled(false);
  All.UFO_Leaving = True32;
}

// The gate approaches for 800 ticks and fades in about 200 more. Its travel
// and opacity are never reset, so it flies once per run.
void JG_Step_Tick(TFULL_Timers_Form& form) {
  auto& s = All;
  s.JG_Pos += 0.005f;
  if (s.JG_Pos > 4) {
    if (s.JG_Alpha >= 0) {
      s.JG_Alpha -= 0.005f;
    } else {
      s.Jump_Gate_On = False32;
      form.JG_Step_Timer.Set_Enabled(false);
    }
  }
  s.JG_Pulse += 0.02f;
  if (s.JG_Pulse > 2) s.JG_Pulse = 0;
}
