#include "glowsaver/sound/Sound_DspEffects.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/sound/Sound_FX.h"
#include "platform/Platform_Files.h"

#include <cmath>
#include <cstdio>

namespace {

// pi as float32 (3.1415927): the rotate phase wraps at this value.
constexpr float Pi_F = 3.14159265358979323846f;
constexpr float Rotate_Step = 0.00003f;

// y - trunc(y / x) x, the quotient and the product formed in extended
// precision, the result stored as float32.
float Fmod_Extended(long double y, long double x) { return static_cast<float>(y - std::trunc(y / x) * x); }

// y - floor(y), formed in extended precision and stored as float32: 0 <= result < 1
// (for y >= 0 the same as Fmod_Extended(y, 1)).
float Fraction_Extended(long double y) { return static_cast<float>(y - std::floor(y)); }

}  // namespace

void Reset_Rotate(Rotate_State& state) { state.Rotate_Phase = Pi_F / 4; }

void Reset_Echo(Echo_State& state) {
  state.Echo_Buffer.fill(0.0f);
  state.Echo_Pos = 0;
}

void Reset_Flanger(Flanger_State& state) {
  state.Flanger_Buffer.fill(0.0f);
  state.Flanger_Pos = 0;
  state.Flanger_Sweep = 175.0f;
  state.Flanger_Sweep_Step = 0.002f;
}

void Rotate_Frames(Rotate_State& state, float* samples, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    float* frame = samples + 2 * i;
    frame[0] *= std::fabs(std::sin(state.Rotate_Phase));
    frame[1] *= std::fabs(std::cos(state.Rotate_Phase));
    state.Rotate_Phase = Fmod_Extended(static_cast<long double>(state.Rotate_Phase) + Rotate_Step, Pi_F);
  }
}

void Echo_Frames_In_Place(Echo_State& state, float* samples, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    float* frame = samples + 2 * i;
    float* delayed = &state.Echo_Buffer[static_cast<size_t>(2 * state.Echo_Pos)];
    // The delayed signal crosses over; the output is what is fed back.
    const float left = frame[0] + delayed[1] / 2;
    const float right = frame[1] + delayed[0] / 2;
    frame[0] = left;
    frame[1] = right;
    delayed[0] = left;
    delayed[1] = right;
    if (++state.Echo_Pos >= Echo_Frames) state.Echo_Pos = 0;
  }
}

void Flanger_Frames_In_Place(Flanger_State& state, float* samples, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    float* frame = samples + 2 * i;
    // The read position, 350 - sweep frames behind the write position: the
    // floor of position + sweep and the fraction above it. The sweep turns
    // one step past each bound, so it may be just below 0 (-0.002): the
    // floor then reads mostly the frame written 350 frames ago, as the sweep
    // means; truncating towards 0 would read the frame written one frame
    // ago, a click at every turn. For a sweep of 0 and above both agree.
    int64_t p1 =
        static_cast<int64_t>(std::floor(static_cast<double>(state.Flanger_Pos) + state.Flanger_Sweep)) % Flanger_Frames;
    if (p1 < 0) p1 += Flanger_Frames;
    const int64_t p2 = (p1 + 1) % Flanger_Frames;
    const float f = Fraction_Extended(state.Flanger_Sweep);
    float* written = &state.Flanger_Buffer[static_cast<size_t>(2 * state.Flanger_Pos)];
    for (size_t side = 0; side < 2; ++side) {
      const float input = frame[side];
      const float mixed = (1 - f) * state.Flanger_Buffer[static_cast<size_t>(2 * p1) + side] +
                          f * state.Flanger_Buffer[static_cast<size_t>(2 * p2) + side] + input;
      written[side] = input;
      frame[side] = mixed;
    }
    if (++state.Flanger_Pos >= Flanger_Frames) state.Flanger_Pos = 0;
    state.Flanger_Sweep += state.Flanger_Sweep_Step;
    if (state.Flanger_Sweep < 0 || state.Flanger_Sweep > Flanger_Frames)
      state.Flanger_Sweep_Step = -state.Flanger_Sweep_Step;
  }
}

float Reverb_Mix_Of(int32_t position) {
  const long double p = position;
  return static_cast<float>(p * -0.012L * p * p);
}

float Equalizer_Gain_Of(int32_t position) { return static_cast<float>(20 - position); }

// ---- music ------------------------------------------------------------------------

namespace {

// The engine always delivers 32-bit float samples to the effects.
constexpr uint32_t Float_Samples = 0x100;

void Sound_Off() {
  All.Sound_Available = False32;
  All.No_Music = True32;
}

// An opening of the device that Finish_Sound_Startup has not settled yet.
bool Startup_Waiting = false;

}  // namespace

void Sound_Startup() {
  // A run with a fixed seed or without a screen is silent: its frames must
  // not depend on whether the machine has a sound device (the music's
  // reseeds would change the show). The engine opens the process's one
  // output; a second start-up in the same process fails like a missing device.
  // Of several shows on one display only the show lead plays; the others
  // never open the device.
  Finish_Sound_Startup();
  if (Host.Options.Deterministic || Host.Options.Offscreen || !Host.Show_Lead || Sound_Device_Started() ||
      !Sound_Device_Open_Async()) {
    Sound_Off();
    return;
  }
  Startup_Waiting = true;
}

