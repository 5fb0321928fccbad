// Sound_DspEffects: the music's start-up, loading and release, the three
// sample-level effects the user can lay over the music (rotate, echo,
// flanger) with their attaching and detaching, and the slider laws of the
// equalizer and reverb controls.
//
// Sound_Startup runs when the launch form is created and from the settings
// reader; Play_Song from the full-screen music start, the song changer and
// the dialog's music choice; Release_Music when the launch form closes and
// the dialog hides. Any failure (no device, the device already open in this
// process, a song neither loader takes) turns the music off for the rest of
// the run, silently: Sound_Available false, No_Music true. GUI thread.
//
// Each effect works in place on blocks of interleaved stereo float samples
// (left, right, left, right, ...), on the sound engine's mixing thread. Its
// state lives in a record of its own, reset by the GUI thread only while
// the effect is detached; while attached only the effect touches it. The
// effects allocate nothing and take no lock: fixed delay lines, arithmetic.
#pragma once

#include "platform/Sound_Engine.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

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

// ---- music ------------------------------------------------------------------------
// Starts the sound engine and its output (the output belongs to the
// process, not to a window): Sound_Available on success; on failure (no
// device, or the device already open in this process) Sound_Available false
// and No_Music true. The device opens in the background, so that a start-up
// never waits for the sound server; the outcome is settled by
// Finish_Sound_Startup, which Play_Song and Release_Music call first.
void Sound_Startup();
// Waits for the opening Sound_Startup began and sets Sound_Available and
// No_Music by its outcome (the output started on success). Nothing when no
// opening is waiting.
void Finish_Sound_Startup();
// Replaces the current music with the file at `path` (a stream format, else
// module music), looping, with its effects in their neutral state, and
// starts it. Nothing when Sound_Available is false; a file neither loader
// takes turns the music off for the run.
void Play_Song(const std::string& path);
// Frees the current music; with channel_only false also stops the output,
// sets the volume back to 100 (not in a full-screen run started from the
// dialog) and closes the engine. Nothing when the engine is not open.
void Release_Music(bool channel_only);

// ---- the effects as DSP callbacks ----------------------------------------------------
// Each works in place on `bytes` / 8 stereo frames of its own state (below).
void Rotate_DSP(Sound_Handle handle, Sound_Handle channel, void* buffer, uint32_t bytes, void* user) noexcept;
void Echo_DSP(Sound_Handle handle, Sound_Handle channel, void* buffer, uint32_t bytes, void* user) noexcept;
void Flanger_DSP(Sound_Handle handle, Sound_Handle channel, void* buffer, uint32_t bytes, void* user) noexcept;

enum class DSP_Effect { Rotate, Echo, Flanger };
// Attaches the effect to Music_Channel with its state reset (rotate at
// priority 2, echo 1, flanger 0, so they run in that order). An instance
// still attached is removed first, so the state is never reset under a
// running callback and at most one instance uses it.
void Attach_DSP(DSP_Effect effect);
// Removes the effect from Music_Channel; nothing happens when it is not attached.
void Detach_DSP(DSP_Effect effect);
// The handle the last attach returned (kept after removal); 0 before any.
Sound_Handle DSP_Handle(DSP_Effect effect);

// The effects' own storage: written by the GUI thread only while the
// effect's callback is detached; while attached only the callback uses it.
Rotate_State& Rotate_DSP_State();
Echo_State& Echo_DSP_State();
Flanger_State& Flanger_DSP_State();
