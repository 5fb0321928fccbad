/*
 * Builds the settings run's main window and ties it to the shared Dialog_Controls record, into
 * which the constructor installs the Sound, Main and Skin page handlers. Messages reach the form
 * by two paths, the Dialog_Message_Window callback and Window_Proc, and both send WM_CLOSE to
 * Close, which runs its shutdown only once. FormShow must follow construction, since it makes the
 * preview window inside Window_ and marks the dialog visible.
 */
#include "glowsaver/settings/AdjustmentUnit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/WinMainUnit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Main_Page_Unit.h"
#include "glowsaver/settings/Skin_Page_Unit.h"
#include "glowsaver/settings/Sound_Page_Unit.h"
#include "glowsaver/sound/Sound_DspEffects.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"

TAdjustment_Form::TAdjustment_Form()
    : Messages_([this](uint32_t message) {
        if (message == WM_FULLSCREEN_PREVIEW_ENDED) Fullscreen_Preview_Ended(Settings_Controls().Adjustment);
        if (message == WM_CLOSE) Close();
      }) {
  // The window is 40 pixels wider and taller than the preview panel, so 285 x 240 gives 325 x 280.
  Window_ = Desktop().Create_Top_Level_Window(Application_Title, 100, 100, Preview_Width + 40, Preview_Height + 40,
                                              false, false, [this](const Window_Message& m) { return Window_Proc(m); });
  Dialog_Controls& d = Settings_Controls().Adjustment;
  Install_Sound_Page_Handlers(d);
  Install_Main_Page_Handlers(d);
  Install_Skin_Page_Handlers(d);
}

TAdjustment_Form::~TAdjustment_Form() = default;

void TAdjustment_Form::FormShow() {
  Messages_.Make_Preview_Window(Window_, Preview_Width, Preview_Height);
  Read_Screen_Metrics();
  Desktop().Show_Window(Window_, true);
  Settings_Controls().Adjustment.Dialog_Visible = true;
  if (Host.Launch_Form) Host.Launch_Form->Main_POOL_Timer.Set_Enabled(true);
}

void TAdjustment_Form::Preview_Started() {
  Dialog_Controls& d = Settings_Controls().Adjustment;
  d.Preview_BitBtn.Enabled = true;
  d.Apply_BitBtn.Enabled = false;
  // ItemIndex is 0-based while skin numbers are 1-based, so item 0 loads skin 1, the one shown
  // without mirror tiling.
  Load_Preview_Skin(d.ComboBox_WatchSkins.ItemIndex + 1);
  Load_Sound_Controls(d);
}

void TAdjustment_Form::Style_Swap_Ended() { Start_Tunnel_Swap_Ended(Settings_Controls().Adjustment); }

intptr_t TAdjustment_Form::Window_Proc(const Window_Message& m) {
  switch (m.Message) {
    case WM_CLOSE:
      Close();
      return 0;
    default:
      return Default_Window_Proc(m);
  }
}

void TAdjustment_Form::Close() {
  // A second WM_CLOSE, from either message path, returns here at once.
  if (Closed_) return;
  Closed_ = true;
  auto& s = All;
  s.App_Closing = True32;
  s.Main_Loop_Stop = True32;
  Free_Resource_Library();
  if (!s.No_Music) Release_Music(false);
  Remove_Process_Temp_Folder();
  Desktop().Show_Window(Window_, false);
  Application_Terminate();
}

std::unique_ptr<Settings_Dialog> Make_Adjustment_Form() { return std::make_unique<TAdjustment_Form>(); }
