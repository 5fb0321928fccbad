// Sound_Filters: the peaking equalizer band, the reverb and the peak limiter
// (see the header).
#include "platform/Sound_Filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Adding and taking away a small constant sends values far below it to 0,
// so decaying states never reach the slow subnormal range.
constexpr double Flush_Double = 1e-30;
constexpr float Flush_Float = 1e-20f;

// Delay lengths in frames at 44100 Hz, all prime: the combs' echoes never
// line up, which keeps the tail free of a metallic ring.
constexpr int32_t Comb_Frames[2][Sound_Reverb_Unit::Combs] = {
    {1117, 1187, 1277, 1361, 1423, 1493, 1559, 1619},
    {1151, 1213, 1307, 1381, 1451, 1511, 1583, 1637},
};
constexpr int32_t Allpass_Frames[2][Sound_Reverb_Unit::Allpasses] = {
    {557, 443, 347, 227},
    {577, 461, 367, 241},
};
constexpr float Allpass_Gain = 0.5f;
// The combs' input scale: eight combs in parallel, each with a gain near 1/(1-g).
constexpr float Comb_Input_Scale = 0.125f;

double Db_To_Linear(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace

// ---- equalizer band ---------------------------------------------------------------

Sound_Peaking_Filter::Coefficients Sound_Peaking_Filter::Design(const Sound_Equalizer_Params& params,
                                                                double sample_rate) {
  Coefficients c;
  const double gain = std::clamp(static_cast<double>(params.Gain), -60.0, 60.0);
  if (!(gain != 0.0) || !(sample_rate > 0.0)) return c;  // bypassed (NaN too)
  const double center = std::min(std::clamp(static_cast<double>(params.Center), 80.0, 16000.0), 0.45 * sample_rate);
  const double octaves = std::clamp(static_cast<double>(params.Bandwidth), 1.0, 36.0) / 12.0;
  const double a = std::pow(10.0, gain / 40.0);
  const double w0 = 2.0 * Pi * center / sample_rate;
  const double sin_w0 = std::sin(w0);
  const double cos_w0 = std::cos(w0);
  // The bandwidth in octaves, warped by the bilinear transform.
  const double alpha = sin_w0 * std::sinh(std::log(2.0) / 2.0 * octaves * w0 / sin_w0);
  const double a0 = 1.0 + alpha / a;
  c.B0 = (1.0 + alpha * a) / a0;
  c.B1 = -2.0 * cos_w0 / a0;
  c.B2 = (1.0 - alpha * a) / a0;
  c.A1 = -2.0 * cos_w0 / a0;
  c.A2 = (1.0 - alpha / a) / a0;
  c.Active = true;
  return c;
}

void Sound_Peaking_Filter::Set(const Coefficients& coefficients) {
  if (!C.Active) Reset();
  C = coefficients;
}

void Sound_Peaking_Filter::Reset() { std::memset(State, 0, sizeof State); }

void Sound_Peaking_Filter::Process(float* frames, size_t count) {
  if (!C.Active) return;
  const double b0 = C.B0, b1 = C.B1, b2 = C.B2, a1 = C.A1, a2 = C.A2;
  for (int side = 0; side < 2; ++side) {
    double s1 = State[side][0], s2 = State[side][1];
    float* p = frames + side;
    for (size_t i = 0; i < count; ++i, p += 2) {
      const double x = *p;
      const double y = b0 * x + s1;
      s1 = b1 * x - a1 * y + s2;
      s2 = b2 * x - a2 * y;
      *p = static_cast<float>(y);
    }
    s1 += Flush_Double;
    s1 -= Flush_Double;
    s2 += Flush_Double;
    s2 -= Flush_Double;
    State[side][0] = s1;
    State[side][1] = s2;
  }
}

// ---- reverb ------------------------------------------------------------------------

Sound_Reverb_Unit::Settings Sound_Reverb_Unit::Design(const Sound_Reverb_Params& params, double sample_rate) {
  Settings s;
  const double mix = params.Reverb_Mix;
  if (!(mix > -96.0) || !(sample_rate > 0.0)) return s;  // no tail (NaN too)
  const double in_gain = std::isnan(params.In_Gain) ? 0.0 : std::clamp(static_cast<double>(params.In_Gain), -96.0, 0.0);
  const double time =
      std::isnan(params.Reverb_Time) ? 1000.0 : std::clamp(static_cast<double>(params.Reverb_Time), 0.001, 3000.0);
  const double ratio = std::isnan(params.High_Freq_RT_Ratio)
                           ? 0.5
                           : std::clamp(static_cast<double>(params.High_Freq_RT_Ratio), 0.001, 0.999);
  s.Active = true;
  s.In_Gain = static_cast<float>(Db_To_Linear(in_gain) * Comb_Input_Scale);
  s.Wet = static_cast<float>(Db_To_Linear(std::min(mix, 0.0)));
  const double rt60 = time / 1000.0;
  const double scale = sample_rate / 44100.0;
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < Combs; ++k) {
      const double delay = std::max(1.0, std::round(Comb_Frames[side][k] * scale)) / sample_rate;
      // Loop gains at low and at high frequencies for the two reverb times.
      const double g = std::pow(10.0, -3.0 * delay / rt60);
      const double g_high = std::pow(10.0, -3.0 * delay / (rt60 * ratio));
      // One-pole lowpass y = (1 - d) x + d y': gain 1 at DC, (1 - d) / (1 + d) at Nyquist.
      double damping = g > 0.0 ? (g - g_high) / (g + g_high) : 0.0;
      damping = std::clamp(damping, 0.0, static_cast<double>(Max_Damping));
      s.Feedback[side][k] = static_cast<float>(g);
      s.Damping[side][k] = static_cast<float>(damping);
    }
  }
  return s;
}