void Finish_Sound_Startup() {
  if (!Startup_Waiting) return;
  Startup_Waiting = false;
  if (!Sound_Device_Open_Result()) {
    Sound_Off();
    return;
  }
  auto& s = All;
  s.Float_Sample_Flag = Float_Samples;
  Sound_Output_Start();
  s.Sound_Available = True32;
}

void Play_Song(const std::string& path) {
  auto& s = All;
  Finish_Sound_Startup();
  if (!s.Sound_Available) return;
  Release_Music(true);
  // Only a regular file is a song: a named pipe or a device (the user's
  // custom song may be anything) would block the loader or never end.
  std::string why;
  const bool song_file = Read_Only_File::Open(path, &why).has_value();
  if (!song_file) std::fprintf(stderr, "sound: %s; the music is off\n", why.c_str());
  Sound_Handle channel = song_file ? Sound_Open_Stream(path, true) : 0;
  if (channel == 0 && song_file) channel = Sound_Open_Module(path, true);
  s.Music_Channel = channel;
  if (channel == 0) {
    Sound_Off();
    return;
  }
  Setup_Sound_FX();
  Sound_Play(channel);
}

void Release_Music(bool channel_only) {
  auto& s = All;
  Finish_Sound_Startup();
  if (!Sound_Device_Started()) return;
  if (!channel_only) Sound_Output_Stop();
  Sound_Free(s.Music_Channel);
  s.Music_Channel = 0;
  if (!channel_only) {
    // A full-screen run started from the dialog leaves the volume to the dialog.
    if (!s.Fullscreen_From_Settings) Sound_Set_Volume(100);
    Sound_Device_Close();
  }
}

// ---- the effects as DSP callbacks ----------------------------------------------------

namespace {

// The effects' own storage (see the header): not part of the shared record,
// which only the GUI thread touches.
struct DSP_Storage {
  Rotate_State Rotate;
  Echo_State Echo;
  Flanger_State Flanger;
  std::array<Sound_Handle, 3> Handles{};           // the last attach's handles
  std::array<Sound_Handle, 3> Attached_Channel{};  // the channel an instance is attached to; 0 = none
};

DSP_Storage& Storage() {
  static DSP_Storage storage;
  return storage;
}

size_t Frames_Of(uint32_t bytes) { return bytes / (2 * sizeof(float)); }

}  // namespace

Rotate_State& Rotate_DSP_State() { return Storage().Rotate; }
Echo_State& Echo_DSP_State() { return Storage().Echo; }
Flanger_State& Flanger_DSP_State() { return Storage().Flanger; }

void Rotate_DSP(Sound_Handle, Sound_Handle, void* buffer, uint32_t bytes, void*) noexcept {
  Rotate_Frames(Storage().Rotate, static_cast<float*>(buffer), Frames_Of(bytes));
}

void Echo_DSP(Sound_Handle, Sound_Handle, void* buffer, uint32_t bytes, void*) noexcept {
  Echo_Frames_In_Place(Storage().Echo, static_cast<float*>(buffer), Frames_Of(bytes));
}

void Flanger_DSP(Sound_Handle, Sound_Handle, void* buffer, uint32_t bytes, void*) noexcept {
  Flanger_Frames_In_Place(Storage().Flanger, static_cast<float*>(buffer), Frames_Of(bytes));
}

void Detach_DSP(DSP_Effect effect) {
  auto& storage = Storage();
  const auto i = static_cast<size_t>(effect);
  if (storage.Attached_Channel[i] == 0) return;
  Sound_Remove_DSP(storage.Attached_Channel[i], storage.Handles[i]);
  storage.Attached_Channel[i] = 0;
}

void Attach_DSP(DSP_Effect effect) {
  auto& storage = Storage();
  const auto i = static_cast<size_t>(effect);
  // Whatever instance still runs goes first: its state is about to be reset.
  Detach_DSP(effect);
  const Sound_Handle channel = All.Music_Channel;
  Sound_Handle handle = 0;
  switch (effect) {
    case DSP_Effect::Rotate:
      Reset_Rotate(storage.Rotate);
      handle = Sound_Attach_DSP(channel, Rotate_DSP, nullptr, 2);
      break;
    case DSP_Effect::Echo:
      Reset_Echo(storage.Echo);
      handle = Sound_Attach_DSP(channel, Echo_DSP, nullptr, 1);
      break;
    case DSP_Effect::Flanger:
      Reset_Flanger(storage.Flanger);
      handle = Sound_Attach_DSP(channel, Flanger_DSP, nullptr, 0);
      break;
  }
  storage.Handles[i] = handle;
  storage.Attached_Channel[i] = handle != 0 ? channel : 0;
}

Sound_Handle DSP_Handle(DSP_Effect effect) { return Storage().Handles[static_cast<size_t>(effect)]; }
