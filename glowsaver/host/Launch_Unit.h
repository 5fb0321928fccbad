// Launch_Unit: TLaunch_Form, the main form of the full-screen and preview
// runs and a hidden helper form in the settings run.
//
// In full screen it covers the screen with the splash (loader picture, title,
// progress bar, maker pictures) while Load_Assets decodes every picture the
// show needs — from the resource library, the add-on skin packs or the user's
// custom folder — then enters the render loop from Main_POOL_Timer. In the
// preview it stays invisible, shows "processing ..." in the parent window for
// seven ticks, and loads a reduced set. When it closes it saves the settings,
// writes the wallpaper if asked, removes this run's temporary files and ends
// the application. It also owns the skin-pack scan and the About animation.
// Created by the program entry; GUI thread only.
#pragma once

#include "platform/Platform_Forms.h"
#include "platform/Platform_Messages.h"

#include <optional>
#include <string>
#include <vector>

class TLaunch_Form {
 public:
  TLaunch_Form();  // FormCreate
  ~TLaunch_Form();

  void FormShow();
  // Closes the form: FormClose, which ends the application.
  void Close();
  void Hide();
  bool Visible() const { return Form.Visible(); }
  Window_Handle Handle() const { return Handle_; }
  int Width = 0, Height = 0;  // pixels

  // Controls.
  Form_Window Form;
  Picture_Box Image_Loader;
  Progress_Bar MacProgressBar;
  Text_Label glLabel_Loading;
  Text_Label glLabel_SaverName;
  Picture_Box Image_Tarvik_Site;
  Picture_Box Image_Loader_RU;
  // (The song list Memo_of_Songs_in_Full lives with the settings controls:
  // Settings_Controls().Launch, which the settings reader fills.)

  Platform_Timer Main_POOL_Timer{"Main_POOL_Timer", 3, [this] { Main_POOL_TimerTimer(); }};
  Platform_Timer Tardy_FrameWork_Timer{"Tardy_FrameWork_Timer", 1, [this] { Tardy_FrameWork_TimerTimer(); }};
  Platform_Timer SetForeground_Timer{"SetForeground_Timer", 1000, [this] { SetForeground_TimerTimer(); }};
  // The song changer: enabled by the render-loop start when a random song was chosen.
  Platform_Timer Sound_Changer_Timer{"Sound_Changer_Timer", 1000, [this] { Sound_Changer_TimerTimer(); }};

  void FormCreate();
  void FormClose();
  void Main_POOL_TimerTimer();
  void Tardy_FrameWork_TimerTimer();
  void SetForeground_TimerTimer();
  // The full-screen music: the chosen song from this form's song list, and
  // the song changer when the choice is a random song. Once, at the
  // render-loop start.
  void Start_Fullscreen_Music();
  // The next song of the list, and the changer's next interval.
  void Sound_Changer_TimerTimer();

 private:
  // After a loading or set-up error has been shown: the splash goes and the
  // application ends with exit code 0, writing nothing.
  void End_Run_After_Error();
  Window_Handle Handle_ = 0;
  bool Closed_ = false;
};

// Decodes every picture the current mode needs into its slot. False when the
// loading stopped (a missing resource or a damaged picture was reported);
// the run then goes no further. An add-on pack that cannot be loaded and an
// empty custom folder end the process after their messages.
// Load_Assets is Begin_Load_Assets and Finish_Load_Assets in one: the
// full-screen run begins the loading, creates its GL window while the
// pictures decode on the worker threads, and finishes it before the upload.
bool Load_Assets();
// Plans the loading (every random draw in its place) and starts decoding in
// the background. False when a resource is missing (reported).
bool Begin_Load_Assets();
// Waits for the decoding Begin_Load_Assets started (a signal meanwhile ends
// the run) and records the pictures' sizes. False when a picture did not
// decode (reported). True at once when no loading is under way.
bool Finish_Load_Assets();
// Looks for the known add-on packs in the Plugins folder (exact, case-sensitive
// names); fills the installed and the in-use pack lists.
bool Scan_Skin_Packs();
// Whether the run's end is stored (the settings counter, the wallpaper on
// exit): a run shown to a person, and of several monitors' shows the lead's
// alone. A preview never read the settings; a deterministic or offscreen
// run draws its frames for a program and plays nothing for anyone.
bool Run_End_Is_Stored();
// A show no one may be there to answer a box for: the full-screen show that
// a screensaver daemon, an idle daemon or the menu started (and a preview),
// not the settings window or the show its Preview button started. Such a
// show tells what does not end it on stderr alone and goes on.
bool Run_Is_Unattended();
// A signal while the pictures are decoded: the run ends without waiting for
// the decoding, writing what its orderly end writes (the settings of a
// full-screen run; a preview and the settings dialog write nothing here).
[[noreturn]] void End_Run_While_Loading();
// Adds Progress_Step to the splash's progress bar and repaints it.
void Advance_Progress();
// Sets the splash's progress bar to `progress` and repaints it.
void Set_Progress(int progress);
// Keeps a copy of the screen for the wallpaper (the last call wins).
void Capture_Wallpaper();
// Writes the kept picture as the desktop wallpaper; errors are ignored.
void Write_Wallpaper();
// The About page's animation inside `parent`: the maker logo, or one of the movies.
void Play_About_Animation(Window_Handle parent, int width, int height);
// The About animation now due (a movie, or the logo picture for variant 1
// and when a movie cannot be had), moving the variant on; the player is the
// caller's. Nothing when the resource library holds neither.
std::optional<std::vector<uint8_t>> Next_About_Animation();
void Open_Reinstall_Page();

// The object shape files of this run (in a folder of this run alone).
std::string Shape_File_Path(int number);
// The wallpaper file: Windows_Folder + "Quenloth Wallpaper.bmp".
std::string Wallpaper_File_Path();
// The message for an add-on pack that cannot be loaded.
std::string Pack_Load_Error_Text(const std::string& file_name);
// The message for a custom folder without pictures.
std::string Empty_Custom_Folder_Text();
