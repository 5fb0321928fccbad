// The sound engine on synthesized signals: the equalizer band's gain at and
// away from its centre, the reverb's dry path and the decay of its tail, the
// output's peak limiter; the offline mix of streams (the file's samples, a
// seamless loop, the volume, resampling), module music, the chain's order by
// priority, bad files, the fades as songs start, change and stop; the device
// through SDL's disk and dummy drivers (its output's fades), and no device.
#include "platform/Sound_Engine.h"
#include "platform/Sound_Filters.h"
#include "tests/unit/Sound_Test_Files.h"
#include "tests/unit/Unit_Test_Support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr double Fs = Sound_Frequency;

double Rms(const std::vector<float>& frames, size_t first_frame, int side) {
  double sum = 0.0;
  size_t n = 0;
  for (size_t i = first_frame; 2 * i + 1 < frames.size(); ++i, ++n)
    sum += double(frames[2 * i + side]) * frames[2 * i + side];
  return std::sqrt(sum / std::max<size_t>(n, 1));
}

// The gain (dB) a band gives a sine of `hz`, measured over the last half
// second of two seconds (the filter has settled by then), on both sides.
double Band_Gain_Db(const Sound_Equalizer_Params& params, double hz) {
  const size_t frames = 2 * Sound_Frequency;
  std::vector<float> in = Sine_Samples(frames, hz, 0.05, Sound_Frequency, 2);
  std::vector<float> out = in;
  Sound_Peaking_Filter band;
  band.Set(Sound_Peaking_Filter::Design(params, Fs));
  band.Process(out.data(), frames);
  const size_t settled = frames - Sound_Frequency / 2;
  const double left = 20.0 * std::log10(Rms(out, settled, 0) / Rms(in, settled, 0));
  const double right = 20.0 * std::log10(Rms(out, settled, 1) / Rms(in, settled, 1));
  EXPECT_NEAR(left, right, 1e-3);
  return left;
}

TEST(Sound_Peaking_Filter, Gives_The_Set_Gain_At_Its_Centre_And_Little_Two_Octaves_Away) {
  struct Case {
    const char* Name;
    float Center;
    float Gain;
    double Away;  // Hz, two octaves from the centre
  };
  const Case cases[] = {
      {"low band boosted", 125, 20, 500},      {"low band cut", 125, -20, 500},
      {"middle band boosted", 1000, 20, 4000}, {"middle band cut", 1000, -20, 250},
      {"high band boosted", 8000, 20, 2000},   {"high band cut", 8000, -20, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const Sound_Equalizer_Params params{c.Center, 18.0f, c.Gain};
    // The cookbook's peaking filter has exactly its gain at the centre.
    EXPECT_NEAR(Band_Gain_Db(params, c.Center), c.Gain, 0.5);
    // With 18 semitones (1.5 octaves) the band's edges, where it gives half
    // its gain, lie 0.75 octave from the centre; at two octaves a 20 dB band
    // still leaves about 3 dB (measured 2.5 .. 3.2 dB), well below the edge's 10.
    EXPECT_LT(std::fabs(Band_Gain_Db(params, c.Away)), 3.5);
  }
}

TEST(Sound_Peaking_Filter, At_Gain_0_Passes_Samples_Bit_Exactly_And_Comes_Back_Clean) {
  std::vector<float> in = Sine_Samples(4096, 997.0, 0.7, Sound_Frequency, 2);
  std::vector<float> out = in;
  Sound_Peaking_Filter band;
  band.Set(Sound_Peaking_Filter::Design({1000.0f, 12.0f, 12.0f}, Fs));
  band.Process(out.data(), 4096);
  band.Set(Sound_Peaking_Filter::Design({1000.0f, 12.0f, 0.0f}, Fs));
  EXPECT_FALSE(band.Active());
  out = in;
  band.Process(out.data(), 4096);
  EXPECT_EQ(out, in);
  // Back in use, the band starts from silence, not from where it was left.
  band.Set(Sound_Peaking_Filter::Design({1000.0f, 12.0f, 12.0f}, Fs));
  std::vector<float> again = in;
  band.Process(again.data(), 4096);
  Sound_Peaking_Filter fresh;
  fresh.Set(Sound_Peaking_Filter::Design({1000.0f, 12.0f, 12.0f}, Fs));
  std::vector<float> expected = in;
  fresh.Process(expected.data(), 4096);
  EXPECT_EQ(again, expected);
}

// The reverb's output minus its input: the tail alone.
std::vector<float> Reverb_Tail(const Sound_Reverb_Params& params, const std::vector<float>& in) {
  auto reverb = std::make_unique<Sound_Reverb_Unit>();
  reverb->Set(Sound_Reverb_Unit::Design(params, Fs));
  std::vector<float> out = in;
  // In blocks of uneven size, as the engine hands them over.
  for (size_t done = 0, block = 7; done < in.size() / 2; done += block, block = block * 5 % 1500 + 1)
    reverb->Process(out.data() + 2 * done, std::min(block, in.size() / 2 - done));
  for (size_t i = 0; i < out.size(); ++i) out[i] -= in[i];
  return out;
}

// The tail's energy per 20 ms window, in dB.
std::vector<double> Energy_Envelope_Db(const std::vector<float>& tail) {
  const size_t window = Sound_Frequency / 50;
  std::vector<double> envelope;
  for (size_t start = 0; 2 * (start + window) <= tail.size(); start += window) {
    double sum = 1e-30;
    for (size_t i = 2 * start; i < 2 * (start + window); ++i) sum += double(tail[i]) * tail[i];
    envelope.push_back(10.0 * std::log10(sum));
  }
  return envelope;
}

std::vector<float> Burst(size_t frames) {
  // 5 ms of a fixed pseudo-random noise, then silence.
  std::vector<float> in(2 * frames, 0.0f);
  uint32_t seed = 12345;
  for (size_t i = 0; i < 2 * 220; ++i) {
    seed = seed * 1664525u + 1013904223u;
    in[i] = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
  }
  return in;
}

TEST(Sound_Reverb_Unit, Below_Minus_96_dB_Of_Mix_Leaves_The_Dry_Signal_Bit_Exact_Even_After_A_Tail) {
  std::vector<float> in = Sine_Samples(8192, 440.0, 0.5, Sound_Frequency, 2);
  auto reverb = std::make_unique<Sound_Reverb_Unit>();
  std::vector<float> out = in;
  reverb->Process(out.data(), 8192);
  EXPECT_EQ(out, in) << "as constructed";
  // A tail, then the mix down to -96 dB: the tail stops at once.
  reverb->Set(Sound_Reverb_Unit::Design({0.0f, 0.0f, 1000.0f, 0.5f}, Fs));
  out = in;
  reverb->Process(out.data(), 8192);
  EXPECT_NE(out, in);
  reverb->Set(Sound_Reverb_Unit::Design({0.0f, -96.0f, 1000.0f, 0.5f}, Fs));
  EXPECT_FALSE(reverb->Active());
  out = in;
  reverb->Process(out.data(), 8192);
  EXPECT_EQ(out, in);
  // Switched on again, it starts from silence: the first frames (shorter
  // than the shortest comb) are dry.
  reverb->Set(Sound_Reverb_Unit::Design({0.0f, 0.0f, 1000.0f, 0.5f}, Fs));
  out = in;
  reverb->Process(out.data(), 1000);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2000, in.begin()));
}

