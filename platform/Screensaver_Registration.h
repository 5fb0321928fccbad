// Screensaver_Registration: glowsaver as a display mode of XScreenSaver, the
// screensaver of X11 desktops, added to and taken out of the user's own list
// of display modes. The settings dialog's `Install_As_Screensaver` (first
// launch) calls Screensaver_Register; an uninstall calls
// Screensaver_Unregister. GUI thread (blocking file I/O, a few kB).
//
// XScreenSaver reads the list from the `programs:` resource of ~/.xscreensaver
// (read the way the daemon reads it: lines joined where a backslash ends
// one, then the escapes \n \r \t \<char>; the key before the first ':' is
// matched ignoring case and leading blanks; the last `programs:` wins; `#`,
// `!` and `;` start comments). Its value is a list separated by "\n" escapes,
// one entry per display mode: an optional "-" (disabled), an optional
// visual ("GL:"), an optional "Pretty Name" in double quotes, then an sh
// command. The daemon starts the command as it is (it adds no `--root` of
// its own: the entries say `--root`) and tells the program its window in
// $XSCREENSAVER_WINDOW. A list that is missing or holds only blanks means the
// system's list, the `*programs` resource of the app-defaults file (Xrm
// syntax), so adding to a user who has no list of their own starts from the
// system's list: a list with our entry alone would hide every other mode.
//
// Our entry is `"Glowsaver"  <absolute path> --root`, without a visual:
// XScreenSaver skips entries whose visual the screen cannot give, and the GL
// visual needs a helper program that only its GL package installs; glowsaver
// makes its own GL window inside the one it is given. An entry is ours when
// its command runs our program: the first word of the command (sh quoting
// undone) is our absolute path, or our file name alone (XScreenSaver finds
// bare names on $PATH with its own hack folder first). That holds enabled or
// disabled, whatever its visual and pretty name, and whatever options the
// user gave it.
//
// Edits keep every byte outside what they add or take out. Adding to a
// list appends one line in the layout XScreenSaver's settings program
// writes; adding where there is no list inserts a comment line
// (Screensaver_Marker_Line) and a new `programs:` list made of the system's
// entries and ours.
// Removing takes out exactly what adding put in, so a file that never held
// our entry comes back byte for byte; an entry written by someone else is
// taken out with one of its "\n" separators. Every edit is checked by
// reading the result again (the list must be the old list plus or minus our
// entry, every other line unchanged); an edit that fails the check is not
// made. A text with a NUL byte is refused (not a text file).
//
// Nothing is ever written to the system's folders: /etc/X11/app-defaults/
// and XScreenSaver's folder of mode descriptions
// (/usr/share/xscreensaver/config/, where the package installs our XML) are
// only read, never written. The user's file is replaced atomically (a
// temporary file beside it, flushed, then renamed over it, keeping the
// file's permission bits), and only when its text changes; a file that is a
// symbolic link is replaced where the link points, and only in a folder the
// user owns. A file the user cannot write (made read-only, or on a
// read-only file system) is refused and left as it is: the rename needs only
// the folder's permission and would replace it. Files that are not regular
// (a FIFO, a device: opened without waiting for a writer), files over 1 MiB,
// and lists with more than 16 entries of ours to take out, are refused (the
// real file is about 10 kB).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The pretty name of our entry.
inline constexpr std::string_view Screensaver_Pretty_Name = "Glowsaver";
// Where XScreenSaver keeps the system's settings and list.
inline constexpr std::string_view Screensaver_App_Defaults_File = "/etc/X11/app-defaults/XScreenSaver";
// The line written above a list that adding made from the system's list.
inline constexpr std::string_view Screensaver_Marker_Line =
    "# Glowsaver: XScreenSaver's own list of display modes, with Glowsaver added.";
// What the caller shows once when XScreenSaver is not installed.
inline constexpr std::string_view Screensaver_Not_Installed_Hint =
    "XScreenSaver is not installed. To use Glowsaver as your screensaver, install it (sudo apt install "
    "xscreensaver) and start Glowsaver's settings again.";

// One entry of a list, as XScreenSaver reads it.
struct Screensaver_Hack {
  bool Enabled = true;
  std::string Visual;   // "GL", "" when none
  std::string Name;     // the pretty name, "" when none
  std::string Command;  // the sh command, trailing blanks removed
  bool operator==(const Screensaver_Hack&) const = default;
};

