// Theme_Songs: the four theme songs of Plugins/ as the player meets them. It
// tries libsndfile first and libopenmpt second, so the streamed themes (2, 4)
// must open with libsndfile as Ogg Vorbis and the module themes (1, 3) must
// be refused by it and open with libopenmpt as XM. Each lasts 90 s to 6 min
// and a stretch from its middle is heard and stays below full scale. The XM
// writer: every kind of cell survives packing, a cut pattern is refused, a
// tuned sample plays its note at pitch, and a module breaking a limit of the
// format is refused with the reason.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "resources/songs/Song_Xm_Writer.h"

namespace {

enum class Theme_Kind { Stream, Module };

struct Theme_Case {
  const char* File;
  Theme_Kind Kind;
};

const Theme_Case Theme_Cases[] = {{"Song theme1.dmt", Theme_Kind::Module},
                                  {"Song theme2.dmt", Theme_Kind::Stream},
                                  {"Song theme3.dmt", Theme_Kind::Module},
                                  {"Song theme4.dmt", Theme_Kind::Stream}};

std::string Theme_Path(const char* file) {
  const char* tree = std::getenv("GLOWSAVER_TREE");
  return std::string(tree ? tree : "") + "/Plugins/" + file;
}

std::vector<char> Read_Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Peak and RMS of 20 s from 40 s on, rendered by the song's own loader.
struct Stretch_Level {
  double Peak = 0, Rms = 0;
};

Stretch_Level Level_Of(const std::vector<float>& frames) {
  Stretch_Level level;
  double sum = 0;
  for (float v : frames) {
    level.Peak = std::max(level.Peak, static_cast<double>(std::abs(v)));
    sum += static_cast<double>(v) * v;
  }
  level.Rms = std::sqrt(sum / static_cast<double>(std::max<size_t>(1, frames.size())));
  return level;
}

constexpr int Render_Rate = 44100;

}  // namespace

TEST(Theme_Songs, Each_Opens_With_The_Loader_The_Player_Reaches_For_It) {
  ASSERT_NE(std::getenv("GLOWSAVER_TREE"), nullptr) << "GLOWSAVER_TREE must name the built install tree";
  for (const Theme_Case& c : Theme_Cases) {
    SCOPED_TRACE(c.File);
    const std::string path = Theme_Path(c.File);
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (c.Kind == Theme_Kind::Stream) {
      ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
      EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_OGG);
      EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_VORBIS);
      EXPECT_EQ(info.samplerate, 44100);
      EXPECT_EQ(info.channels, 2);
      sf_close(file);
    } else {
      EXPECT_EQ(file, nullptr) << "libsndfile takes the module first";
      if (file) sf_close(file);
      std::ostringstream log;
      openmpt::module module(Read_Bytes(path), log);
      EXPECT_EQ(module.get_metadata("type"), "xm");
    }
  }
}

TEST(Theme_Songs, Each_Lasts_Between_90_S_And_6_Min_And_A_Stretch_Is_Heard_Below_Full_Scale) {
  ASSERT_NE(std::getenv("GLOWSAVER_TREE"), nullptr) << "GLOWSAVER_TREE must name the built install tree";
  for (const Theme_Case& c : Theme_Cases) {
    SCOPED_TRACE(c.File);
    const std::string path = Theme_Path(c.File);
    double seconds = 0;
    std::vector<float> stretch(2 * 20 * Render_Rate);
    if (c.Kind == Theme_Kind::Stream) {
      SF_INFO info{};
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      ASSERT_NE(file, nullptr);
      seconds = static_cast<double>(info.frames) / info.samplerate;
      sf_seek(file, 40 * info.samplerate, SEEK_SET);
      stretch.resize(2 * static_cast<size_t>(sf_readf_float(file, stretch.data(), 20 * Render_Rate)));
      sf_close(file);
    } else {
      std::ostringstream log;
      openmpt::module module(Read_Bytes(path), log);
      seconds = module.get_duration_seconds();
      module.set_position_seconds(40.0);
      stretch.resize(2 * module.read_interleaved_stereo(Render_Rate, 20 * Render_Rate, stretch.data()));
    }
    EXPECT_GE(seconds, 90.0);
    EXPECT_LE(seconds, 360.0);
    ASSERT_EQ(stretch.size(), 2u * 20 * Render_Rate);
    Stretch_Level level = Level_Of(stretch);
    EXPECT_LT(level.Peak, 1.0) << "clips";
    // Heard: RMS above -40 dBFS (0.01).
    EXPECT_GT(level.Rms, 0.01);
  }
}