TEST(Sound_Reverb_Unit, The_Tail_Falls_60_dB_In_The_Reverb_Time_On_Decorrelated_Sides) {
  const size_t frames = 3 * Sound_Frequency;
  // A high-frequency ratio near 1: the whole spectrum decays at the reverb time.
  const std::vector<float> tail = Reverb_Tail({0.0f, 0.0f, 1200.0f, 0.999f}, Burst(frames));
  const std::vector<double> envelope = Energy_Envelope_Db(tail);
  const size_t peak = std::max_element(envelope.begin(), envelope.end()) - envelope.begin();
  ASSERT_GT(envelope[peak], -40.0) << "a tail exists";
  size_t at_5 = 0, at_35 = 0;
  for (size_t i = peak; i < envelope.size(); ++i) {
    if (!at_5 && envelope[i] <= envelope[peak] - 5.0) at_5 = i;
    if (!at_35 && envelope[i] <= envelope[peak] - 35.0) at_35 = i;
  }
  ASSERT_GT(at_35, at_5);
  const double seconds_per_60_db = (at_35 - at_5) * 0.020 * 2.0;
  // Within 25% of the set reverb time.
  EXPECT_NEAR(seconds_per_60_db, 1.2, 0.3);

  // The sides' tails are decorrelated (different delay lines).
  double lr = 0, ll = 0, rr = 0;
  for (size_t i = 0; i < frames; ++i) {
    lr += double(tail[2 * i]) * tail[2 * i + 1];
    ll += double(tail[2 * i]) * tail[2 * i];
    rr += double(tail[2 * i + 1]) * tail[2 * i + 1];
  }
  EXPECT_LT(std::fabs(lr / std::sqrt(ll * rr)), 0.5);
}

TEST(Sound_Reverb_Unit, A_Lower_High_Frequency_Ratio_Darkens_The_Tail) {
  const size_t frames = Sound_Frequency;
  // The share of the tail's energy in its first difference (a highpass),
  // from 200 to 600 ms.
  auto high_share = [frames](float ratio) {
    const std::vector<float> tail = Reverb_Tail({0.0f, 0.0f, 1200.0f, ratio}, Burst(frames));
    double high = 0, all = 0;
    for (size_t i = Sound_Frequency / 5; i < 3 * Sound_Frequency / 5; ++i) {
      const double d = tail[2 * i] - tail[2 * i - 2];
      high += d * d;
      all += double(tail[2 * i]) * tail[2 * i];
    }
    return high / all;
  };
  const double bright = high_share(0.999f);
  const double dark = high_share(0.1f);
  EXPECT_LT(dark, 0.5 * bright) << "bright " << bright << ", dark " << dark;
}

// ---- the output's peak limiter ----------------------------------------------------------

constexpr float Limit = Sound_Peak_Limiter::Threshold;

// The limiter over `in` in blocks of uneven size, as the engine hands them over.
std::vector<float> Limited(std::vector<float> in) {
  Sound_Peak_Limiter limiter;
  for (size_t done = 0, block = 5; done < in.size() / 2; done += block, block = block * 7 % 1100 + 1)
    limiter.Process(in.data() + 2 * done, std::min(block, in.size() / 2 - done));
  return in;
}

TEST(Sound_Peak_Limiter, Passes_A_Signal_That_Stays_At_Or_Below_Its_Threshold_Bit_For_Bit) {
  // A sine whose peaks reach the threshold exactly, and noise just below it.
  std::vector<float> in = Sine_Samples(Sound_Frequency, 441.0, 1.0, Sound_Frequency, 2);
  for (float& v : in) v = std::clamp(v * Limit, -Limit, Limit);
  uint32_t seed = 99;
  for (size_t i = 0; i < 2 * 20000; ++i) {
    seed = seed * 1664525u + 1013904223u;
    in.push_back((static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f) * Limit);
  }
  EXPECT_EQ(Limited(in), in);
}