// Our entry's text, `"Glowsaver"  /usr/bin/glowsaver --root` (the path in
// single quotes when it holds anything but letters, digits and
// _ . / + , : @ % = -), or nothing with *why when the path is not absolute or
// holds a control character.
std::optional<std::string> Screensaver_Entry_Text(std::string_view program, std::string* why = nullptr);

// True when the entry runs `program` (see above).
bool Screensaver_Hack_Runs(const Screensaver_Hack& hack, std::string_view program);

// The list of an app-defaults file (the last `*programs` resource; blank
// entries left out); empty when it has none.
std::vector<Screensaver_Hack> Screensaver_App_Defaults_List(std::string_view app_defaults_text);

// The list XScreenSaver uses with this user file: the file's own list, or
// the app-defaults' list (none when `app_defaults_text` is nothing) when the
// file has no list or a blank one. Blank entries are left out; an entry's
// position here is its number for `xscreensaver-command -select N` (1-based).
std::vector<Screensaver_Hack> Screensaver_Effective_List(std::string_view user_text,
                                                         std::optional<std::string_view> app_defaults_text);

// The result of an edit of a user file's text.
struct Screensaver_Text_Edit {
  bool Ok = false;       // false: refused, Error says why, nothing to write
  bool Changed = false;  // Text differs from the input
  std::string Text;      // the new text (the input when unchanged or refused)
  std::string Error;     // one line
};

// `user_text` (the file's bytes, "" when there is no file) with our entry
// added to the list XScreenSaver uses, unchanged when that list already has
// an entry of ours. `app_defaults_text`: the app-defaults file, nothing when
// it is missing.
Screensaver_Text_Edit Screensaver_Add_Entry(std::string_view user_text,
                                            std::optional<std::string_view> app_defaults_text,
                                            std::string_view program);
// `user_text` without our entries: the list Screensaver_Add_Entry made from
// the system's list (with its marker line) when it is still as it was made,
// else every entry of ours in the file's own list. Unchanged when there is
// none.
Screensaver_Text_Edit Screensaver_Remove_Entry(std::string_view user_text,
                                               std::optional<std::string_view> app_defaults_text,
                                               std::string_view program);

// ---- The user's file.

enum class Screensaver_Registration_Status {
  Added,            // the entry is now in the list
  Already_There,    // the list had an entry of ours: nothing written
  Removed,          // our entries are out of the list
  Not_There,        // the file had no entry of ours: nothing written
  No_XScreenSaver,  // `xscreensaver` is not on the search path: nothing read or written
  Failed,           // Reason says why; the file is as it was
};

struct Screensaver_Registration_Result {
  Screensaver_Registration_Status Status = Screensaver_Registration_Status::Failed;
  std::string Reason;  // for Failed: one line naming the file
};

// Where the operations read and write.
struct Screensaver_Registration_Places {
  std::string User_File;     // $HOME/.xscreensaver
  std::string App_Defaults;  // Screensaver_App_Defaults_File
  std::string Search_Path;   // $PATH: folders, separated by ':', where `xscreensaver` is looked for
};

// The places of the user running this process ($HOME, else the password
// database; User_File is "" when there is no home folder).
Screensaver_Registration_Places Screensaver_Registration_Default_Places();

// Adds our entry (`program`: the absolute path of glowsaver) to the user's
// list: Added, Already_There, No_XScreenSaver (then the caller shows
// Screensaver_Not_Installed_Hint), or Failed (a file that cannot be read or
// written, a text that cannot be edited safely, a path that cannot be an
// entry).
Screensaver_Registration_Result Screensaver_Register(std::string_view program,
                                                     const Screensaver_Registration_Places& places);
// Takes our entries out again: Removed, Not_There (also when there is no
// file) or Failed. Works whether or not XScreenSaver is installed.
Screensaver_Registration_Result Screensaver_Unregister(std::string_view program,
                                                       const Screensaver_Registration_Places& places);

// What the settings dialog tells the user after Screensaver_Register:
// Screensaver_Not_Installed_Hint for No_XScreenSaver; for Failed, why (the
// file and the reason) and how to add the entry by hand to `user_file`;
// "" when the list has the entry.
std::string Screensaver_Register_Message(const Screensaver_Registration_Result& result, std::string_view program,
                                         std::string_view user_file);

// "Added", "Already_There" ... for messages and test output.
const char* Screensaver_Registration_Status_Name(Screensaver_Registration_Status status);
