// The streamed themes (2 and 4): scores of chords, drones and melody notes
// played on Song_Render's voices. Every slow modulation has a period that
// divides the loop, and the tail is wrapped onto the start, so the end of a
// pass flows into the start of the next.
#include <algorithm>
#include <cmath>
#include <vector>

#include "resources/songs/Song_Random.h"
#include "resources/songs/Song_Render.h"
#include "resources/songs/Song_Themes.h"

namespace {

constexpr int Themes_Rate = 44100;
// How long the last notes and the reverb ring past the loop point.
constexpr double Themes_Tail_S = 14.0;

double Song_Midi_Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

bool Song_In_Classes(int midi, const std::vector<int>& classes) {
  return std::find(classes.begin(), classes.end(), ((midi % 12) + 12) % 12) != classes.end();
}

// The notes of a scale between two MIDI notes, low to high.
std::vector<int> Song_Ladder(const std::vector<int>& classes, int low, int high) {
  std::vector<int> out;
  for (int m = low; m <= high; ++m)
    if (Song_In_Classes(m, classes)) out.push_back(m);
  return out;
}

// One step of a melody's walk over a ladder, reflected at its ends.
int Song_Walk(Song_Random& random, int place, int top) {
  static const int steps[9] = {-2, -1, -1, -1, 1, 1, 1, 2, 0};
  place += steps[random.Below(9)];
  if (place < 0) place = -place;
  if (place > top) place = 2 * top - place;
  return place;
}

// The nearest place on the ladder whose note is a chord tone.
int Song_Snap(const std::vector<int>& ladder, int place, const std::vector<int>& chord) {
  int top = static_cast<int>(ladder.size()) - 1;
  for (int d = 0; d <= top; ++d) {
    if (place - d >= 0 && Song_In_Classes(ladder[static_cast<size_t>(place - d)], chord)) return place - d;
    if (place + d <= top && Song_In_Classes(ladder[static_cast<size_t>(place + d)], chord)) return place + d;
  }
  return place;
}

struct Song_Chord {
  int Notes[4];
  int Bass;
  std::vector<int> Classes;
};

}  // namespace

Song_Rendered Song_Theme_2() {
  // F major, 70 beats a minute; a chord every two bars (8 beats), 28 chords.
  const double beat = 60.0 / 70.0, slot_s = 8 * beat;
  constexpr int slots = 28;
  const double loop = slots * slot_s;
  Song_Mixer mix(Themes_Rate, loop, Themes_Tail_S, 0x7468656D6532ull);
  Song_Random random(0x6D656C6F6479ull);

  // Fmaj7 Dm7 Bbmaj7 C | Am7 Dm7 Gm7 Gm7/C -> Fmaj7
  const Song_Chord chords[8] = {{{53, 57, 60, 64}, 41, {5, 9, 0, 4}},  {{53, 57, 60, 62}, 38, {2, 5, 9, 0}},
                                {{53, 57, 58, 62}, 46, {10, 2, 5, 9}}, {{52, 55, 60, 64}, 36, {0, 4, 7}},
                                {{52, 55, 57, 60}, 45, {9, 0, 4, 7}},  {{53, 57, 60, 62}, 38, {2, 5, 9, 0}},
                                {{53, 55, 58, 62}, 43, {7, 10, 2, 5}}, {{53, 55, 58, 62}, 36, {7, 10, 2, 5}}};

  // The drone: low F and C, held through the whole loop at pitches that meet
  // themselves in phase at the loop point; it fades in at the start exactly
  // as it fades out past the end, so the wrap joins the two seamlessly.
  Song_Send drone_send{0.06, 0.0, 0.0, 0.35};
  Song_Span whole{0.0, loop, 8.0, 8.0};
  mix.Drone(mix.Loop_Hz(Song_Midi_Hz(41)), whole, 0.5, 0.25, 0.35, loop / 4, drone_send);
  drone_send.Level = 0.04;
  mix.Drone(mix.Loop_Hz(Song_Midi_Hz(48)), whole, 0.3, 0.1, 0.5, loop / 3, drone_send);

  Song_Pad_Voice warm;
  warm.Oscillators = 3;
  warm.Detune_Cents = 8;
  warm.Cutoff_Hz = 850;
  warm.Sweep = 0.45;
  warm.Sweep_Period_S = loop / 6;
  for (int s = 0; s < slots; ++s) {
    const Song_Chord& c = chords[s % 8];
    double start = s * slot_s;
    Song_Span span{start, slot_s, 2.6, 4.0};
    for (int i = 0; i < 4; ++i) {
      Song_Send send{0.055, -0.5 + i / 3.0, 0.0, 0.55};
      mix.Pad(Song_Midi_Hz(c.Notes[i]), span, warm, send);
    }
    // A soft low voice on the chord's root through the middle.
    if (s >= 4 && s < slots - 4) {
      Song_Pad_Voice low = warm;
      low.Cutoff_Hz = 420;
      low.Oscillators = 2;
      mix.Pad(Song_Midi_Hz(c.Bass), Song_Span{start, slot_s - 0.5, 1.8, 3.0}, low, Song_Send{0.07, 0.0, 0.0, 0.3});
    }
  }

  // Sparse soft bells on the major pentatonic, heard through echo and reverb.
  static const double bell[][3] = {{1.0, 1.0, 5.0}, {2.0, 0.25, 3.0}, {3.01, 0.08, 1.8}, {4.17, 0.05, 1.1}};
  const std::vector<int> pentatonic = {5, 7, 9, 0, 2};
  const std::vector<int> ladder = Song_Ladder(pentatonic, 72, 86);
  int place = 4;
  for (int s = 6; s < slots - 4; ++s) {
    if (s % 3 == 2) continue;  // breathing room
    int notes = 2 + random.Below(3);
    for (int k = 0; k < notes; ++k) {
      double at = s * slot_s + beat * (k * 2 + random.Below(2));
      place = Song_Walk(random, place, static_cast<int>(ladder.size()) - 1);
      if (k == 0) place = Song_Snap(ladder, place, chords[s % 8].Classes);
      double level = 0.05 + 0.02 * random.Unit();
      mix.Bell(Song_Midi_Hz(ladder[static_cast<size_t>(place)]), at, bell, 4,
               Song_Send{level, random.Range(-0.4, 0.4), 0.6, 0.7});
    }
  }
  return mix.Finish(beat * 1.5, 0.42, 5.5, 0.5, -17.0, -1.5);
}

