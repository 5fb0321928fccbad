// What the listener hears of the theme songs, through the engine's offline
// mix as the full-screen start plays them: with the default effects every
// song comes out sample for sample as its file holds it (its first 5 ms
// faded in), over its whole length; with the loudest settings (the bass band at +20 dB,
// the three sample effects, everything at once) no sample passes full scale.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/sound/Sound_DspEffects.h"
#include "glowsaver/sound/Sound_Music.h"
#include "platform/Sound_Engine.h"
#include "platform/Sound_Filters.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const Song_List Theme_Songs = {"Song theme1.dmt", "Song theme2.dmt", "Song theme3.dmt", "Song theme4.dmt"};

std::string Plugins_Folder() {
  const char* tree = std::getenv("GLOWSAVER_TREE");
  return std::string(tree ? tree : "") + "/Plugins/";
}

// The song's own samples, read the way the engine's loaders read them
// (libsndfile first, libopenmpt second), from its start to its end.
std::vector<float> Song_Samples(const std::string& path) {
  std::vector<float> samples;
  SF_INFO info{};
  if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info)) {
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, Sound_Frequency);
    samples.resize(2 * static_cast<size_t>(info.frames));
    samples.resize(2 * static_cast<size_t>(sf_readf_float(file, samples.data(), info.frames)));
    sf_close(file);
    return samples;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  openmpt_module* module =
      openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                         openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(module, nullptr) << path;
  if (!module) return samples;
  // Looping and in blocks of 1024 frames, as the engine's decoder reads:
  // libopenmpt's samples depend a little on the block size (blocks of 4096
  // differ after 29 s) and, in a song's last moments, on whether it loops.
  openmpt_module_set_repeat_count(module, -1);
  const auto frames = static_cast<size_t>(openmpt_module_get_duration_seconds(module) * Sound_Frequency);
  float block[2 * 1024];
  while (samples.size() < 2 * frames) {
    const size_t got = openmpt_module_read_interleaved_float_stereo(module, Sound_Frequency, 1024, block);
    if (got == 0) break;
    samples.insert(samples.end(), block, block + 2 * got);
  }
  samples.resize(std::min(samples.size(), 2 * frames));
  openmpt_module_destroy(module);
  return samples;
}

class Theme_Output : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("GLOWSAVER_TREE"), nullptr) << "GLOWSAVER_TREE must name the built install tree";
    Reset_All_Variables();
    All.Plugins_Folder = Plugins_Folder();
    ASSERT_TRUE(Sound_Device_Open_Offline());
    All.Sound_Available = True32;
  }
  void TearDown() override {
    Release_Music(false);
    Reset_All_Variables();
  }

  // Starts theme song `theme` the way a full-screen run does, with the
  // settings as they stand, and renders `frames` frames.
  static std::vector<float> Play_Theme(int32_t theme, size_t frames) {
    All.Music_Select_Index = theme;
    Start_Fullscreen_Music(Theme_Songs);
    EXPECT_NE(All.Music_Channel, 0u);
    std::vector<float> out(2 * frames);
    EXPECT_TRUE(Sound_Render(out.data(), frames));
    return out;
  }
};

TEST_F(Theme_Output, The_Default_Effects_Leave_Every_Song_As_Its_File_Holds_It) {
  for (int32_t theme = 1; theme <= 4; ++theme) {
    SCOPED_TRACE(Theme_Songs[static_cast<size_t>(theme - 1)]);
    const std::vector<float> song = Song_Samples(Plugins_Folder() + Theme_Songs[static_cast<size_t>(theme - 1)]);
    ASSERT_GT(song.size(), 2u * 90 * Sound_Frequency);
    // The default effects at the loudest volume: the songs come nearest to
    // the output's limiter, which must not touch them.
    All.Volume_Level = 0;
    const std::vector<float> out = Play_Theme(theme, song.size() / 2);
    // Its first frames faded in as it starts.
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < song.size(); ++i)
      if (out[i] != song[i] * Sound_Fade_In_Gain(i / 2) && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at frame " << first / 2;
    // The next song starts in a run of its own (not under this one's fade-out).
    Release_Music(false);
    ASSERT_TRUE(Sound_Device_Open_Offline());
  }
}

TEST_F(Theme_Output, The_Loudest_Settings_Never_Pass_Full_Scale) {
  struct Case {
    const char* Name;
    int32_t Theme;
    int32_t Bass, Middle, Treble, Reverb;  // slider positions: 0 is +20 dB, reverb 0 is its loudest
    bool Effects;                          // rotate, echo and flanger
  };
  const Case cases[] = {
      {"theme 2, bass band at +20 dB", 2, 0, 20, 20, 20, false},
      {"theme 1, the three sample effects", 1, 20, 20, 20, 20, true},
      {"theme 1, every band at +20 dB, the loudest reverb and the three effects", 1, 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset_All_Variables();
    All.Plugins_Folder = Plugins_Folder();
    All.Sound_Available = True32;
    All.Volume_Level = 0;  // volume 100
    All.Equalizer1_Level = c.Bass;
    All.Equalizer2_Level = c.Middle;
    All.Equalizer3_Level = c.Treble;
    All.Reverb_Level = c.Reverb;
    All.DSP_Rotate_On = All.DSP_Echo_On = All.DSP_Flanger_On = To_Bool32(c.Effects);
    // 90 s: the three effects on theme 1 first pass full scale after 81 s.
    const std::vector<float> out = Play_Theme(c.Theme, 90 * Sound_Frequency);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_LE(peak, Sound_Peak_Limiter::Threshold);
    EXPECT_GT(peak, 0.8f) << "the song is heard near full scale";
    Release_Music(false);
    ASSERT_TRUE(Sound_Device_Open_Offline());
  }
}

}  // namespace
