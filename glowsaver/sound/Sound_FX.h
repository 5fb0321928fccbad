// Sound_FX: the equalizer and the reverb of the music channel, and the
// user's effect settings applied to a new song.
//
// Every new channel starts with the effects in their neutral state
// (Setup_Sound_FX, called by Play_Song): three equalizer bands at 125, 1000
// and 8000 Hz, 18 semitones wide, gain 0 dB; the reverb at mix -96 dB (no
// tail), time 1200 ms, high-frequency ratio 0.1. The dialog's sliders and
// the full-screen music start then set the bands' gains and the reverb mix
// from slider positions. GUI thread.
#pragma once

#include "platform/Sound_Engine.h"

#include <array>
#include <cstdint>

// The effects of Music_Channel and the parameter blocks the slider changes
// go through: a band's or the reverb's parameters are read into the block,
// one value is changed, and the block is set back.
struct Sound_FX_Values {
  std::array<Sound_Handle, 4> FX_Handles{};  // equalizer bands 1, 2, 3, then the reverb
  Sound_Equalizer_Params EQ_Params;          // one block shared by the three bands
  Sound_Reverb_Params Reverb_Params;
};
// The one instance, alive for the whole process.
Sound_FX_Values& Sound_FX();

// Puts the effects of Music_Channel into their neutral state.
void Setup_Sound_FX();
// Equalizer band k (1 .. 3) from slider position p (0 .. 40): gain 20 - p dB.
void Set_Equalizer_Band(int band, int32_t position);
// The reverb mix from slider position p (0 .. 30): -0.012 p^3 dB.
void Apply_Reverb_Level(int32_t position);
// The stored effect settings on a song just started in full screen: the
// reverb from Reverb_Level, the three equalizer gains, then the DSPs whose
// flags are set, in the order rotate, echo, flanger.
void Apply_Sound_Settings();
