// glowsaver: the screensaver program. The settings dialog sits above the
// show: it is made known to the program entry here, so that nothing of the
// show includes it.
#include "glowsaver/host/Settings_Dialog_Link.h"
#include "glowsaver/host/WinMainUnit.h"
#include "glowsaver/settings/AdjustmentUnit.h"

int main(int argc, char** argv) {
  Settings_Dialog_Register([] { return Make_Adjustment_Form(); });
  return Glowsaver_Main(argc, argv);
}
