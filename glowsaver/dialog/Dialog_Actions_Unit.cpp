#include "glowsaver/dialog/Dialog_Actions_Unit.h"

#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "glowsaver/dialog/Sound_Page_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/render/Main_OpenGL_Unit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Keys.h"
#include "platform/Platform_Messages.h"
#include "platform/Platform_Process.h"
#include "platform/Screensaver_Registration.h"

#include <unistd.h>

#include <cstdio>

const char* const Preview_Wait_Text = " Wait for Preview in FullScreen... ";

namespace {

// The preview window's title.
constexpr const char* Preview_Window_Title = "Quenloth ScreenSaver";
// The dialog's message window handles start here.
constexpr int32_t Dialog_Handle_Base = 0x60000000;
// Times the wait text is drawn while the full-screen run starts.
constexpr int Preview_Wait_Draws = 5;

int Low_Word(intptr_t l) { return static_cast<int>(l & 0xFFFF); }
int High_Word(intptr_t l) { return static_cast<int>((l >> 16) & 0xFFFF); }

}  // namespace

bool Apply_Settings(Dialog_Controls& d, bool start_preview, const std::string& program, Window_Handle dialog,
                    int64_t* preview_pid) {
  d.Apply_BitBtn.Enabled = false;
  if (!Save_Config_Anew()) {
    d.Apply_BitBtn.Enabled = true;
    return false;
  }
  if (!start_preview) return true;
  std::string why;
  if (!Process_Start_Detached(program, {"U", std::to_string(dialog)}, &why, preview_pid)) {
    std::fprintf(stderr, "glowsaver: the full-screen preview could not be started: %s\n", why.c_str());
    // Nothing will send 984: the dialog's preview goes on at once.
    Fullscreen_Preview_Ended(d);
  }
  return true;
}

void Restore_Defaults(Dialog_Controls& d) {
  d.Page_Control.Visible = false;
  d.Apply_BitBtn.Enabled = false;
  d.Restore_BitBtn.Enabled = false;
  Erase_Config_Sections();
  Load_Config();
  Load_Sound_Controls(d);
  for (int32_t i = 0; i < d.CheckListBox_10Textures.Count; ++i) d.Set_Item_Checked(d.CheckListBox_10Textures, i, false);
  d.Label_Lite.Visible = true;
  Delete_Custom_Skins(All.Custom_Folder);
  d.Page_Control.Visible = true;
  // The reader's handlers may have enabled them again on the way.
  d.Apply_BitBtn.Enabled = false;
  d.Restore_BitBtn.Enabled = false;
}

int64_t Start_Fullscreen_Preview(Dialog_Controls& d, const std::string& program, Window_Handle dialog,
                                 const std::function<void()>& draw_wait) {
  All.Render_Paused = True32;
  for (int i = 0; i < Preview_Wait_Draws; ++i) {
    Window_Message m;
    while (Peek_Message(m)) Dispatch_Message(m);
    if (draw_wait) draw_wait();
  }
  d.Apply_BitBtn.Enabled = true;
  d.Preview_BitBtn.Enabled = false;
  int64_t pid = 0;
  Apply_Settings(d, true, program, dialog, &pid);
  return pid;
}

void Fullscreen_Preview_Ended(Dialog_Controls& d) {
  All.Render_Paused = False32;
  d.Preview_BitBtn.Enabled = true;
}

bool Dialog_Message_Hook(const Window_Message& m) {
  const bool ends = (m.Message == WM_KEYDOWN && m.WParam == VK_ESCAPE) || m.Message == WM_DESTROY ||
                    m.Message == WM_CLOSE || m.Message == WM_QUIT;
  if (ends) All.Main_Loop_Stop = True32;
  return ends;
}

void Finish_Dialog_Layout(Dialog_Controls& d) { Skins_Quanto_Max_Changed(d); }

void Install_As_Screensaver(const std::string& program, const std::function<void(const std::string&)>& tell) {
  const Screensaver_Registration_Places places = Screensaver_Registration_Default_Places();
  const Screensaver_Registration_Result result = Screensaver_Register(program, places);
  if (result.Status == Screensaver_Registration_Status::Failed)
    std::fprintf(stderr, "glowsaver: not added to XScreenSaver's list: %s\n", result.Reason.c_str());
  // A missing XScreenSaver and every refusal reach the user, with what to do.
  const std::string message = Screensaver_Register_Message(result, program, places.User_File);
  if (!message.empty() && tell) tell(message);
}

Dialog_Message_Window::Dialog_Message_Window(std::function<void(uint32_t message)> on_message) {
  // A handle of this process alone: the full-screen run names it on its
  // command line and sends 984 to it over the local channel. Derived from
  // the process id, so two dialogs never share a channel name, and above the
  // handles a run gives its own forms and timers (from 0x40000000), so the
  // full-screen run never takes it for a window of its own.
  Handle_ = static_cast<Window_Handle>(Dialog_Handle_Base + static_cast<int32_t>(getpid() & 0x0FFFFFFF));
  Window_Set_Proc(Handle_, [on_message = std::move(on_message)](const Window_Message& m) -> intptr_t {
    if (on_message) on_message(m.Message);
    return 0;
  });
  // A full-screen run started from here reports its end to this window.
  Channel_Listen(Handle_);
}

Dialog_Message_Window::~Dialog_Message_Window() {
  Channel_Stop_Listening(Handle_);
  Window_Remove(Handle_);
}

bool Dialog_Message_Window::Make_Preview_Window(Window_Handle panel, int w, int h, std::function<void()> close_dialog) {
  auto& s = All;
  s.Settings_Preview_Window = Desktop().Create_Child_Window(
      panel, Preview_Window_Title, w, h, [close_dialog = std::move(close_dialog)](const Window_Message& m) -> intptr_t {
        auto& v = All;
        switch (m.Message) {
          case WM_SIZE:
            // The panel's size in device pixels (a high-density screen
            // gives more of them than the layout's).
            v.View_Width = Low_Word(m.LParam);
            v.View_Height = High_Word(m.LParam);
            if (v.GL_Ready) Resize_View(v.View_Width, v.View_Height);
            return 0;
          case WM_QUIT:
          case WM_CLOSE:
          case WM_DESTROY:
            v.Main_Loop_Stop = True32;
            if (close_dialog) close_dialog();
            return 0;
          default:
            return Default_Window_Proc(m);
        }
      });
  if (!s.Settings_Preview_Window) return false;
  s.View_Width = w;
  s.View_Height = h;
  Desktop().Show_Window(s.Settings_Preview_Window, true);
  return true;
}
