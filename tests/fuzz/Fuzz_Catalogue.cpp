// Fuzz target: the manager's catalogue file "global.xml" (any bytes: it
// comes from a server). Besides the sanitizers' watch, it checks what the
// reader promises: at most 255 entries, numbered upwards within the count;
// every stem passes the filter before it can name a file; no value longer
// than 2047 characters; one refusal line per entry left out.
#include "Fuzz_Support.h"

#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Deck_Catalogue.h"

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
    for (const std::string* value : {&entry.Head, &entry.Name, &entry.Id, &entry.File_Exe})
      Fuzz_Check(value->size() <= 2047, "values of at most 2047 characters");
  }
  Fuzz_Check(catalogue.Label_Year.size() <= 2047, "the year of at most 2047 characters");
  return 0;
}
