/*
 * Plays songs from a list of lines: a line is a file name under Plugins_Folder, except the custom
 * line, which is used as its own path. Start_Fullscreen_Music chooses a line by
 * Music_Select_Index, and Change_Song steps Current_Song_Number around the list. Both reapply the
 * effect settings afterwards, because Play_Song leaves the new channel's effects neutral.
 */
#include "glowsaver/sound/Sound_Music.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/sound/Sound_DspEffects.h"
#include "glowsaver/sound/Sound_FX.h"
#include "platform/Sound_Engine.h"

std::string Song_Line_Path(const Song_List& songs, size_t line) {
  if (line >= songs.size()) return {};
  if (line == Custom_Song_Line) return songs[line];
  return All.Plugins_Folder + songs[line];
}

void Play_Song_Line(const Song_List& songs, size_t line) {
  if (line >= songs.size()) return;
  Play_Song(Song_Line_Path(songs, line));
}

size_t Random_Song_Line(const Song_List& songs) {
  Randomize();
  return static_cast<size_t>(RandInt(static_cast<int32_t>(songs.size())));
}

void Start_Fullscreen_Music(const Song_List& songs) {
  auto& s = All;
  const int32_t index = s.Music_Select_Index;
  // Index 0 picks a random line and leaves Current_Song_Number unchanged.
  if (index == 0) {
    Play_Song_Line(songs, Random_Song_Line(songs));
  } else if (index >= 1 && index <= 4) {
    s.Current_Song_Number = static_cast<uint8_t>(index);
    Play_Song_Line(songs, static_cast<size_t>(index - 1));
  } else if (index == 5) {
    s.Current_Song_Number = 5;
    Play_Song_Line(songs, Custom_Song_Line);
  }
  // The volume is the inverse of the slider: level 0 gives 100, and level 30 gives 70.
  if (Sound_Device_Started()) Sound_Set_Volume(100 - s.Volume_Level);
  Apply_Sound_Settings();
}

void Change_Song(const Song_List& songs) {
  auto& s = All;
  s.Current_Song_Number = static_cast<uint8_t>(s.Current_Song_Number + 1);
  // The number wraps to 0 at the list's size: with 6 lines, number 5 steps to 6 and then becomes
  // 0.
  if (s.Current_Song_Number >= songs.size()) s.Current_Song_Number = 0;
  Play_Song_Line(songs, s.Current_Song_Number);
  Apply_Sound_Settings();
}

int32_t Song_Changer_Interval() {
  Randomize();
  // The interval is 70000 plus RandInt(110000), reseeded on each call.
  return 70000 + RandInt(110000);
}
