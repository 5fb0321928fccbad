// The module-music themes (1 and 3): instruments from Song_Samples, and a
// score written on one timeline of rows that is cut into 64-row patterns.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "resources/songs/Song_Random.h"
#include "resources/songs/Song_Samples.h"
#include "resources/songs/Song_Themes.h"

namespace {

constexpr int Song_Score_Rows = 64;
constexpr uint8_t Song_Score_Effect_Panning = 0x08;

// The whole song as one run of rows. Rows past the end wrap to the start, so
// an echo of the last notes sounds at the start of the next pass, as it
// would have if the song had gone on.
class Song_Score {
 public:
  Song_Score(int patterns, int channels)
      : patterns_(patterns),
        channels_(channels),
        rows_(patterns * Song_Score_Rows),
        cells_(static_cast<size_t>(rows_ * channels)) {}
  int Rows() const { return rows_; }

  // A note by MIDI number (60 middle C), volume 0..64, panning 0..255 (or -1
  // for the instrument's own).
  void Note(int row, int channel, int midi, int instrument, int volume, int panning = -1) {
    Song_Xm_Cell& c = At(row, channel);
    c = {};
    c.Note = static_cast<uint8_t>(std::clamp(midi - 11, 1, 96));
    c.Instrument = static_cast<uint8_t>(instrument);
    c.Volume = Song_Xm_Volume(volume);
    if (panning >= 0) {
      c.Effect = Song_Score_Effect_Panning;
      c.Param = static_cast<uint8_t>(panning);
    }
  }
  // Releases the channel's note (its envelope goes on past the sustain
  // point). A note already written on that row stays.
  void Off(int row, int channel) {
    Song_Xm_Cell& c = At(row, channel);
    if (c.Note == 0) c.Note = Song_Xm_Key_Off;
  }

  Song_Xm_Module Module(const std::string& name, int bpm, std::vector<Song_Xm_Instrument> instruments) const {
    Song_Xm_Module m;
    m.Name = name;
    m.Channels = channels_;
    m.Speed = 6;
    m.Bpm = bpm;
    m.Restart = 0;
    for (int p = 0; p < patterns_; ++p) {
      Song_Xm_Pattern pattern(Song_Score_Rows, channels_);
      std::copy_n(cells_.begin() + static_cast<long>(p) * Song_Score_Rows * channels_, Song_Score_Rows * channels_,
                  pattern.Cells.begin());
      m.Patterns.push_back(std::move(pattern));
      m.Orders.push_back(static_cast<uint8_t>(p));
    }
    m.Instruments = std::move(instruments);
    return m;
  }

 private:
  Song_Xm_Cell& At(int row, int channel) {
    int r = ((row % rows_) + rows_) % rows_;
    return cells_[static_cast<size_t>(r * channels_ + channel)];
  }
  int patterns_, channels_, rows_;
  std::vector<Song_Xm_Cell> cells_;
};

// Ticks of a volume envelope from seconds at a tempo (a tick is 2.5 / bpm s).
uint16_t Song_Envelope_Tick(double seconds, int bpm) { return static_cast<uint16_t>(seconds * bpm / 2.5 + 0.5); }

// An envelope from (seconds, level 0..64) points.
void Song_Set_Envelope(Song_Xm_Instrument& in, int bpm, std::initializer_list<std::pair<double, int>> points,
                       int sustain) {
  in.Envelope.clear();
  for (auto [seconds, level] : points)
    in.Envelope.push_back({Song_Envelope_Tick(seconds, bpm), static_cast<uint8_t>(level)});
  in.Envelope_Sustain = sustain;
}

}  // namespace

