// Sound_Test_Files: sound files the sound engine's tests and its benchmark
// write for themselves: a float WAV of given samples (libsndfile), and a
// small four-channel module in the classic 31-sample "M.K." layout, built
// byte by byte, whose instrument is a looped square wave.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// Writes interleaved float samples as a 32-bit float WAV; false on failure.
inline bool Write_Float_Wav(const std::string& path, const std::vector<float>& samples, int channels, int rate) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size() / channels);
  const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
  sf_close(file);
  return ok;
}

// `frames` frames of a sine of `hz` at `amplitude`, the same on each of `channels`.
inline std::vector<float> Sine_Samples(size_t frames, double hz, double amplitude, int rate, int channels) {
  std::vector<float> samples(frames * channels);
  for (size_t i = 0; i < frames; ++i) {
    const float v = static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * i / rate));
    for (int c = 0; c < channels; ++c) samples[i * channels + c] = v;
  }
  return samples;
}

// A module of one pattern (64 rows, 4 channels) and one instrument, a
// 32-byte square wave looped. `busy`: a note on every channel every 4 rows
// (the benchmark's load); otherwise one note at the first row of channel 1.
inline std::string Make_Test_Module(bool busy) {
  std::string bytes(1084, '\0');
  auto put16 = [&bytes](size_t at, unsigned value) {  // big-endian
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
  };
  bytes.replace(0, 11, "test module");
  // Sample 1: 16 words, volume 64, looped from word 0 over 16 words.
  const size_t sample = 20;
  bytes.replace(sample, 6, "square");
  put16(sample + 22, 16);
  bytes[sample + 25] = 64;
  put16(sample + 26, 0);
  put16(sample + 28, 16);
  for (int s = 1; s < 31; ++s) put16(20 + 30 * s + 28, 1);  // empty samples: no loop
  bytes[950] = 1;    // song length: one position
  bytes[951] = 127;  // restart
  bytes[952] = 0;    // position 0 plays pattern 0
  bytes.replace(1080, 4, "M.K.");
  std::string pattern(64 * 4 * 4, '\0');
  const unsigned periods[] = {428, 381, 339, 320, 285, 254, 226, 214};
  for (int row = 0; row < 64; ++row) {
    for (int channel = 0; channel < 4; ++channel) {
      const bool note = busy ? row % 4 == 0 : row == 0 && channel == 0;
      if (!note) continue;
      const unsigned period = periods[(row / 4 + channel * 3) % 8];
      const size_t at = static_cast<size_t>(row * 16 + channel * 4);
      pattern[at] = static_cast<char>((period >> 8) & 0x0F);  // sample 1: high nibble 0
      pattern[at + 1] = static_cast<char>(period & 0xFF);
      pattern[at + 2] = static_cast<char>(1 << 4);  // sample 1: low nibble; no effect
    }
  }
  bytes += pattern;
  for (int i = 0; i < 32; ++i) bytes += static_cast<char>(i < 16 ? 100 : -100);
  return bytes;
}

inline bool Write_Bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}