TEST(Sound_Peak_Limiter, Lets_No_Sample_Past_Its_Threshold_Whatever_Comes_In) {
  struct Case {
    const char* Name;
    std::vector<float> In;
  };
  std::vector<float> loud_sine = Sine_Samples(Sound_Frequency, 60.0, 10.0, Sound_Frequency, 2);
  std::vector<float> spike(2 * 5000, 0.3f);
  spike[2 * 2500 + 1] = 1000.0f;
  std::vector<float> square(2 * 20000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 400) % 2 ? 4.0f : -4.0f;
  std::vector<float> extremes = {std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 INFINITY,
                                 0.5f,
                                 NAN,
                                 -INFINITY,
                                 1.0f,
                                 -1.0f,
                                 0.2f,
                                 0.2f};
  const Case cases[] = {{"a 60 Hz sine at +21 dB", loud_sine},
                        {"a single spike on the right", spike},
                        {"a square wave at 4", square},
                        {"the largest floats, infinities and NaN", extremes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    for (float v : Limited(c.In)) {
      ASSERT_TRUE(std::isfinite(v));
      ASSERT_LE(std::fabs(v), Limit);
    }
  }
}

TEST(Sound_Peak_Limiter, After_A_Peak_The_Gain_Holds_Then_Comes_Back_Smoothly_To_Exactly_1) {
  // A steady 0.5 with one frame at 2.0: the output divided by 0.5 is the gain.
  const size_t frames = 6 * Sound_Frequency;
  const size_t at = 1000;
  std::vector<float> in(2 * frames, 0.5f);
  in[2 * at] = 2.0f;
  const std::vector<float> out = Limited(in);
  EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * at, in.begin())) << "untouched before the peak";
  EXPECT_FLOAT_EQ(out[2 * at], Limit) << "the peak brought to the threshold at once";
  const double low = Limit / 2.0;
  const auto gain = [&](size_t i) { return out[2 * i] / 0.5; };
  const size_t hold = static_cast<size_t>(Sound_Peak_Limiter::Hold_Ms * Sound_Frequency / 1000);
  for (size_t i = at + 1; i <= at + hold; ++i) ASSERT_NEAR(gain(i), low, 1e-6) << "held, frame " << i;
  // Then back towards 1 by the release: never down, in steps too small to
  // hear, after one time constant about 1 - 1/e of the way.
  for (size_t i = at + hold + 1; i < frames; ++i) {
    ASSERT_GE(gain(i), gain(i - 1)) << i;
    ASSERT_LT(gain(i) - gain(i - 1), 1e-4) << i;
  }
  const size_t one_tau = at + hold + static_cast<size_t>(Sound_Peak_Limiter::Release_Ms * Sound_Frequency / 1000);
  EXPECT_NEAR((1.0 - gain(one_tau)) / (1.0 - low), std::exp(-1.0), 0.01);
  // Once back at 1, the signal passes bit for bit again.
  EXPECT_EQ(out[2 * (frames - 1)], 0.5f);
  EXPECT_EQ(out[2 * (frames - 1) + 1], 0.5f);
}

// ---- the engine through the offline mix -------------------------------------------------

class Sound_Offline : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Sound_Device_Open_Offline());
    Sound_Set_Volume(100);
  }
  void TearDown() override { Sound_Device_Close(); }

  std::string Write_Sine_Wav(const std::string& name, size_t frames, double hz, int rate, int channels) {
    const std::string path = Folder.Path + "/" + name;
    EXPECT_TRUE(Write_Float_Wav(path, Sine_Samples(frames, hz, 0.5, rate, channels), channels, rate));
    return path;
  }
  static std::vector<float> Render(size_t frames) {
    std::vector<float> out(2 * frames);
    EXPECT_TRUE(Sound_Render(out.data(), frames));
    return out;
  }

  Scratch_Folder Folder;
};

TEST_F(Sound_Offline, A_Looping_Stream_Gives_The_Files_Samples_And_Loops_Seamlessly) {
  // Left a sine, right another, at a length that is no multiple of any block.
  const size_t length = 4410 + 37;
  std::vector<float> file(2 * length);
  for (size_t i = 0; i < length; ++i) {
    file[2 * i] = static_cast<float>(0.5 * std::sin(0.0123 * i));
    file[2 * i + 1] = static_cast<float>(-0.25 * std::cos(0.031 * i));
  }
  const std::string path = Folder.Path + "/loop.wav";
  ASSERT_TRUE(Write_Float_Wav(path, file, 2, Sound_Frequency));
  const Sound_Handle channel = Sound_Open_Stream(path, true);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Play(channel));
  EXPECT_TRUE(Sound_Is_Playing(channel));
  const size_t frames = 3 * length + 1000;
  const std::vector<float> out = Render(frames);
  // The file's samples, its first frames faded in as the song starts.
  size_t mismatches = 0;
  for (size_t i = 0; i < 2 * frames; ++i)
    if (out[i] != file[i % (2 * length)] * Sound_Fade_In_Gain(i / 2)) ++mismatches;
  EXPECT_EQ(mismatches, 0u);
  // Across the loop point: the last frame, then the first.
  EXPECT_EQ(out[2 * length - 2], file[2 * length - 2]);
  EXPECT_EQ(out[2 * length], file[0]);
  EXPECT_EQ(out[2 * length + 1], file[1]);
  EXPECT_TRUE(Sound_Is_Playing(channel));

  // Volume 30: a linear gain of 0.3 on the mix.
  Sound_Set_Volume(30);
  EXPECT_EQ(Sound_Volume(), 30);
  const std::vector<float> quiet = Render(length);
  const size_t at = frames % length;  // where the stream is in the file
  double worst = 0;
  for (size_t i = 0; i < length; ++i)
    for (int side = 0; side < 2; ++side)
      worst = std::max(worst, std::fabs(quiet[2 * i + side] - 0.3 * file[2 * ((at + i) % length) + side]));
  EXPECT_LT(worst, 1e-7);
  Sound_Set_Volume(250);
  EXPECT_EQ(Sound_Volume(), 100);
  Sound_Set_Volume(-4);
  EXPECT_EQ(Sound_Volume(), 0);
}

