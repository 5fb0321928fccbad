// Song_Samples: the synthesized instruments of the module-music themes. Each
// maker computes a mono 16-bit sample and returns it as an XM instrument,
// tuned (relative note and finetune) so its notes sound at equal-tempered
// pitch. Sustained sounds (pads, bass) are exactly periodic over their loop:
// every partial makes a whole number of cycles in it, so the forward loop
// joins without a click. Envelopes, panning and vibrato are the caller's.
// Called by the themes (Song_Themes.cpp) on the generator's worker threads.
#pragma once

#include <cstdint>
#include <string>

#include "resources/songs/Song_Xm_Writer.h"

// A pad: several detuned sawtooth-like voices, built from sine partials with
// a soft low-pass rolloff, so nothing aliases and the highs stay gentle.
struct Song_Pad_Recipe {
  double Pitch_Hz = 130.81;           // base pitch (rounded to a whole number of cycles in the loop)
  double Rate = 32000;                // frames a second
  double Loop_Seconds = 4;            // loop length; the detuning steps are 1 / Loop_Seconds Hz
  int Detune[5] = {0, 1, -1, 2, -2};  // each voice's offset in those steps
  int Voices = 3;                     // how many of Detune are used
  double Cutoff_Hz = 1500;            // -12 dB-ish corner of the rolloff
  double Tilt = 1.0;                  // partial h has amplitude 1 / h^Tilt (1 a saw, 2 much softer)
  bool Odd_Only = false;              // only odd partials (hollow, clarinet-like)
  uint64_t Seed = 1;                  // partial phases
};
Song_Xm_Instrument Song_Sample_Pad(const std::string& name, const Song_Pad_Recipe& recipe);

// A bell or glass tone: inharmonic partials, each decaying exponentially,
// each doubled by a slightly detuned twin for a slow shimmer.
struct Song_Bell_Partial {
  double Ratio;    // frequency over the pitch
  double Level;    // linear amplitude
  double Decay_S;  // time to fall by 60 dB
};
Song_Xm_Instrument Song_Sample_Bell(const std::string& name, double pitch_hz, double rate, double seconds,
                                    const Song_Bell_Partial* partials, int count);

// A warm sub bass: a sine with a little second and third harmonic, looped.
Song_Xm_Instrument Song_Sample_Bass(const std::string& name, double pitch_hz, double rate, double second, double third);

// A soft shaker: band-passed noise grains with a fast decay; plays at its own
// rate on C-4.
Song_Xm_Instrument Song_Sample_Shaker(const std::string& name, double rate, uint64_t seed);

// A plucked string by Karplus-Strong: a filtered noise burst circulating in
// a delay line one period long, averaged each pass.
Song_Xm_Instrument Song_Sample_Pluck(const std::string& name, double pitch_hz, double rate, double seconds,
                                     double brightness, uint64_t seed);
