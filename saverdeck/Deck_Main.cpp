// The manager's entry: its folders, its command line, then the preview
// inside a host window or the manager's own window.
#include "platform/Build_Info.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Messages.h"
#include "platform/Platform_Process.h"
#include "platform/Program_Icon.h"
#include "platform/Session_Bus.h"
#include "saverdeck/AdjustmentUnit.h"
#include "saverdeck/Deck_Startup.h"
#include "saverdeck/Flash_Launch_Unit.h"

#include <unistd.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace {

// The data folders exist, and the stub folder offers the movies shipped
// beside the program (Manager/stub/) where the user's folder lacks them.
void Offer_Shipped_Data(const Deck_Folders& folders) {
  for (const std::string* folder : {&folders.Stub_Path, &folders.Txt_Path, &folders.Screens_Path})
    if (!Make_Folders(*folder)) std::fprintf(stderr, "saverdeck: cannot make the folder %s\n", folder->c_str());
  Offer_Installed_Files(Deck_Shipped_Folder() + "stub/", folders.Stub_Path);
}

// The manager's window until it closes; 1 when its resources are missing
// or damaged (after a message box saying so).
int Run_Manager(const Deck_Folders& folders) {
  TAdjustment_Form form;
  std::string error;
  if (!form.FormCreate(Deck_Shipped_Folder() + "saverdeck.res", folders, &error)) {
    Show_Message_Box(error, "Error", Box_Icon::Error);
    return 1;
  }
  form.FormShow();
  Window_Message m;
  while (Get_Message(m)) Dispatch_Message(m);
  return 0;
}

// The display goes while the program is whole: left to the exit handlers,
// the application object would be torn down after parts of the toolkit it
// calls on.
int End_Run(int code) {
  Desktop_Use(nullptr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt: a run without a session bus starts none.
  Session_Bus_Keep_Off();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Deck_Command_Line line = Parse_Deck_Command_Line(args);
  switch (line.Mode) {
    case Deck_Mode::Help:
      std::fputs(Deck_Usage_Text().c_str(), stdout);
      return 0;
    case Deck_Mode::Version:
      std::printf("saverdeck %s\n", Program_Version());
      return 0;
    case Deck_Mode::Refused: {
      // One short line, whatever the switch holds.
      const std::string& word = line.Refused_Switch;
      const std::string shown = word.size() > 40 ? word.substr(0, 40) + "..." : word;
      std::fprintf(stderr, "saverdeck: unknown switch %s (saverdeck --help lists what it takes)\n", shown.c_str());
      return 2;
    }
    default:
      break;
  }
  // Without a home of the user's own there is nowhere safe for the
  // catalogue, the downloads and the settings.
  if (const std::string why = User_Places_Problem(); !why.empty()) {
    std::fprintf(stderr, "saverdeck: %s\n", why.c_str());
    return 1;
  }
  const Deck_Folders folders = Derive_Deck_Folders(Read_Install_Path(), Default_Install_Path());
  if (line.Mode == Deck_Mode::Preview && !line.Host_Given) {
    std::fprintf(stderr, "saverdeck: the preview needs the decimal number of its host window as the second argument%s\n",
                 line.Host_Text.empty() ? "" : (", not \"" + line.Host_Text + "\"").c_str());
    return 2;
  }
  // The preview plays inside a window of another X program: X11 alone.
  const bool preview = line.Mode == Deck_Mode::Preview;
  auto display = Make_Qt_Display(argc, argv, Deck_Application_Title, {},
                                 preview ? Display_Need::X11 : Display_Need::Any);
  if (!display) {
    std::fprintf(stderr, preview ? "saverdeck: no X display to draw on: the preview plays inside a window of another "
                                   "X program (DISPLAY is not set or cannot be opened)\n"
                                 : "saverdeck: no display to draw on (neither DISPLAY nor WAYLAND_DISPLAY names a "
                                   "display that can be opened)\n");
    return 1;
  }
  Desktop_Use(std::move(display));
  Program_Icon_Use("saverdeck");
  Desktop().Show_Cursor(true);
  // SIGTERM and SIGINT end the run at the next message; a watcher ends it
  // when the GUI thread does not get there in time.
  Signals_Catch_Termination([](int) { Post_Quit_Message(0); }, [] { _exit(0); });
  Desktop().Set_Parent_Lost_Fallback([] { _exit(0); });
  Offer_Shipped_Data(folders);

  if (line.Mode == Deck_Mode::Preview) {
    if (line.Host_Window > std::numeric_limits<Window_Handle>::max()) {
      std::fprintf(stderr, "saverdeck: the preview's host %s is not a window\n", line.Host_Text.c_str());
      return 2;
    }
    return End_Run(Run_Preview(static_cast<Window_Handle>(line.Host_Window), folders.Stub_Path + "nightish.swf"));
  }
  return End_Run(Run_Manager(folders));
}