Song_Xm_Module Song_Theme_1() {
  // D minor, 72 beats a minute, 48 bars of 16 rows; a chord every two bars,
  // the twelve-chord round twice.
  constexpr int bpm = 72;
  constexpr int pad = 1, bell = 2, bass = 3;
  std::vector<Song_Xm_Instrument> instruments;
  {
    Song_Pad_Recipe r;
    r.Pitch_Hz = 196.0;
    r.Voices = 3;
    r.Cutoff_Hz = 1400;
    r.Tilt = 1.3;
    r.Seed = 11;
    Song_Xm_Instrument in = Song_Sample_Pad("glass pad", r);
    Song_Set_Envelope(in, bpm,
                      {{0, 0},
                       {0.4, 14},
                       {0.9, 32},
                       {1.4, 46},
                       {2.0, 54},
                       {2.6, 56},
                       {4.0, 36},
                       {5.5, 20},
                       {7.0, 9},
                       {9.0, 3},
                       {11.0, 0}},
                      5);
    in.Vibrato_Sweep = 80;
    in.Vibrato_Depth = 2;
    in.Vibrato_Rate = 4;
    instruments.push_back(std::move(in));
  }
  {
    static const Song_Bell_Partial glass[] = {
        {1.0, 1.0, 4.5}, {2.01, 0.28, 3.0}, {3.0, 0.10, 2.0}, {4.2, 0.07, 1.2}, {5.43, 0.035, 0.8}};
    instruments.push_back(Song_Sample_Bell("glass bell", 659.26, 32000, 5.0, glass, 5));
  }
  {
    Song_Xm_Instrument in = Song_Sample_Bass("sub bass", 73.0, 16000, 0.12, 0.04);
    Song_Set_Envelope(in, bpm, {{0, 0}, {0.3, 40}, {0.7, 56}, {1.0, 60}, {2.5, 30}, {4.0, 10}, {5.5, 0}}, 3);
    instruments.push_back(std::move(in));
  }

  struct Chord {
    int Notes[3];
    int Root;
    std::vector<int> Classes;
  };
  // Dm Bb F C | Dm Gm Bb A | Dm F Gm A -> Dm
  const Chord chords[12] = {
      {{57, 62, 65}, 38, {2, 5, 9}},  {{58, 62, 65}, 46, {10, 2, 5}}, {{57, 60, 65}, 41, {5, 9, 0}},
      {{55, 60, 64}, 36, {0, 4, 7}},  {{57, 62, 65}, 38, {2, 5, 9}},  {{55, 58, 62}, 43, {7, 10, 2}},
      {{53, 58, 62}, 46, {10, 2, 5}}, {{52, 57, 61}, 45, {9, 1, 4}},  {{53, 57, 62}, 38, {2, 5, 9}},
      {{53, 57, 60}, 41, {5, 9, 0}},  {{55, 58, 62}, 43, {7, 10, 2}}, {{52, 57, 61}, 45, {9, 1, 4}}};
  const std::vector<int> scale = {2, 4, 5, 7, 9, 10, 0};  // D natural minor

  constexpr int bars = 48;
  Song_Score score(bars * 16 / Song_Score_Rows, 12);
  Song_Random random(0x7468656D6531ull);
  const int pans[3] = {0x58, 0x80, 0xA8};
  for (int slot = 0; slot < bars / 2; ++slot) {
    const Chord& c = chords[slot % 12];
    int row = slot * 32;
    int set = (slot % 2) * 3;  // pad channels 0-2 and 3-5 take turns
    for (int i = 0; i < 3; ++i) {
      score.Off(row, (3 - set) + i);
      score.Note(row, set + i, c.Notes[i], pad, 56, pans[i]);
    }
    // The sub bass through the middle of the song.
    if (slot >= 4 && slot < 22) {
      score.Note(row, 6, c.Root, bass, 62);
      score.Off(row + 28, 6);
    }
    // Air: the chord's top note an octave up, quietly, in the fuller half.
    if (slot >= 8 && slot < 20) {
      score.Note(row + 4, 11, c.Notes[2] + 12, pad, 18, 0xC0);
      score.Off(row + 28, 11);
    }
  }

  // The bell melody: a walk over the scale, chord tones on the first note of
  // a chord, each note echoed twice, softer, from the other side.
  static const std::vector<std::vector<int>> sparse = {{0}, {0, 10}, {4, 12}, {0, 8}};
  static const std::vector<std::vector<int>> full = {
      {0, 6, 10}, {0, 4, 8, 12}, {2, 8, 12}, {0, 6, 8, 14}, {0, 3, 8, 11}};
  // The scale's notes from G4 to D6, and the melody's place among them.
  std::vector<int> ladder;
  for (int m = 67; m <= 86; ++m)
    if (std::find(scale.begin(), scale.end(), m % 12) != scale.end()) ladder.push_back(m);
  int place = 3;  // D5
  int bell_channel = 7;
  for (int bar = 0; bar < bars; ++bar) {
    bool thin = bar < 8 || bar >= 40;
    const std::vector<int>& rhythm = thin ? sparse[random.Below(4)] : full[random.Below(5)];
    const Chord& c = chords[(bar / 2) % 12];
    for (size_t k = 0; k < rhythm.size(); ++k) {
      int row = bar * 16 + rhythm[k];
      if (bar == bars - 1 && rhythm[k] > 0) break;  // the last bar rings out into the start
      static const int steps[8] = {-2, -1, -1, 1, 1, 2, 3, -3};
      place += steps[random.Below(8)];
      int top = static_cast<int>(ladder.size()) - 1;
      if (place < 0) place = -place;
      if (place > top) place = 2 * top - place;
      if (k == 0 && bar % 2 == 0) {
        // Land on the nearest chord tone at a chord change.
        for (int d = 0; d <= top; ++d) {
          auto is_chord = [&](int i) {
            return i >= 0 && i <= top &&
                   std::find(c.Classes.begin(), c.Classes.end(), ladder[static_cast<size_t>(i)] % 12) !=
                       c.Classes.end();
          };
          if (is_chord(place - d)) {
            place -= d;
            break;
          }
          if (is_chord(place + d)) {
            place += d;
            break;
          }
        }
      }
      int melody = ladder[static_cast<size_t>(place)];
      int volume = static_cast<int>(random.Range(50, 58)) + (k == 0 ? 6 : 0);
      score.Note(row, bell_channel, melody, bell, volume, 0x68);
      bell_channel = bell_channel == 7 ? 8 : 7;
      score.Note(row + 3, 9, melody, bell, volume * 45 / 100, 0xC8);
      score.Note(row + 6, 10, melody, bell, volume * 20 / 100, 0x40);
    }
  }
  return score.Module("glowsaver theme 1", bpm, std::move(instruments));
}

