// Fuzz target: the gamma file a run leaves in its run folder (any bytes: a
// killed run may leave it damaged, and the next start reads it).
//
// Besides the sanitizers' watch, it checks what the reader promises: a file
// it accepts has at most Gamma_Max_Crtcs ramps, each with three tables of
// the same size within 1..Gamma_Max_Size, and writing it again gives a file
// that reads back to the same ramps.
#include "Fuzz_Support.h"

#include "platform/Platform_Gamma.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto ramps = Gamma_File_Parse(text, &why);
  if (!ramps) {
    Fuzz_Check(!why.empty(), "a refused file has a reason");
    return 0;
  }
  Fuzz_Check(ramps->Crtcs.size() <= Gamma_Max_Crtcs, "at most Gamma_Max_Crtcs ramps");
  for (const Crtc_Ramp& r : ramps->Crtcs) {
    Fuzz_Check(!r.Red.empty() && r.Red.size() <= Gamma_Max_Size, "a ramp size within range");
    Fuzz_Check(r.Green.size() == r.Red.size() && r.Blue.size() == r.Red.size(), "three tables of one size");
  }
  auto again = Gamma_File_Parse(Gamma_File_Text(*ramps), &why);
  Fuzz_Check(again && *again == *ramps, "a file written again reads back the same");
  return 0;
}
