#include "saverdeck/Deck_Startup.h"

#include "platform/Key_Store.h"
#include "platform/Platform_Files.h"

#include <charconv>

Deck_Folders Derive_Deck_Folders(const std::string& install_value, const std::string& default_folder) {
  Deck_Folders f;
  f.Install_Path = install_value.empty() ? default_folder : install_value + "/";
  f.Data_Path = f.Install_Path + "data/";
  f.Stub_Path = f.Data_Path + "stub/";
  f.Txt_Path = f.Data_Path + "txt/";
  f.Screens_Path = f.Data_Path + "screens/";
  return f;
}

std::string Read_Install_Path() {
  auto value = Key_Store_Read(Deck_Install_Key, Deck_Install_Value);
  return value ? *value : std::string{};
}

std::string Default_Install_Path() { return User_Data_Folder() + "Tarvik/RovoduRazoze ZIZEZIV/"; }

std::string Read_Server_Address() {
  auto value = Key_Store_Read(Deck_Install_Key, Deck_Server_Value);
  return value && !value->empty() ? *value : std::string(Default_Catalogue_Server);
}

std::string Installer_Folder() { return User_Cache_Folder() + "Tarvik/RovoduRazoze ZIZEZIV/installers/"; }

Deck_Command_Line Parse_Deck_Command_Line(const std::vector<std::string>& args) {
  Deck_Command_Line line;
  if (!args.empty()) {
    const std::string& mode = args[0];
    // Only the second character counts when there are more (/p, -p, xp).
    const char c = mode.size() > 1 ? mode[1] : mode.empty() ? '\0' : mode[0];
    if (c == 'p' || c == 'P') line.Mode = Deck_Mode::Preview;
  }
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
