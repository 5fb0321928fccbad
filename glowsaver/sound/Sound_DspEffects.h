// Sound_DspEffects: the three sample-level effects the user can lay over the
// music (rotate, echo, flanger) and the slider laws of the equalizer and
// reverb controls.
//
// Each effect works in place on blocks of interleaved stereo float samples
// (left, right, left, right, ...), on the sound engine's mixing thread. Its
// state lives in a record of its own, reset by the GUI thread only while
// the effect is detached; while attached only the effect touches it. The
// effects allocate nothing and take no lock: fixed delay lines, arithmetic.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Frames of the echo's and the flanger's delay lines.
inline constexpr int32_t Echo_Frames = 1200;
inline constexpr int32_t Flanger_Frames = 350;

// Rotate: the sound pans slowly between the speakers; the phase runs
// through 0 .. pi once every pi / 0.00003 frames (about 2.37 s at 44100 Hz).
struct Rotate_State {
  float Rotate_Phase = 0.0f;  // radians, 0 <= phase < pi
};
// Echo: each side hears the other side's output of 1200 frames ago, at half level.
struct Echo_State {
  std::array<float, 2 * Echo_Frames> Echo_Buffer{};  // the output fed back, stereo frames
  int32_t Echo_Pos = 0;
};
// Flanger: the input mixed with itself delayed by a sweep between 350 and 0 frames.
struct Flanger_State {
  std::array<float, 2 * Flanger_Frames> Flanger_Buffer{};  // the input, stereo frames
  int32_t Flanger_Pos = 0;
  float Flanger_Sweep = 0.0f;       // frames
  float Flanger_Sweep_Step = 0.0f;  // per frame
};

// The states as attaching leaves them: the phase at pi / 4 (both sides at
// 0.7071); the delay lines cleared, positions 0, the sweep at 175 rising
// 0.002 a frame.
void Reset_Rotate(Rotate_State& state);
void Reset_Echo(Echo_State& state);
void Reset_Flanger(Flanger_State& state);

// The effects on `frames` stereo frames at `samples`, in place.
void Rotate_Frames(Rotate_State& state, float* samples, size_t frames);
void Echo_Frames_In_Place(Echo_State& state, float* samples, size_t frames);
void Flanger_Frames_In_Place(Flanger_State& state, float* samples, size_t frames);

// The reverb mix (dB) of reverb slider position p (0 .. 30): -0.012 p^3,
// formed in extended precision and stored as float32 (0 -> 0, 20 -> -96,
// 30 -> -324).
float Reverb_Mix_Of(int32_t position);
// The gain (dB) of equalizer slider position p (0 .. 40, top = 0): 20 - p.
float Equalizer_Gain_Of(int32_t position);
