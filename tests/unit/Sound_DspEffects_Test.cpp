// The music's sample effects on synthesized signals: rotate's pan from its
// attach state, the echo's crossing feedback, the flanger's cleared line, its
// sweep turning past each bound and its delayed signal free of clicks at the
// turns; the reverb and equalizer slider laws.
#include "glowsaver/sound/Sound_DspEffects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

TEST(Slider_Laws, Reverb_Mix_Table_And_Equalizer_Gains) {
  const std::pair<int32_t, float> mixes[] = {{0, 0.0f},    {5, -1.5f},    {10, -12.0f}, {15, -40.5f},
                                             {20, -96.0f}, {25, -187.5f}, {30, -324.0f}};
  for (const auto& [position, mix] : mixes) EXPECT_EQ(Reverb_Mix_Of(position), mix) << position;
  EXPECT_EQ(Equalizer_Gain_Of(0), 20.0f);
  EXPECT_EQ(Equalizer_Gain_Of(20), 0.0f);
  EXPECT_EQ(Equalizer_Gain_Of(40), -20.0f);
}

TEST(Rotate, Starts_At_0_7071_On_Both_Sides_And_Pans_Left_After_About_26180_Frames) {
  Rotate_State state;
  Reset_Rotate(state);
  constexpr size_t Frames = 30000;
  std::vector<float> samples(2 * Frames, 1.0f);
  Rotate_Frames(state, samples.data(), Frames);
  EXPECT_NEAR(samples[0], 0.70710678f, 1e-6);
  EXPECT_NEAR(samples[1], 0.70710678f, 1e-6);
  // The left at full level, the right silent: pi / 2 reached from pi / 4.
  size_t loudest = 0;
  for (size_t i = 0; i < Frames; ++i)
    if (samples[2 * i] > samples[2 * loudest]) loudest = i;
  // The phase is a float32: its steps of 0.00003 round a little, so the
  // turn comes some tens of frames early.
  EXPECT_NEAR(static_cast<double>(loudest), 26180, 60);
  EXPECT_NEAR(samples[2 * loudest], 1.0f, 1e-6);
  EXPECT_LT(samples[2 * loudest + 1], 5e-4);
  // The phase stays in 0 .. pi over many turns.
  std::vector<float> block(2 * 4096, 0.5f);
  for (int n = 0; n < 200; ++n) {
    Rotate_Frames(state, block.data(), 4096);
    ASSERT_GE(state.Rotate_Phase, 0.0f);
    ASSERT_LT(state.Rotate_Phase, 3.1415927f);
  }
}

TEST(Echo, An_Impulse_Comes_Back_Crossed_At_Half_Level_Every_1200_Frames) {
  auto state = std::make_unique<Echo_State>();
  Reset_Echo(*state);
  constexpr size_t Frames = 4000;
  std::vector<float> samples(2 * Frames, 0.0f);
  samples[0] = 1.0f;  // the left at frame 0
  // In blocks of uneven size, as the engine hands them over.
  for (size_t done = 0, block = 1; done < Frames; done += block, block = block * 3 % 1024 + 1)
    Echo_Frames_In_Place(*state, samples.data() + 2 * done, std::min(block, Frames - done));
  EXPECT_EQ(samples[0], 1.0f);
  EXPECT_EQ(samples[2 * 1200 + 1], 0.5f);
  EXPECT_EQ(samples[2 * 1200], 0.0f);
  EXPECT_EQ(samples[2 * 2400], 0.25f);
  EXPECT_EQ(samples[2 * 3600 + 1], 0.125f);
  size_t nonzero = 0;
  for (float s : samples) nonzero += s != 0.0f;
  EXPECT_EQ(nonzero, 4u);
}

TEST(Flanger, The_Cleared_Line_Adds_Nothing_At_First_And_The_Sweep_Turns_One_Step_Past_Each_Bound) {
  auto state = std::make_unique<Flanger_State>();
  Reset_Flanger(*state);
  constexpr size_t Frames = 400;
  std::vector<float> samples(2 * Frames);
  for (size_t i = 0; i < Frames; ++i) samples[2 * i] = samples[2 * i + 1] = std::sin(0.05f * static_cast<float>(i));
  const std::vector<float> input = samples;
  Flanger_Frames_In_Place(*state, samples.data(), Frames);
  for (size_t i = 0; i < 170; ++i) ASSERT_EQ(samples[2 * i], input[2 * i]) << i;
  bool delayed_seen = false;
  for (size_t i = 180; i < Frames; ++i) delayed_seen |= samples[2 * i] != input[2 * i];
  EXPECT_TRUE(delayed_seen);
  // The turns: just past 350 on the way up, just below 0 on the way down.
  std::vector<float> turns;
  std::vector<float> block(2 * 1000);
  for (int n = 0; n < 300 && turns.size() < 2; ++n) {
    std::fill(block.begin(), block.end(), 0.25f);
    for (int k = 0; k < 1000 && turns.size() < 2; ++k) {
      const float step = state->Flanger_Sweep_Step;
      Flanger_Frames_In_Place(*state, block.data() + 2 * k, 1);
      if (state->Flanger_Sweep_Step != step) turns.push_back(state->Flanger_Sweep);
      ASSERT_TRUE(std::isfinite(block[2 * k]));
    }
  }
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_NEAR(turns[0], 350.002f, 0.01f);
  EXPECT_NEAR(turns[1], -0.002f, 0.01f);
}

TEST(Flanger, The_Delayed_Signal_Has_No_Step_Larger_Than_The_Sines_Own_Across_The_Turns) {
  // A 440 Hz sine for 24 s: the sweep turns at 350 after 1.98 s and below 0
  // after 5.95 s, then every 7.94 s (13.89 s, 21.83 s at the bottom).
  constexpr double Hz = 440.0, Amplitude = 0.5;
  constexpr size_t Frames = 24 * 44100;
  std::vector<float> samples(2 * Frames);
  for (size_t i = 0; i < Frames; ++i)
    samples[2 * i] = samples[2 * i + 1] = static_cast<float>(Amplitude * std::sin(2 * M_PI * Hz * i / 44100.0));
  const std::vector<float> input = samples;
  auto state = std::make_unique<Flanger_State>();
  Reset_Flanger(*state);
  for (size_t done = 0; done < Frames; done += 1024)
    Flanger_Frames_In_Place(*state, samples.data() + 2 * done, std::min<size_t>(1024, Frames - done));
  // The delayed signal (output minus input) is the sine read between two
  // delay-line frames: its step from frame to frame is at most the sine's
  // own largest step, plus a little where the sweep crosses the line's seam
  // (the weights move 0.002 a frame between two samples at most 2 A apart).
  const double sine_step = Amplitude * 2 * M_PI * Hz / 44100.0;
  const double limit = sine_step + 2 * 0.002 * 2 * Amplitude;
  // From the moment the line is full: before that the cleared line is read.
  double worst = 0;
  size_t worst_at = 0;
  for (size_t i = Flanger_Frames + 1; i < Frames; ++i) {
    const double step = std::fabs((samples[2 * i] - input[2 * i]) - (samples[2 * i - 2] - input[2 * i - 2]));
    if (step > worst) worst = step, worst_at = i;
  }
  EXPECT_LE(worst, limit) << "a step of " << worst << " at " << static_cast<double>(worst_at) / 44100.0
                          << " s; the sine's own largest is " << sine_step;
}

}  // namespace
