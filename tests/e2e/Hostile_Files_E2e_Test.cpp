// The screensaver program against files that are not what their names say:
// a settings file that is a named pipe, far larger than any settings file,
// or a symbolic link; a custom song that is a named pipe or an endless
// device; a custom picture that is a named pipe. No run waits on a file or
// reads without end: each goes on (or stops with a message that says what
// the file is) within seconds, under half a gigabyte, and nothing the user
// has is replaced.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <signal.h>
#include <sys/stat.h>

#include <functional>
#include <string>

namespace {

using namespace glowsaver_e2e;

// Every run stays under this much resident memory, in kB: a normal run
// takes about 200 MB; reading a huge file or a device whole took 700 MB and more.
constexpr long long Memory_Limit_Kb = 512 * 1024;
// A run of a few offscreen frames ends within this time, in ms.
constexpr int Short_Run_Ms = 30000;
// A run whose message box is open ends within this time of SIGTERM, in ms.
constexpr int Sigterm_With_Box_Ms = 1000;

const std::string Form_Section = "[Adjustment_Form_Section]\r\n";

class Hostile_Files : public Glowsaver {
 protected:
  Hostile_Files() : Glowsaver(Keys_Screen_Width, Keys_Screen_Height) {}

  fs::path Settings_File() const { return fs::path(Install_Folder()) / "Config.navigator"; }
  fs::path Audio_File() const { return fs::path(Own_Home()) / "audio.raw"; }

  // Each case gets an install folder and a key store of its own.
  void Begin_Case(const std::string& name) {
    Home_Override = (fs::path(Home.Path()) / name).string();
    fs::create_directories(Home_Override);
    Use_Own_Install_Folder();
  }
};

// A settings file that is no settings file is neither read (the run takes
// every default and says why) nor replaced at its end; one that is a link
// stays a link, and the file it leads to stays as it was.
TEST_F(Hostile_Files, Settings_Files_That_Are_No_Settings_Files_Are_Skipped_And_Kept) {
  struct Case {
    const char* Name;
    std::function<void(const fs::path&)> Make;
    std::string Said;  // on stderr ("" for nothing)
  } cases[] = {
      {"a named pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
       "Config.navigator: a named pipe, not a regular file"},
      {"16 MB of empty lines",
       [](const fs::path& p) { std::ofstream(p, std::ios::binary) << std::string(16 << 20, '\n'); },
       "Config.navigator: larger than 1048576 bytes"},
      {"a link to the real file",
       [](const fs::path& p) {
         std::ofstream(p.parent_path() / "kept.navigator", std::ios::binary)
             << "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]\r\n"
                "curr_Skins_Pack=2\r\n";
         fs::create_symlink("kept.navigator", p);
       },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin_Case(std::string("settings-") + std::to_string(&c - cases));
    c.Make(Settings_File());
    const auto kind = fs::symlink_status(Settings_File()).type();
    const auto size = kind == fs::file_type::regular ? fs::file_size(Settings_File()) : 0;
    auto saver = Start({"--seed", "3", "--frames", "8", "--offscreen", "--size", "160x120", "--print-frame-rate"});
    ASSERT_TRUE(saver->Wait_Exit(Short_Run_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
    EXPECT_NE(saver->Stdout().find("frames 8 "), std::string::npos) << Output(*saver);
    EXPECT_LT(saver->Peak_Memory_Kb(), Memory_Limit_Kb);
    if (!c.Said.empty()) {
      EXPECT_NE(saver->Stderr().find(c.Said), std::string::npos) << Output(*saver);
    }
    EXPECT_EQ(fs::symlink_status(Settings_File()).type(), kind) << "the file is what it was";
    if (kind == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(Settings_File()), size);
    }
    if (kind == fs::file_type::symlink) {
      EXPECT_NE(Read_File(Settings_File().parent_path() / "kept.navigator").find("curr_Skins_Pack=2\r\n"),
                std::string::npos)
          << "a deterministic run leaves the file the link leads to as it was";
    }
  }
}

// A custom song that is a named pipe or an endless device is no song: the
// music is off, stderr says what the file is, and the show goes on.
TEST_F(Hostile_Files, Custom_Songs_That_Are_No_Files_Leave_The_Music_Off) {
  struct Case {
    const char* Name;
    std::string Song;  // "" for a named pipe of the case's own
    std::string Said;
  } cases[] = {
      {"a named pipe", "", "a named pipe, not a regular file; the music is off"},
      {"/dev/zero", "/dev/zero", "/dev/zero: a character device, not a regular file; the music is off"},
      {"/dev/urandom", "/dev/urandom", "/dev/urandom: a character device, not a regular file; the music is off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin_Case(std::string("song-") + std::to_string(&c - cases));
    std::string song = c.Song;
    if (song.empty()) {
      song = Own_Home() + "/song.ogg";
      ASSERT_EQ(mkfifo(song.c_str(), 0644), 0);
    }
    std::ofstream(Settings_File(), std::ios::binary)
        << Still_Show_Settings << "ComboBox_SelectMusic / ItemIndex=5\r\nMemo_of_Songs / Custom Song Path=" << song
        << "\r\n";
    auto saver = Start({}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", Audio_File().string()}});
    ASSERT_TRUE(saver->Wait_Stderr_Contains(c.Said, Show_Ms * 2)) << Output(*saver);
    ASSERT_TRUE(Wait_Fullscreen_Window(*saver)) << Output(*saver);
    ASSERT_TRUE(Wait_Run_Progress(*saver)) << "the show goes on\n" << Output(*saver);
    saver->Signal(SIGTERM);
    ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
    EXPECT_LT(saver->Peak_Memory_Kb(), Memory_Limit_Kb);
  }
}

// A custom picture that is a named pipe stops the loading with a message
// that says so, as a damaged picture does, and SIGTERM ends the box.
TEST_F(Hostile_Files, A_Custom_Picture_That_Is_A_Named_Pipe_Gets_Its_Own_Message) {
  Begin_Case("picture");
  fs::create_directories(fs::path(Install_Folder()) / "Custom");
  const fs::path picture = fs::path(Install_Folder()) / "Custom" / "texx_01.bmp";
  ASSERT_EQ(mkfifo(picture.c_str(), 0644), 0);
  std::ofstream(Settings_File(), std::ios::binary) << Form_Section << "CheckBox_Use_Custom_JPEG / Cheked or Not=1\r\n";
  auto saver = Start({});
  ASSERT_TRUE(saver->Wait_Stderr_Contains("Cannot read " + picture.string() + ": a named pipe, not a regular file",
                                          Show_Ms * 2))
      << Output(*saver);
  ASSERT_TRUE(Wait_Until(
      [&] {
        for (Window w : Find_Windows_By_Name(X, Saver_Title, true))
          if (Window_Geometry(X, w).Width < Server.Width()) return true;
        return !saver->Running();
      },
      Show_Ms))
      << Output(*saver);
  ASSERT_TRUE(saver->Running()) << "the run ended before its box could be answered\n" << Output(*saver);
  saver->Signal(SIGTERM);
  ASSERT_TRUE(saver->Wait_Main_Thread_Exit(Sigterm_With_Box_Ms)) << "still running 1 s after SIGTERM\n" << Output(*saver);
  ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
  EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
  EXPECT_TRUE(fs::is_fifo(picture));
}

}  // namespace