Song_Rendered Song_Theme_4() {
  // D dorian, 76 beats a minute; a chord every two bars, 30 chords.
  const double beat = 60.0 / 76.0, slot_s = 8 * beat;
  constexpr int slots = 30;
  const double loop = slots * slot_s;
  Song_Mixer mix(Themes_Rate, loop, Themes_Tail_S, 0x7468656D6534ull);
  Song_Random random(0x6C656164ull);

  // Dm7 G/D Am7 Cmaj7 | Dm7 Em7 Fmaj7 G6 -> Dm7
  const Song_Chord chords[8] = {{{50, 57, 60, 65}, 38, {2, 5, 9, 0}}, {{50, 55, 59, 62}, 43, {7, 11, 2}},
                                {{52, 57, 60, 64}, 45, {9, 0, 4, 7}}, {{48, 55, 59, 64}, 36, {0, 4, 7, 11}},
                                {{50, 57, 60, 65}, 38, {2, 5, 9, 0}}, {{52, 55, 59, 62}, 40, {4, 7, 11, 2}},
                                {{53, 57, 60, 64}, 41, {5, 9, 0, 4}}, {{50, 55, 59, 64}, 43, {7, 11, 2, 4}}};

  Song_Shimmer_Voice shimmer;
  for (int s = 0; s < slots; ++s) {
    const Song_Chord& c = chords[s % 8];
    double start = s * slot_s;
    Song_Span span{start, slot_s, 2.2, 3.5};
    for (int i = 0; i < 4; ++i) {
      Song_Send send{0.07, -0.6 + 0.4 * i, 0.0, 0.6};
      mix.Shimmer(Song_Midi_Hz(c.Notes[i]), span, shimmer, send);
    }
    // The top of the chord an octave up, very quietly: the shimmer's air.
    Song_Shimmer_Voice air = shimmer;
    air.Partials[0] = 0.5, air.Partials[1] = 0.3, air.Partials[2] = 0.12, air.Partials[3] = 0.06;
    air.Tremolo_Depth = 0.9;
    mix.Shimmer(Song_Midi_Hz(c.Notes[3] + 12), span, air, Song_Send{0.06, 0.5, 0.3, 0.9});
    mix.Shimmer(Song_Midi_Hz(c.Notes[1] + 24), span, air, Song_Send{0.025, -0.5, 0.3, 0.9});
    // A sine bass on the root, from the second chord to the fourth last.
    if (s >= 2 && s < slots - 3) {
      mix.Drone(Song_Midi_Hz(c.Bass), Song_Span{start, slot_s - 0.6, 0.6, 1.6}, 0.25, 0.06, 0.0, loop,
                Song_Send{0.2, 0.0, 0.0, 0.15});
    }
  }

  // The melody: two-chord phrases with a chord's rest after each, walking
  // over D dorian, on chord tones where a chord begins.
  struct Step {
    double Beat, Length;
  };
  static const std::vector<std::vector<Step>> rhythms = {
      {{0, 3}, {3, 1}, {4, 4}}, {{0, 2}, {2, 2}, {4, 3}, {7, 1}},       {{1, 3}, {4, 4}},
      {{0, 4}, {4, 2}, {6, 2}}, {{0, 1.5}, {1.5, 0.5}, {2, 2}, {4, 4}}, {{0, 6}, {6, 2}}};
  const std::vector<int> dorian = {2, 4, 5, 7, 9, 11, 0};
  const std::vector<int> ladder = Song_Ladder(dorian, 62, 79);
  int place = 7;  // D5
  for (int s = 3; s < slots - 3; ++s) {
    if (s % 3 == 2) continue;
    const std::vector<Step>& rhythm = rhythms[static_cast<size_t>(random.Below(static_cast<int>(rhythms.size())))];
    for (size_t k = 0; k < rhythm.size(); ++k) {
      place = Song_Walk(random, place, static_cast<int>(ladder.size()) - 1);
      if (k == 0) place = Song_Snap(ladder, place, chords[s % 8].Classes);
      double start = s * slot_s + rhythm[k].Beat * beat;
      double hold = rhythm[k].Length * beat * 0.92;
      double level = 0.2 + 0.05 * random.Unit() + (k == 0 ? 0.04 : 0.0);
      mix.Lead(Song_Midi_Hz(ladder[static_cast<size_t>(place)]), Song_Span{start, hold, 0.12, 0.7}, 1.3,
               Song_Send{level, -0.15, 0.45, 0.5});
    }
  }
  return mix.Finish(beat * 1.5, 0.38, 4.8, 0.45, -17.0, -1.5);
}
