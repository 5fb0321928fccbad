/*
 * Keeps the equalizer and reverb handles of the current music channel, with their parameter
 * blocks, in one process-wide record. Setup_Sound_FX must run on each new channel first, since it
 * fills the handles the other procedures use. The slider setters then read a block back from the
 * engine, change one value and set it again. Apply_Sound_Settings replays the stored slider
 * positions and DSP flags on a fresh song.
 */
#include "glowsaver/sound/Sound_FX.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/sound/Sound_DspEffects.h"

namespace {

constexpr std::array<float, 3> Band_Centers = {125.0f, 1000.0f, 8000.0f};  // Hz
constexpr float Band_Width = 18.0f;                                          // semitones

}  // namespace

Sound_FX_Values& Sound_FX() {
  static Sound_FX_Values values;
  return values;
}

void Setup_Sound_FX() {
  auto& fx = Sound_FX();
  const Sound_Handle channel = All.Music_Channel;
  // Engine bands 0, 1, 2 go into handles 0 .. 2, and the reverb into handle 3.
  for (int band = 0; band < 3; ++band) fx.FX_Handles[static_cast<size_t>(band)] = Sound_Equalizer_Band(channel, band);
  fx.FX_Handles[3] = Sound_Reverb(channel);
  fx.EQ_Params.Gain = 0.0f;
  fx.EQ_Params.Bandwidth = Band_Width;
  for (size_t band = 0; band < 3; ++band) {
    // One shared block serves all three bands, so only the center changes between sets; gain and
    // bandwidth carry over.
    fx.EQ_Params.Center = Band_Centers[band];
    Sound_Set_Equalizer(fx.FX_Handles[band], fx.EQ_Params);
  }
  // The input gain is left as the block holds it.
  fx.Reverb_Params.Reverb_Mix = -96.0f;
  fx.Reverb_Params.Reverb_Time = 1200.0f;
  fx.Reverb_Params.High_Freq_RT_Ratio = 0.1f;
  Sound_Set_Reverb(fx.FX_Handles[3], fx.Reverb_Params);
}

void Set_Equalizer_Band(int band, int32_t position) {
  // Bands are numbered from 1; any other number is ignored, so band - 1 stays within the three
  // equalizer handles.
  if (band < 1 || band > 3) return;
  auto& fx = Sound_FX();
  const Sound_Handle effect = fx.FX_Handles[static_cast<size_t>(band - 1)];
  // Reading the band back first restores its own center, since the shared block may still hold
  // another band's center (8000 Hz after setup).
  Sound_Get_Equalizer(effect, fx.EQ_Params);
  fx.EQ_Params.Gain = Equalizer_Gain_Of(position);
  Sound_Set_Equalizer(effect, fx.EQ_Params);
}

void Apply_Reverb_Level(int32_t position) {
  auto& fx = Sound_FX();
  Sound_Get_Reverb(fx.FX_Handles[3], fx.Reverb_Params);
  fx.Reverb_Params.Reverb_Mix = Reverb_Mix_Of(position);
  Sound_Set_Reverb(fx.FX_Handles[3], fx.Reverb_Params);
}

void Apply_Sound_Settings() {
  const auto& s = All;
  Apply_Reverb_Level(s.Reverb_Level);
  Set_Equalizer_Band(1, s.Equalizer1_Level);
  Set_Equalizer_Band(2, s.Equalizer2_Level);
  Set_Equalizer_Band(3, s.Equalizer3_Level);
  // Attach_DSP detaches a running instance first, so a second song re-attaches with a reset state
  // instead of doubling the effect.
  if (s.DSP_Rotate_On) Attach_DSP(DSP_Effect::Rotate);
  if (s.DSP_Echo_On) Attach_DSP(DSP_Effect::Echo);
  if (s.DSP_Flanger_On) Attach_DSP(DSP_Effect::Flanger);
}
