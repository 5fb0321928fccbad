// Settings_Dialog_Link: what the show asks of the settings dialog, and how the
// dialog makes itself known to the host.
//
// The settings dialog lives above the show (glowsaver/dialog/) and the show
// never includes it. The program's main registers a maker for the dialog
// (Settings_Dialog_Register); the entry creates the dialog through it in a
// settings run and keeps it in Host.Adjustment_Form. The render loop, the
// launch form and the style changer then call it only through this
// interface: when the pack scan is done, when the preview starts drawing, when a style swap has ended
// (the tunnel-type group box is enabled again), and when the run must end.
// Runs without a registered dialog (tests of the loop, builds without the
// dialog) simply have none. GUI thread only.
#pragma once

#include "platform/Platform_Types.h"

#include <functional>
#include <memory>

class Settings_Dialog {
 public:
  virtual ~Settings_Dialog() = default;
  // The dialog opens: it makes its preview window (Settings_Preview_Window)
  // and, when its opening is done, enables the launch form's loading.
  virtual void FormShow() = 0;
  // The launch form has scanned Plugins_Folder for add-on packs: the pack
  // list gets one item per installed pack, before the settings file is read
  // into it.
  virtual void Fill_Pack_List() = 0;
  // The render loop has started drawing into the preview window: Preview
  // enabled, Apply disabled, the preview skin and the Sound page set.
  virtual void Preview_Started() = 0;
  // A style swap of the preview has ended: the start-tunnel group box takes
  // clicks again.
  virtual void Style_Swap_Ended() = 0;
  // Ends the settings run the orderly way (FormHide): the loop stops, the
  // music is released, the application ends.
  virtual void Close() = 0;
  // The dialog's window: a full-screen run started by Preview reports its end
  // (message 984) to it.
  virtual Window_Handle Handle() const = 0;
};

using Settings_Dialog_Maker = std::function<std::unique_ptr<Settings_Dialog>()>;

// Called once by the program's main before the entry runs.
void Settings_Dialog_Register(Settings_Dialog_Maker maker);
// The dialog for a settings run, or null when none is registered.
std::unique_ptr<Settings_Dialog> Settings_Dialog_Make();
