// Song_Render: the small synthesizer that renders the streamed themes. Voices
// (a warm detuned-saw pad through a moving low-pass, a sine drone, bells from
// decaying partials, a soft FM lead with delayed vibrato, a shimmering pad
// of sine partials with slow tremolo) are added into three buses: dry, the
// echo send and the reverb send. Finish() runs the echo (a ping-pong delay)
// and the reverb (a feedback delay network with damping), cleans the mix
// (DC and rumble high-pass, a gentle top low-pass), wraps the tail past the
// loop point onto the start so the piece loops seamlessly, and scales it to
// the wanted peak.
// Times are in seconds, pitches in Hz, levels linear, panning -1 (left) .. 1
// (right). A mixer belongs to one song on one thread.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/songs/Song_Themes.h"

// Where a voice's sound goes.
struct Song_Send {
  double Level = 0.2;   // dry level
  double Pan = 0.0;     // -1 .. 1
  double Echo = 0.0;    // to the ping-pong delay, relative to Level
  double Reverb = 0.3;  // to the reverb, relative to Level
};

// A note's time span: it starts at Start, is held for Hold, then released
// over Release. Attack is the fade-in at its start.
struct Song_Span {
  double Start = 0, Hold = 1, Attack = 0.01, Release = 0.5;
};

struct Song_Pad_Voice {
  int Oscillators = 3;         // detuned saws
  double Detune_Cents = 9;     // spread of the outer oscillators
  double Cutoff_Hz = 900;      // low-pass around which the sweep moves
  double Sweep = 0.4;          // the sweep's depth, as a fraction of the cutoff
  double Sweep_Period_S = 30;  // one sweep cycle; chosen to divide the loop
  double Resonance = 0.8;      // filter Q
};

struct Song_Shimmer_Voice {
  double Partials[4] = {1.0, 0.35, 0.18, 0.08};     // levels of f, 2f, 3f, 4f
  double Tremolo_Hz[4] = {0.13, 0.29, 0.47, 0.71};  // each partial's slow swell
  double Tremolo_Depth = 0.6;
};

class Song_Mixer {
 public:
  // loop_seconds: the piece's length; tail_seconds: how long after it the
  // last notes and the reverb ring (wrapped onto the start). seed: the
  // phases of oscillators and tremolos.
  Song_Mixer(int rate, double loop_seconds, double tail_seconds, uint64_t seed);

  // The nearest pitch that makes a whole number of cycles in the loop: a
  // voice held across the loop point at that pitch meets itself in phase.
  double Loop_Hz(double hz) const { return std::round(hz * loop_frames_ / rate_) * rate_ / loop_frames_; }

  void Pad(double hz, const Song_Span& span, const Song_Pad_Voice& voice, const Song_Send& send);
  // A sine with its 2nd and 3rd harmonics (levels relative to it) whose
  // level breathes by `swell` over the period `swell_period_s`.
  void Drone(double hz, const Song_Span& span, double second, double third, double swell, double swell_period_s,
             const Song_Send& send);
  // Partials {ratio, level, decay seconds to -60 dB}.
  void Bell(double hz, double start, const double (*partials)[3], int count, const Song_Send& send);
  void Lead(double hz, const Song_Span& span, double brightness, const Song_Send& send);
  void Shimmer(double hz, const Song_Span& span, const Song_Shimmer_Voice& voice, const Song_Send& send);

  // The delay's time and feedback, the reverb's decay (seconds to -60 dB)
  // and its return level; then the whole piece, one loop long, scaled to the
  // RMS level asked for, or less where that would lift its peak above
  // peak_dbfs.
  Song_Rendered Finish(double echo_seconds, double echo_feedback, double reverb_seconds, double reverb_return,
                       double rms_dbfs, double peak_dbfs);

 private:
  // A send as the gains Emit applies: dry left and right with the panning,
  // and the echo and reverb shares.
  struct Gains {
    double Left = 0, Right = 0, Echo = 0, Reverb = 0;
  };
  static Gains Gains_Of(const Song_Send& send);
  // Adds a stereo sample to the three buses at frame i.
  void Emit(size_t i, double left, double right, const Gains& gains);
  // The envelope of a span at time t after its start: 0..1, raised-cosine
  // attack and release.
  static double Envelope(const Song_Span& span, double t);
  size_t First_Frame(const Song_Span& span) const;
  size_t End_Frame(const Song_Span& span) const;
  double Phase();

  int rate_;
  size_t loop_frames_;
  size_t total_frames_;
  uint64_t seed_state_;
  std::vector<float> dry_l_, dry_r_, echo_l_, echo_r_, reverb_l_, reverb_r_;
};