Song_Xm_Module Song_Theme_3() {
  // A minor, 80 beats a minute, 56 bars of 16 rows; a chord every bar.
  constexpr int bpm = 80;
  constexpr int pluck = 1, bass = 2, shaker = 3, air = 4;
  std::vector<Song_Xm_Instrument> instruments;
  {
    Song_Xm_Instrument in = Song_Sample_Pluck("pluck", 659.26, 32000, 2.6, 0.3, 31);
    Song_Set_Envelope(in, bpm, {{0, 64}, {0.3, 46}, {0.9, 26}, {1.8, 12}, {3.0, 0}}, -1);
    instruments.push_back(std::move(in));
  }
  {
    Song_Xm_Instrument in = Song_Sample_Bass("soft bass", 55.0, 16000, 0.3, 0.1);
    Song_Set_Envelope(in, bpm, {{0, 0}, {0.06, 56}, {0.4, 50}, {1.0, 44}, {1.6, 22}, {2.4, 8}, {3.2, 0}}, 3);
    instruments.push_back(std::move(in));
  }
  {
    Song_Xm_Instrument in = Song_Sample_Shaker("shaker", 32000, 33);
    in.Panning = 150;
    instruments.push_back(std::move(in));
  }
  {
    Song_Pad_Recipe r;
    r.Pitch_Hz = 220.0;
    r.Voices = 3;
    r.Cutoff_Hz = 900;
    r.Tilt = 2.0;
    r.Seed = 34;
    Song_Xm_Instrument in = Song_Sample_Pad("air pad", r);
    Song_Set_Envelope(in, bpm, {{0, 0}, {0.5, 24}, {1.0, 44}, {1.6, 54}, {2.2, 56}, {3.2, 30}, {4.4, 12}, {6.0, 0}}, 4);
    in.Vibrato_Sweep = 60;
    in.Vibrato_Depth = 2;
    in.Vibrato_Rate = 5;
    instruments.push_back(std::move(in));
  }

  struct Chord {
    std::vector<int> Classes;  // root first
    int Bass;
    int Pad[2];
  };
  // Am F C G | Dm F Em E -> Am
  const Chord chords[8] = {{{9, 0, 4}, 33, {60, 64}},  {{5, 9, 0}, 41, {60, 65}}, {{0, 4, 7}, 36, {60, 64}},
                           {{7, 11, 2}, 43, {59, 62}}, {{2, 5, 9}, 38, {60, 65}}, {{5, 9, 0}, 41, {60, 64}},
                           {{4, 7, 11}, 40, {59, 64}}, {{4, 8, 11}, 40, {59, 64}}};
  // Arpeggio shapes as steps through the chord's tones from the bottom.
  static const int shapes[4][8] = {
      {0, 1, 2, 3, 4, 5, 4, 3}, {0, 2, 1, 3, 2, 4, 3, 5}, {0, 3, 1, 4, 2, 5, 3, 6}, {1, 2, 3, 5, 4, 3, 2, 0}};

  constexpr int bars = 56;
  Song_Score score(bars * 16 / Song_Score_Rows, 12);
  Song_Random random(0x7468656D6533ull);
  int shape = 0;
  int pluck_channel = 0, echo_channel = 4;
  for (int bar = 0; bar < bars; ++bar) {
    const Chord& c = chords[bar % 8];
    int row0 = bar * 16;
    if (bar % 4 == 0) shape = random.Below(4);
    // The chord's tones upward from A3.
    std::vector<int> tones;
    for (int m = 57; m <= 84 && tones.size() < 8; ++m)
      if (std::find(c.Classes.begin(), c.Classes.end(), m % 12) != c.Classes.end()) tones.push_back(m);
    bool quiet = bar < 2 || bar >= bars - 2;
    for (int k = 0; k < 8; ++k) {
      int row = row0 + 2 * k;
      int note = tones[static_cast<size_t>(shapes[shape][k])];
      int volume = (k == 0 ? 60 : k % 2 == 0 ? 55 : 49) + random.Below(5) - (quiet ? 10 : 0);
      score.Note(row, pluck_channel, note, pluck, volume, 0x70 - (note - 57) + random.Below(8));
      pluck_channel = (pluck_channel + 1) % 4;
      score.Note(row + 3, echo_channel, note, pluck, volume * 40 / 100, 0xC0);
      echo_channel = echo_channel == 4 ? 5 : 4;
    }
    // Bass on the first beat, held most of the bar.
    if (bar >= 4 && bar < bars - 4) {
      score.Note(row0, 6, c.Bass, bass, 62);
      score.Off(row0 + 13, 6);
    }
    // Shaker on the off-beats through the middle.
    if (bar >= 8 && bar < bars - 8) {
      for (int k = 0; k < 8; ++k) {
        int volume = k % 2 == 1 ? 28 + random.Below(6) : 13 + random.Below(4);
        score.Note(row0 + 2 * k, 7, 60, shaker, volume);
      }
    }
    // The airy pad: third and fifth over the bass, two channels a chord,
    // the two pairs taking turns.
    if (bar >= 4 && bar < bars - 6) {
      int set = 8 + (bar % 2) * 2;
      int other = set == 8 ? 10 : 8;
      score.Off(row0, other);
      score.Off(row0, other + 1);
      score.Note(row0, set, c.Pad[0], air, 54, 0x60);
      score.Note(row0, set + 1, c.Pad[1], air, 50, 0xA0);
    } else if (bar == bars - 6) {
      for (int ch = 8; ch < 12; ++ch) score.Off(row0, ch);
    }
  }
  return score.Module("glowsaver theme 3", bpm, std::move(instruments));
}
