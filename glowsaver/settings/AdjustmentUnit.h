// AdjustmentUnit: TAdjustment_Form, the main form of the settings run.
//
// For now the dialog is a plain window holding the live preview panel
// (Settings_Preview_Window) that the render loop draws into; it listens for
// message 984 from the full-screen run its Preview button starts, and closing
// it ends the application. Made through the maker the program's main
// registers (Settings_Dialog_Link); GUI thread only.
#pragma once

#include "glowsaver/host/Settings_Dialog_Link.h"
#include "glowsaver/settings/Dialog_Actions_Unit.h"
#include "platform/Platform_Messages.h"

#include <memory>

class TAdjustment_Form : public Settings_Dialog {
 public:
  TAdjustment_Form();
  ~TAdjustment_Form() override;

  void FormShow() override;
  void Preview_Started() override;
  void Style_Swap_Ended() override;
  void Close() override;
  Window_Handle Handle() const override { return Messages_.Handle(); }

  // Size of the preview panel, pixels.
  static constexpr int Preview_Width = 285;
  static constexpr int Preview_Height = 240;

 private:
  intptr_t Window_Proc(const Window_Message& message);
  Dialog_Message_Window Messages_;
  Window_Handle Window_ = 0;
  bool Closed_ = false;
};

std::unique_ptr<Settings_Dialog> Make_Adjustment_Form();