Sound_Reverb_Unit::Sound_Reverb_Unit(double sample_rate) {
  const double scale = sample_rate > 0.0 ? sample_rate / 44100.0 : 1.0;
  auto frames = [scale](int32_t at_44100) {
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(at_44100 * scale)));
  };
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < Combs; ++k) Storage_Size += frames(Comb_Frames[side][k]);
    for (int k = 0; k < Allpasses; ++k) Storage_Size += frames(Allpass_Frames[side][k]);
  }
  Storage = std::make_unique<float[]>(Storage_Size);  // zeroed
  float* next = Storage.get();
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < Combs; ++k) {
      Comb[side][k].Buffer = next;
      Comb[side][k].Length = frames(Comb_Frames[side][k]);
      next += Comb[side][k].Length;
    }
    for (int k = 0; k < Allpasses; ++k) {
      Allpass[side][k].Buffer = next;
      Allpass[side][k].Length = frames(Allpass_Frames[side][k]);
      next += Allpass[side][k].Length;
    }
  }
}

void Sound_Reverb_Unit::Set(const Settings& settings) { S = settings; }

void Sound_Reverb_Unit::Reset() {
  std::memset(Storage.get(), 0, Storage_Size * sizeof(float));
  for (int side = 0; side < 2; ++side) {
    for (auto& line : Comb[side]) line.Pos = 0, line.Filter = 0.0f;
    for (auto& line : Allpass[side]) line.Pos = 0, line.Filter = 0.0f;
  }
  Cleared = true;
}

