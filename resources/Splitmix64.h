// Splitmix64: the one step of the generators' seeded random sequences
// (SplitMix64), the same on every compiler and library, so a fixed seed
// gives the same assets everywhere. The picture painters, the movies and the
// song generator build their own number ranges on it.
#pragma once

#include <cstdint>

// Advances `state` and returns the next number of its sequence.
inline uint64_t Splitmix64_Next(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
