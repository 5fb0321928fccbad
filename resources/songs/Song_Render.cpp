/*
 * Renders a song into six float buses (dry, echo send and reverb send, each left and right) sized
 * for the loop plus a tail. Each voice method turns its Song_Span into a frame range and its
 * Song_Send into gains, then adds samples through Emit. Finish must come after every voice because
 * it mixes the echo into the dry and reverb buses. It then adds the reverb and filters, folds the
 * tail onto the start and scales to the requested levels.
 */
#include "resources/songs/Song_Render.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "resources/songs/Song_Dsp.h"
#include "resources/songs/Song_Random.h"

namespace {

constexpr double Render_Pi = std::numbers::pi;
constexpr double Render_Two_Pi = 2.0 * std::numbers::pi;

// The step a naive sawtooth makes at its wrap, smoothed over one sample
// either side (polyBLEP), so the saw hardly aliases.
double Render_Blep(double t, double dt) {
  // Correction near a wrap, for a phase t in [0, 1) advancing dt per sample. With dt = 0.01 and t
  // = 0.005, t becomes 0.5 and the result is 0.5 + 0.5 - 0.25 - 1 = -0.25.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A state-variable low-pass (trapezoidal integration): stable while its
// cutoff moves.
struct Render_Svf {
  double Ic1 = 0, Ic2 = 0, A1 = 0, A2 = 0, A3 = 0;
  void Set(double hz, double q, double rate) {
    // The cutoff is capped at 0.45 * rate so tan stays finite, since tan(pi/2) is infinite. At
    // 44100 Hz the cap is 19845 Hz.
    double g = std::tan(Render_Pi * std::min(hz, 0.45 * rate) / rate);
    double k = 1.0 / q;
    A1 = 1.0 / (1.0 + g * (g + k));
    A2 = g * A1;
    A3 = g * A2;
  }
  double Run(double v0) {
    double v3 = v0 - Ic2;
    double v1 = A1 * Ic1 + A2 * v3;
    double v2 = Ic2 + A2 * Ic1 + A3 * v3;
    Ic1 = 2.0 * v1 - Ic1;
    Ic2 = 2.0 * v2 - Ic2;
    return v2;
  }
};

// A sine oscillator by rotation: S is the sine, C the cosine of the phase;
// each step turns them by the phase increment and pulls them back onto the
// unit circle, so long notes keep their level.
struct Render_Phasor {
  double C = 1, S = 0, Wc = 1, Ws = 0;
  Render_Phasor() = default;
  Render_Phasor(double phase, double increment)
      : C(std::cos(phase)), S(std::sin(phase)), Wc(std::cos(increment)), Ws(std::sin(increment)) {}
  void Step() {
    double c = C * Wc - S * Ws;
    S = S * Wc + C * Ws;
    C = c;
    // A first-order pull toward magnitude 1: a squared magnitude of 1.0002 gives k = 0.9999.
    double k = 1.5 - 0.5 * (C * C + S * S);
    C *= k;
    S *= k;
  }
};

// Equal-power panning gains.
void Render_Pan(double pan, double& left, double& right) {
  // Pan -1 gives a = 0: left sqrt2, right 0. Pan 0 gives a = pi/4: both gains 1.
  double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * Render_Pi;
  left = std::cos(a) * std::numbers::sqrt2;
  right = std::sin(a) * std::numbers::sqrt2;
}

// A feedback delay network of eight lines: a Householder matrix mixes them,
// each line loses the gain that makes the whole fall 60 dB in the decay
// time, and a one-pole low-pass in each line lets the highs die first.
class Render_Reverb {
 public:
  Render_Reverb(int rate, double decay_seconds) {
    static const int lengths[8] = {2083, 2381, 2699, 2963, 3259, 3517, 3803, 4129};
    for (int i = 0; i < 8; ++i) {
      // Line lengths are given for 44100 Hz and scaled in integer arithmetic: at 48000 Hz, 2083
      // becomes 2267.
      size_t n = static_cast<size_t>(lengths[i] * rate / 44100);
      lines_[i].assign(n, 0.0);
      // The per-pass gain that reaches -60 dB, a factor of 10^-3, after decay_seconds. With n =
      // 2083 at 44100 Hz and 2 s, the gain is 10^(-3 * 2083 / 88200), about 0.849.
      gain_[i] = std::pow(10.0, -3.0 * static_cast<double>(n) / (rate * decay_seconds));
    }
    damp_ = 1.0 - std::exp(-Render_Two_Pi * 5200.0 / rate);
    // Input diffusers: short allpasses smear the onsets before the network.
    static const int diffuse[4] = {142, 379, 107, 277};
    for (int i = 0; i < 4; ++i) diffusers_[i].assign(static_cast<size_t>(diffuse[i] * rate / 44100), 0.0);
    predelay_.assign(static_cast<size_t>(0.03 * rate), 0.0);
  }

  void Run(double in_l, double in_r, double& out_l, double& out_r) {
    // Pre-delay, then the diffusers on the mono sum.
    double x = predelay_[pre_at_];
    predelay_[pre_at_] = 0.5 * (in_l + in_r);
    double side = 0.5 * (in_l - in_r);
    pre_at_ = (pre_at_ + 1) % predelay_.size();
    for (int i = 0; i < 4; ++i) {
      std::vector<double>& d = diffusers_[i];
      double delayed = d[diff_at_[i]];
      // A Schroeder allpass with coefficient 0.6: it changes phase but leaves the level flat.
      double v = x + 0.6 * delayed;
      d[diff_at_[i]] = v;
      diff_at_[i] = (diff_at_[i] + 1) % d.size();
      x = delayed - 0.6 * v;
    }
    double out[8], sum = 0.0;
    for (int i = 0; i < 8; ++i) {
      out[i] = lines_[i][at_[i]];
      sum += out[i];
    }
    // A Householder mix: each line gets its own output minus 2/N of the sum, a lossless mix before
    // the per-line gain.
    double mix = 2.0 / 8.0 * sum;
    out_l = out_r = 0.0;
    for (int i = 0; i < 8; ++i) {
      double feed = (out[i] - mix) * gain_[i];
      lp_[i] += damp_ * (feed - lp_[i]);
      // Even lines take mid plus side and odd lines mid minus side. Even outputs go to the left
      // channel and odd outputs to the right, which keeps the result wide.
      double input = (i % 2 == 0 ? x + side : x - side) * 0.5;
      lines_[i][at_[i]] = lp_[i] + input;
      at_[i] = (at_[i] + 1) % lines_[i].size();
      (i % 2 == 0 ? out_l : out_r) += out[i] * 0.5;
    }
  }

 private:
  std::vector<double> lines_[8];
  size_t at_[8] = {};
  double gain_[8] = {};
  double lp_[8] = {};
  double damp_ = 1.0;
  std::vector<double> diffusers_[4];
  size_t diff_at_[4] = {};
  std::vector<double> predelay_;
  size_t pre_at_ = 0;
};

}  // namespace

// The loop length is rounded and the tail truncated. At 44100 Hz a 10.5 s loop gives 463050
// frames, and a 3 s tail brings the total to 595350.
Song_Mixer::Song_Mixer(int rate, double loop_seconds, double tail_seconds, uint64_t seed)
    : rate_(rate),
      loop_frames_(static_cast<size_t>(std::lround(loop_seconds * rate))),
      total_frames_(loop_frames_ + static_cast<size_t>(tail_seconds * rate)),
      seed_state_(seed) {
  for (auto* bus : {&dry_l_, &dry_r_, &echo_l_, &echo_r_, &reverb_l_, &reverb_r_}) bus->assign(total_frames_, 0.0f);
}

// Each call seeds a fresh generator from the chained state and stores its next output. A given
// phase therefore depends on the seed and the number of earlier calls, so the order of voice calls
// changes the phases.
double Song_Mixer::Phase() {
  Song_Random r(seed_state_);
  seed_state_ = r.Next();
  return r.Unit();
}

double Song_Mixer::Envelope(const Song_Span& s, double t) {
  if (t < 0.0) return 0.0;
  // A raised-cosine attack, then a raised-cosine release that starts at Hold measured from the
  // note's start. With Hold 2 and Release 1, t = 2.5 gives 0.5, and from t = 3 on the envelope is
  // 0.
  double g = t < s.Attack ? 0.5 - 0.5 * std::cos(Render_Pi * t / s.Attack) : 1.0;
  double r = t - s.Hold;
  if (r > 0.0) g *= r >= s.Release ? 0.0 : 0.5 + 0.5 * std::cos(Render_Pi * r / s.Release);
  return g;
}

size_t Song_Mixer::First_Frame(const Song_Span& s) const {
  // A negative Start clamps to frame 0. The end frame is one past Start + Hold + Release, and both
  // are capped at total_frames_.
  return std::min(total_frames_, static_cast<size_t>(std::max(0.0, s.Start) * rate_));
}

size_t Song_Mixer::End_Frame(const Song_Span& s) const {
  return std::min(total_frames_, static_cast<size_t>((s.Start + s.Hold + s.Release) * rate_) + 1);
}

Song_Mixer::Gains Song_Mixer::Gains_Of(const Song_Send& send) {
  Gains g;
  Render_Pan(send.Pan, g.Left, g.Right);
  g.Left *= send.Level;
  g.Right *= send.Level;
  g.Echo = send.Echo;
  g.Reverb = send.Reverb;
  return g;
}

void Song_Mixer::Emit(size_t i, double left, double right, const Gains& g) {
  double l = left * g.Left, r = right * g.Right;
  dry_l_[i] += static_cast<float>(l);
  dry_r_[i] += static_cast<float>(r);
  echo_l_[i] += static_cast<float>(l * g.Echo);
  echo_r_[i] += static_cast<float>(r * g.Echo);
  reverb_l_[i] += static_cast<float>(l * g.Reverb);
  reverb_r_[i] += static_cast<float>(r * g.Reverb);
}

void Song_Mixer::Pad(double hz, const Song_Span& span, const Song_Pad_Voice& v, const Song_Send& send) {
  const size_t from = First_Frame(span), to = End_Frame(span);
  const Gains gains = Gains_Of(send);
  const int n = std::clamp(v.Oscillators, 1, 8);
  double phase[8], step[8], spread[8];
  for (int o = 0; o < n; ++o) {
    // Detune spreads evenly between -Detune_Cents and +Detune_Cents, and stereo spread between
    // -0.7 and 0.7. Three oscillators at 10 cents sit at -10, 0 and +10 cents.
    double cents = n == 1 ? 0.0 : v.Detune_Cents * (2.0 * o / (n - 1) - 1.0);
    phase[o] = Phase();
    step[o] = hz * std::pow(2.0, cents / 1200.0) / rate_;
    spread[o] = n == 1 ? 0.0 : 0.7 * (2.0 * o / (n - 1) - 1.0);
  }
  Render_Svf left, right;
  // 1/sqrt(n) keeps the summed level similar whatever the oscillator count.
  const double gain = 1.0 / std::sqrt(static_cast<double>(n));
  for (size_t i = from; i < to; ++i) {
    // Filter coefficients are recomputed only every 32 frames.
    if ((i - from) % 32 == 0) {
      // The sweep follows the song's clock, so it matches across the loop.
      double t = static_cast<double>(i) / rate_;
      double cutoff = v.Cutoff_Hz * (1.0 + v.Sweep * std::sin(Render_Two_Pi * t / v.Sweep_Period_S));
      left.Set(cutoff, v.Resonance, rate_);
      right.Set(cutoff, v.Resonance, rate_);
    }
    double l = 0.0, r = 0.0;
    for (int o = 0; o < n; ++o) {
      // The naive saw minus the polyBLEP correction.
      double s = 2.0 * phase[o] - 1.0 - Render_Blep(phase[o], step[o]);
      phase[o] += step[o];
      if (phase[o] >= 1.0) phase[o] -= 1.0;
      l += s * (1.0 - spread[o]) * 0.5;
      r += s * (1.0 + spread[o]) * 0.5;
    }
    double e = Envelope(span, static_cast<double>(i) / rate_ - span.Start) * gain;
    Emit(i, left.Run(l) * e, right.Run(r) * e, gains);
  }
}

void Song_Mixer::Drone(double hz, const Song_Span& span, double second, double third, double swell,
                       double swell_period_s, const Song_Send& send) {
  const size_t from = First_Frame(span), to = End_Frame(span);
  const Gains gains = Gains_Of(send);
  // The phase runs on the song's clock: the same at frame i in any pass.
  Render_Phasor p(Render_Two_Pi * hz * static_cast<double>(from) / rate_, Render_Two_Pi * hz / rate_);
  // Fixed phase offsets in radians for the second and third harmonics.
  const double c2 = std::cos(0.7), s2 = std::sin(0.7), c3 = std::cos(1.9), s3 = std::sin(1.9);
  for (size_t i = from; i < to; ++i) {
    double t = static_cast<double>(i) / rate_;
    double sn = p.S, cs = p.C;
    // Second and third harmonics from the first, with phase offsets.
    double sin2 = 2.0 * sn * cs, cos2 = 1.0 - 2.0 * sn * sn;
    // The triple-angle identities give the third harmonic from the one phasor without calling sin.
    double sin3 = sn * (3.0 - 4.0 * sn * sn), cos3 = cs * (4.0 * cs * cs - 3.0);
    double s = sn + second * (sin2 * c2 + cos2 * s2) + third * (sin3 * c3 + cos3 * s3);
    p.Step();
    // The level dips to 1 - swell at the middle of each swell period and is back at 1 at its ends.
    double breathe = 1.0 - swell * (0.5 - 0.5 * std::cos(Render_Two_Pi * t / swell_period_s));
    double e = Envelope(span, t - span.Start) * breathe;
    Emit(i, s * e, s * e, gains);
  }
}

void Song_Mixer::Bell(double hz, double start, const double (*partials)[3], int count, const Song_Send& send) {
  double longest = 0.0;
  for (int k = 0; k < count; ++k) longest = std::max(longest, partials[k][2]);
  // The span lasts as long as the slowest partial, with a 4 ms attack and no release. Each row of
  // partials is a frequency ratio, a gain and seconds to -60 dB.
  Song_Span span{start, longest, 0.004, 0.0};
  const size_t from = First_Frame(span), to = End_Frame(span);
  for (int k = 0; k < count; ++k) {
    double f = hz * partials[k][0];
    // Partials above 0.4 * rate are skipped.
    if (f > 0.4 * rate_) continue;
    // The per-frame factor that reaches 1/1000 after partials[k][2] seconds.
    double decay = std::exp(-std::log(1000.0) / (partials[k][2] * rate_));
    Render_Phasor p(Phase() * Render_Two_Pi, Render_Two_Pi * f / rate_);
    double g = partials[k][1];
    // A slightly different pan per partial widens the bell.
    Song_Send side = send;
    // Partial 0 sits at the send's pan. Odd partials move 0.3 left and the other even ones 0.3
    // right, clamped to the pan range.
    side.Pan = std::clamp(send.Pan + 0.3 * (k % 2 == 0 ? 1 : -1) * (k > 0), -1.0, 1.0);
    const Gains gains = Gains_Of(side);
    for (size_t i = from; i < to; ++i) {
      double t = static_cast<double>(i) / rate_ - start;
      double onset = t < span.Attack ? 0.5 - 0.5 * std::cos(Render_Pi * t / span.Attack) : 1.0;
      // Fade the last tenth so the partial ends at silence.
      double left_s = span.Hold - t;
      // The fade uses the span's Hold, the longest partial's time, for every partial.
      double fade = left_s < 0.1 * span.Hold ? std::max(0.0, left_s / (0.1 * span.Hold)) : 1.0;
      double s = p.S * g * onset * fade;
      p.Step();
      g *= decay;
      Emit(i, s, s, gains);
    }
  }
}

void Song_Mixer::Lead(double hz, const Song_Span& span, double brightness, const Song_Send& send) {
  const size_t from = First_Frame(span), to = End_Frame(span);
  const Gains gains = Gains_Of(send);
  double carrier = Phase(), modulator = Phase();
  Render_Phasor vibrato(Phase() * Render_Two_Pi, Render_Two_Pi * 5.0 / rate_);
  for (size_t i = from; i < to; ++i) {
    double t = static_cast<double>(i) / rate_ - span.Start;
    // Vibrato grows in after 0.4 s, to about 12 cents at 5 Hz.
    double depth = std::clamp((t - 0.4) / 0.8, 0.0, 1.0) * 0.007;
    double f = hz * (1.0 + depth * vibrato.S);
    vibrato.Step();
    // The FM index starts brighter and settles.
    double index = brightness * (0.45 + 0.55 * std::exp(-t / 0.35));
    // Carrier and modulator share one frequency (1:1 FM) but start from separate random phases.
    double s = std::sin(Render_Two_Pi * carrier + index * std::sin(Render_Two_Pi * modulator));
    carrier += f / rate_;
    modulator += f / rate_;
    carrier -= std::floor(carrier);
    modulator -= std::floor(modulator);
    double e = Envelope(span, t);
    Emit(i, s * e, s * e, gains);
  }
}

void Song_Mixer::Shimmer(double hz, const Song_Span& span, const Song_Shimmer_Voice& v, const Song_Send& send) {
  const size_t from = First_Frame(span), to = End_Frame(span);
  const Gains gains = Gains_Of(send);
  constexpr size_t block = 64;  // frames between tremolo values, joined linearly
  Render_Phasor partial[4];
  double trem[4], pan_l[4], pan_r[4], level[4] = {}, slope[4] = {};
  bool used[4];
  for (int k = 0; k < 4; ++k) {
    double f = hz * (k + 1) * (1.0 + 0.0004 * k);  // slightly stretched, for a glassy beat
    // A partial is silent when it is above 0.4 * rate or has no level.
    used[k] = f < 0.4 * rate_ && v.Partials[k] > 0.0;
    partial[k] = Render_Phasor(Phase() * Render_Two_Pi, Render_Two_Pi * f / rate_);
    trem[k] = Phase() * Render_Two_Pi;
    // Pans: partial 0 at -0.15, then +0.5, -0.5 and +0.5.
    Render_Pan((k % 2 == 0 ? -0.5 : 0.5) * (k > 0 ? 1.0 : 0.3), pan_l[k], pan_r[k]);
  }
  auto swell = [&](int k, double t) {
    return v.Partials[k] *
           (1.0 - v.Tremolo_Depth * (0.5 + 0.5 * std::sin(trem[k] + Render_Two_Pi * v.Tremolo_Hz[k] * t)));
  };
  for (size_t i = from; i < to; ++i) {
    double t = static_cast<double>(i) / rate_ - span.Start;
    // Each block's tremolo is computed at its start and end, and level then moves by slope each
    // frame to join them.
    if ((i - from) % block == 0) {
      for (int k = 0; k < 4; ++k) {
        level[k] = swell(k, t);
        slope[k] = (swell(k, t + static_cast<double>(block) / rate_) - level[k]) / block;
      }
    }
    double e = Envelope(span, t);
    double l = 0.0, r = 0.0;
    for (int k = 0; k < 4; ++k) {
      if (!used[k]) continue;
      double s = partial[k].S * level[k];
      partial[k].Step();
      level[k] += slope[k];
      l += s * pan_l[k];
      r += s * pan_r[k];
    }
    Emit(i, l * e, r * e, gains);
  }
}

Song_Rendered Song_Mixer::Finish(double echo_seconds, double echo_feedback, double reverb_seconds, double reverb_return,
                                 double rms_dbfs, double peak_dbfs) {
  // Ping-pong echo: left feeds right, right feeds left, each pass darker.
  {
    size_t n = static_cast<size_t>(echo_seconds * rate_);
    std::vector<double> dl(n, 0.0), dr(n, 0.0);
    double lp_l = 0.0, lp_r = 0.0;
    const double k = 1.0 - std::exp(-Render_Two_Pi * 3500.0 / rate_);
    for (size_t i = 0, at = 0; i < total_frames_; ++i) {
      double out_l = dl[at], out_r = dr[at];
      // The delay lines are crossed: each line's output, low-passed, feeds the other line. Only
      // the left line takes new input, so repeats alternate left, right, left.
      lp_l += k * (out_r - lp_l);
      lp_r += k * (out_l - lp_r);
      dl[at] = 0.5 * (echo_l_[i] + echo_r_[i]) + echo_feedback * lp_l;
      dr[at] = echo_feedback * lp_r;
      at = (at + 1) % n;
      dry_l_[i] += static_cast<float>(out_l);
      dry_r_[i] += static_cast<float>(out_r);
      // Echoes also reach the reverb at half level.
      reverb_l_[i] += static_cast<float>(0.5 * out_l);
      reverb_r_[i] += static_cast<float>(0.5 * out_r);
    }
  }
  // Reverb, then the cleaning filters on the whole mix.
  Render_Reverb reverb(rate_, reverb_seconds);
  Song_Biquad low_cut[2], top[2];
  // A 28 Hz high-pass and a 9500 Hz low-pass on each channel.
  for (auto& f : low_cut) f.Set(Song_Biquad::Kind::High_Pass, 28.0, 0.707, rate_);
  for (auto& f : top) f.Set(Song_Biquad::Kind::Low_Pass, 9500.0, 0.6, rate_);
  std::vector<double> l(total_frames_), r(total_frames_);
  for (size_t i = 0; i < total_frames_; ++i) {
    double wl, wr;
    reverb.Run(reverb_l_[i], reverb_r_[i], wl, wr);
    double ml = dry_l_[i] + reverb_return * wl, mr = dry_r_[i] + reverb_return * wr;
    l[i] = top[0].Run(low_cut[0].Run(ml));
    r[i] = top[1].Run(low_cut[1].Run(mr));
  }
  // The tail past the loop point sounds over the start: what the piece
  // sounds like once it has gone round.
  for (size_t i = loop_frames_; i < total_frames_; ++i) {
    l[i - loop_frames_] += l[i];
    r[i - loop_frames_] += r[i];
  }
  // Peak and RMS are measured only over the loop, after the fold.
  double peak = 1e-9, power = 0.0;
  for (size_t i = 0; i < loop_frames_; ++i) {
    peak = std::max({peak, std::abs(l[i]), std::abs(r[i])});
    power += l[i] * l[i] + r[i] * r[i];
  }
  const double rms = std::sqrt(power / (2.0 * static_cast<double>(loop_frames_))) + 1e-12;
  // The smaller of the two gains wins. With an RMS target of -18 dBFS and an RMS of 0.05 the gain
  // is about 2.52. With a -1 dBFS peak target and a peak of 0.5 it is about 1.78, so 1.78 is used.
  const double gain = std::min(std::pow(10.0, rms_dbfs / 20.0) / rms, std::pow(10.0, peak_dbfs / 20.0) / peak);
  Song_Rendered out;
  out.Rate = rate_;
  // Only the loop is returned; the tail survives only in what was folded onto the start.
  out.Frames.resize(2 * loop_frames_);
  for (size_t i = 0; i < loop_frames_; ++i) {
    out.Frames[2 * i] = static_cast<float>(l[i] * gain);
    out.Frames[2 * i + 1] = static_cast<float>(r[i] * gain);
  }
  return out;
}
