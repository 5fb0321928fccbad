/*
 * Works out, before any window opens, the manager's folders, catalogue server and run mode.
 * Read_Install_Path and Read_Server_Address read values under Deck_Install_Key and fall back to
 * empty or Default_Catalogue_Server; the other folder helpers build per-user XDG paths.
 * Derive_Deck_Folders builds the data folders below the install folder. Parse_Deck_Command_Line
 * turns the arguments into a Deck_Command_Line, and Deck_Usage_Text is what the Help mode prints.
 */
#include "saverdeck/Deck_Startup.h"

#include "platform/Key_Store.h"
#include "platform/Platform_Files.h"

#include <charconv>

Deck_Folders Derive_Deck_Folders(const std::string& install_value, const std::string& default_folder) {
  Deck_Folders f;
  // Only the key-store value gets a "/" added: "/opt/deck" gives "/opt/deck/", then
  // "/opt/deck/data/stub/". The default is used as given, so it must already end with "/".
  f.Install_Path = install_value.empty() ? default_folder : install_value + "/";
  f.Data_Path = f.Install_Path + "data/";
  f.Stub_Path = f.Data_Path + "stub/";
  f.Txt_Path = f.Data_Path + "txt/";
  f.Screens_Path = f.Data_Path + "screens/";
  return f;
}

std::string Read_Install_Path() {
  auto value = Key_Store_Read(Deck_Install_Key, Deck_Install_Value);
  // No stored value gives an empty string, which Derive_Deck_Folders reads as "use the default".
  return value ? *value : std::string{};
}

std::string Default_Install_Path() { return User_Data_Folder() + "Tarvik/RovoduRazoze ZIZEZIV/"; }

std::string Read_Server_Address() {
  auto value = Key_Store_Read(Deck_Install_Key, Deck_Server_Value);
  // A stored but empty value also falls back to the default.
  return value && !value->empty() ? *value : std::string(Default_Catalogue_Server);
}

std::string Installer_Folder() { return User_Cache_Folder() + "Tarvik/RovoduRazoze ZIZEZIV/installers/"; }

std::string Deck_Shipped_Folder() {
  const std::string beside = Executable_Folder() + "Manager/";
  // The folder beside the executable wins when it exists. When it does not and
  // Installed_Data_Folder gives an empty string, the beside path is returned anyway.
  if (File_Exists(beside)) return beside;
  const std::string installed = Installed_Data_Folder("saverdeck");
  return installed.empty() ? beside : installed;
}

std::string Deck_Usage_Text() {
  return "Usage: saverdeck [MODE [WINDOW]]\n"
         "The screensaver manager: lists the catalogue's screensavers and installs the one you choose.\n"
         "\n"
         "  saverdeck, saverdeck /s, saverdeck /c   open the manager\n"
         "  saverdeck /p WINDOW                     play the preview movie inside the X11 window WINDOW (decimal)\n"
         "  -h, --help                              print this help and exit\n"
         "  --version                               print the version and exit\n"
         "\n"
         "Its catalogue and downloads live in $XDG_DATA_HOME/Tarvik/ and $XDG_CACHE_HOME/Tarvik/.\n";
}

Deck_Command_Line Parse_Deck_Command_Line(const std::vector<std::string>& args) {
  Deck_Command_Line line;
  for (const std::string& arg : args) {
    // The first help or version switch ends the scan, so it wins over an unknown switch seen
    // before it: "--foo --help" gives Help, and "--version --help" gives Version.
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      Deck_Command_Line asked;
      asked.Mode = arg == "--version" ? Deck_Mode::Version : Deck_Mode::Help;
      return asked;
    }
    // Only the first unknown "--" switch is kept.
    if (arg.starts_with("--") && line.Refused_Switch.empty()) line.Refused_Switch = arg;
  }
  if (!line.Refused_Switch.empty()) {
    line.Mode = Deck_Mode::Refused;
    return line;
  }
  if (!args.empty()) {
    const std::string& mode = args[0];
    // Only the second character counts when there are more (/p, -p, xp).
    const char c = mode.size() > 1 ? mode[1] : mode.empty() ? '\0' : mode[0];
    if (c == 'p' || c == 'P') line.Mode = Deck_Mode::Preview;
  }
  // The text is kept even when it is not a usable number. from_chars into uint32_t refuses a sign,
  // trailing text and values above 4294967295, and 0 is refused too, so "12ab" or "0" leave
  // Host_Given false.
  if (args.size() > 1 && !args[1].empty()) {
    line.Host_Text = args[1];
    const std::string& text = args[1];
    uint32_t window = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), window);
    if (error == std::errc() && end == text.data() + text.size() && window != 0) {
      line.Host_Window = window;
      line.Host_Given = true;
    }
  }
  return line;
}
