#include "glowsaver/host/WinMainUnit.h"

#include "glowsaver/director/Changers_Unit.h"
#include "glowsaver/director/FullTimersUnit.h"
#include "glowsaver/director/Object_Events_Unit.h"
#include "glowsaver/director/Overlay_Slides_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Deterministic_Run.h"
#include "glowsaver/host/Launch_Unit.h"
#include "glowsaver/host/Monitor_Shows.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "glowsaver/host/Settings_Dialog_Link.h"
#include "platform/Build_Info.h"
#include "platform/Gl_Driver_Preload.h"
#include "platform/Key_Store.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Gamma.h"
#include "platform/Platform_Messages.h"
#include "platform/Platform_Process.h"
#include "platform/Program_Icon.h"
#include "platform/Resource_Module.h"
#include "platform/Sound_Engine.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

Host_State Host;

void Application_Terminate() {
  Host.Terminated = true;
  Post_Quit_Message(0);
}

void Halt_Process(int code) {
  Monitor_Shows_Stop();
  std::fflush(stdout);
  std::fflush(stderr);
  Gamma_Emergency_Set_Back();
  Remove_Process_Temp_Folder();
  _exit(code);
}

void Request_Termination() {
  // The shows on the other monitors end alongside this one.
  Monitor_Shows_Stop();
  Host.Termination_Requested = true;
  Post_Quit_Message(0);
}

std::string Read_Install_Path() {
  auto path = Key_Store_Read(Install_Path_Key, Install_Path_Value);
  if (!path || path->empty()) return {};
  return *path + "/";
}