TEST_F(Sound_Offline, A_Mono_Stream_Plays_On_Both_Sides_And_Stops_At_Its_End_Unless_Looping) {
  const std::string path = Write_Sine_Wav("mono.wav", 3000, 440.0, Sound_Frequency, 1);
  const Sound_Handle channel = Sound_Open_Stream(path, false);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Play(channel));
  const std::vector<float> out = Render(5000);
  const std::vector<float> file = Sine_Samples(3000, 440.0, 0.5, Sound_Frequency, 1);
  for (size_t i = 0; i < 3000; ++i) {
    ASSERT_EQ(out[2 * i], file[i] * Sound_Fade_In_Gain(i)) << i;
    ASSERT_EQ(out[2 * i + 1], file[i] * Sound_Fade_In_Gain(i)) << i;
  }
  EXPECT_TRUE(std::all_of(out.begin() + 6000, out.end(), [](float v) { return v == 0.0f; }));
  EXPECT_FALSE(Sound_Is_Playing(channel));
}

TEST_F(Sound_Offline, A_Stream_At_22050_Hz_Plays_At_Its_Pitch) {
  // One second of 441 Hz at 22050 frames per second, looped.
  const std::string path = Write_Sine_Wav("half-rate.wav", 22050, 441.0, 22050, 2);
  const Sound_Handle channel = Sound_Open_Stream(path, true);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Play(channel));
  const std::vector<float> out = Render(2 * Sound_Frequency);
  size_t crossings = 0;
  float peak = 0;
  for (size_t i = 1; i < 2 * Sound_Frequency; ++i) {
    if ((out[2 * i - 2] < 0) != (out[2 * i] < 0)) ++crossings;
    peak = std::max(peak, std::fabs(out[2 * i]));
  }
  // 441 Hz for two seconds: 1764 sign changes.
  EXPECT_NEAR(static_cast<double>(crossings), 1764.0, 2.0);
  EXPECT_NEAR(peak, 0.5, 0.01);  // linear interpolation loses a little at the peaks
}

