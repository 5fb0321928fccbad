// Save_and_Load_Config: the settings file (Config_File_Name) in Install_Folder.
//
// Load_Config reads the file: in a full-screen run into the settings values
// of the shared record All (which the renderer, skin loader, director and
// sound then read), in a settings run into the dialog's controls
// (Settings_Controls().Adjustment) and a few values of All; a preview run
// reads nothing. Save_Config advances the skins-pack counter and writes it,
// and in a settings run writes every dialog control. Erase_Config_Sections
// removes both sections. The launch form's creation calls Load_Config when the
// file exists and its close calls Save_Config; the dialog's Apply (after
// deleting the file) calls Save_Config and its Restore calls
// Erase_Config_Sections, then Load_Config.
//
// Each procedure reads the whole file once, works on it in memory and, when
// it writes, replaces the file in one crash-safe step at its end; no handle
// or copy stays between calls. Every procedure that writes holds the file's
// lock (File_Lock, "Config.navigator.lock" beside it) from its read to its
// replace, so a full-screen run that ends while the dialog applies changes
// its counter on top of the dialog's file instead of replacing that with a
// copy read a moment before it; a lock another process holds past its deadline
// (0.7 s) is reported as a refused write, and the file stays as that one
// leaves it. The temporary copy of a run cut off in the middle of its write
// is removed by the next read or write. So a write the system refuses (a read-only
// file, a full disk, a folder that cannot be written) loses the changes of
// that whole procedure, the keys written before the refusal included, and
// leaves the file on disk exactly as it was, never a part of them. In the
// settings dialog the user sees "Unable to write to <path>" in an error box
// (caption "Error"); at the end of a full-screen run the same text goes to
// stderr once and the run ends without waiting for anyone.
//
// A file the reader refuses (far larger than any settings file, or not a
// regular file: a named pipe, a device) is neither read nor replaced: every
// value takes its reader default, stderr says why, and the procedures that
// write report the refusal as a refused write. A settings file that is a
// symbolic link stays one; the file it leads to is replaced.
//
// Every value the reader takes is brought into the range of the control it
// stands for first, and an index into a table outside that table reads as a
// missing key: a hand-edited file cannot make the saver misbehave.
//
// GUI thread only.
#pragma once

#include <string>

// The settings file's name (string resource 65227).
inline constexpr const char* Config_File_Name = "Config.navigator";
// All.Install_Folder + Config_File_Name.
std::string Config_File_Path();

void Load_Config();
void Save_Config();
// The dialog's Apply: the file replaced by exactly what Save_Config writes
// (as deleting it and saving would), in one step, so a write the system
// refuses leaves the old file whole. False when the write failed (the user
// has been told).
bool Save_Config_Anew();
void Erase_Config_Sections();