std::string Make_Page_Name(const std::string& title) {
  std::string name = title;
  for (char& c : name) {
    if (c == ' ') c = '-';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

Folder_Set Derive_Folders(const std::string& install_path_from_store, const std::string& program_folder,
                          bool program_folder_writable, const std::string& user_data_folder) {
  Folder_Set f;
  if (!install_path_from_store.empty()) {
    f.Install = install_path_from_store;
  } else if (program_folder_writable) {
    f.Install = program_folder;
  } else {
    f.Install = user_data_folder + "glowsaver/";
    f.Installed_Data = program_folder;
  }
  // A path from the key store may already end with a separator.
  while (f.Install.size() > 1 && f.Install.ends_with("//")) f.Install.pop_back();
  f.Info = f.Install + "Info/";
  f.Plugins = f.Install + "Plugins/";
  f.Custom = f.Install + "Custom/";
  return f;
}

std::string Missing_Files_Message() {
  // Resource string 65230, with carriage returns at its two line breaks.
  return "Running Screensaver process has STOPED!  Reason :\r"
         "Some Files, Registry data, Libraries and Directories - IS  MISSING  or CORRUPT !!!\r"
         "Please Reinstall (download) Program - this is most light way to Restore!  ";
}

std::string Missing_Files_Text(const std::string& detail) { return Missing_Files_Message() + "\r\r" + detail; }

std::string Missing_Library_Detail() {
  return std::string("     Can") + static_cast<char>(96) + "t LoadLibrary :: \"" + Resource_Library_Name + "\"";
}

void Report_Missing_Files(const std::string& detail) {
  Desktop().Show_Cursor(true);
  if (Show_Message_Box(Missing_Files_Text(detail), "Confirm", Box_Icon::Question, Box_Buttons::Yes_No) ==
      Box_Answer::Yes)
    Desktop().Open_Url(All.Product_Page_Url);
  Halt_Process(0);
}

void Bind_Resource_Library() {
  std::string error;
  Host.Resource_Library = Resource_Module::Open(All.Plugins_Folder + Resource_Library_Name, &error);
  if (!Host.Resource_Library) {
    std::fprintf(stderr, "glowsaver: resource library: %s\n", error.c_str());
    Report_Missing_Files(Missing_Library_Detail());
  }
  All.Resource_Library = reinterpret_cast<uintptr_t>(Host.Resource_Library.get());
}

void Free_Resource_Library() {
  Host.Resource_Library.reset();
  All.Resource_Library = 0;
}

std::optional<int64_t> Parse_Integer(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                : base == 16 && std::isxdigit(static_cast<unsigned char>(text[i]))
                    ? std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10
                    : -1;
    if (digit < 0) return std::nullopt;
    value = value * base + digit;
    if (value > 0xFFFFFFFFll) return std::nullopt;
  }
  return negative ? -value : value;
}

std::string Window_Number_Text(Window_Handle window) {
  // Handles are X11 window numbers: 32 bits without a sign, shown as given
  // on the command line (decimal for /p, hexadecimal for -window-id).
  char text[40];
  const auto number = static_cast<uint32_t>(window);
  std::snprintf(text, sizeof text, "%u (0x%x)", number, number);
  return text;
}

std::string Mode_Word(const std::string& argument1) {
  return argument1.size() > 1 ? argument1.substr(1, 1) : argument1;
}

bool Parse_Command_Line(const std::string& argument1, const std::string& argument2, std::string* error) {
  auto& s = All;
  s.Preview_Parent_Window = 0;
  if (!argument2.empty()) {
    auto value = Parse_Integer(argument2);
    if (!value || *value < 0) {
      // One short line, whatever the argument holds.
      std::string shown = argument2.size() > 24 ? argument2.substr(0, 24) + "..." : argument2;
      if (error) *error = "the window number \"" + shown + "\" is not a number that fits a window handle.";
      return false;
    }
    s.Preview_Parent_Window = static_cast<Window_Handle>(static_cast<uint32_t>(*value));
  }
  std::string word = Mode_Word(argument1);
  struct Row {
    const char* Word;
    const char* Mode;
  };
  static const Row Table[] = {
      {"a", "a"}, {"A", "a"}, {"c", "c"}, {"C", "c"}, {"p", "p"}, {"P", "p"}, {"r", "c"}, {"R", "c"},
      {"u", "FullScreen_from_SettingsPreview"}, {"U", "FullScreen_from_SettingsPreview"},
      {"f", "First_Launch"}, {"F", "First_Launch"}, {"9", "First_Launch"},
  };
  for (const auto& row : Table)
    if (word == row.Word) s.Run_Mode = row.Mode;
  return true;
}

bool Is_Password_Mode_Word(const std::string& argument1) {
  std::string word = Mode_Word(argument1);
  return word == "a" || word == "A";
}

namespace {
// F shows and hides the frame rate (the keys' own table has it too).
constexpr uint8_t Fps_Key_Code = 70;
}  // namespace

std::string Usage_Text() {
  return "Usage: glowsaver [MODE [WINDOW]] [SWITCH...]\n"
         "A screensaver: a plasma tunnel with star bursts, particles, a blob, a sprite cloud, UFOs and music.\n"
         "\n"
         "Modes:\n"
         "  (none), /s, -s     full screen; Esc, Alt+F4 (or the mouse, when enabled) ends it\n"
         "  /p WINDOW          preview inside the X11 window WINDOW (decimal)\n"
         "  /c                 the settings\n"
         "  /a                 the password mode (nothing to do here: ends at once)\n"
         "  f                  first launch: the settings, then add glowsaver to ~/.xscreensaver\n"
         "\n"
         "XScreenSaver:\n"
         "  -root, --root      draw into the window named by $XSCREENSAVER_WINDOW\n"
         "  --window-id ID     draw into the window ID (decimal, or hexadecimal after 0x)\n"
         "  --fps, -fps        show the frame rate from the start (the F key)\n"
         "\n"
         "Frames:\n"
         "  a full-screen show whose frames stay below 30 a second draws them smaller\n"
         "  and scales them up to the screen (down to half the width and height)\n"
         "  --full-resolution  always draw at the screen's full size (also when the\n"
         "                     variable GLOWSAVER_FULL_RESOLUTION is set, e.g. to 1)\n"
         "  --unpaced          draw frames as fast as they come, even where the driver\n"
         "                     does not wait for the monitor's refresh (also when the\n"
         "                     variable GLOWSAVER_UNPACED is set)\n"
         "\n"
         "Monitors:\n"
         "  full screen covers every monitor: this process draws the show on the primary\n"
         "  one and starts one show of its own for each other monitor; they end as one\n"
         "  --monitor NAME     full screen on the monitor NAME only (xrandr --listmonitors)\n"
         "\n"
         "Deterministic runs:\n"
         "  --seed N           a fixed seed and a virtual clock\n"
         "  --frame-ms F       virtual milliseconds per frame (default 16)\n"
         "  --frames N         end after N frames\n"
         "  --save-frames L    save the frames of the list L (1,50,100) as PNG files\n"
         "  --save-dir DIR     ... into DIR\n"
         "  --offscreen        draw without a window (no X server needed)\n"
         "  --size WxH         the offscreen size (default 640x480)\n"
         "  --print-frame-rate print frames, seconds and frames per second at the end\n"
         "  --press L          press keys after frames: a list of FRAME:KEY (300:13,600:107)\n"
         "\n"
         "  -h, --help         print this help and exit\n"
         "  --version          print the version and exit\n"
         "\n"
         "Settings live in $XDG_DATA_HOME/glowsaver/Config.navigator when the program is installed.\n"
         "Runs on X11 or, with WAYLAND_DISPLAY alone or QT_QPA_PLATFORM=wayland, on Wayland;\n"
         "/p, -root and --window-id draw into an X11 window and need an X display.\n";
}

bool Parse_Run_Options(const std::vector<std::string>& arguments, const char* screensaver_window,
                       Run_Options& options, std::vector<std::string>& remaining, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  auto window_number = [&](const std::string& text, Window_Handle& out) {
    auto value = Parse_Integer(text);
    if (!value || *value <= 0) return false;
    out = static_cast<Window_Handle>(static_cast<uint32_t>(*value));
    return true;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    std::string value;
    bool has_value = false;
    auto take_value = [&](const std::string& name) {
      if (a.starts_with(name + "=")) {
        value = a.substr(name.size() + 1);
        return has_value = true;
      }
      if (a == name && i + 1 < arguments.size()) {
        value = arguments[++i];
        return has_value = true;
      }
      return false;
    };
    if (a == "--help" || a == "-h") {
      options.Help = true;
    } else if (a == "--version") {
      options.Version = true;
    } else if (a == "--fps" || a == "-fps") {
      // XScreenSaver's frame-rate switch: the frame rate shows from the first
      // frame on, as if F were pressed then.
      options.Presses.emplace(1, Fps_Key_Code);
    } else if (a.starts_with("--monitor")) {
      if (!take_value("--monitor") || value.empty()) return fail("--monitor needs the name of a monitor.");
      options.Monitor = value;
    } else if (a == "-root" || a == "--root") {
      options.Root = true;
    } else if (a == "-window-id" || a == "--window-id" || a.starts_with("--window-id=")) {
      if (!take_value(a.starts_with("--") ? "--window-id" : "-window-id") ||
          !window_number(value, options.Target_Window))
        return fail("--window-id needs the number of a window (decimal, or hexadecimal after 0x).");
      options.Window_Id = true;
    } else if (a.starts_with("--seed")) {
      auto n = take_value("--seed") ? Parse_Integer(value) : std::nullopt;
      if (!n || *n < 0) return fail("--seed needs a number.");
      options.Deterministic = true;
      options.Seed = static_cast<uint64_t>(*n);
    } else if (a.starts_with("--frames")) {
      auto n = take_value("--frames") ? Parse_Integer(value) : std::nullopt;
      if (!n || *n <= 0) return fail("--frames needs a number of frames above 0.");
      options.Frames = *n;
    } else if (a.starts_with("--frame-ms")) {
      char* end = nullptr;
      double ms = take_value("--frame-ms") ? std::strtod(value.c_str(), &end) : 0;
      if (!has_value || end == value.c_str() || *end || !(ms > 0 && ms < 10000))
        return fail("--frame-ms needs a frame time in milliseconds, above 0.");
      options.Frame_Ms = ms;
    } else if (a.starts_with("--save-frames")) {
      if (!take_value("--save-frames")) return fail("--save-frames needs a list of frame numbers (1,10,100).");
      size_t start = 0;
      while (start <= value.size()) {
        size_t comma = value.find(',', start);
        auto n = Parse_Integer(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!n || *n <= 0) return fail("--save-frames needs a list of frame numbers (1,10,100).");
        options.Save_Frames.insert(*n);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a.starts_with("--save-dir")) {
      if (!take_value("--save-dir") || value.empty()) return fail("--save-dir needs a folder.");
      options.Save_Folder = value;
    } else if (a == "--offscreen") {
      options.Offscreen = true;
    } else if (a.starts_with("--size")) {
      int w = 0, h = 0;
      if (!take_value("--size") || std::sscanf(value.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0 ||
          w > 16384 || h > 16384)
        return fail("--size needs a size such as 640x480.");
      options.Offscreen_Width = w;
      options.Offscreen_Height = h;
    } else if (a == "--print-frame-rate") {
      options.Print_Frame_Rate = true;
    } else if (a == "--unpaced") {
      options.Unpaced = true;
    } else if (a == "--full-resolution") {
      options.Full_Resolution = true;
    } else if (a.starts_with("--press")) {
      const char* usage = "--press needs a list of FRAME:KEY pairs (300:13,600:107).";
      if (!take_value("--press")) return fail(usage);
      size_t start = 0;
      while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string pair = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t colon = pair.find(':');
        if (colon == std::string::npos) return fail(usage);
        const int64_t frame = Parse_Integer(pair.substr(0, colon)).value_or(0);
        const int64_t key = Parse_Integer(pair.substr(colon + 1)).value_or(0);
        if (frame <= 0 || key <= 0 || key > 255) return fail(usage);
        options.Presses.emplace(frame, static_cast<uint8_t>(key));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a.starts_with("--")) {
      // One short line, whatever the switch holds.
      const std::string shown = a.size() > 40 ? a.substr(0, 40) + "..." : a;
      return fail("unknown switch " + shown + " (glowsaver --help lists what it takes)");
    } else {
      remaining.push_back(a);
    }
  }
  if (options.Root && !options.Window_Id) {
    if (!screensaver_window || !window_number(screensaver_window, options.Target_Window))
      return fail("-root needs the variable XSCREENSAVER_WINDOW to name a window (decimal, or hexadecimal after 0x).");
  }
  return true;
}

bool Run_Needs_X11(const Run_Options& options, const std::vector<std::string>& remaining,
                   const char* screensaver_window) {
  if (options.Offscreen) return false;
  const std::string word = remaining.empty() ? "" : Mode_Word(remaining[0]);
  return options.Root || options.Window_Id || word == "p" || word == "P" ||
         (screensaver_window && *screensaver_window);
}

void Change_Saver_Password() {
  // The password of a screensaver belongs to the screen locker here; there is
  // no password dialog to call, so the mode ends silently.
}

namespace {

// A line for stderr as the text of a box: a sentence of its own.
std::string Box_Sentence(std::string text) {
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text + ".";
}

// A user folder the run cannot go on without: a line on stderr and a box
// (the run's start-up errors show one where there is a screen), exit code 1.
[[noreturn]] void Fail_Folders(const std::string& why) {
  std::fprintf(stderr, "glowsaver: %s\n", why.c_str());
  Desktop().Show_Cursor(true);
  Show_Message_Box(Box_Sentence(why) + "\n\nThe screensaver keeps its files there and cannot run without it.",
                   Application_Title, Box_Icon::Error);
  Halt_Process(1);
}

void Set_Folders() {
  auto& s = All;
  // A program whose data lies beside it (the build's install tree, or a
  // folder the user copied) keeps its settings there when it may write there.
  // An installed one (data in share/glowsaver/, shared by every user) keeps
  // them in the user's own folder, even when run by someone who could write
  // to the shared one, and offers the shared data there.
  const std::string program = Executable_Folder();
  const std::string installed = File_Exists(program + "Plugins") ? "" : Installed_Data_Folder("glowsaver");
  Folder_Set f = installed.empty()
                     ? Derive_Folders(Read_Install_Path(), program, Folder_Is_Writable(program), User_Data_Folder())
                     : Derive_Folders(Read_Install_Path(), installed, false, User_Data_Folder());
  if (!installed.empty()) f.Installed_Data = installed;
  // The user's own install folder under the data home: nothing else can
  // stand in for it (a shared folder would let others place files first),
  // so a data home that cannot hold it ends the run, saying which and why.
  if (f.Install == User_Data_Folder() + "glowsaver/") {
    if (const std::string why = Folder_Use_Problem(f.Install); !why.empty())
      Fail_Folders("the data folder " + f.Install + " cannot be used: " + why + " (" + User_Data_Folder_Source() + ")");
  }
  s.Install_Folder = f.Install;
  s.Info_Folder = f.Info;
  s.Plugins_Folder = f.Plugins;
  s.Custom_Folder = f.Custom;
  if (!f.Installed_Data.empty()) {
    Offer_Installed_Files(f.Installed_Data + "Plugins/", f.Plugins);
    Offer_Installed_Files(f.Installed_Data + "Info/", f.Info);
  }
}

// A command line the program cannot run with: one line on stderr, exit code 2.
// No box: the command line is the business of whoever started the program.
[[noreturn]] void Fail_Start(const std::string& why) {
  std::fprintf(stderr, "glowsaver: %s\n", why.c_str());
  Halt_Process(2);
}

// The component library's message loop: runs until the application ends.
void Application_Run() {
  Window_Message m;
  while (!Host.Terminated) {
    if (!Get_Message(m)) break;
    Dispatch_Message(m);
  }
}

// The show's timers form with the handlers of the changers, the overlay
// slides and the object events.
void Create_Timers_Form() {
  Host.Timers_Form = new TFULL_Timers_Form();
  Install_Changer_Handlers(*Host.Timers_Form);
  Install_Overlay_Slide_Handlers(*Host.Timers_Form);
  Install_Object_Event_Handlers(*Host.Timers_Form);
}

} // namespace

int Glowsaver_Main(int argc, char** argv) {
  auto& s = All;
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> remaining;
  std::string error;
  bool options_ok = Parse_Run_Options(arguments, std::getenv("XSCREENSAVER_WINDOW"), Host.Options, remaining, &error);
  // Asked what it takes or which it is, the program says so and ends: no
  // display, no folders, nothing written.
  if (Host.Options.Help) {
    std::fputs(Usage_Text().c_str(), stdout);
    return 0;
  }
  if (Host.Options.Version) {
    std::printf("glowsaver %s\n", Program_Version());
    return 0;
  }
  // Without a home of the user's own there is nowhere safe for the settings,
  // the data and the run's files.
  if (const std::string why = User_Places_Problem(); !why.empty()) {
    std::fprintf(stderr, "glowsaver: %s\n", why.c_str());
    return 1;
  }

  // 1. The application object with its title. Without a display only the
  // offscreen runs can go on (on headless GL) and the password mode, which
  // shows nothing; every other run ends here with a clear word.
  // An --offscreen run whose X server refuses Qt after all, or whose Wayland
  // compositor does not answer, goes on the way it does without a display:
  // the program starts anew with neither display named.
  std::vector<std::string> command_line(argv, argv + argc);
  auto on_refused = [&](const std::string& why) {
    if (!options_ok || !Host.Options.Offscreen) return;
    std::fprintf(stderr, "glowsaver: the display cannot be used (%s); going on without it\n", why.c_str());
    std::fflush(stderr);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    std::vector<char*> again;
    for (auto& word : command_line) again.push_back(word.data());
    again.push_back(nullptr);
    execv("/proc/self/exe", again.data());
  };
  const bool needs_x11 = options_ok && Run_Needs_X11(Host.Options, remaining, std::getenv("XSCREENSAVER_WINDOW"));
  if (auto qt = Make_Qt_Display(argc, argv, Application_Title, on_refused,
                                needs_x11 ? Display_Need::X11 : Display_Need::Any)) {
    Desktop_Use(std::move(qt));
    // A display server that goes away (a logout) ends the run once, with
    // exit code 1: its music faded out and closed, the other monitors'
    // shows ended, its run folder removed; the settings stay as they are.
    Display_Set_Loss_Handler([](bool gui_thread) {
      if (gui_thread) Sound_Device_Close();
      Halt_Process(1);
    });
    // Every window of the run (splash, show, settings dialog) carries the icon.
    Program_Icon_Use("glowsaver");
    // A run that was killed may have left the screen's gamma changed.
    Gamma_Set_Back_Left_By_Ended_Runs();
  } else if (options_ok && Host.Options.Offscreen) {
    std::string why;
    auto headless = Make_Egl_Display(&why);
    if (!headless) {
      std::fprintf(stderr, "glowsaver: no display, and no OpenGL without one: %s\n", why.c_str());
      Halt_Process(1);
    }
    Desktop_Use(std::move(headless));
  } else if (!options_ok || Is_Password_Mode_Word(remaining.empty() ? "" : remaining[0])) {
    // A bad command line is refused below; the password mode shows nothing.
  } else if (needs_x11) {
    std::fprintf(stderr, "glowsaver: no X display to draw on: a preview, -root and --window-id draw into a window "
                         "of another X program (DISPLAY is not set or cannot be opened)\n");
    Halt_Process(1);
  } else {
    std::fprintf(stderr, "glowsaver: no display to draw on (neither DISPLAY nor WAYLAND_DISPLAY names a display "
                         "that can be opened); only --offscreen runs without one\n");
    Halt_Process(1);
  }
  if (!options_ok) Fail_Start(error);
  // The variables do what the switches do, for a program started by another
  // (XScreenSaver, an idle daemon, the settings dialog's preview, a
  // benchmark) whose command line is not at hand.
  auto variable_set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::string(value) != "0";
  };
  if (variable_set("GLOWSAVER_FULL_RESOLUTION")) Host.Options.Full_Resolution = true;
  if (variable_set("GLOWSAVER_UNPACED")) Host.Options.Unpaced = true;
  Deterministic_Start();
  // SIGTERM and SIGINT end the run the orderly way; a run that has not ended
  // in time (stuck decoding or in a driver) is ended by the deadline.
  Signals_Catch_Termination([](int) { Request_Termination(); }, [] { Halt_Process(0); });

  // 2. Seed the random generator from the clock.
  Randomize();
  // 3. Folders. 4. Page addresses.
  Set_Folders();
  // The run's own folder: under the cache folder, else the runtime folder,
  // where the show keeps the files it writes and deletes again.
  std::string run_folder_notice;
  if (!Prepare_Process_Temp_Folder(&run_folder_notice)) Fail_Folders(run_folder_notice);
  if (!run_folder_notice.empty()) std::fprintf(stderr, "glowsaver: %s\n", run_folder_notice.c_str());
  s.Product_Page_Url = std::string(Site_Root) + Make_Page_Name(Application_Title) + ".shtml";
  s.Support_Page_Url = std::string(Site_Root) + "support.shtml";
  s.Reinstall_Page_Url = std::string(Site_Root) + "quenloth-screensaver.shtml";
  // 5. The resource library (a missing one ends the program here, in every mode).
  Bind_Resource_Library();
  // 6. The command line.
  if (!Parse_Command_Line(remaining.size() > 0 ? remaining[0] : "", remaining.size() > 1 ? remaining[1] : "",
                          &error))
    Fail_Start(error);
  // XScreenSaver's -window-id draws the way the preview does; -root the way
  // the full-screen run does, into the window it names.
  if (Host.Options.Window_Id) {
    s.Run_Mode = "p";
    s.Preview_Parent_Window = Host.Options.Target_Window;
  } else if (Host.Options.Root && s.Run_Mode != "a") {
    s.Run_Mode.clear();
  }
  // 7. The per-user folder that stands for the system's Windows folder.
  s.Windows_Folder = Windows_Dir();
  // 8. Post-parse.
  s.Stay_On_Top = True32;
  if (s.Run_Mode == "First_Launch") {
    s.First_Launch_Flag = True32;
    s.Run_Mode = "c";
  }
  if (s.Run_Mode == "FullScreen_from_SettingsPreview") s.Fullscreen_From_Settings = True32;
  // A preview or -root run draws into a window of another program: without
  // one that exists there is nothing to draw into, and the run ends at once.
  if (!Host.Options.Offscreen && (s.Run_Mode == "p" || (Host.Options.Root && s.Run_Mode != "a"))) {
    Window_Handle host = s.Run_Mode == "p" ? s.Preview_Parent_Window : Host.Options.Target_Window;
    int w = 0, h = 0;
    if (host == 0) Fail_Start("a preview needs the number of the window to draw into.");
    if (!Desktop().Window_Size(host, w, h))
      Fail_Start("there is no window " + Window_Number_Text(host) + " to draw into.");
  }

  // The run goes on in the runtime folder (stderr has said so); the settings
  // window, and the show its Preview button started, tell the user in a box
  // too. A show a daemon or the menu started, a preview, or one inside
  // XScreenSaver's window, may have no one in front of it: a box waiting
  // for a click there would hold the show back.
  if (!run_folder_notice.empty() && !Run_Is_Unattended()) {
    Desktop().Show_Cursor(true);
    Show_Message_Box(Box_Sentence(run_folder_notice), Application_Title, Box_Icon::Information);
  }

  // The preview ends at once when its parent disappears, even when the GUI
  // thread is stuck in a buffer swap.
  Desktop().Set_Parent_Lost_Fallback([] { Halt_Process(0); });

  // 9. Dispatch on the mode, then the message loop.
  if (s.Run_Mode == "a") {
    Change_Saver_Password();
    Halt_Process(0);
  } else if (s.Run_Mode == "p") {
    s.Run_Mode_Preview = True32;
    Host.Launch_Form = new TLaunch_Form();
    Create_Timers_Form();
  } else if (s.Run_Mode == "c") {
    s.Run_Mode_Settings = True32;
    Host.Adjustment_Form = Settings_Dialog_Make().release();
    if (!Host.Adjustment_Form) Fail_Start("this build has no settings dialog.");
    Create_Timers_Form();
    Host.Launch_Form = new TLaunch_Form();
    Host.Adjustment_Form->FormShow();
  } else {
    s.Run_Mode_Fullscreen = True32;
    // A full-screen show on a display: one show of the user's display plays
    // the music and counts the run; one covers each monitor.
    if (!Host.Options.Offscreen && !Host.Options.Deterministic) {
      Take_Show_Lead(!Host.Options.Monitor.empty());
      if (!Host.Options.Monitor.empty()) {
        if (!Desktop().Use_Monitor(Host.Options.Monitor)) {
          std::string names;
          for (const Monitor_Info& m : Desktop().Monitors()) names += (names.empty() ? "" : ", ") + m.Name;
          Fail_Start("there is no monitor " + Host.Options.Monitor + " (the display has " +
                     (names.empty() ? std::string("none") : names) + ")");
        }
      } else if (!Host.Options.Root) {
        std::vector<std::string> switches;
        for (const std::string& a : arguments)
          if (a == "--fps" || a == "-fps" || a == "--print-frame-rate" || a == "--unpaced" ||
              a == "--full-resolution")
            switches.push_back(a);
        Monitor_Shows_Start(switches);
      }
    }
    Desktop().Show_Cursor(false);
    Host.Launch_Form = new TLaunch_Form();
    Create_Timers_Form();
  }
  if (Host.Launch_Form) Host.Launch_Form->FormShow();
  // The GL driver loads on the second core while the splash shows. Not
  // earlier: a thread that loads libraries holds the loader's lock, which
  // the start of any other thread waits for: the sound device's, and the
  // toolkit's image-conversion threads that the splash's full-screen
  // picture starts in FormShow (the splash would show about 20 ms later).
  if (std::thread preload = Gl_Driver_Preload(); preload.joinable()) preload.detach();
  Application_Run();
  // A run asked to end before its main form closed (a signal during loading)
  // still closes it the orderly way.
  if (!Host.Terminated) {
    if (Host.Adjustment_Form)
      Host.Adjustment_Form->Close();
    else if (Host.Launch_Form)
      Host.Launch_Form->Close();
  }
  // The shows on the other monitors end with this one; a run must be gone
  // within a second of SIGTERM, and each of them within its own.
  Monitor_Shows_Stop();
  Monitor_Shows_Wait(Signals_Deadline_Ms);
  Halt_Process(Host.Exit_Code);
}