TEST_F(Sound_Offline, Compressed_Streams_Play_At_Their_Pitch_And_Level) {
  struct Case {
    const char* Name;
    const char* File;
    int Format;
    int Rate;
  };
  const Case cases[] = {
      {"FLAC", "s.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100},
      {"Ogg Vorbis", "s.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100},
      {"MP3", "s.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100},
      {"MP3 at 32000 Hz", "s32.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 32000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // One second of 400 Hz at half level, written by libsndfile.
    const std::string path = Folder.Path + "/" + c.File;
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = c.Rate;
    info.format = c.Format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    const std::vector<float> sine = Sine_Samples(c.Rate, 400.0, 0.5, c.Rate, 2);
    ASSERT_EQ(sf_writef_float(file, sine.data(), c.Rate), c.Rate);
    sf_close(file);

    const Sound_Handle channel = Sound_Open_Stream(path, false);
    ASSERT_NE(channel, 0u);
    ASSERT_TRUE(Sound_Play(channel));
    const std::vector<float> out = Render(Sound_Frequency);
    // From 0.2 to 0.7 s (clear of the codecs' delays): 400 sign changes,
    // the sine's level within 0.5 dB (lossy codecs).
    size_t crossings = 0;
    for (size_t i = Sound_Frequency / 5 + 1; i < 7 * Sound_Frequency / 10; ++i)
      if ((out[2 * i - 2] < 0) != (out[2 * i] < 0)) ++crossings;
    EXPECT_NEAR(static_cast<double>(crossings), 400.0, 2.0);
    std::vector<float> middle(out.begin() + 2 * (Sound_Frequency / 5), out.begin() + 2 * (7 * Sound_Frequency / 10));
    EXPECT_NEAR(20.0 * std::log10(Rms(middle, 0, 1) / (0.5 / std::sqrt(2.0))), 0.0, 0.5);
    EXPECT_TRUE(Sound_Free(channel));
  }
}

TEST_F(Sound_Offline, Bad_Files_Give_No_Channel) {
  const std::string text = Folder.Path + "/notes.txt";
  Write_All(text, "These are not samples.\nJust a few lines of text.\n");
  const std::string garbage = Folder.Path + "/garbage.ogg";
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 7919) >> 3);
  Write_All(garbage, bytes);
  // A WAV cut inside its header.
  const std::string whole = Write_Sine_Wav("whole.wav", 1000, 440.0, Sound_Frequency, 2);
  const std::string cut = Folder.Path + "/cut.wav";
  Write_All(cut, Read_All(whole).substr(0, 30));
  const std::string module_cut = Folder.Path + "/cut.mod";
  Write_All(module_cut, Make_Test_Module(false).substr(0, 600));
  struct Case {
    const char* Name;
    std::string Path;
  };
  const Case cases[] = {{"missing file", Folder.Path + "/none.wav"},
                        {"folder", Folder.Path},
                        {"text file", text},
                        {"garbage", garbage},
                        {"WAV cut in its header", cut},
                        {"module cut in its header", module_cut}};
  for (const Case& c : cases) {
    EXPECT_EQ(Sound_Open_Stream(c.Path, true), 0u) << c.Name;
    EXPECT_EQ(Sound_Open_Module(c.Path, true), 0u) << c.Name;
  }
}

TEST_F(Sound_Offline, Unknown_Handles_Are_Refused) {
  const Sound_Handle channel = Sound_Open_Stream(Write_Sine_Wav("a.wav", 1000, 440.0, Sound_Frequency, 2), true);
  ASSERT_NE(channel, 0u);
  const Sound_Handle band = Sound_Equalizer_Band(channel, 0);
  const Sound_Handle reverb = Sound_Reverb(channel);
  EXPECT_NE(band, 0u);
  EXPECT_NE(reverb, 0u);
  EXPECT_EQ(Sound_Equalizer_Band(channel, 3), 0u);
  EXPECT_EQ(Sound_Equalizer_Band(channel, -1), 0u);
  EXPECT_EQ(Sound_Equalizer_Band(channel + 1000, 0), 0u);
  EXPECT_FALSE(Sound_Play(0));
  EXPECT_FALSE(Sound_Free(0));
  EXPECT_FALSE(Sound_Free(channel + 1000));
  Sound_Equalizer_Params eq;
  Sound_Reverb_Params rv;
  EXPECT_FALSE(Sound_Set_Equalizer(reverb, eq)) << "a reverb is no band";
  EXPECT_FALSE(Sound_Get_Reverb(band, rv)) << "a band is no reverb";
  EXPECT_FALSE(Sound_Set_Equalizer(band, {1000.0f, NAN, 3.0f})) << "not a number";
  EXPECT_FALSE(Sound_Remove_DSP(channel, 0));
  EXPECT_FALSE(Sound_Remove_DSP(channel, 12345678));
  EXPECT_EQ(Sound_Attach_DSP(channel, nullptr, nullptr, 0), 0u);
  EXPECT_TRUE(Sound_Free(channel));
  EXPECT_FALSE(Sound_Free(channel)) << "freed already";
  EXPECT_FALSE(Sound_Set_Equalizer(band, eq)) << "its channel is gone";
}

TEST_F(Sound_Offline, Effects_Read_Back_What_Was_Set_And_Change_The_Mix) {
  const Sound_Handle channel =
      Sound_Open_Stream(Write_Sine_Wav("1k.wav", Sound_Frequency, 1000.0, Sound_Frequency, 2), true);
  ASSERT_NE(channel, 0u);
  Sound_Equalizer_Params eq;
  ASSERT_TRUE(Sound_Get_Equalizer(Sound_Equalizer_Band(channel, 2), eq));
  EXPECT_EQ(eq.Center, 8000.0f);
  EXPECT_EQ(eq.Bandwidth, 12.0f);
  EXPECT_EQ(eq.Gain, 0.0f);
  Sound_Reverb_Params rv;
  ASSERT_TRUE(Sound_Get_Reverb(Sound_Reverb(channel), rv));
  EXPECT_EQ(rv.In_Gain, 0.0f);
  EXPECT_EQ(rv.Reverb_Mix, -96.0f);
  EXPECT_EQ(rv.Reverb_Time, 1000.0f);
  EXPECT_EQ(rv.High_Freq_RT_Ratio, 0.001f);

  // Band 1 at +12 dB on the stream's 1000 Hz.
  ASSERT_TRUE(Sound_Set_Equalizer(Sound_Equalizer_Band(channel, 1), {1000.0f, 12.0f, 12.0f}));
  ASSERT_TRUE(Sound_Get_Equalizer(Sound_Equalizer_Band(channel, 1), eq));
  EXPECT_EQ(eq.Center, 1000.0f);
  EXPECT_EQ(eq.Gain, 12.0f);
  ASSERT_TRUE(Sound_Play(channel));
  // At volume 20: the boosted sine (a peak near 2 at full volume) stays
  // below the output's limiter, which would otherwise bring it down.
  Sound_Set_Volume(20);
  const std::vector<float> out = Render(Sound_Frequency);
  const double rms = Rms(out, Sound_Frequency / 2, 0);
  EXPECT_NEAR(20.0 * std::log10(rms / (0.2 * 0.5 / std::sqrt(2.0))), 12.0, 0.5);

  ASSERT_TRUE(Sound_Set_Reverb(Sound_Reverb(channel), {-3.0f, -10.0f, 800.0f, 0.5f}));
  ASSERT_TRUE(Sound_Get_Reverb(Sound_Reverb(channel), rv));
  EXPECT_EQ(rv.In_Gain, -3.0f);
  EXPECT_EQ(rv.Reverb_Mix, -10.0f);
  EXPECT_EQ(rv.Reverb_Time, 800.0f);
  EXPECT_EQ(rv.High_Freq_RT_Ratio, 0.5f);
}

TEST_F(Sound_Offline, A_Module_Renders_Its_Notes) {
  const std::string path = Folder.Path + "/square.mod";
  ASSERT_TRUE(Write_Bytes(path, Make_Test_Module(false)));
  const Sound_Handle channel = Sound_Open_Module(path, true);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Play(channel));
  const std::vector<float> out = Render(Sound_Frequency / 2);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.05f);
  // The module is no stream.
  EXPECT_EQ(Sound_Open_Stream(path, true), 0u);
}

// `frames` frames of a cosine of `hz` at `amplitude`, both sides: it starts
// at its crest, as a song that starts mid-wave.
std::vector<float> Cosine_Samples(size_t frames, double hz, double amplitude) {
  std::vector<float> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i)
    samples[2 * i] = samples[2 * i + 1] = static_cast<float>(amplitude * std::cos(2 * M_PI * hz * i / Fs));
  return samples;
}

