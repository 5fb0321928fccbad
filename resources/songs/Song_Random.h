// Song_Random: the song generator's random numbers (splitmix64), the same on
// every compiler and library, so a fixed seed gives the same songs everywhere.
// Each song or instrument owns its own generator; no shared state.
#pragma once

#include "resources/Splitmix64.h"

#include <cstdint>

class Song_Random {
 public:
  explicit Song_Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() { return Splitmix64_Next(state_); }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform in [lo, hi).
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  // Uniform integer in [0, count).
  int Below(int count) { return static_cast<int>(Next() % static_cast<uint64_t>(count)); }
  // Uniform in [-1, 1).
  double Noise() { return 2.0 * Unit() - 1.0; }

 private:
  uint64_t state_;
};