void Sound_Reverb_Unit::Process(float* frames, size_t count) {
  if (!S.Active) {
    if (!Cleared) Reset();
    return;
  }
  Cleared = false;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(Chunk, count - done);
    float* block = frames + 2 * done;
    for (size_t i = 0; i < n; ++i) Input[i] = (block[2 * i] + block[2 * i + 1]) * 0.5f * S.In_Gain;
    for (int side = 0; side < 2; ++side) {
      // The side's eight combs side by side in one pass: their lowpass
      // states are independent chains the processor overlaps.
      float* buffer[Combs];
      int32_t length[Combs], pos[Combs];
      float feedback[Combs], damping[Combs], through[Combs], filter[Combs];
      for (int k = 0; k < Combs; ++k) {
        buffer[k] = Comb[side][k].Buffer;
        length[k] = Comb[side][k].Length;
        pos[k] = Comb[side][k].Pos;
        feedback[k] = S.Feedback[side][k];
        damping[k] = S.Damping[side][k];
        through[k] = 1.0f - damping[k];
        filter[k] = Comb[side][k].Filter;
      }
      for (size_t i = 0; i < n; ++i) {
        const float in = Input[i];
        float sum = 0.0f;
        for (int k = 0; k < Combs; ++k) {
          const float out = buffer[k][pos[k]];
          filter[k] = out * through[k] + filter[k] * damping[k];
          float stored = in + filter[k] * feedback[k];
          stored += Flush_Float;
          stored -= Flush_Float;
          buffer[k][pos[k]] = stored;
          if (++pos[k] == length[k]) pos[k] = 0;
          sum += out;
        }
        Tail[i] = sum;
      }
      // The stored samples are flushed one by one, so a lowpass's input is
      // 0 or well above the subnormal range; its own state, flushed here,
      // can only sink below it in the last frames of a tail.
      for (int k = 0; k < Combs; ++k) {
        filter[k] += Flush_Float;
        filter[k] -= Flush_Float;
        Comb[side][k].Filter = filter[k];
        Comb[side][k].Pos = pos[k];
      }
      for (int k = 0; k < Allpasses; ++k) {
        Line& line = Allpass[side][k];
        int32_t pos = line.Pos;
        for (size_t i = 0; i < n; ++i) {
          // Schroeder allpass: y = -g x + w', w = x + g y.
          const float delayed = line.Buffer[pos];
          const float out = delayed - Allpass_Gain * Tail[i];
          float stored = Tail[i] + Allpass_Gain * out;
          stored += Flush_Float;
          stored -= Flush_Float;
          line.Buffer[pos] = stored;
          if (++pos == line.Length) pos = 0;
          Tail[i] = out;
        }
        line.Pos = pos;
      }
      const float wet = S.Wet;
      for (size_t i = 0; i < n; ++i) block[2 * i + side] += Tail[i] * wet;
    }
    done += n;
  }
}

// ---- peak limiter ------------------------------------------------------------------

namespace {

// A gain this close to 1 is 1: a step of -0.0004 dB, far below hearing.
constexpr double Limiter_Unity = 1.0 - 5e-5;

}  // namespace

Sound_Peak_Limiter::Sound_Peak_Limiter(double sample_rate) {
  const double rate = sample_rate > 0.0 ? sample_rate : Sound_Frequency;
  Hold_Frames = static_cast<int32_t>(std::lround(Hold_Ms / 1000.0 * rate));
  Release = std::exp(-1000.0 / (Release_Ms * rate));
}

void Sound_Peak_Limiter::Reset() {
  G = 1.0;
  Hold_Left = 0;
}

void Sound_Peak_Limiter::Process(float* frames, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    float* frame = frames + 2 * i;
    for (int side = 0; side < 2; ++side)
      if (!std::isfinite(frame[side])) frame[side] = 0.0f;
    const double peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
    if (Hold_Left > 0) {
      --Hold_Left;
    } else if (G < 1.0) {
      G = 1.0 - (1.0 - G) * Release;
      if (G >= Limiter_Unity) G = 1.0;
    }
    if (peak * G > Threshold) {
      // The gain that brings the frame's peak to Threshold; the quotient may
      // round up, so it is nudged down until the product stays at Threshold
      // (Threshold is a float: the product then rounds to at most it).
      G = Threshold / peak;
      while (peak * G > Threshold) G = std::nextafter(G, 0.0);
      Hold_Left = Hold_Frames;
    }
    if (G != 1.0) {
      frame[0] = static_cast<float>(frame[0] * G);
      frame[1] = static_cast<float>(frame[1] * G);
    }
  }
}
