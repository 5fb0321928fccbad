#include "resources/songs/Song_Samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "resources/songs/Song_Dsp.h"
#include "resources/songs/Song_Random.h"

namespace {

constexpr double Samples_Pi = std::numbers::pi;

// Scales to a peak of `peak` of full scale and rounds to 16 bits.
std::vector<int16_t> Samples_To_16_Bit(const std::vector<double>& x, double peak) {
  double top = 1e-12;
  for (double v : x) top = std::max(top, std::abs(v));
  std::vector<int16_t> out(x.size());
  double gain = peak * 32767.0 / top;
  for (size_t i = 0; i < x.size(); ++i) out[i] = static_cast<int16_t>(std::lround(x[i] * gain));
  return out;
}

// A sine table one loop long: a partial of k cycles in the loop reads entry
// (k * n + offset) mod size, so it is exactly periodic.
std::vector<double> Samples_Sine_Table(size_t size) {
  std::vector<double> table(size);
  for (size_t i = 0; i < size; ++i) table[i] = std::sin(2.0 * Samples_Pi * static_cast<double>(i) / size);
  return table;
}

// A looped instrument of `frames` frames from a whole-cycles signal.
Song_Xm_Instrument Samples_Looped(const std::string& name, const std::vector<double>& x, double rate, double pitch_hz) {
  Song_Xm_Instrument in;
  in.Name = name;
  in.Sample = Samples_To_16_Bit(x, 0.97);
  in.Loop_Start = 0;
  in.Loop_Length = static_cast<uint32_t>(x.size());
  Song_Xm_Tune(in, rate, pitch_hz);
  return in;
}

}  // namespace

Song_Xm_Instrument Song_Sample_Pad(const std::string& name, const Song_Pad_Recipe& r) {
  const size_t size = static_cast<size_t>(std::lround(r.Rate * r.Loop_Seconds));
  const double step_hz = r.Rate / static_cast<double>(size);
  const long base = std::lround(r.Pitch_Hz / step_hz);
  const std::vector<double> table = Samples_Sine_Table(size);
  Song_Random random(r.Seed);
  std::vector<double> x(size, 0.0);
  for (int v = 0; v < r.Voices; ++v) {
    const long cycles = base + r.Detune[v];
    for (long h = 1;; ++h) {
      if (r.Odd_Only && h % 2 == 0) continue;
      double hz = static_cast<double>(h * cycles) * step_hz;
      if (hz > std::min(4.0 * r.Cutoff_Hz, 0.4 * r.Rate)) break;
      double rolloff = 1.0 / (1.0 + std::pow(hz / r.Cutoff_Hz, 4.0));
      double level = rolloff / std::pow(static_cast<double>(h), r.Tilt);
      size_t k = static_cast<size_t>(h * cycles) % size;
      size_t at = static_cast<size_t>(random.Below(static_cast<int>(size)));
      for (size_t n = 0; n < size; ++n) {
        x[n] += level * table[at];
        at += k;
        if (at >= size) at -= size;
      }
    }
  }
  return Samples_Looped(name, x, r.Rate, static_cast<double>(base) * step_hz);
}

Song_Xm_Instrument Song_Sample_Bell(const std::string& name, double pitch_hz, double rate, double seconds,
                                    const Song_Bell_Partial* partials, int count) {
  const size_t size = static_cast<size_t>(rate * seconds);
  std::vector<double> x(size, 0.0);
  const double attack = 0.004 * rate;  // frames of a raised-cosine onset: no click
  for (int p = 0; p < count; ++p) {
    const Song_Bell_Partial& partial = partials[p];
    double hz = pitch_hz * partial.Ratio;
    if (hz > 0.42 * rate) continue;
    double k = std::log(1000.0) / (partial.Decay_S * rate);  // -60 dB at Decay_S
    for (int twin = 0; twin < 2; ++twin) {
      double w = 2.0 * Samples_Pi * (hz + (twin ? 0.35 : 0.0)) / rate;
      double level = partial.Level * (twin ? 0.35 : 1.0);
      for (size_t n = 0; n < size; ++n) x[n] += level * std::exp(-k * n) * std::sin(w * n);
    }
  }
  // Onset and a fade over the last fifth, so the end is silent.
  for (size_t n = 0; n < size; ++n) {
    double g = n < attack ? 0.5 - 0.5 * std::cos(Samples_Pi * n / attack) : 1.0;
    double tail = static_cast<double>(size - n) / (0.2 * size);
    if (tail < 1.0) g *= 0.5 - 0.5 * std::cos(Samples_Pi * tail);
    x[n] *= g;
  }
  Song_Xm_Instrument in;
  in.Name = name;
  in.Sample = Samples_To_16_Bit(x, 0.97);
  Song_Xm_Tune(in, rate, pitch_hz);
  return in;
}

