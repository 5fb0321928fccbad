// Sound_Music: which song plays: the song lists, the full-screen music start
// and the song changer's step.
//
// A song list holds up to five lines: lines 0..3 the theme songs, file
// names relative to Plugins_Folder, line 4, when present, the full path of
// the custom song. The launch form owns its list (Memo_of_Songs_in_Full)
// and the changer's timer; it calls Start_Fullscreen_Music once at the
// render-loop start and Change_Song from Sound_Changer_TimerTimer. The
// settings dialog plays lines of its own list. GUI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using Song_List = std::vector<std::string>;

// The line of the custom song.
inline constexpr size_t Custom_Song_Line = 4;

// The file of line `line`: line 4 as it stands, the others prefixed with
// Plugins_Folder. Empty for a line the list does not have.
std::string Song_Line_Path(const Song_List& songs, size_t line);
// Plays line `line` of the list (Play_Song); a line the list does not have
// plays nothing.
void Play_Song_Line(const Song_List& songs, size_t line);
// A random line of the list, after reseeding the generator.
size_t Random_Song_Line(const Song_List& songs);
// The full-screen music start: the song of Music_Select_Index (0 a random
// line, 1..4 the theme song, 5 the custom line; any other value nothing),
// the output volume 100 - Volume_Level, then the stored effect settings.
void Start_Fullscreen_Music(const Song_List& songs);
// The song changer's step: Current_Song_Number moves to the next line
// (back to 0 past the last), that line plays with the stored effect
// settings (the volume stays as it is).
void Change_Song(const Song_List& songs);
// The song changer's next interval, after reseeding: 70000 ms plus a random
// 0 .. 109999 ms.
int32_t Song_Changer_Interval();