TEST(Song_Xm_Writer, Every_Kind_Of_Cell_Survives_Packing) {
  struct Cell_Case {
    const char* Name;
    Song_Xm_Cell Cell;
    size_t Packed_Bytes;
  };
  const Cell_Case cases[] = {
      {"empty", {}, 1},
      {"note only", {49, 0, 0, 0, 0}, 2},
      {"key off", {Song_Xm_Key_Off, 0, 0, 0, 0}, 2},
      {"note, instrument and volume", {61, 3, Song_Xm_Volume(40), 0, 0}, 4},
      {"effect with a zero parameter", {0, 0, 0, 0x0F, 0}, 2},
      {"parameter of arpeggio only", {0, 0, 0, 0, 0x37}, 2},
      {"panning in both columns, zero parameter", {30, 1, 0xC4, 0x08, 0x00}, 5},
      {"all five fields, unflagged", {96, 128, Song_Xm_Volume(64), 0x10, 0x40}, 5},
  };
  Song_Xm_Pattern pattern(static_cast<int>(std::size(cases)), 2);
  size_t expected_size = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    pattern.At(static_cast<int>(i), 1) = cases[i].Cell;
    expected_size += 1 + cases[i].Packed_Bytes;  // channel 0 stays empty: one byte a row
  }
  std::vector<uint8_t> packed = Song_Xm_Pack_Pattern(pattern);
  EXPECT_EQ(packed.size(), expected_size);
  Song_Xm_Pattern back;
  std::string error;
  ASSERT_TRUE(Song_Xm_Unpack_Pattern(packed.data(), packed.size(), pattern.Rows, 2, back, &error)) << error;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Name);
    EXPECT_EQ(back.At(static_cast<int>(i), 1), cases[i].Cell);
    EXPECT_EQ(back.At(static_cast<int>(i), 0), Song_Xm_Cell{});
  }

  // The same bytes cut short, or with one byte too many, are refused.
  EXPECT_FALSE(Song_Xm_Unpack_Pattern(packed.data(), packed.size() - 1, pattern.Rows, 2, back, &error));
  EXPECT_NE(error.find("ends"), std::string::npos) << error;
  packed.push_back(0x80);
  EXPECT_FALSE(Song_Xm_Unpack_Pattern(packed.data(), packed.size(), pattern.Rows, 2, back, &error));
  EXPECT_NE(error.find("past its last cell"), std::string::npos) << error;
}

// A module of one looped sine sample (50 cycles in 2000 frames at 32 kHz,
// so 800 Hz) tuned with Song_Xm_Tune, playing one note.
std::vector<uint8_t> One_Note_Module(int note, std::string* error) {
  Song_Xm_Module module;
  module.Channels = 2;
  module.Bpm = 125;
  Song_Xm_Instrument sine;
  sine.Name = "sine";
  for (int i = 0; i < 2000; ++i)
    sine.Sample.push_back(static_cast<int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * 50 * i / 2000.0))));
  sine.Loop_Length = 2000;
  EXPECT_TRUE(Song_Xm_Tune(sine, 32000, 800));
  module.Instruments.push_back(sine);
  Song_Xm_Pattern pattern(64, 2);
  pattern.At(0, 0) = {static_cast<uint8_t>(note), 1, Song_Xm_Volume(64), 0, 0};
  module.Patterns.push_back(pattern);
  module.Orders.push_back(0);
  return Song_Xm_Write(module, error);
}

TEST(Song_Xm_Writer, A_Tuned_Sample_Plays_Its_Note_At_Pitch) {
  struct Pitch_Case {
    const char* Name;
    int Note;
    double Hz;
  };
  const Pitch_Case cases[] = {{"A-4", 58, 440.0}, {"C-3", 37, 130.8128}, {"E-6", 77, 1318.51}};
  for (const Pitch_Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    std::vector<uint8_t> bytes = One_Note_Module(c.Note, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    std::ostringstream log;
    openmpt::module module(bytes, log);
    // Two seconds: the note goes on past its 62 ms sample through the loop.
    std::vector<float> left(2 * Render_Rate), right(2 * Render_Rate);
    ASSERT_EQ(module.read(Render_Rate, left.size(), left.data(), right.data()), left.size());
    // Rising zero crossings over the second second, interpolated between frames.
    double first = -1, last = -1;
    int rises = 0;
    for (size_t i = Render_Rate + 1; i < left.size(); ++i) {
      if (left[i - 1] < 0 && left[i] >= 0) {
        double at = static_cast<double>(i - 1) + left[i - 1] / (left[i - 1] - left[i]);
        if (first < 0)
          first = at;
        else
          ++rises;
        last = at;
      }
    }
    ASSERT_GT(rises, 10);
    double hz = rises * Render_Rate / (last - first);
    // Within 3 cents: the finetune step is 0.8 cents.
    EXPECT_NEAR(1200.0 * std::log2(hz / c.Hz), 0.0, 3.0) << hz << " Hz";
  }
}

TEST(Song_Xm_Writer, A_Module_Breaking_A_Limit_Of_The_Format_Is_Refused_With_The_Reason) {
  struct Limit_Case {
    const char* Name;
    void (*Break)(Song_Xm_Module&);
    const char* Reason;
  };
  const Limit_Case cases[] = {
      {"order past the patterns", [](Song_Xm_Module& m) { m.Orders.push_back(5); }, "order names pattern 5"},
      {"restart past the orders", [](Song_Xm_Module& m) { m.Restart = 1; }, "restart position"},
      {"loop past the sample end", [](Song_Xm_Module& m) { m.Instruments[0].Loop_Start = 1990; }, "loop outside"},
      {"thirteen envelope points",
       [](Song_Xm_Module& m) {
         for (uint16_t t = 0; t < 13; ++t) m.Instruments[0].Envelope.push_back({t, 32});
       },
       "more than 12 envelope points"},
      {"pattern narrower than the module", [](Song_Xm_Module& m) { m.Patterns[0] = Song_Xm_Pattern(64, 1); },
       "channels"},
  };
  for (const Limit_Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string error;
    Song_Xm_Module module;
    module.Channels = 2;
    Song_Xm_Instrument in;
    in.Name = "tone";
    in.Sample.assign(2000, 0);
    in.Loop_Length = 2000;
    module.Instruments.push_back(in);
    module.Patterns.push_back(Song_Xm_Pattern(64, 2));
    module.Orders.push_back(0);
    ASSERT_FALSE(Song_Xm_Write(module, &error).empty()) << "the unbroken module is written: " << error;
    c.Break(module);
    EXPECT_TRUE(Song_Xm_Write(module, &error).empty());
    EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
  }
}
