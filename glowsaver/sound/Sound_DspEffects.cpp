#include "glowsaver/sound/Sound_DspEffects.h"

#include <cmath>

namespace {

// pi as float32 (3.1415927): the rotate phase wraps at this value.
constexpr float Pi_F = 3.14159265358979323846f;
constexpr float Rotate_Step = 0.00003f;

// y - trunc(y / x) x, the quotient and the product formed in extended
// precision, the result stored as float32.
float Fmod_Extended(long double y, long double x) { return static_cast<float>(y - std::trunc(y / x) * x); }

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
    // The read position, 350 - sweep frames behind the write position. The
    // sweep turns one step past each bound, so its sum may be just below 0:
    // kept inside the line.
    int64_t p1 =
        static_cast<int64_t>(std::trunc(static_cast<double>(state.Flanger_Pos) + state.Flanger_Sweep)) % Flanger_Frames;
    if (p1 < 0) p1 += Flanger_Frames;
    const int64_t p2 = (p1 + 1) % Flanger_Frames;
    const float f = Fmod_Extended(state.Flanger_Sweep, 1.0L);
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