// The largest step from one frame to the next, on either side.
double Largest_Step(const std::vector<float>& out) {
  double step = std::fabs(out[0]) + std::fabs(out[1]);  // from the silence before
  for (size_t i = 2; i < out.size(); ++i) step = std::max(step, double{std::fabs(out[i] - out[i - 2])});
  return step;
}

// A sine's largest step, plus what two fades crossing at once add: each
// fade's gain moves at most pi / (2 Sound_Fade_Frames) a frame. A song cut
// or started mid-wave steps by up to its whole amplitude, 15 times more.
double Step_Limit(double hz, double amplitude) {
  return amplitude * (2 * M_PI * hz / Fs + 2 * M_PI / (2.0 * Sound_Fade_Frames));
}

TEST_F(Sound_Offline, Songs_Fade_In_As_They_Start_And_Out_As_They_Are_Freed_Or_Changed) {
  const std::string first = Folder.Path + "/first.wav", second = Folder.Path + "/second.wav";
  ASSERT_TRUE(Write_Float_Wav(first, Cosine_Samples(Sound_Frequency, 441.0, 0.8), 2, Sound_Frequency));
  ASSERT_TRUE(Write_Float_Wav(second, Cosine_Samples(Sound_Frequency, 300.0, -0.8), 2, Sound_Frequency));
  std::vector<float> out;
  const auto render = [&out](size_t frames) {
    const std::vector<float> more = Render(frames);
    out.insert(out.end(), more.begin(), more.end());
  };
  // The start: from 0, rising to the song's level over the fade.
  const Sound_Handle a = Sound_Open_Stream(first, true);
  ASSERT_TRUE(Sound_Play(a));
  render(4410);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  for (size_t i = 1; i < Sound_Fade_Frames; ++i) ASSERT_LT(std::fabs(out[2 * i]), 0.8f * Sound_Fade_In_Gain(i + 1));
  // A change: the first song fades out while the second fades in.
  const size_t change = out.size() / 2;
  ASSERT_TRUE(Sound_Free(a));
  const Sound_Handle b = Sound_Open_Stream(second, true);
  ASSERT_TRUE(Sound_Play(b));
  render(4410);
  // A stop: the second song's last frames fall to exactly 0, then silence.
  const size_t stop = out.size() / 2;
  ASSERT_TRUE(Sound_Free(b));
  render(1000);
  EXPECT_NE(out[2 * stop], 0.0f);
  EXPECT_EQ(out[2 * (stop + Sound_Fade_Frames - 1)], 0.0f) << "the last frame of the fade";
  EXPECT_TRUE(std::all_of(out.begin() + 2 * (stop + Sound_Fade_Frames - 1), out.end(), [](float v) { return v == 0; }));
  // No step anywhere larger than the higher sine's own, plus the fades'.
  EXPECT_LE(Largest_Step(out), Step_Limit(441.0, 0.8)) << "the change at frame " << change << ", the stop at " << stop;
}

// The DSPs record the order they ran in and what they saw.
struct Dsp_Log {
  std::vector<int> Order;  // reserved before the mix: the callbacks must not allocate
  int Calls[3] = {};
  bool Saw_Other_Than_One = false;  // priority 1: saw the tail of the reverb
  bool Saw_Wrong_Size = false;
};
struct Dsp_Context {
  Dsp_Log* Log;
  int Priority;
  Sound_Handle Channel = 0;
};

void Recording_Dsp(Sound_Handle, Sound_Handle channel, void* buffer, uint32_t bytes, void* user) {
  auto* context = static_cast<Dsp_Context*>(user);
  Dsp_Log& log = *context->Log;
  if (log.Order.size() < log.Order.capacity()) log.Order.push_back(context->Priority);
  ++log.Calls[context->Priority];
  if (bytes % 8 != 0 || bytes == 0 || channel != context->Channel) log.Saw_Wrong_Size = true;
  auto* samples = static_cast<float*>(buffer);
  const size_t count = bytes / sizeof(float);
  if (context->Priority == 2) std::fill(samples, samples + count, 1.0f);  // a constant, before the effects
  if (context->Priority == 1)
    for (size_t i = 0; i < count; ++i)
      if (samples[i] != 1.0f) log.Saw_Other_Than_One = true;
  if (context->Priority == 0) std::fill(samples, samples + count, 0.25f);  // last: the mix's output
}

