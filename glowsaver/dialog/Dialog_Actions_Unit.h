// Dialog_Actions_Unit: what the settings dialog's buttons do to the settings
// file and the preview, apart from any widget: Apply, Restore, Preview and
// the end of a full-screen preview (message 984), and the dialog's message
// window with its preview window inside the preview panel.
//
// Apply replaces the settings file with exactly what the dialog's controls
// hold (Save_Config_Anew), and Preview then starts a second glowsaver with
// the word "U" and the dialog's handle, which sends message 984 back over
// the local channel when its loop ends; until then the dialog's own preview
// stays frozen (Render_Paused). The widgets of the dialog (AdjustmentUnit)
// call these and then show the records. GUI thread.
#pragma once

#include "platform/Platform_Messages.h"
#include "platform/Platform_Types.h"

#include <cstdint>
#include <functional>
#include <string>

struct Dialog_Controls;

// What Preview draws on the frozen preview while the full-screen run starts.
extern const char* const Preview_Wait_Text;

// Apply: Apply disabled, the settings file replaced by the controls. With
// `start_preview`, then starts `program` with "U" and `dialog` (decimal).
// False when the file could not be written (Apply is enabled again, so the
// user can try once more; no preview starts).
bool Apply_Settings(Dialog_Controls& d, bool start_preview, const std::string& program, Window_Handle dialog,
                    int64_t* preview_pid = nullptr);

// Restore: both sections of the file erased, every control at its reader
// default, every pack unchecked, "Lite (15)" shown, the converted custom
// skins deleted; Apply and Restore disabled.
void Restore_Defaults(Dialog_Controls& d);

// Preview pressed: the preview freezes, Apply is enabled and Preview
// disabled, then Apply starts the full-screen run. `draw_wait` draws the
// wait text on the preview (it is called five times, pumping messages in
// between, as the run starts).
// Returns the full-screen run's process id, 0 when none was started.
int64_t Start_Fullscreen_Preview(Dialog_Controls& d, const std::string& program, Window_Handle dialog,
                                 const std::function<void()>& draw_wait);

// Message 984: the full-screen run has ended; the preview goes on and
// Preview is enabled again.
void Fullscreen_Preview_Ended(Dialog_Controls& d);

// Dialog_Message_Hook, the settings run's message hook (installed when the
// preview starts): a key-down Esc, WM_DESTROY, WM_CLOSE or WM_QUIT, for any
// window of the run (the preview's among them), stops the render loop and
// ends the settings run, so the dialog never stays open with its preview
// stopped. True when the dialog must close.
bool Dialog_Message_Hook(const Window_Message& m);

// After Fill_Pack_List and the settings read, when the processing text has
// run: the "All (maximum)" label, and "Lite (15)" hidden when the skins
// slider's maximum is below 17 (a stored maximum included).
void Finish_Dialog_Layout(Dialog_Controls& d);

// First launch: glowsaver joins the user's XScreenSaver list of display
// modes (once; nothing is written outside the user's own folders). Where
// XScreenSaver is not installed, `tell` gets the hint how to install it;
// where the user's list cannot be written (a file that is not regular, too
// large or read-only, a folder not the user's, a full disk), `tell` gets why
// and how to add glowsaver by hand.
void Install_As_Screensaver(const std::string& program, const std::function<void(const std::string&)>& tell);

// The dialog's window for messages from other processes (984) and its
// preview window, the render target of the settings run.
class Dialog_Message_Window {
 public:
  // `on_message` gets every message the window receives.
  explicit Dialog_Message_Window(std::function<void(uint32_t message)> on_message);
  ~Dialog_Message_Window();
  Dialog_Message_Window(const Dialog_Message_Window&) = delete;
  Dialog_Message_Window& operator=(const Dialog_Message_Window&) = delete;

  Window_Handle Handle() const { return Handle_; }
  // Makes Settings_Preview_Window: a child window of w x h pixels inside
  // `panel` (a native window of the dialog), and the view's size. Its
  // procedure stops the loop on WM_QUIT, WM_CLOSE and WM_DESTROY and calls
  // `close_dialog`. False when no window could be made.
  bool Make_Preview_Window(Window_Handle panel, int w, int h, std::function<void()> close_dialog);

 private:
  Window_Handle Handle_ = 0;
};
