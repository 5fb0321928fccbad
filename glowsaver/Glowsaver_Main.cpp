// glowsaver: the screensaver program. The settings dialog sits above the
// show: it is made known to the program entry here, so that nothing of the
// show includes it.
#include "glowsaver/dialog/AdjustmentUnit.h"
#include "glowsaver/host/Settings_Dialog_Link.h"
#include "glowsaver/host/WinMainUnit.h"
#include "platform/Session_Bus.h"

#include <malloc.h>

int main(int argc, char** argv) {
  // Every block of 128 KiB and more (pictures, texture levels, the GL's own
  // texture memory) is mapped on its own and goes back to the system when
  // freed. The allocator would otherwise raise this bound as such blocks are
  // freed and then keep the freed pictures of the start in its heap for the
  // rest of the run.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // Before Qt: a run without a session bus starts none.
  Session_Bus_Keep_Off();
  Settings_Dialog_Register([] { return Make_Adjustment_Form(); });
  return Glowsaver_Main(argc, argv);
}