TEST_F(Sound_Offline, DSPs_Run_By_Priority_Around_The_Equalizer_And_Reverb) {
  const Sound_Handle channel = Sound_Open_Stream(Write_Sine_Wav("s.wav", 5000, 300.0, Sound_Frequency, 2), true);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Set_Reverb(Sound_Reverb(channel), {0.0f, 0.0f, 1000.0f, 0.5f}));
  Dsp_Log log;
  log.Order.reserve(64);
  Dsp_Context p0{&log, 0, channel}, p2{&log, 2, channel}, p1{&log, 1, channel};
  // Added in the order 0, 2, 1; the priority-1 DSP after the equalizer and
  // reverb entries, which are there from the channel's creation.
  const Sound_Handle d0 = Sound_Attach_DSP(channel, Recording_Dsp, &p0, 0);
  const Sound_Handle d2 = Sound_Attach_DSP(channel, Recording_Dsp, &p2, 2);
  const Sound_Handle d1 = Sound_Attach_DSP(channel, Recording_Dsp, &p1, 1);
  ASSERT_NE(d0, 0u);
  ASSERT_NE(d1, 0u);
  ASSERT_NE(d2, 0u);
  EXPECT_EQ(Sound_Render(nullptr, 0), true);
  EXPECT_TRUE(log.Order.empty()) << "a stopped channel runs no chain";
  ASSERT_TRUE(Sound_Play(channel));
  const std::vector<float> out = Render(4 * 1024);
  ASSERT_GE(log.Order.size(), 6u);
  for (size_t i = 0; i < log.Order.size(); ++i) EXPECT_EQ(log.Order[i], 2 - static_cast<int>(i % 3)) << i;
  // The priority-2 DSP's constant reached the priority-1 DSP changed by
  // the reverb's tail: the effects ran between them.
  EXPECT_TRUE(log.Saw_Other_Than_One);
  EXPECT_FALSE(log.Saw_Wrong_Size);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.25f; }));

  // Removed, the DSP no longer runs; removing it again is refused.
  ASSERT_TRUE(Sound_Remove_DSP(channel, d0));
  EXPECT_FALSE(Sound_Remove_DSP(channel, d0));
  const int calls = log.Calls[0];
  const std::vector<float> after = Render(2048);
  EXPECT_EQ(log.Calls[0], calls);
  EXPECT_GT(log.Calls[1], calls);
  EXPECT_NE(after[0], 0.25f);

  // The chain holds 16 entries: the 4 effects, the 2 DSPs left, 10 more.
  std::vector<Sound_Handle> more;
  for (int i = 0; i < 11; ++i) more.push_back(Sound_Attach_DSP(channel, Recording_Dsp, &p1, 1));
  EXPECT_EQ(std::count(more.begin(), more.end(), 0u), 1) << "the eleventh does not fit";
}

TEST_F(Sound_Offline, Opens_Once_And_Again_After_Close_With_Channels_Freed) {
  EXPECT_TRUE(Sound_Device_Started());
  EXPECT_FALSE(Sound_Device_Open_Offline());
  const std::string path = Write_Sine_Wav("r.wav", 20000, 440.0, Sound_Frequency, 2);
  for (int round = 0; round < 5; ++round) {
    const Sound_Handle a = Sound_Open_Stream(path, true);
    const Sound_Handle b = Sound_Open_Stream(path, false);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, a);
    ASSERT_TRUE(Sound_Play(a));
    Render(2048);
    Sound_Device_Close();
    EXPECT_FALSE(Sound_Device_Started());
    EXPECT_FALSE(Sound_Play(a)) << "closing freed the channels";
    EXPECT_EQ(Sound_Open_Stream(path, true), 0u) << "no engine";
    float sample = 0;
    EXPECT_FALSE(Sound_Render(&sample, 1));
    ASSERT_TRUE(Sound_Device_Open_Offline());
  }
}

// ---- the device --------------------------------------------------------------------------

// Sets an environment variable for one test, and back.
class Scoped_Env {
 public:
  Scoped_Env(const char* name, const std::string& value) : Name(name) {
    if (const char* old = std::getenv(name)) Old = old, Had = true;
    setenv(name, value.c_str(), 1);
  }
  ~Scoped_Env() {
    if (Had)
      setenv(Name, Old.c_str(), 1);
    else
      unsetenv(Name);
  }

 private:
  const char* Name;
  std::string Old;
  bool Had = false;
};

// The float samples the disk driver has written so far; none while its file is
// still empty (the copy is skipped then: an empty vector has no buffer to copy into).
std::vector<float> Read_Floats(const std::string& path) {
  const std::string bytes = Read_All(path);
  std::vector<float> floats(bytes.size() / sizeof(float));
  if (!floats.empty()) std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
  return floats;
}

// Waits up to `limit` for `done`, looking every few milliseconds.
template <typename Condition>
bool Wait_For(Condition done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(Sound_Device, Writes_The_Mix_Through_The_Disk_Driver_At_The_Set_Volume) {
  Scratch_Folder folder;
  const std::string output = folder.Path + "/out.raw";
  Scoped_Env driver("SDL_AUDIODRIVER", "disk");
  Scoped_Env file("SDL_DISKAUDIOFILE", output);
  const std::string path = folder.Path + "/sine.wav";
  // 441 Hz: exactly 100 frames a period, 44100 frames in the file.
  ASSERT_TRUE(Write_Float_Wav(path, Sine_Samples(Sound_Frequency, 441.0, 0.8, Sound_Frequency, 2), 2, Sound_Frequency));

  ASSERT_TRUE(Sound_Device_Open());
  EXPECT_TRUE(Sound_Device_Started());
  EXPECT_FALSE(Sound_Device_Open()) << "open already";
  EXPECT_FALSE(Sound_Device_Open_Offline()) << "open already";
  float sample = 0;
  EXPECT_FALSE(Sound_Render(&sample, 1)) << "only the offline engine renders";
  Sound_Set_Volume(50);
  const Sound_Handle channel = Sound_Open_Stream(path, true);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Play(channel));
  Sound_Output_Start();
  // The device may write silence before the song's first block (longer on a
  // busy machine): the half second is counted from the song's first sound.
  auto onset = [](const std::vector<float>& floats) {
    size_t i = 0;
    while (i < floats.size() && floats[i] == 0.0f) ++i;
    return i / 2;
  };
  const size_t half_second = Sound_Frequency / 2;
  EXPECT_TRUE(Wait_For(
      [&] {
        const std::vector<float> floats = Read_Floats(output);
        return floats.size() / 2 >= onset(floats) + half_second;
      },
      std::chrono::milliseconds(10000)));
  Sound_Device_Close();
  Sound_Set_Volume(100);
  EXPECT_FALSE(Sound_Device_Started());

  std::vector<float> all = Read_Floats(output);
  const size_t start = onset(all);
  ASSERT_GE(all.size() / 2, start + half_second);
  // The half second from the song's start, whole periods.
  std::vector<float> written(all.begin() + static_cast<long>(2 * start),
                             all.begin() + static_cast<long>(2 * (start + half_second)));
  // After the first block (and the song's fade-in): the sine at half its
  // amplitude, on both sides.
  const size_t first = 1100;
  float peak = 0;
  for (size_t i = 2 * first; i < written.size(); ++i) peak = std::max(peak, std::fabs(written[i]));
  EXPECT_NEAR(peak, 0.4, 0.004);
  EXPECT_NEAR(Rms(written, first, 0), 0.4 / std::sqrt(2.0), 0.004 / std::sqrt(2.0));
  EXPECT_NEAR(Rms(written, first, 1), 0.4 / std::sqrt(2.0), 0.004 / std::sqrt(2.0));
}

