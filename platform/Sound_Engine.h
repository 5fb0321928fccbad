// Sound_Engine: the sound output of the programs: one audio device, music
// channels (streamed files and module music), an output volume, and on
// every channel a three-band parametric equalizer, a reverb and the
// program's own sample effects (DSP callbacks).
//
// Output is 32-bit float stereo at 44100 Hz through SDL2's audio output
// (SDL_AUDIODRIVER=disk in tests writes the samples to a file). Streams
// (WAV, OGG, FLAC, MP3 through libsndfile) and module music (XM, MOD, IT,
// S3M through libopenmpt) are decoded ahead, on a thread of each channel's
// own, into a ring the mixing thread reads without a lock; sources at
// another rate are resampled there. Every channel loops when asked to.
//
// A channel's chain, run on every mixed block: the decoded samples, then the
// chain entries by priority, higher first (entries of equal priority in the
// order they were added): the three equalizer bands and the reverb at
// priority 1, present from the channel's creation, and the attached DSP
// callbacks. The channels are summed and multiplied by volume / 100; last,
// a peak limiter keeps every sample within -1 dBFS and leaves the mix bit
// for bit as it is while it stays there (Sound_Filters.h).
//
// Nothing starts or ends mid-wave: a channel fades in over its first
// Sound_Fade_Frames frames each time it starts (its decoded samples, before
// its chain, so the effects start smoothly too); a channel freed while it is
// heard plays Sound_Fade_Frames more frames through its chain, faded out to
// 0; and the device's output fades out before it stops and in when it
// starts again.
//
// Threads: every function here is called by one thread (the GUI thread).
// The mixing thread allocates nothing, does no file I/O and takes no lock
// but the device's own, which the calling thread holds only to swap a
// pointer, copy a parameter block or run a freed channel's last 5 ms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A channel, an effect or an attached DSP; 0 is none.
using Sound_Handle = uint32_t;

inline constexpr int Sound_Frequency = 44100;     // frames per second of the output
inline constexpr size_t Sound_Fade_Frames = 220;  // frames of a fade in or out, 5 ms

// The gain of frame `frame` of a fade-in: 0 at frame 0, rising as sin^2 to 1
// at Sound_Fade_Frames and after. A fade-out runs the same gains backwards,
// its last frame at 0.
float Sound_Fade_In_Gain(size_t frame);

// A DSP callback: works in place on `bytes` / 8 interleaved stereo float
// frames (left, right, ...). Runs on the mixing thread (and for a freed
// channel's last frames on the thread that frees it, under the lock, so never
// beside the mixer): it must allocate nothing, do no I/O and take no lock.
using Sound_DSP_Callback = void (*)(Sound_Handle dsp, Sound_Handle channel, void* buffer, uint32_t bytes, void* user);

// One band of the parametric equalizer: a peaking filter.
struct Sound_Equalizer_Params {
  float Center = 8000.0f;   // Hz, 80 .. 16000 (pinned to the output's range)
  float Bandwidth = 12.0f;  // semitones, 1 .. 36
  float Gain = 0.0f;        // dB; 0 leaves the band untouched
};
// The reverb: the dry signal passes at full level, the reverb's tail is
// added at the reverb mix.
struct Sound_Reverb_Params {
  float In_Gain = 0.0f;               // dB, gain of the signal entering the reverb
  float Reverb_Mix = -96.0f;          // dB, level of the tail; -96 and below: no tail
  float Reverb_Time = 1000.0f;        // ms, time the tail takes to fall by 60 dB
  float High_Freq_RT_Ratio = 0.001f;  // reverb time of the high frequencies / reverb time, 0.001 .. 0.999
};

