// Fuzz target: the command line of saverdeck, as a screensaver chooser or a
// user may write it.
//
// The input is split into arguments at its NUL bytes. It checks what a read
// promises the program entry: a host window is given only as the whole
// second argument in decimal, within a window id's range and not 0, and the
// text of any second argument is kept for the message about it.
#include "Fuzz_Support.h"

#include "saverdeck/Deck_Startup.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> args = Fuzz_Split_At_Nul(data, size);
  const Deck_Command_Line line = Parse_Deck_Command_Line(args);
  if (line.Host_Given) {
    Fuzz_Check(line.Mode == Deck_Mode::Preview || line.Mode == Deck_Mode::Manager, "a known mode");
    Fuzz_Check(line.Host_Window > 0 && line.Host_Window <= std::numeric_limits<uint32_t>::max(),
               "a given host is a window id");
    Fuzz_Check(args.size() > 1 && std::to_string(line.Host_Window) == args[1].substr(args[1].find_first_not_of('0')),
               "the host is the whole second argument in decimal");
  } else {
    Fuzz_Check(line.Host_Window == 0, "no host without a usable second argument");
  }
  Fuzz_Check(line.Host_Text == (args.size() > 1 ? args[1] : std::string()), "the second argument is kept as given");
  return 0;
}
