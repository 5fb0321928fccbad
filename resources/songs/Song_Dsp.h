// Song_Dsp: small filters the song generator's synthesizers share: a biquad
// (low-pass, high-pass, band-pass of the usual cookbook forms) and a one-pole
// smoother. Plain values owned by whoever runs them; no shared state.
#pragma once

#include <cmath>
#include <numbers>

struct Song_Biquad {
  double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
  double X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;

  enum class Kind { Low_Pass, High_Pass, Band_Pass };
  // cutoff or centre in Hz, q the resonance (0.707 flat).
  void Set(Kind kind, double hz, double q, double rate) {
    double w = 2.0 * std::numbers::pi * hz / rate;
    double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    switch (kind) {
      case Kind::Low_Pass:
        B0 = (1.0 - cw) / 2.0, B1 = 1.0 - cw, B2 = (1.0 - cw) / 2.0;
        break;
      case Kind::High_Pass:
        B0 = (1.0 + cw) / 2.0, B1 = -(1.0 + cw), B2 = (1.0 + cw) / 2.0;
        break;
      case Kind::Band_Pass:
        B0 = alpha, B1 = 0.0, B2 = -alpha;
        break;
    }
    A1 = -2.0 * cw, A2 = 1.0 - alpha;
    B0 /= a0, B1 /= a0, B2 /= a0, A1 /= a0, A2 /= a0;
  }
  double Run(double x) {
    double y = B0 * x + B1 * X1 + B2 * X2 - A1 * Y1 - A2 * Y2;
    X2 = X1, X1 = x, Y2 = Y1, Y1 = y;
    return y;
  }
};

// One-pole low-pass: y += k (x - y), k from a time constant in seconds.
struct Song_Smoother {
  double K = 1, Y = 0;
  void Set(double seconds, double rate) { K = 1.0 - std::exp(-1.0 / (seconds * rate)); }
  double Run(double x) { return Y += K * (x - Y); }
};
