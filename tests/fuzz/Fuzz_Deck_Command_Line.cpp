// Fuzz target: the command line of saverdeck, as a screensaver chooser or a
// user may write it.
//
// The input is split into arguments at its NUL bytes. It checks what a read
// promises the program entry: a host window is given only as the whole
// second argument in decimal, within a window id's range and not 0, the
// text of any second argument is kept for the message about it, and a line
// with --help, -h, --version or another -- switch is answered, not run.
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
  if (line.Mode == Deck_Mode::Help || line.Mode == Deck_Mode::Version || line.Mode == Deck_Mode::Refused) {
    // Asked for help or the version, or given a switch it does not know, the
    // manager answers and ends: nothing else of the line is read.
    Fuzz_Check(!line.Host_Given, "no host when the line is answered");
    Fuzz_Check((line.Mode == Deck_Mode::Refused) == !line.Refused_Switch.empty(), "a refusal names its switch");
    Fuzz_Check(line.Refused_Switch.empty() || line.Refused_Switch.starts_with("--"), "only -- switches are refused");
    return 0;
  }
  Fuzz_Check(line.Host_Text == (args.size() > 1 ? args[1] : std::string()), "the second argument is kept as given");
  for (const std::string& arg : args) Fuzz_Check(!arg.starts_with("--") && arg != "-h", "every switch is answered");
  return 0;
}