Song_Xm_Instrument Song_Sample_Bass(const std::string& name, double pitch_hz, double rate, double second,
                                    double third) {
  // One second of loop: the pitch rounds to a whole number of hertz.
  const size_t size = static_cast<size_t>(rate);
  const long cycles = std::lround(pitch_hz);
  const std::vector<double> table = Samples_Sine_Table(size);
  std::vector<double> x(size);
  for (size_t n = 0; n < size; ++n) {
    x[n] = table[(cycles * n) % size] + second * table[(2 * cycles * n + size / 4) % size] +
           third * table[(3 * cycles * n) % size];
  }
  return Samples_Looped(name, x, rate, static_cast<double>(cycles));
}

Song_Xm_Instrument Song_Sample_Shaker(const std::string& name, double rate, uint64_t seed) {
  const size_t size = static_cast<size_t>(0.22 * rate);
  Song_Random random(seed);
  Song_Biquad band, soft;
  band.Set(Song_Biquad::Kind::Band_Pass, 4200.0, 0.9, rate);
  soft.Set(Song_Biquad::Kind::Low_Pass, 7000.0, 0.707, rate);
  std::vector<double> x(size);
  // Two grains of beads: a main one and a softer one 28 ms later.
  for (size_t n = 0; n < size; ++n) {
    double t = n / rate;
    double env = 0.0;
    for (double start : {0.0, 0.028}) {
      double u = t - start;
      if (u < 0) continue;
      double rise = std::min(1.0, u / 0.008);
      env += (start > 0 ? 0.45 : 1.0) * rise * rise * std::exp(-u / 0.035);
    }
    x[n] = soft.Run(band.Run(random.Noise())) * env;
  }
  // Fade the last 20 ms to zero.
  size_t fade = static_cast<size_t>(0.02 * rate);
  for (size_t i = 0; i < fade; ++i) x[size - 1 - i] *= static_cast<double>(i) / fade;
  Song_Xm_Instrument in;
  in.Name = name;
  in.Sample = Samples_To_16_Bit(x, 0.97);
  Song_Xm_Tune(in, rate, 261.6255653005986);  // middle C plays at the sample's own rate
  return in;
}

Song_Xm_Instrument Song_Sample_Pluck(const std::string& name, double pitch_hz, double rate, double seconds,
                                     double brightness, uint64_t seed) {
  const size_t size = static_cast<size_t>(rate * seconds);
  // The two-point average delays half a frame: the loop is period + 0.5 long.
  const size_t period = static_cast<size_t>(std::lround(rate / pitch_hz - 0.5));
  const double actual_hz = rate / (static_cast<double>(period) + 0.5);
  Song_Random random(seed);
  std::vector<double> y(size, 0.0);
  // The burst: noise through a one-pole low-pass (brightness 0..1), its mean removed.
  std::vector<double> burst(period);
  double lp = 0.0, mean = 0.0;
  for (size_t i = 0; i < period; ++i) {
    lp += brightness * (random.Noise() - lp);
    burst[i] = lp;
    mean += lp;
  }
  mean /= static_cast<double>(period);
  // Loss per pass tuned so the note falls by about 60 dB in `seconds`.
  const double passes = seconds * actual_hz;
  const double loss = std::pow(1000.0, -1.0 / passes);
  for (size_t n = 0; n < size; ++n) {
    double in = n < period ? burst[n] - mean : 0.0;
    double fb = 0.0;
    if (n >= period + 1)
      fb = 0.5 * (y[n - period] + y[n - period - 1]);
    else if (n >= period)
      fb = 0.5 * y[n - period];
    y[n] = in + loss * fb;
  }
  // A DC blocker, a gentle onset (2 ms) and a fade over the last 15 %.
  double px = 0.0, py = 0.0;
  const double attack = 0.002 * rate;
  for (size_t n = 0; n < size; ++n) {
    double v = y[n] - px + 0.995 * py;
    px = y[n];
    py = v;
    double g = n < attack ? static_cast<double>(n) / attack : 1.0;
    double tail = static_cast<double>(size - n) / (0.15 * size);
    if (tail < 1.0) g *= 0.5 - 0.5 * std::cos(Samples_Pi * tail);
    y[n] = v * g;
  }
  // A soft saturation of the first loud cycles lifts the ringing body
  // against the onset: a fuller note for the same peak.
  double top = 1e-12;
  for (double v : y) top = std::max(top, std::abs(v));
  for (double& v : y) v = std::tanh(1.6 * v / top);
  // Keep the top soft: played a few semitones up it must not turn glassy.
  Song_Biquad soft[2];
  for (auto& f : soft) f.Set(Song_Biquad::Kind::Low_Pass, 4500.0, 0.6, rate);
  double hold_x = 0.0, hold_y = 0.0;
  for (double& v : y) {
    // The saturation leaves a little DC on the uneven onset: block it again.
    double f = soft[1].Run(soft[0].Run(v));
    v = f - hold_x + 0.995 * hold_y;
    hold_x = f;
    hold_y = v;
  }
  Song_Xm_Instrument in;
  in.Name = name;
  in.Sample = Samples_To_16_Bit(y, 0.97);
  Song_Xm_Tune(in, rate, actual_hz);
  return in;
}