// ---- device ---------------------------------------------------------------------
// Opens the audio device (float32 stereo, 44100 Hz), output stopped. False
// when there is no device or it is already open in this process.
bool Sound_Device_Open();
// Sound_Device_Open on a thread of its own, returning at once: connecting to
// the sound server (or probing for a device where there is none) takes tens
// of milliseconds that a program's start need not wait for. Every other call
// of the engine waits until the opening has ended; Sound_Device_Open_Result
// waits and tells whether it opened. False (nothing started) when the engine
// is already open or opening.
bool Sound_Device_Open_Async();
bool Sound_Device_Open_Result();
// Opens the engine without a device: nothing is played, and the mix is
// pulled with Sound_Render (tests, benchmarks and the song checks). False
// when it is already open.
bool Sound_Device_Open_Offline();
// True while the device (or the offline engine) is open in this process.
bool Sound_Device_Started();
// Starts and stops the output (the device's samples; channels keep their
// place). The output fades in as it starts; Stop returns once the output has
// faded out (after at most one device block, bounded by 200 ms).
void Sound_Output_Start();
void Sound_Output_Stop();
// Frees every channel and closes the device, the output faded out first.
// Nothing when it is not open.
void Sound_Device_Close();
// Output volume 0 .. 100 (pinned), a linear gain of volume / 100 on the mix.
// A setting of the process: it stays as set across closing and opening.
void Sound_Set_Volume(int32_t volume);
int32_t Sound_Volume();

// ---- channels ----------------------------------------------------------------------
// A channel playing the stream file at `path` (WAV, OGG, FLAC, MP3, ...), or
// 0 when the file is missing, unreadable or no stream format, or when no
// device (nor the offline engine) is open. Stopped until Sound_Play.
Sound_Handle Sound_Open_Stream(const std::string& path, bool loop);
// A channel playing the module music at `path` (XM, MOD, IT, S3M, ...), or 0.
Sound_Handle Sound_Open_Module(const std::string& path, bool loop);
// Starts the channel (from where it stopped), fading it in. False for an
// unknown handle.
bool Sound_Play(Sound_Handle channel);
// Frees the channel, its effects and DSPs. A channel that is heard ends with
// its next Sound_Fade_Frames frames faded out to 0, which the mix plays
// next: they are run through its chain (its DSP callbacks included, on the
// calling thread, under the lock) before this returns, so when it returns
// no callback of the channel runs again. False for an unknown handle
// (0 included); nothing else happens then.
bool Sound_Free(Sound_Handle channel);
// True while the channel plays (a channel that does not loop stops at its end).
bool Sound_Is_Playing(Sound_Handle channel);

// ---- effects of a channel -----------------------------------------------------------
// The channel's equalizer band `band` (0 .. 2) and its reverb, as effect
// handles; 0 for an unknown channel or band.
Sound_Handle Sound_Equalizer_Band(Sound_Handle channel, int band);
Sound_Handle Sound_Reverb(Sound_Handle channel);
// Sets or reads an effect's parameters. False for an unknown handle or a
// handle of the other kind, and Set is false for a value that is not a
// finite number (Reverb_Mix may be minus infinity: no tail).
bool Sound_Set_Equalizer(Sound_Handle effect, const Sound_Equalizer_Params& params);
bool Sound_Get_Equalizer(Sound_Handle effect, Sound_Equalizer_Params& params);
bool Sound_Set_Reverb(Sound_Handle effect, const Sound_Reverb_Params& params);
bool Sound_Get_Reverb(Sound_Handle effect, Sound_Reverb_Params& params);

// ---- DSP callbacks -------------------------------------------------------------------
// Attaches `callback` to the channel's chain at `priority`; the DSP's handle,
// or 0 for an unknown channel or a full chain (16 entries). The callback may
// run from the next mixed block on.
Sound_Handle Sound_Attach_DSP(Sound_Handle channel, Sound_DSP_Callback callback, void* user, int priority);
// Removes the DSP; when this returns, its callback is not running and will
// not run again. False for an unknown or already removed handle.
bool Sound_Remove_DSP(Sound_Handle channel, Sound_Handle dsp);

// ---- offline mix ------------------------------------------------------------------------
// Mixes `frames` stereo frames into `out` exactly as the device would, once
// the decoders have the samples ready (it waits for them, at most 5 s a
// block; what is still missing then is silence). Output start and stop do
// not apply: each call pulls the mix. Only with the offline engine; returns
// false otherwise.
bool Sound_Render(float* out, size_t frames);