TEST(Sound_Device, The_Output_Fades_Out_As_It_Stops_And_In_As_It_Starts_Again) {
  Scratch_Folder folder;
  const std::string output = folder.Path + "/out.raw";
  Scoped_Env driver("SDL_AUDIODRIVER", "disk");
  Scoped_Env file("SDL_DISKAUDIOFILE", output);
  const std::string path = folder.Path + "/cosine.wav";
  ASSERT_TRUE(Write_Float_Wav(path, Cosine_Samples(Sound_Frequency, 441.0, 0.8), 2, Sound_Frequency));
  const auto written_at_least = [&output](uintmax_t frames) {
    return Wait_For(
        [&] {
          std::error_code ec;
          const auto size = std::filesystem::file_size(output, ec);
          return !ec && size >= frames * 8;
        },
        std::chrono::milliseconds(10000));
  };
  ASSERT_TRUE(Sound_Device_Open());
  const Sound_Handle channel = Sound_Open_Stream(path, true);
  ASSERT_NE(channel, 0u);
  ASSERT_TRUE(Sound_Play(channel));
  Sound_Output_Start();
  EXPECT_TRUE(written_at_least(Sound_Frequency / 5));
  // Stopped mid-song, started again, and closed while it plays.
  Sound_Output_Stop();
  std::error_code ec;
  const uintmax_t at_stop = std::filesystem::file_size(output, ec) / 8;
  Sound_Output_Start();
  EXPECT_TRUE(written_at_least(at_stop + Sound_Frequency / 5));
  Sound_Device_Close();

  const std::vector<float> written = Read_Floats(output);
  ASSERT_GT(written.size(), 2u * (at_stop + Sound_Frequency / 5));
  float peak = 0;
  size_t silent_after_sound = 0;  // frames of silence between two stretches of the song: the stop
  for (size_t i = 0; i < written.size() / 2; ++i) {
    peak = std::max(peak, std::fabs(written[2 * i]));
    if (peak > 0 && written[2 * i] == 0 && written[2 * i + 1] == 0) ++silent_after_sound;
  }
  EXPECT_NEAR(peak, 0.8f, 0.001f) << "the song was heard";
  EXPECT_GT(silent_after_sound, 0u) << "the stop was heard";
  EXPECT_LE(Largest_Step(written), Step_Limit(441.0, 0.8));
}

void Counting_Dsp(Sound_Handle, Sound_Handle, void*, uint32_t, void* user) {
  static_cast<std::atomic<int>*>(user)->fetch_add(1);
}

TEST(Sound_Device, A_Removed_DSP_Stops_Running_While_The_Device_Plays) {
  Scratch_Folder folder;
  Scoped_Env driver("SDL_AUDIODRIVER", "dummy");
  const std::string path = folder.Path + "/sine.wav";
  ASSERT_TRUE(Write_Float_Wav(path, Sine_Samples(4410, 441.0, 0.5, Sound_Frequency, 2), 2, Sound_Frequency));
  ASSERT_TRUE(Sound_Device_Open());
  const Sound_Handle channel = Sound_Open_Stream(path, true);
  ASSERT_NE(channel, 0u);
  std::atomic<int> removed_calls{0}, kept_calls{0};
  const Sound_Handle removed = Sound_Attach_DSP(channel, Counting_Dsp, &removed_calls, 0);
  ASSERT_NE(Sound_Attach_DSP(channel, Counting_Dsp, &kept_calls, 0), 0u);
  ASSERT_TRUE(Sound_Play(channel));
  Sound_Output_Start();
  EXPECT_TRUE(Wait_For([&] { return removed_calls.load() >= 2; }, std::chrono::milliseconds(5000)));
  ASSERT_TRUE(Sound_Remove_DSP(channel, removed));
  const int at_removal = removed_calls.load();
  const int kept_at_removal = kept_calls.load();
  EXPECT_TRUE(Wait_For([&] { return kept_calls.load() >= kept_at_removal + 3; }, std::chrono::milliseconds(5000)));
  EXPECT_EQ(removed_calls.load(), at_removal);
  // Stopped, the output mixes nothing more.
  Sound_Output_Stop();
  EXPECT_TRUE(Sound_Is_Playing(channel)) << "the channel keeps its place";
  Sound_Device_Close();
  // Open again in the same process.
  ASSERT_TRUE(Sound_Device_Open());
  Sound_Device_Close();
}

TEST(Sound_Device, Without_A_Usable_Driver_Opening_Fails_Cleanly) {
  Scoped_Env driver("SDL_AUDIODRIVER", "no-such-driver");
  EXPECT_FALSE(Sound_Device_Open());
  EXPECT_FALSE(Sound_Device_Started());
  Sound_Device_Close();  // nothing open: nothing happens
  EXPECT_EQ(Sound_Open_Stream("/nonexistent.wav", true), 0u);
  ASSERT_TRUE(Sound_Device_Open_Offline()) << "the offline engine needs no device";
  Sound_Device_Close();
}

}  // namespace
