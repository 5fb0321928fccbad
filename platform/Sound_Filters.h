// Sound_Filters: the sound engine's own per-channel processors, one band of
// the parametric equalizer (a peaking biquad) and the reverb (parallel
// damped combs into series allpasses, a bank of each per side), and the peak
// limiter on the engine's output.
//
// All work in place on blocks of interleaved stereo float frames (left,
// right, ...). The engine's mixing thread runs Process; the GUI thread
// computes a processor's settings with Design (which may take time:
// exponentials, trigonometry) and hands them over with Set, which is a copy
// of a small block, under the device lock. Nothing here allocates after
// construction; the reverb's delay lines are allocated by its constructor.
// Tests and the benchmark drive these classes directly, without a device.
#pragma once

#include "platform/Sound_Engine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// One peaking-equalizer band (the audio-EQ-cookbook "peakingEQ" biquad):
// Gain dB at the centre frequency, half of it at the band's edges
// Bandwidth semitones apart, unity far from the band. Each stereo side has
// its own state. A band at gain 0 is bypassed: Process leaves the samples
// untouched and computes nothing.
class Sound_Peaking_Filter {
 public:
  struct Coefficients {
    double B0 = 1.0, B1 = 0.0, B2 = 0.0, A1 = 0.0, A2 = 0.0;  // normalised by a0
    bool Active = false;                                      // false: bypassed
  };
  // The coefficients of `params` at `sample_rate` (Hz). The centre is
  // pinned to 80 .. 16000 Hz and below 0.45 of the sample rate, the
  // bandwidth to 1 .. 36 semitones, the gain to -60 .. +60 dB.
  static Coefficients Design(const Sound_Equalizer_Params& params, double sample_rate);

  // Takes new coefficients; the state is kept (no click on a change), and
  // cleared when the band comes back from bypass.
  void Set(const Coefficients& coefficients);
  void Reset();
  void Process(float* frames, size_t count);
  bool Active() const { return C.Active; }

 private:
  Coefficients C;
  double State[2][2] = {};  // per side, the transposed direct form II state
};

// The reverb. The input to the tail is the mean of both sides times In_Gain;
// each side has 8 combs in parallel, each with a one-pole lowpass in its
// feedback loop, then 4 allpasses in series; the sides' delay lengths
// differ (all mutually prime), which decorrelates them. The tail is added
// to the dry signal, which passes at full level, at Reverb_Mix dB.
//
// Every comb's feedback is 10^(-3 * delay / RT60): the tail falls by 60 dB
// in Reverb_Time at low frequencies. The loop lowpass is set so that a loop
// at the Nyquist frequency loses what it would with a reverb time of
// Reverb_Time * High_Freq_RT_Ratio; its pole is held at most 0.85 (a cut
// off near 1.1 kHz) so that the smallest ratios leave a dark tail rather
// than none.
class Sound_Reverb_Unit {
 public:
  static constexpr int Combs = 8;      // per side
  static constexpr int Allpasses = 4;  // per side
  static constexpr float Max_Damping = 0.85f;

  struct Settings {
    bool Active = false;                                 // false: Reverb_Mix <= -96 dB, no tail, nothing computed
    float In_Gain = 1.0f;                                // linear, times the 0.125 that keeps 8 combs' sum in range
    float Wet = 0.0f;                                    // linear level of the tail
    std::array<std::array<float, Combs>, 2> Feedback{};  // per side and comb
    std::array<std::array<float, Combs>, 2> Damping{};   // the loop lowpass's pole
  };
  // The settings of `params`: In_Gain pinned to -96 .. 0 dB, Reverb_Mix to
  // at most 0 dB, Reverb_Time to 0.001 .. 3000 ms, the ratio to 0.001 .. 0.999.
  static Settings Design(const Sound_Reverb_Params& params, double sample_rate);

  explicit Sound_Reverb_Unit(double sample_rate = Sound_Frequency);
  Sound_Reverb_Unit(const Sound_Reverb_Unit&) = delete;
  Sound_Reverb_Unit& operator=(const Sound_Reverb_Unit&) = delete;

  // Takes new settings. Switching the tail off leaves the state to be
  // cleared by the next Process (on the mixing thread, not under the lock).
  void Set(const Settings& settings);
  void Reset();
  void Process(float* frames, size_t count);
  bool Active() const { return S.Active; }

 private:
  struct Line {
    float* Buffer = nullptr;
    int32_t Length = 0;
    int32_t Pos = 0;
    float Filter = 0.0f;  // combs: the loop lowpass's state
  };
  static constexpr size_t Chunk = 256;  // frames processed per pass through the lines

  Settings S;
  bool Cleared = true;  // the lines hold silence
  std::unique_ptr<float[]> Storage;
  size_t Storage_Size = 0;
  Line Comb[2][Combs];
  Line Allpass[2][Allpasses];
  float Input[Chunk] = {};
  float Tail[Chunk] = {};
};

// The peak limiter, the last stage of the output: no sample leaves it past
// Threshold (-1 dBFS), and while the signal stays at or below Threshold it
// passes bit for bit. It adds no delay: a frame that would pass Threshold
// sets the gain at once to what brings it to Threshold (both sides by the
// same gain, so the stereo image stays); the gain is then held for
// Hold_Ms, so a low note's peaks, up to 25 Hz, keep it steady instead of
// rippling it within a cycle, and then comes back towards 1 with a time
// constant of Release_Ms, slow enough not to pump with the beat. Near 1 it
// becomes exactly 1, and the signal passes untouched again. A sample that
// is not a finite number leaves as 0.
class Sound_Peak_Limiter {
 public:
  static constexpr float Threshold = 0.891250938f;  // -1 dBFS
  static constexpr double Hold_Ms = 20.0;
  static constexpr double Release_Ms = 500.0;

  explicit Sound_Peak_Limiter(double sample_rate = Sound_Frequency);
  void Reset();
  void Process(float* frames, size_t count);
  // The gain now: 1 while the limiter is not acting.
  double Gain() const { return G; }

 private:
  int32_t Hold_Frames;
  double Release;         // per frame: 1 - gain shrinks by this factor
  double G = 1.0;         // double: near 1 the release's steps are below a float's resolution
  int32_t Hold_Left = 0;  // frames the gain is still held
};
