// Fuzz target: the manager's catalogue file "global.xml" (any bytes: it
// comes from a server). Besides the sanitizers' watch, it checks what the
// reader promises: at most 255 entries, numbered upwards within the count;
// every stem passes the filter before it can name a file; no value longer
// than 2047 characters; one refusal line per entry left out. The update's
// requests for it stay inside the server's catalogue folder and its files
// inside the data folders; an installer name that passes the filter asks
// for a file of /files/ only.
#include "Fuzz_Support.h"

#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Catalogue_Update.h"
#include "saverdeck/Deck_Catalogue.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fuzz_Folder folder;
  const std::string path = folder.Path + "/global.xml";
  Fuzz_Write_File(path, data, size);
  std::vector<std::string> refused;
  const Deck_Catalogue catalogue = Read_Catalogue(path, &refused);
  Fuzz_Check(catalogue.File_Found, "the file is found");
  Fuzz_Check(catalogue.Entry_Count >= 0 && catalogue.Entry_Count <= 255, "at most 255 entries");
  Fuzz_Check(catalogue.Entries.size() + refused.size() == static_cast<size_t>(catalogue.Entry_Count),
             "each entry is listed or refused");
  int last = 0;
  for (const Catalogue_Entry& entry : catalogue.Entries) {
    Fuzz_Check(entry.Number > last && entry.Number <= catalogue.Entry_Count, "entries numbered upwards");
    last = entry.Number;
    Fuzz_Check(Catalogue_Stem_Allowed(entry.Head), "every stem passes the filter");
    for (const std::string* value : {&entry.Head, &entry.Name, &entry.Id, &entry.File_Exe, &entry.Sha256})
      Fuzz_Check(value->size() <= 2047, "values of at most 2047 characters");
    if (Catalogue_Stem_Allowed(entry.File_Exe)) {
      const std::string target = Installer_Target(entry.File_Exe);
      Fuzz_Check(target.starts_with("/files/") && std::count(target.begin(), target.end(), '/') == 2,
                 "an installer is a file of /files/");
    }
  }
  Deck_Folders folders;
  folders.Data_Path = folder.Path + "/";
  folders.Txt_Path = folders.Data_Path + "txt/";
  folders.Screens_Path = folders.Data_Path + "screens/";
  Update_Plan plan(folders, [](const std::string&) { return false; });
  while (auto request = plan.Next()) {
    const std::string& target = request->Target;
    // (A stem ending in "." gives "name..txt": a file name, not a way up.)
    Fuzz_Check(target.starts_with("/Tarvik-screensavers-manager/") && target.find("/..") == std::string::npos &&
                   std::count(target.begin(), target.end(), '/') <= 3,
               "requests stay in the server's catalogue folder");
    const std::string local = request->Local_Path.substr(std::min(folders.Data_Path.size(), request->Local_Path.size()));
    Fuzz_Check(request->Local_Path.starts_with(folders.Data_Path) && local.find("/..") == std::string::npos &&
                   !local.starts_with("..") &&
                   std::count(local.begin(), local.end(), '/') <= 1,
               "files stay in the data folders");
    plan.Result(true);
  }
  Fuzz_Check(catalogue.Label_Year.size() <= 2047, "the year of at most 2047 characters");
  return 0;
}
