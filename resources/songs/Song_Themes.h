// Song_Themes: the four theme songs the screensaver plays from Plugins/
// ("Song theme1.dmt" .. "Song theme4.dmt"). Themes 1 and 3 are module music
// (XM) with synthesized instruments; themes 2 and 4 are rendered here to
// stereo float and stored as Ogg Vorbis. All four sit in related keys and
// tempos (D minor 72, F major 70, A minor 80, D dorian 76 beats a minute)
// and loop: each piece's end leads back into its start.
// Every theme is made from its own fixed seed; each maker is pure and may run
// on any thread.
#pragma once

#include <string>
#include <vector>

#include "resources/songs/Song_Xm_Writer.h"

// A rendered theme: interleaved stereo frames in -1..1, exactly one loop long
// (its tail is already wrapped onto its start).
struct Song_Rendered {
  int Rate = 44100;
  std::vector<float> Frames;  // left, right, left, right ...
};

// "Song theme1.dmt": glass bells with echoes over a slow pad and a sub bass.
Song_Xm_Module Song_Theme_1();
// "Song theme3.dmt": plucked arpeggios with echoes, a soft bass, a shaker, an airy pad.
Song_Xm_Module Song_Theme_3();
// "Song theme2.dmt": a warm drone under slowly changing chords, sparse bells.
Song_Rendered Song_Theme_2();
// "Song theme4.dmt": a slow melody over a shimmering pad and a sine bass.
Song_Rendered Song_Theme_4();
