// Fuzz target: the command line of glowsaver, as a screensaver host or a
// user may write it.
//
// The input is split into pieces at its NUL bytes. The first piece is the
// value of XSCREENSAVER_WINDOW (an empty piece: the variable is unset), the
// others are the arguments after the program's name. Parse_Run_Options reads
// them; the mode word and window number it leaves go to Is_Password_Mode_Word
// and Parse_Command_Line, as the program entry passes them. It checks what a
// successful read promises about the switches (a window to draw into for
// -root, frame counts and times above 0, sizes and keys in range).
#include "Fuzz_Support.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/WinMainUnit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void Fuzz_Check_Options(const Run_Options& o) {
  Fuzz_Check(!(o.Root || o.Window_Id) || o.Target_Window != 0, "-root and -window-id name a window");
  Fuzz_Check(o.Frames >= 0, "--frames is not negative");
  Fuzz_Check(o.Frame_Ms > 0 && o.Frame_Ms < 10000, "--frame-ms lies in (0, 10000)");
  Fuzz_Check(o.Offscreen_Width >= 1 && o.Offscreen_Width <= 16384 && o.Offscreen_Height >= 1 &&
                 o.Offscreen_Height <= 16384,
             "--size lies in 1..16384 both ways");
  Fuzz_Check(o.Save_Frames.empty() || *o.Save_Frames.begin() >= 1, "--save-frames numbers are above 0");
  for (const auto& [frame, key] : o.Presses)
    Fuzz_Check(frame >= 1 && key >= 1, "--press frames and keys are above 0");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces = Fuzz_Split_At_Nul(data, size);
  const std::string screensaver_window = pieces.front();
  const std::vector<std::string> arguments(pieces.begin() + 1, pieces.end());

  Run_Options options;
  std::vector<std::string> remaining;
  std::string error;
  if (!Parse_Run_Options(arguments, screensaver_window.empty() ? nullptr : screensaver_window.c_str(), options,
                         remaining, &error)) {
    Fuzz_Check(!error.empty(), "a refused switch says why");
    return 0;
  }
  Fuzz_Check(remaining.size() <= arguments.size(), "the remaining arguments are among the given ones");
  Fuzz_Check_Options(options);

  const std::string argument1 = remaining.size() > 0 ? remaining[0] : "";
  const std::string argument2 = remaining.size() > 1 ? remaining[1] : "";
  (void)Is_Password_Mode_Word(argument1);
  All.Run_Mode.clear();
  All.Preview_Parent_Window = 0;
  std::string command_error;
  if (!Parse_Command_Line(argument1, argument2, &command_error))
    Fuzz_Check(!command_error.empty(), "a refused window number says why");
  All.Run_Mode.clear();
  All.Run_Mode.shrink_to_fit();
  return 0;
}
