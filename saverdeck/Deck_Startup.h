// Deck_Startup: what the manager works out before it opens a window: its
// folders, its run mode from the command line, its title.
//
// The install folder is the key store's "Path" value of "RovoduRazoze
// ZIZEZIV" with "/" appended, else a per-user folder under the XDG data
// home; the data, stub (the two movies), description and screenshot folders
// lie below it. The command line: a first argument whose second character
// (or whose only character) is p or P asks for the preview inside the
// window named by the second argument; anything else, or nothing, is the
// manager. Computed once by the program entry; GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The application title, also the main window's caption.
inline constexpr const char* Deck_Application_Title = "Tarvik RovoduRazoze ZIZEZIV";
// The key store's key and value that name the install folder.
inline constexpr const char* Deck_Install_Key = "HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\RovoduRazoze ZIZEZIV";
inline constexpr const char* Deck_Install_Value = "Path";
// Beside it, the catalogue server's address ("http://host[:port]").
inline constexpr const char* Deck_Server_Value = "Server";
inline constexpr const char* Default_Catalogue_Server = "http://catalogue.tarvik-screensavers.example";

// The folders, each ending with "/".
struct Deck_Folders {
  std::string Install_Path;
  std::string Data_Path;     // Install_Path + "data/": the catalogue "global.xml"
  std::string Stub_Path;     // Data_Path + "stub/": the movies "clock.swf" and "nightish.swf"
  std::string Txt_Path;      // Data_Path + "txt/": the entries' descriptions
  std::string Screens_Path;  // Data_Path + "screens/": the entries' screenshots
};

// The folders of a key-store value (empty: none) and the per-user default
// folder: the value with "/" appended (a value that already ends with one
// gets a second), else the default.
Deck_Folders Derive_Deck_Folders(const std::string& install_value, const std::string& default_folder);
// The key store's value with "/" appended, or "" when there is none.
std::string Read_Install_Path();
// The per-user default install folder: $XDG_DATA_HOME/Tarvik/RovoduRazoze ZIZEZIV/.
std::string Default_Install_Path();
// The catalogue server: the key store's value, else Default_Catalogue_Server.
std::string Read_Server_Address();
// Where downloaded installers are kept before they start, a folder of the
// user's own: $XDG_CACHE_HOME/Tarvik/RovoduRazoze ZIZEZIV/installers/.
std::string Installer_Folder();

// The folder of the manager's shipped files (saverdeck.res, stub/): Manager/
// beside the program in the build's install tree, else the installed
// share/saverdeck/. Ends with "/".
std::string Deck_Shipped_Folder();

// Help and Version print what they say and end; Refused names a switch
// ("--" and a word) the manager does not know.
enum class Deck_Mode { Manager, Preview, Help, Version, Refused };

struct Deck_Command_Line {
  Deck_Mode Mode = Deck_Mode::Manager;
  // The unknown switch of Refused, as given.
  std::string Refused_Switch;
  // The preview's host window, 0 when the second argument is absent or empty.
  int64_t Host_Window = 0;
  // The second argument is present and a decimal number that fits a window id.
  bool Host_Given = false;
  // The second argument as given, for the message about an unusable one.
  std::string Host_Text;
};

// The run of `args` (the arguments after the program's name). --help or -h
// anywhere asks for the usage, --version for the version; any other argument
// that starts with "--" is refused. Otherwise the mode words above decide.
Deck_Command_Line Parse_Deck_Command_Line(const std::vector<std::string>& args);
// What --help prints: the manager's command lines, one a line.
std::string Deck_Usage_Text();
