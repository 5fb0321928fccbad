// The settings file: what each run mode reads, what Save_Config writes and
// in which order, the dialog controls' behaviour when the reader sets them,
// and refused or interrupted writes.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "platform/File_Lock.h"
#include "platform/Ini_File.h"
#include "platform/Platform_Display.h"
#include "platform/Sound_Engine.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace {

// Section header spelled exactly as the counter's section; whole-file comparisons below build
// their expected text from it, so a change here must match what Save_Config writes.
const std::string Pack_Header = "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]";
// Header of the dialog's keys; Write_Config adds it only when it has keys to put under it, so an
// empty form gives a file with the counter section alone.
const std::string Form_Header = "[Adjustment_Form_Section]";

// One key=value line of the form section, written in vector order with the value as raw text, so
// hand-edited or hexadecimal spellings can be stored.
struct Stored {
  std::string Key, Value;
};

// Selects which one of the three run-mode flags Begin sets; the other two are always false.
enum class Mode { Full_Screen, Settings, Preview };

// Each test runs against a scratch folder used as the install folder and a display that records
// message boxes instead of showing them.
class Settings_File : public ::testing::Test {
 protected:
  // Holds the settings file, the temporary copies and the lock file; Path() names the settings
  // file inside it.
  Scratch_Folder Folder;
  // Raw pointer kept after ownership moves into Desktop_Use, so tests can read Boxes to see which
  // errors the dialog showed.
  Null_Display* Display = nullptr;

  // Starts every test as a settings (dialog) process; tests needing another mode call Begin again,
  // which resets everything first.
  void SetUp() override {
    // The full-screen read starts the sound output: a device every machine has.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The raw pointer must be taken before the move, since the unique_ptr is empty afterwards.
    auto display = std::make_unique<Null_Display>();
    Display = display.get();
    Desktop_Use(std::move(display));
    // Tests that never call Begin therefore read and write as the dialog does.
    Begin(Mode::Settings);
  }
  // Closes any sound output a full-screen read opened and clears the shared values and controls,
  // so nothing leaks into the next test.
  void TearDown() override {
    Sound_Device_Close();
    Reset_All_Variables();
    Reset_Settings_Controls();
  }

  // A fresh process of the given run mode with Folder as its install folder.
  void Begin(Mode mode) {
    // A previous full-screen read in the same test may have opened the sound device; closing it
    // first lets each loop case start like a new process.
    Sound_Device_Close();
    Reset_All_Variables();
    Reset_Settings_Controls();
    // The trailing slash matters: the plugins folder and the expected song path are made by
    // appending to it, giving e.g. "<scratch>/Plugins/Song theme4.dmt".
    All.Install_Folder = Folder.Path + "/";
    All.Plugins_Folder = All.Install_Folder + "Plugins/";
    // Exactly one flag ends up true, because the comparisons test distinct enum values.
    All.Run_Mode_Fullscreen = To_Bool32(mode == Mode::Full_Screen);
    All.Run_Mode_Settings = To_Bool32(mode == Mode::Settings);
    All.Run_Mode_Preview = To_Bool32(mode == Mode::Preview);
  }

  // Fixed file name inside the install folder; the refused-write cases ask Config_File_Path()
  // instead, because they move the install folder.
  std::string Path() const { return Folder.Path + "/Config.navigator"; }

  // A file holding the counter and, unless `form` is empty, the form section.
  void Write_Config(const std::vector<Stored>& form, const std::string& skins_pack = "3") {
    std::string text = Pack_Header + "\r\ncurr_Skins_Pack=" + skins_pack + "\r\n";
    if (!form.empty()) text += Form_Header + "\r\n";
    for (const auto& key : form) text += key.Key + "=" + key.Value + "\r\n";
    Write_All(Path(), text);
  }

  // The Plugins scan found `n` of the known packs, and the dialog
  // listed them.
  void Install_Packs(int n) {
    for (int i = 0; i < n; ++i) {
      All.Installed_Pack_Files[i] = All.Known_Pack_Files[i];
      All.Installed_Pack_Sizes[i] = All.Known_Pack_Sizes[i];
      All.Skin_Pack_Files[i] = All.Known_Pack_Files[i];
      All.Skin_Pack_Sizes[i] = All.Known_Pack_Sizes[i];
    }
    All.Skin_Packs_Installed = n;
    All.Skin_Packs_Count = n;
    // The check list refuses items at or past Count, so without this a stored pack ordinal could
    // not be checked in the dialog.
    Settings_Controls().Adjustment.CheckListBox_10Textures.Count = n;
  }
};

// Shortcut to the adjustment page's controls; the reference stays the one Reset_Settings_Controls
// clears, so Begin also resets what it returns.
Dialog_Controls& Dialog() { return Settings_Controls().Adjustment; }

// ---- full-screen read ----------------------------------------------------------

TEST_F(Settings_File, Full_Screen_Reads_Each_Stored_Value_The_Way_The_Show_Uses_It) {
  // A named key set with a check run after the read; SCOPED_TRACE reports the name on failure.
  struct Case {
    const char* Name;
    std::vector<Stored> Keys;
    std::function<void()> Check;
  } cases[] = {
      {"WRAP and MIX both 1: Whirlpool, not Morphing",
       {{"RadioButton_MIX / Cheked or Not", "1"}, {"RadioButton_WRAP / Cheked or Not", "1"}},
       [] {
         // With both radios stored as 1 the WRAP key decides: whirlpool on, morphing off.
         EXPECT_EQ(All.Tunnel_Start_Whirlpool, True32);
         EXPECT_EQ(All.Tunnel_Start_Morphing, False32);
       }},
      {"RandomVelo 0 and TunVelo -20: velocity -0.2",
       {{"CheckBox_RandomVelo / Cheked or Not", "0"}, {"TrackBar_TunVelo / Position", "-20"}},
       [] {
         EXPECT_EQ(All.Random_Velocities, False32);
         // The stored slider position is divided by 100: -20 gives -0.2.
         EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.2f);
       }},
      {"RandomVelo 1: the velocity is not read",
       {{"CheckBox_RandomVelo / Cheked or Not", "1"}, {"TrackBar_TunVelo / Position", "-20"}},
       [] {
         EXPECT_EQ(All.Random_Velocities, True32);
         // With random velocities on the slider key is skipped, leaving the value
         // Reset_All_Variables left.
         EXPECT_FLOAT_EQ(All.Tunnel_Velocity, 0.0f);
       }},
      {"RandomVelo 2 is not 1: velocity from its default 30",
       {{"CheckBox_RandomVelo / Cheked or Not", "2"}},
       [] { EXPECT_FLOAT_EQ(All.Tunnel_Velocity, 0.3f); }},
      {"Gamma 120 with Default_Gamma 0: factor 1.56",
       {{"CheckBox_Default_Gamma / Cheked or Not", "0"}, {"TrackBar_Gamma / Position", "120"}},
       [] {
         EXPECT_EQ(All.Use_Custom_Gamma, True32);
         // The expected factors fit position/100 at or below 100 and position/100 × 1.3 above it:
         // 120 gives 1.2 × 1.3 = 1.56, 150 gives 1.95, 80 gives 0.8.
         EXPECT_DOUBLE_EQ(All.Gamma_Factor, 1.56);
       }},
      {"Gamma 150: factor 1.95",
       {{"TrackBar_Gamma / Position", "150"}},
       [] { EXPECT_DOUBLE_EQ(All.Gamma_Factor, 1.95); }},
      {"Gamma 80: factor 0.8", {{"TrackBar_Gamma / Position", "80"}}, [] { EXPECT_DOUBLE_EQ(All.Gamma_Factor, 0.8); }},
      {"Default_Gamma 1: desktop gamma, the slider is not read",
       {{"CheckBox_Default_Gamma / Cheked or Not", "1"}, {"TrackBar_Gamma / Position", "120"}},
       [] {
         // With the desktop gamma box checked the slider key is not read and the factor stays at
         // 1.0.
         EXPECT_EQ(All.Use_Custom_Gamma, False32);
         EXPECT_DOUBLE_EQ(All.Gamma_Factor, 1.0);
       }},
      {"WatchSkins 40 with Skins_Quanto 15: start skin 15",
       {{"ComboBox_WatchSkins / ItemIndex", "40"}, {"TrackBar_Skins_Quanto / Position", "15"}},
       [] {
         // The start skin is the item index plus 1, held to the skins quantity: 40 + 1 = 41
         // exceeds 15, so 15.
         EXPECT_EQ(All.Skins_Quantity, 15);
         EXPECT_EQ(All.Start_Skin_Number, 15);
       }},
      {"WatchSkins 3: start skin 4",
       {{"ComboBox_WatchSkins / ItemIndex", "3"}},
       [] { EXPECT_EQ(All.Start_Skin_Number, 4); }},
      {"bool key 2 reads true, check key 2 reads false",
       {{"CheckBox_Use_Custom_JPEG / Cheked or Not", "2"}, {"CheckBox_KeyBControl / Cheked or Not", "2"}},
       [] {
         // Bool keys take any nonzero value as true, while check-box keys are true only for 1, so
         // the same stored 2 gives opposite results.
         EXPECT_EQ(All.Use_Custom_JPEG, True32);
         EXPECT_EQ(All.Keyboard_Control, False32);
       }},
      {"24h stored 0: 12-hour clock", {{"RadioButton_24h .Checked", "0"}}, [] { EXPECT_EQ(All.Clock_24h, False32); }},
      {"OneSkin 1: no timed changer, no change per cycle",
       {{"RadioButton_OneSkin / Cheked or Not", "1"}},
       [] {
         // OneSkin turns off the timed changer and sets the no-change-per-cycle flag.
         EXPECT_EQ(All.Auto_Skin_Change, False32);
         EXPECT_EQ(All.No_Skin_Change_Per_Cycle, True32);
       }},
      {"OneSkin and CycleSkin 1: CycleSkin, read later, wins the per-cycle flag",
       {{"RadioButton_OneSkin / Cheked or Not", "1"}, {"RadioButton_CycleSkin / Cheked or Not", "1"}},
       [] {
         // CycleSkin is read after OneSkin and clears the per-cycle flag again; the timed changer
         // stays off.
         EXPECT_EQ(All.Auto_Skin_Change, False32);
         EXPECT_EQ(All.No_Skin_Change_Per_Cycle, False32);
       }},
      {"SkinsChanging 1 and SkinChanger 40: a fixed 40000 ms",
       {{"RadioButton_SkinsChanging / Cheked or Not", "1"}, {"TrackBar_SkinChanger / Position", "40"}},
       [] {
         EXPECT_EQ(All.Skins_Change_Randomly, False32);
         // Fixed change interval in milliseconds: slider 40 × 1000 = 40000.
         EXPECT_EQ(All.Skin_Change_Interval_Ms, 40000);
       }},
      {"presets cycle off and PresetsChanger 7: 7000 ms",
       {{"CheckBox_UsePresetsCycle / Cheked or Not", "0"}, {"TrackBar_PresetsChanger / Position", "7"}},
       [] { EXPECT_EQ(All.Presets_Change_Interval_Ms, 7000); }},
      {"presets cycle on: no fixed interval",
       {{"TrackBar_PresetsChanger / Position", "7"}},
       [] { EXPECT_EQ(All.Presets_Change_Interval_Ms, 0); }},
      {"Help and FPS 1 set their overlays, DateTime 0 clears the clock",
       {{"RadioButton_Help / Cheked or Not", "1"},
        {"RadioButton_FPS / Cheked or Not", "1"},
        {"RadioButton_DateTime / Cheked or Not", "0"}},
       [] {
         EXPECT_EQ(All.Show_Help_Overlay, True32);
         EXPECT_EQ(All.Show_FPS_Overlay, True32);
         EXPECT_EQ(All.Show_Time_Overlay, False32);
       }},
      {"a custom song becomes line 4 of the song list",
       {{"Memo_of_Songs / Custom Song Path", "/music/My Song.ogg"}},
       [] {
         // The four built-in songs come first, so the custom path becomes the fifth entry, index
         // 4, after the fourth theme at index 3.
         auto& songs = Settings_Controls().Launch.Memo_of_Songs_in_Full;
         ASSERT_EQ(songs.size(), 5u);
         EXPECT_EQ(songs[3], "Song theme4.dmt");
         EXPECT_EQ(songs[4], "/music/My Song.ogg");
       }},
      {"a stored empty song leaves four lines",
       {{"Memo_of_Songs / Custom Song Path", ""}},
       [] { EXPECT_EQ(Settings_Controls().Launch.Memo_of_Songs_in_Full.size(), 4u); }},
      {"hexadecimal levels",
       {{"TrackBar_Reverb / Position", "$1E"}, {"TrackBar_Volume / Position", "0x0A"}},
       [] {
         // Both hexadecimal prefixes are accepted: "$1E" is 30 and "0x0A" is 10.
         EXPECT_EQ(All.Reverb_Level, 30);
         EXPECT_EQ(All.Volume_Level, 10);
       }},
      {"an unparsable level takes its default",
       {{"TrackBar_Volume / Position", "loud"}},
       [] { EXPECT_EQ(All.Volume_Level, 50); }},
      {"sound values and flags",
       {{"CheckBox_NoMusic / Cheked or Not", "1"},
        {"CheckBox_Echo / Cheked or Not", "1"},
        {"ComboBox_SelectMusic / ItemIndex", "5"},
        {"TrackBar_Equalizer3 / Position", "40"}},
       [] {
         EXPECT_EQ(All.No_Music, True32);
         EXPECT_EQ(All.DSP_Echo_On, True32);
         // Rotate was not stored and keeps its default off, while Echo's stored 1 turns it on.
         EXPECT_EQ(All.DSP_Rotate_On, False32);
         EXPECT_EQ(All.Music_Select_Index, 5);
         EXPECT_EQ(All.Equalizer3_Level, 40);
       }},
  };
  // Begin per case clears the previous case's values, and the file is rewritten, so cases are
  // independent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin(Mode::Full_Screen);
    Write_Config(c.Keys);
    Load_Config();
    c.Check();
  }
}

// A file with only the counter section: every form key is missing, so each value shows the default
// the reader passes for it.
TEST_F(Settings_File, Full_Screen_Without_The_Form_Section_Takes_Every_Reader_Default) {
  Begin(Mode::Full_Screen);
  Write_Config({}, "4");
  Load_Config();
  auto& s = All;
  // The counter section is still read, so its 4 is taken as is.
  EXPECT_EQ(s.Current_Skins_Pack, 4);
  // The UFO model is only checked to lie in 1..4, not against a fixed number.
  EXPECT_GE(s.Current_UFO_Model, 1);
  EXPECT_LE(s.Current_UFO_Model, 4);
  EXPECT_EQ(s.No_Music, False32);
  EXPECT_EQ(s.Skin_Packs_Selected, False32);
  EXPECT_EQ(s.Skin_Packs_Count, 0);
  EXPECT_EQ(s.Tunnel_Start_Morphing, True32);
  EXPECT_EQ(s.Tunnel_Start_Whirlpool, False32);
  EXPECT_EQ(s.Show_Alien_Objects, True32);
  EXPECT_EQ(s.Use_Presets_Cycle, True32);
  EXPECT_EQ(s.Use_Special_Effects, True32) << "the key's default 1, not the initial false";
  EXPECT_EQ(s.Use_Extra_Layer, True32);
  EXPECT_EQ(s.Random_Velocities, True32);
  EXPECT_EQ(s.Reverb_Level, 20);
  EXPECT_EQ(s.Volume_Level, 50);
  EXPECT_EQ(s.Equalizer1_Level, 20);
  EXPECT_EQ(s.Equalizer2_Level, 20);
  EXPECT_EQ(s.Equalizer3_Level, 20);
  EXPECT_EQ(s.Music_Select_Index, 0);
  auto& songs = Settings_Controls().Launch.Memo_of_Songs_in_Full;
  ASSERT_EQ(songs.size(), 5u);
  // The missing song key's default is a plugins-folder path, giving five lines.
  EXPECT_EQ(songs[4], s.Plugins_Folder + "Song theme4.dmt");
  // The OR of the three flags is false only if each of them is false.
  EXPECT_EQ(s.DSP_Rotate_On | s.DSP_Echo_On | s.DSP_Flanger_On, False32);
  EXPECT_EQ(s.Exit_On_Mouse_Move, False32);
  EXPECT_EQ(s.Keyboard_Control, True32);
  EXPECT_EQ(s.Use_Random_Skins, True32);
  EXPECT_EQ(s.Wallpaper_On_Exit, False32);
  EXPECT_EQ(s.Use_Custom_JPEG, False32);
  EXPECT_EQ(s.Skins_Quantity, 99);
  EXPECT_EQ(s.Start_Skin_Number, 2) << "default item index 1, plus 1";
  // The desktop gamma key's default 0 is not 1, so the custom gamma is used, with factor 1.0.
  EXPECT_EQ(s.Use_Custom_Gamma, True32) << "default 0 is not 1";
  EXPECT_DOUBLE_EQ(s.Gamma_Factor, 1.0);
  EXPECT_EQ(s.Show_Help_Overlay, False32);
  EXPECT_EQ(s.Show_FPS_Overlay, False32);
  EXPECT_EQ(s.Show_Time_Overlay, True32);
  EXPECT_EQ(s.Clock_24h, True32);
  EXPECT_EQ(s.Skins_Change_Randomly, True32);
  EXPECT_EQ(s.No_Skin_Change_Per_Cycle, False32);
  EXPECT_EQ(s.Auto_Skin_Change, True32);
  EXPECT_EQ(s.Skin_Change_Interval_Ms, 0);
  EXPECT_EQ(s.Presets_Change_Interval_Ms, 0);
}

// Pack keys hold pack ordinals; they are taken in key order, and ordinals outside the three
// installed packs (-1, 7) are skipped.
TEST_F(Settings_File, Full_Screen_Takes_The_Stored_Packs_In_Key_Order_And_Ignores_Packs_Not_Installed) {
  Begin(Mode::Full_Screen);
  Install_Packs(3);
  // Key [0] stores pack 2 and key [1] pack 0, so the selection must come out in that order; keys
  // [3] and [5] hold no installed pack.
  Write_Config({{"CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number", "2"},
                {"CheckListBox_10Textures / This Checked Items [ 1 ] ordinal number", "0"},
                {"CheckListBox_10Textures / This Checked Items [ 3 ] ordinal number", "-1"},
                {"CheckListBox_10Textures / This Checked Items [ 5 ] ordinal number", "7"},
                {"TrackBar_Skins_Quanto / Position", "5"}});
  Load_Config();
  EXPECT_EQ(All.Skin_Packs_Selected, True32);
  ASSERT_EQ(All.Skin_Packs_Count, 2);
  EXPECT_EQ(All.Skin_Pack_Files[0], All.Known_Pack_Files[2]);
  EXPECT_EQ(All.Skin_Pack_Sizes[0], All.Known_Pack_Sizes[2]);
  EXPECT_EQ(All.Skin_Pack_Files[1], All.Known_Pack_Files[0]);
  // With packs chosen the skins slider key is skipped and the quantity keeps 99, though 5 is
  // stored.
  EXPECT_EQ(All.Skins_Quantity, 99) << "with packs chosen the skins slider is not read";

  // Second scenario: packs are installed but the file has no pack key.
  Begin(Mode::Full_Screen);
  Install_Packs(3);
  Write_Config({{"CheckBox_NoMusic / Cheked or Not", "0"}});
  Load_Config();
  // Install_Packs had set the selection to 3; the read clears it instead of keeping the scan's
  // list.
  EXPECT_EQ(All.Skin_Packs_Count, 0) << "no pack key: the scan's list is not used";
  EXPECT_EQ(All.Skin_Packs_Selected, False32);
}

// Lookup ignores case both for sections and keys, and the full-screen save rewrites only the
// counter's value, keeping every line's spelling and order.
TEST_F(Settings_File, Sections_And_Keys_Match_Without_Case_And_Writes_Keep_The_File_Spelling) {
  Begin(Mode::Full_Screen);
  Write_All(Path(),
            "[CURRENT STARBURST BLOB HELP TENTACLE AND SKINSPACK IMAGE INTERLEAVING SECTION]\r\n"
            "CURR_SKINS_PACK=3\r\n"
            "[adjustment_form_section]\r\n"
            "checkbox_randomvelo / cheked or not=0\r\n"
            "TRACKBAR_TUNVELO / POSITION=-20\r\n");
  Load_Config();
  EXPECT_EQ(All.Current_Skins_Pack, 3);
  EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.2f);
  Save_Config();
  // The counter written is the read 3 plus 1; the other lines are byte for byte the ones read.
  EXPECT_EQ(Read_All(Path()),
            "[CURRENT STARBURST BLOB HELP TENTACLE AND SKINSPACK IMAGE INTERLEAVING SECTION]\r\n"
            "CURR_SKINS_PACK=4\r\n"
            "[adjustment_form_section]\r\n"
            "checkbox_randomvelo / cheked or not=0\r\n"
            "TRACKBAR_TUNVELO / POSITION=-20\r\n");
}

// ---- the counter and the run's end ------------------------------------------------

TEST_F(Settings_File, A_Saver_Run_Moves_The_Skins_Pack_From_6_To_1_And_Writes_Nothing_Else) {
  // The counter runs 1..6: a run that read 6 writes 1.
  Begin(Mode::Full_Screen);
  Write_All(Path(), Pack_Header + "\r\ncurr_Skins_Pack=6\r\n");
  Load_Config();
  EXPECT_EQ(All.Current_Skins_Pack, 6);
  Save_Config();
  EXPECT_EQ(Read_All(Path()), Pack_Header + "\r\ncurr_Skins_Pack=1\r\n");
  // A full-screen run shows no message box on a normal save.
  EXPECT_TRUE(Display->Boxes.empty());
}

// Two processes writing at once: the dialog's Apply holds the file's lock
// while a full-screen run ends. The run's end waits for it and changes its
// counter on top of the dialog's file; before the lock, it replaced the
// dialog's file with the copy it had read a moment before.
TEST_F(Settings_File, A_Run_Ending_While_The_Dialog_Writes_Keeps_The_Dialogs_Write) {
  // The run reads counter 3 first; its save must later write 3 + 1 whatever counter the dialog
  // wrote meanwhile.
  Begin(Mode::Full_Screen);
  Write_Config({}, "3");
  Load_Config();
  const std::string applied =
      Pack_Header + "\r\ncurr_Skins_Pack=5\r\n" + Form_Header + "\r\nCheckBox_ExitMouse / Cheked or Not=1\r\n";
  // Set by the thread just before it saves, so the main thread knows the save has started while
  // the lock is still held.
  std::atomic<bool> ending{false};
  std::thread run_end;
  {
    // Stands for the dialog's Apply; holding the lock for this whole block forces the run's save
    // to wait until the block ends.
    const File_Lock dialog(Path(), 1000);
    ASSERT_TRUE(dialog.Held());
    run_end = std::thread([&] {
      ending = true;
      // This call must block on the lock; if it wrote now, the dialog's write below would be
      // overwritten or lost.
      Save_Config();
    });
    while (!ending) std::this_thread::yield();
    // The run's end is under way: give it the time it needs to reach the
    // file while the dialog writes (the result is the same if it has not).
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Written under the lock, so the run's save, released when the block ends, must read this file
    // and change only its counter.
    Write_All(Path(), applied);
  }
  // Joining after the lock's scope ends lets the waiting save finish.
  run_end.join();
  EXPECT_EQ(Read_All(Path()),
            Pack_Header + "\r\ncurr_Skins_Pack=4\r\n" + Form_Header + "\r\nCheckBox_ExitMouse / Cheked or Not=1\r\n")
      << "the dialog's key is kept, the run's counter is its own 3 + 1";

  // A lock held past the deadline: nothing is written, and the dialog says so.
  for (Mode mode : {Mode::Full_Screen, Mode::Settings}) {
    // In the second part nothing was loaded, and the lock below stays held for the whole
    // iteration, past the save's wait.
    Begin(mode);
    Display->Boxes.clear();
    Write_All(Path(), applied);
    // Held until the end of this loop iteration, so each save gives up on the lock.
    const File_Lock other(Path(), 1000);
    ASSERT_TRUE(other.Held());
    if (mode == Mode::Settings)
      EXPECT_FALSE(Save_Config_Anew());
    else
      Save_Config();
    // A save that could not get the lock leaves the file untouched.
    EXPECT_EQ(Read_All(Path()), applied);
    EXPECT_EQ(Display->Boxes.size(), mode == Mode::Settings ? 1u : 0u);
  }
}

// The temporary copy of a run cut off between its write and its rename goes
// at the next start; a copy whose writer still runs stays.
TEST_F(Settings_File, A_Temporary_Copy_Left_By_A_Run_That_Was_Cut_Off_Goes_At_The_Next_Start) {
  // The child exits at once and is reaped, so its pid names a writer that no longer runs.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  // Copies are named by the writer's pid after ".new-": one for the dead child, one for this
  // process, which is still running.
  const std::string left = Path() + ".new-" + std::to_string(gone);
  const std::string writing = Path() + ".new-" + std::to_string(getpid());
  Write_All(left, "half a file");
  Write_All(writing, "a file being written");
  Begin(Mode::Full_Screen);
  Write_Config({});
  // The full-screen start is where stale copies are cleared: only the copy whose pid no longer
  // runs is deleted.
  Load_Config();
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(writing));
  // The live copy was made by the test and is removed by hand.
  std::filesystem::remove(writing);
}

// A hand-edited file: every number lands in the range of its control, and
// an index outside its table reads as a missing key.
TEST_F(Settings_File, Out_Of_Range_Values_Land_In_Their_Controls_Range_In_Both_Modes) {
  // Each key is checked after a full-screen read and again after a settings read of the same file.
  struct Case {
    const char* Name;
    std::string Key, Value;
    std::function<void()> Check_Full_Screen;
    std::function<void()> Check_Settings;
  };
  // Ranges the cases show: skins 1..99, gamma 30..150, velocity -50..50, volume 0..100, reverb
  // from 0, equalizer to 40, skin changer from 3, presets changer to 300.
  const Case cases[] = {
      {"a negative skins quantity is the slider's minimum", "TrackBar_Skins_Quanto / Position", "-5",
       [] { EXPECT_EQ(All.Skins_Quantity, 1); },
       [] {
         EXPECT_EQ(All.Skins_Quantity, 1);
         EXPECT_EQ(Dialog().TrackBar_Skins_Quanto.Position, 1);
       }},
      {"a huge skins quantity is the slider's maximum", "TrackBar_Skins_Quanto / Position", "2147483647",
       [] { EXPECT_EQ(All.Skins_Quantity, 99); }, [] { EXPECT_EQ(All.Skins_Quantity, 99); }},
      {"a skins maximum of 0 is 1", "TrackBar_Skins_Quanto / MAX", "0", [] {},
       [] { EXPECT_EQ(Dialog().TrackBar_Skins_Quanto.Max, 1); }},
      {"a start skin below the list is the default", "ComboBox_WatchSkins / ItemIndex", "-7",
       [] { EXPECT_EQ(All.Start_Skin_Number, 2); }, [] { EXPECT_EQ(All.Start_Skin_Number, 2); }},
      {"a start skin past the list is the default", "ComboBox_WatchSkins / ItemIndex", "300",
       [] { EXPECT_EQ(All.Start_Skin_Number, 2); }, [] { EXPECT_EQ(All.Start_Skin_Number, 2); }},
      {"a music item past the list is random", "ComboBox_SelectMusic / ItemIndex", "9",
       [] { EXPECT_EQ(All.Music_Select_Index, 0); }, [] { EXPECT_EQ(All.Music_Select_Index, 0); }},
      {"Browse File... is no song: a stored 6 plays a random song", "ComboBox_SelectMusic / ItemIndex", "6",
       [] { EXPECT_EQ(All.Music_Select_Index, 0); }, [] { EXPECT_EQ(All.Music_Select_Index, 0); }},
      {"a velocity past the slider", "TrackBar_TunVelo / Position", "-900",
       [] { EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.5f); }, [] { EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.5f); }},
      {"a volume past the slider", "TrackBar_Volume / Position", "1000", [] { EXPECT_EQ(All.Volume_Level, 100); },
       [] { EXPECT_EQ(All.Volume_Level, 100); }},
      {"a negative reverb", "TrackBar_Reverb / Position", "-1", [] { EXPECT_EQ(All.Reverb_Level, 0); },
       [] { EXPECT_EQ(All.Reverb_Level, 0); }},
      {"an equalizer past the slider", "TrackBar_Equalizer2 / Position", "41",
       [] { EXPECT_EQ(All.Equalizer2_Level, 40); }, [] { EXPECT_EQ(All.Equalizer2_Level, 40); }},
      {"a gamma below the slider", "TrackBar_Gamma / Position", "0", [] { EXPECT_DOUBLE_EQ(All.Gamma_Factor, 0.3); },
       [] { EXPECT_EQ(Dialog().TrackBar_Gamma.Position, 30); }},
      {"a negative skin change time", "TrackBar_SkinChanger / Position", "-2147483648",
       [] { EXPECT_EQ(All.Skin_Change_Interval_Ms, 3000); },
       [] { EXPECT_EQ(Dialog().TrackBar_SkinChanger.Position, 3); }},
      {"a huge preset change time", "TrackBar_PresetsChanger / Position", "99999999",
       [] { EXPECT_EQ(All.Presets_Change_Interval_Ms, 300000); },
       [] { EXPECT_EQ(Dialog().TrackBar_PresetsChanger.Position, 300); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The companion keys switch on the paths that read each slider: random velocity off, custom
    // gamma, fixed preset and skin intervals, and a stored (not random) start skin.
    std::vector<Stored> form = {{c.Key, c.Value},
                                {"CheckBox_RandomVelo / Cheked or Not", "0"},
                                {"CheckBox_Default_Gamma / Cheked or Not", "0"},
                                {"CheckBox_UsePresetsCycle / Cheked or Not", "0"},
                                {"RadioButton_SkinsChanging / Cheked or Not", "1"},
                                {"CheckBox_UseRandomSkins / Cheked or Not", "0"}};
    // Both reads start from a fresh process and a rewritten file, so the settings read cannot see
    // the full-screen read's values.
    Begin(Mode::Full_Screen);
    Write_Config(form);
    Load_Config();
    c.Check_Full_Screen();
    Begin(Mode::Settings);
    Write_Config(form);
    Load_Config();
    c.Check_Settings();
  }
}

// The skins-pack counter is an index into the six packs: outside them it is
// the missing key's 6, and the run's end writes 1, never another stray number.
TEST_F(Settings_File, A_Skins_Pack_Outside_The_Six_Reads_As_Missing) {
  // Values outside 1..6, including the int32 extremes in decimal and hexadecimal, all read as the
  // missing key's 6.
  for (const char* stored : {"-3", "0", "7", "-2147483648", "0x7FFFFFFF"}) {
    SCOPED_TRACE(stored);
    Begin(Mode::Full_Screen);
    Write_All(Path(), Pack_Header + "\r\ncurr_Skins_Pack=" + stored + "\r\n");
    Load_Config();
    EXPECT_EQ(All.Current_Skins_Pack, 6);
    Save_Config();
    // From 6 the run's end wraps to 1, so no out-of-range number is ever written back.
    EXPECT_EQ(Read_All(Path()), Pack_Header + "\r\ncurr_Skins_Pack=1\r\n");
  }
}

TEST_F(Settings_File, Restore_Empties_Both_Sections_And_The_Next_Run_Reads_Defaults_Then_Writes_1) {
  Begin(Mode::Settings);
  // In the initial settings mode this writes both sections.
  Save_Config();  // Apply: a complete file
  ASSERT_NE(Read_All(Path()).find(Form_Header), std::string::npos);
  // Restore empties the file entirely rather than deleting it; the check reads it as empty text.
  Erase_Config_Sections();  // Restore, then Cancel
  EXPECT_EQ(Read_All(Path()), "");

  Begin(Mode::Full_Screen);
  // The empty file gives every reader default, including counter 6.
  Load_Config();
  EXPECT_EQ(All.Current_Skins_Pack, 6);
  EXPECT_EQ(All.Use_Special_Effects, True32);
  EXPECT_EQ(All.Start_Skin_Number, 2);
  Save_Config();
  // The full-screen save writes only the counter section, 6 wrapped to 1; the form section does
  // not come back.
  EXPECT_EQ(Read_All(Path()), Pack_Header + "\r\ncurr_Skins_Pack=1\r\n");
}

// ---- the run modes ------------------------------------------------------------------

TEST_F(Settings_File, Each_Mode_Fills_Its_Own_Side_And_A_Preview_Reads_Nothing) {
  // The same four keys are read by all three modes from the one file written here.
  const std::vector<Stored> keys = {{"RadioButton_WRAP / Cheked or Not", "1"},
                                    {"RadioButton_Help / Cheked or Not", "1"},
                                    {"TrackBar_TunVelo / Position", "-40"},
                                    {"CheckBox_NoMusic / Cheked or Not", "1"}};
  Begin(Mode::Full_Screen);
  Write_Config(keys, "4");
  Load_Config();
  EXPECT_EQ(All.Tunnel_Start_Whirlpool, True32);
  EXPECT_EQ(All.Show_Help_Overlay, True32);
  // The full-screen read fills the shared values only; the controls keep their design states, MIX
  // checked and velocity 30.
  EXPECT_TRUE(Dialog().RadioButton_MIX.Checked) << "full screen leaves the dialog controls alone";
  EXPECT_EQ(Dialog().TrackBar_TunVelo.Position, 30);

  Begin(Mode::Settings);
  // The file written for full screen is read again unchanged.
  Load_Config();
  EXPECT_TRUE(Dialog().RadioButton_WRAP.Checked);
  EXPECT_TRUE(Dialog().RadioButton_Help.Checked);
  EXPECT_EQ(Dialog().TrackBar_TunVelo.Position, -40);
  // The settings read sets the controls and some shared values, like the velocity -40 / 100 and
  // the music flag.
  EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.4f);
  EXPECT_EQ(All.No_Music, True32);
  // The show's start values (tunnel start, help overlay) are left at their reset values by the
  // dialog read.
  EXPECT_EQ(All.Tunnel_Start_Whirlpool, False32) << "the dialog read leaves the show's start values alone";
  EXPECT_EQ(All.Show_Help_Overlay, False32);

  Begin(Mode::Preview);
  Load_Config();
  // A preview reads nothing: every value keeps what the reset left and the controls keep their
  // design states.
  EXPECT_EQ(All.Current_Skins_Pack, 1);
  EXPECT_EQ(All.Current_UFO_Model, 1);
  EXPECT_EQ(All.No_Music, False32);
  EXPECT_EQ(All.Tunnel_Start_Whirlpool, False32);
  EXPECT_EQ(Dialog().TrackBar_TunVelo.Position, 30);
}

TEST_F(Settings_File, Settings_Without_The_Form_Section_Show_Every_Reader_Default) {
  // Controls are first moved off their reader defaults, so each check below shows the read
  // resetting them.
  auto& d = Dialog();
  // What the user had changed before Restore.
  d.Set_Checked(d.RadioButton_WRAP, true);
  d.Set_Checked(d.RadioButton_12h, true);
  d.Set_Checked(d.RadioButton_SkinsChanging, true);
  d.Set_Checked(d.RadioButton_None, true);
  d.CheckBox_SelectALL.Enabled = false;
  // Only the counter section is written, so every form key is missing.
  Write_Config({});
  Load_Config();
  // Reader defaults differ from design values: the missing velocity key gives 25, while the
  // control was designed at 30.
  EXPECT_EQ(d.TrackBar_TunVelo.Position, 25);
  EXPECT_FLOAT_EQ(All.Tunnel_Velocity, 0.25f);
  EXPECT_EQ(d.TrackBar_SkinChanger.Position, 30);
  EXPECT_EQ(d.TrackBar_PresetsChanger.Position, 30);
  EXPECT_EQ(d.TrackBar_Gamma.Position, 100);
  EXPECT_TRUE(d.RadioButton_MIX.Checked);
  EXPECT_FALSE(d.RadioButton_WRAP.Checked);
  EXPECT_FALSE(d.RadioButton_Plasma.Checked);
  EXPECT_TRUE(d.RadioButton_DateTime.Checked);
  EXPECT_FALSE(d.RadioButton_None.Checked);
  EXPECT_TRUE(d.RadioButton_24h.Checked);
  EXPECT_FALSE(d.RadioButton_12h.Checked);
  EXPECT_TRUE(d.RadioButton_RandomSkins.Checked);
  EXPECT_FALSE(d.RadioButton_SkinsChanging.Checked);
  EXPECT_TRUE(d.CheckBox_UseRandomSkins.Checked);
  EXPECT_TRUE(d.CheckBox_Default_Gamma.Checked);
  // The skins maximum defaults to 99 and the caption follows it.
  EXPECT_EQ(d.TrackBar_Skins_Quanto.Max, 99);
  EXPECT_EQ(d.TrackBar_Skins_Quanto.Position, 99);
  EXPECT_EQ(d.Label_All.Caption, "All (99)");
  // The read re-enables SelectALL, which was disabled above.
  EXPECT_TRUE(d.CheckBox_SelectALL.Enabled);
  EXPECT_FALSE(d.CheckBox_SelectALL.Checked);
  EXPECT_TRUE(d.CheckBox_Use_Custom_JPEG.Enabled);
  EXPECT_EQ(All.Skins_Quantity, 99);
  EXPECT_EQ(All.Autoplay_In_Settings, True32);
}

// Each case starts a fresh settings process and stores only its own keys.
TEST_F(Settings_File, Settings_Read_Sets_Each_Control_As_The_Dialog_Shows_It) {
  struct Case {
    const char* Name;
    std::vector<Stored> Keys;
    std::function<void()> Check;
  } cases[] = {
      {"Show_Alien_Objects stored 2 keeps the box checked",
       {{"CheckBox_Show_Alien_Objects / Cheked or Not", "2"}},
       [] { EXPECT_TRUE(Dialog().CheckBox_Show_Alien_Objects.Checked); }},
      {"Show_Alien_Objects stored 0 unchecks it",
       {{"CheckBox_Show_Alien_Objects / Cheked or Not", "0"}},
       [] { EXPECT_FALSE(Dialog().CheckBox_Show_Alien_Objects.Checked); }},
      {"special effects on show the stop button",
       {{"CheckBox_UseSpecialEffects / Cheked or Not", "1"}},
       [] {
         // Special effects on make the stop button visible again after the loop hid it.
         EXPECT_TRUE(Dialog().BitBtn_StopEffects.Visible);
         EXPECT_EQ(All.Use_Special_Effects, True32);
       }},
      {"special effects off leave the stop button hidden",
       {{"CheckBox_UseSpecialEffects / Cheked or Not", "0"}},
       [] {
         EXPECT_FALSE(Dialog().BitBtn_StopEffects.Visible);
         EXPECT_FALSE(Dialog().CheckBox_UseSpecialEffects.Checked);
         EXPECT_EQ(All.Use_Special_Effects, False32);
       }},
      {"the extra-layer key sets CheckBox_Enable_Extra_Layer and its value",
       {{"CheckBox_Use_Extra_Layer / Cheked or Not", "0"}},
       [] {
         // The file key's name differs from the control it sets; the value is set too.
         EXPECT_FALSE(Dialog().CheckBox_Enable_Extra_Layer.Checked);
         EXPECT_EQ(All.Use_Extra_Layer, False32);
       }},
      {"presets and random velocities: box and value",
       {{"CheckBox_UsePresetsCycle / Cheked or Not", "0"}, {"CheckBox_RandomVelo / Cheked or Not", "0"}},
       [] {
         EXPECT_FALSE(Dialog().CheckBox_UsePresetsCycle.Checked);
         EXPECT_EQ(All.Use_Presets_Cycle, False32);
         EXPECT_FALSE(Dialog().CheckBox_RandomVelo.Checked);
         EXPECT_EQ(All.Random_Velocities, False32);
       }},
      {"velocity 80 pins to 50",
       {{"TrackBar_TunVelo / Position", "80"}},
       [] {
         // 80 is pinned to the slider's 50, and the value is derived from the pinned position: 50
         // / 100 = 0.5.
         EXPECT_EQ(Dialog().TrackBar_TunVelo.Position, 50);
         EXPECT_FLOAT_EQ(All.Tunnel_Velocity, 0.5f);
       }},
      {"gamma 200 and skin changer 1 pin to their ends",
       {{"TrackBar_Gamma / Position", "200"}, {"TrackBar_SkinChanger / Position", "1"}},
       [] {
         // Gamma 200 is pinned to 150 and the skin changer's 1 to its minimum 3.
         EXPECT_EQ(Dialog().TrackBar_Gamma.Position, 150);
         EXPECT_EQ(Dialog().TrackBar_SkinChanger.Position, 3);
       }},
      {"skins MAX 50 and position 80: slider 50 of 50, quantity as stored",
       {{"TrackBar_Skins_Quanto / MAX", "50"}, {"TrackBar_Skins_Quanto / Position", "80"}},
       [] {
         // The stored MAX is applied before the position, so 80 is pinned to 50, and the caption
         // shows 50.
         EXPECT_EQ(Dialog().TrackBar_Skins_Quanto.Max, 50);
         EXPECT_EQ(Dialog().TrackBar_Skins_Quanto.Position, 50);
         EXPECT_EQ(Dialog().Label_All.Caption, "All (50)");
         // The quantity itself is held only to the slider's 1..99 range, not to the stored
         // maximum, so it stays 80.
         EXPECT_EQ(All.Skins_Quantity, 80);
       }},
      {"random skins off: the stored start skin item",
       {{"CheckBox_UseRandomSkins / Cheked or Not", "0"}, {"ComboBox_WatchSkins / ItemIndex", "7"}},
       [] {
         // With random skins off the stored item is shown, and the start skin is item + 1 = 8.
         EXPECT_EQ(Dialog().ComboBox_WatchSkins.ItemIndex, 7);
         EXPECT_EQ(All.Start_Skin_Number, 8);
       }},
      {"random skins on: some item of the list",
       {{"ComboBox_WatchSkins / ItemIndex", "7"}},
       [] {
         // With random skins on the stored item is replaced by some item of the 99, indices 0..98.
         EXPECT_GE(Dialog().ComboBox_WatchSkins.ItemIndex, 0);
         EXPECT_LT(Dialog().ComboBox_WatchSkins.ItemIndex, 99);
       }},
      {"a custom song: line 4 of the dialog's list, its file name on item 5",
       {{"Memo_of_Songs / Custom Song Path", "/home/u/music/My Song.ogg"}},
       [] {
         ASSERT_EQ(Dialog().Memo_of_Songs_in_Adj.size(), 5u);
         EXPECT_EQ(Dialog().Memo_of_Songs_in_Adj[4], "/home/u/music/My Song.ogg");
         // Item 5 shows the path's file name without its folders.
         EXPECT_EQ(Dialog().ComboBox_SelectMusic.Items[5], "My Song.ogg");
       }},
      {"no custom song: item 5 invites one",
       {},
       [] {
         EXPECT_EQ(Dialog().Memo_of_Songs_in_Adj.size(), 4u);
         // Without a custom song item 5 offers to pick one.
         EXPECT_EQ(Dialog().ComboBox_SelectMusic.Items[5], "Get Custom Song");
       }},
      {"24h stored 0: the 12h radio",
       {{"RadioButton_24h .Checked", "0"}},
       [] {
         EXPECT_FALSE(Dialog().RadioButton_24h.Checked);
         // The 12h radio is checked because the 24h key was stored as 0.
         EXPECT_TRUE(Dialog().RadioButton_12h.Checked);
       }},
      {"MIX and WRAP both 1: WRAP, read last, is the checked radio",
       {{"RadioButton_MIX / Cheked or Not", "1"}, {"RadioButton_WRAP / Cheked or Not", "1"}},
       [] {
         // WRAP is read after MIX, and checking it unchecks MIX in the same group.
         EXPECT_TRUE(Dialog().RadioButton_WRAP.Checked);
         EXPECT_FALSE(Dialog().RadioButton_MIX.Checked);
       }},
      {"sound levels and flags go to the values, not the Sound page",
       {{"TrackBar_Reverb / Position", "5"},
        {"CheckBox_Autoplay / Cheked or Not", "2"},
        {"CheckBox_Flanger / Cheked or Not", "1"},
        {"ComboBox_SelectMusic / ItemIndex", "3"}},
       [] {
         // Sound page sliders are not set by this read; the value takes 5 while the control keeps
         // 20.
         EXPECT_EQ(All.Reverb_Level, 5);
         EXPECT_EQ(Dialog().TrackBar_Reverb.Position, 20);
         // Autoplay is a check key, so a stored 2 is false.
         EXPECT_EQ(All.Autoplay_In_Settings, False32) << "a check key stored as 2";
         EXPECT_EQ(All.DSP_Flanger_On, True32);
         EXPECT_EQ(All.Music_Select_Index, 3);
       }},
      {"bool keys stored as 2 check their boxes",
       {{"CheckBox_SelectALL / Cheked or Not", "2"}, {"CheckBox_Use_Custom_JPEG / Cheked or Not", "2"}},
       [] {
         EXPECT_TRUE(Dialog().CheckBox_SelectALL.Checked);
         EXPECT_TRUE(Dialog().CheckBox_Use_Custom_JPEG.Checked);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin(Mode::Settings);
    // Hidden before the read, so the special-effects cases show whether the read makes it visible.
    Dialog().BitBtn_StopEffects.Visible = false;  // as if the dialog had hidden it
    Write_Config(c.Keys);
    Load_Config();
    c.Check();
  }
}

TEST_F(Settings_File, Settings_Read_Checks_Stored_Packs_And_Ignores_Packs_Not_Installed) {
  // Only ordinals 0 and 1 are installed, so a stored 5 has no item to check.
  Install_Packs(2);
  // The key index is not the ordinal: key [0] stores pack 1, so item 1 is checked and item 0 stays
  // clear.
  Write_Config({{"CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number", "1"},
                {"CheckListBox_10Textures / This Checked Items [ 1 ] ordinal number", "5"},
                {"TrackBar_Skins_Quanto / Position", "12"}});
  Load_Config();
  const auto& list = Dialog().CheckListBox_10Textures;
  EXPECT_FALSE(list.Checked[0]);
  EXPECT_TRUE(list.Checked[1]);
  EXPECT_FALSE(list.Checked[5]);
  EXPECT_EQ(All.Skin_Packs_Selected, True32);
  // With a pack chosen the quantity keeps 99, while the slider still shows the stored 12.
  EXPECT_EQ(All.Skins_Quantity, 99) << "packs chosen: the slider's position is not the quantity";
  EXPECT_EQ(Dialog().TrackBar_Skins_Quanto.Position, 12);
}

TEST_F(Settings_File, Settings_Read_Runs_A_Handler_Only_When_Its_Control_Changes) {
  auto& d = Dialog();
  // Each handler appends its control's new state, so the log shows which handlers ran and in what
  // order.
  std::vector<std::string> calls;
  d.CheckBox_RandomVelo.On_Click = [&] { calls.push_back(d.CheckBox_RandomVelo.Checked ? "velo on" : "velo off"); };
  d.TrackBar_TunVelo.On_Change = [&] { calls.push_back("tunvelo " + std::to_string(d.TrackBar_TunVelo.Position)); };
  d.TrackBar_Skins_Quanto.On_Change = [&] { calls.push_back("quanto"); };
  d.RadioButton_MIX.On_Click = [&] { calls.push_back("mix"); };

  // These stored states equal the design states, so no control changes except the skins slider.
  Write_Config({{"CheckBox_RandomVelo / Cheked or Not", "1"}, {"TrackBar_TunVelo / Position", "30"}});
  Load_Config();  // every state as the design set it
  // The skins slider's handler runs on every settings read, changed or not.
  EXPECT_EQ(calls, (std::vector<std::string>{"quanto"})) << "the skins slider's handler runs once either way";

  calls.clear();
  // Every stored value now differs from the current state, so each of these handlers should run
  // once.
  Write_Config({{"CheckBox_RandomVelo / Cheked or Not", "0"},
                {"TrackBar_TunVelo / Position", "-10"},
                {"TrackBar_Skins_Quanto / Position", "20"},
                {"RadioButton_WRAP / Cheked or Not", "1"}});  // MIX read as its default 1 first
  Load_Config();
  // The order is the reader's order of setting controls, velocity slider before its check box, not
  // the file's key order.
  EXPECT_EQ(calls, (std::vector<std::string>{"tunvelo -10", "velo off", "quanto"}))
      << "MIX, unchecked by its neighbour's check, runs no click";
}

// ---- writing ----------------------------------------------------------------------

TEST_F(Settings_File, Apply_Writes_Every_Control_In_Order_And_Reads_Back_The_Same) {
  // Three packs are installed so items 0 and 2 can be checked.
  Install_Packs(3);
  auto& d = Dialog();
  d.Set_Item_Checked(d.CheckListBox_10Textures, 0, true);
  d.Set_Item_Checked(d.CheckListBox_10Textures, 2, true);
  // Nine boxes go from their design states to unchecked and twelve controls to checked, so every
  // key written differs from a fresh dialog.
  for (Check_Control* box : {&d.CheckBox_Show_Alien_Objects, &d.CheckBox_UsePresetsCycle, &d.CheckBox_UseSpecialEffects,
                             &d.CheckBox_RandomVelo, &d.CheckBox_Default_Gamma, &d.CheckBox_KeyBControl,
                             &d.CheckBox_UseRandomSkins, &d.CheckBox_Autoplay, &d.CheckBox_Enable_Extra_Layer})
    d.Set_Checked(*box, false);
  for (Check_Control* box :
       {&d.CheckBox_SelectALL, &d.CheckBox_Use_Custom_JPEG, &d.CheckBox_ExitMouse, &d.CheckBox_Wallpaper_on_exit,
        &d.CheckBox_Rotate, &d.CheckBox_Echo, &d.CheckBox_Flanger, &d.CheckBox_NoMusic, &d.RadioButton_FPS,
        &d.RadioButton_SkinsChanging, &d.RadioButton_WRAP, &d.RadioButton_12h})
    d.Set_Checked(*box, true);
  d.Set_Item_Index(d.ComboBox_WatchSkins, 41);
  d.Set_Item_Index(d.ComboBox_SelectMusic, 5);
  // The custom song path is a fifth line after the four built-in songs.
  d.Memo_of_Songs_in_Adj.push_back("/home/u/My Song.ogg");
  d.Set_Position(d.TrackBar_TunVelo, -20);
  // The maximum is raised before the position, so 40 is not pinned by a lower maximum.
  d.Set_Max(d.TrackBar_Skins_Quanto, 60);
  d.Set_Position(d.TrackBar_Skins_Quanto, 40);
  d.Set_Position(d.TrackBar_SkinChanger, 45);
  d.Set_Position(d.TrackBar_PresetsChanger, 100);
  d.Set_Position(d.TrackBar_Gamma, 120);
  d.Set_Position(d.TrackBar_Reverb, 7);
  d.Set_Position(d.TrackBar_Volume, 80);
  d.Set_Position(d.TrackBar_Equalizer1, 1);
  d.Set_Position(d.TrackBar_Equalizer2, 2);
  d.Set_Position(d.TrackBar_Equalizer3, 39);
  // A copy of the controls as set, kept because Begin below resets the live controls before they
  // are read back.
  const Dialog_Controls saved = d;

  Save_Config();
  // The whole file is compared, so key order, spelling and CRLF endings are all fixed: each
  // checked pack is written under its own item index.
  EXPECT_EQ(Read_All(Path()), Pack_Header +
                                  "\r\n"
                                  "curr_Skins_Pack=2\r\n" +
                                  Form_Header +
                                  "\r\n"
                                  "CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number=0\r\n"
                                  "CheckListBox_10Textures / This Checked Items [ 2 ] ordinal number=2\r\n"
                                  "CheckBox_Show_Alien_Objects / Cheked or Not=0\r\n"
                                  "CheckBox_UsePresetsCycle / Cheked or Not=0\r\n"
                                  "CheckBox_UseSpecialEffects / Cheked or Not=0\r\n"
                                  "CheckBox_RandomVelo / Cheked or Not=0\r\n"
                                  "CheckBox_SelectALL / Cheked or Not=1\r\n"
                                  "CheckBox_Use_Custom_JPEG / Cheked or Not=1\r\n"
                                  "CheckBox_Default_Gamma / Cheked or Not=0\r\n"
                                  "CheckBox_ExitMouse / Cheked or Not=1\r\n"
                                  "CheckBox_KeyBControl / Cheked or Not=0\r\n"
                                  "CheckBox_UseRandomSkins / Cheked or Not=0\r\n"
                                  "CheckBox_Wallpaper_on_exit / Cheked or Not=1\r\n"
                                  "CheckBox_Autoplay / Cheked or Not=0\r\n"
                                  "CheckBox_Rotate / Cheked or Not=1\r\n"
                                  "CheckBox_Echo / Cheked or Not=1\r\n"
                                  "CheckBox_Flanger / Cheked or Not=1\r\n"
                                  "CheckBox_NoMusic / Cheked or Not=1\r\n"
                                  "CheckBox_Use_Extra_Layer / Cheked or Not=0\r\n"
                                  "ComboBox_WatchSkins / ItemIndex=41\r\n"
                                  "ComboBox_SelectMusic / ItemIndex=5\r\n"
                                  "Memo_of_Songs / Custom Song Path=/home/u/My Song.ogg\r\n"
                                  "RadioButton_Help / Cheked or Not=0\r\n"
                                  "RadioButton_FPS / Cheked or Not=1\r\n"
                                  "RadioButton_DateTime / Cheked or Not=0\r\n"
                                  "RadioButton_None / Cheked or Not=0\r\n"
                                  "RadioButton_SkinsChanging / Cheked or Not=1\r\n"
                                  "RadioButton_CycleSkin / Cheked or Not=0\r\n"
                                  "RadioButton_RandomSkins / Cheked or Not=0\r\n"
                                  "RadioButton_OneSkin / Cheked or Not=0\r\n"
                                  "RadioButton_Plasma / Cheked or Not=0\r\n"
                                  "RadioButton_MIX / Cheked or Not=0\r\n"
                                  "RadioButton_WRAP / Cheked or Not=1\r\n"
                                  "RadioButton_24h .Checked=0\r\n"
                                  "TrackBar_TunVelo / Position=-20\r\n"
                                  "TrackBar_Skins_Quanto / Position=40\r\n"
                                  "TrackBar_Skins_Quanto / MAX=60\r\n"
                                  "TrackBar_SkinChanger / Position=45\r\n"
                                  "TrackBar_PresetsChanger / Position=100\r\n"
                                  "TrackBar_Gamma / Position=120\r\n"
                                  "TrackBar_Reverb / Position=7\r\n"
                                  "TrackBar_Volume / Position=80\r\n"
                                  "TrackBar_Equalizer1 / Position=1\r\n"
                                  "TrackBar_Equalizer2 / Position=2\r\n"
                                  "TrackBar_Equalizer3 / Position=39\r\n");

  // The next settings run reads it back.
  Begin(Mode::Settings);
  Install_Packs(3);
  Load_Config();
  EXPECT_EQ(All.Current_Skins_Pack, 2);
  // The pack check list has ten items; each must come back as saved.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(d.CheckListBox_10Textures.Checked[i], saved.CheckListBox_10Textures.Checked[i]) << i;
  // Pointer-to-member pairs let one loop compare each control in the live dialog with the same
  // control in the copy.
  struct Box {
    const char* Name;
    Check_Control Dialog_Controls::*Member;
  } boxes[] = {
      {"Show_Alien_Objects", &Dialog_Controls::CheckBox_Show_Alien_Objects},
      {"UsePresetsCycle", &Dialog_Controls::CheckBox_UsePresetsCycle},
      {"UseSpecialEffects", &Dialog_Controls::CheckBox_UseSpecialEffects},
      {"RandomVelo", &Dialog_Controls::CheckBox_RandomVelo},
      {"SelectALL", &Dialog_Controls::CheckBox_SelectALL},
      {"Use_Custom_JPEG", &Dialog_Controls::CheckBox_Use_Custom_JPEG},
      {"Default_Gamma", &Dialog_Controls::CheckBox_Default_Gamma},
      {"ExitMouse", &Dialog_Controls::CheckBox_ExitMouse},
      {"KeyBControl", &Dialog_Controls::CheckBox_KeyBControl},
      {"UseRandomSkins", &Dialog_Controls::CheckBox_UseRandomSkins},
      {"Wallpaper_on_exit", &Dialog_Controls::CheckBox_Wallpaper_on_exit},
      {"Enable_Extra_Layer", &Dialog_Controls::CheckBox_Enable_Extra_Layer},
      {"Help", &Dialog_Controls::RadioButton_Help},
      {"FPS", &Dialog_Controls::RadioButton_FPS},
      {"DateTime", &Dialog_Controls::RadioButton_DateTime},
      {"None", &Dialog_Controls::RadioButton_None},
      {"SkinsChanging", &Dialog_Controls::RadioButton_SkinsChanging},
      {"CycleSkin", &Dialog_Controls::RadioButton_CycleSkin},
      {"RandomSkins", &Dialog_Controls::RadioButton_RandomSkins},
      {"OneSkin", &Dialog_Controls::RadioButton_OneSkin},
      {"Plasma", &Dialog_Controls::RadioButton_Plasma},
      {"MIX", &Dialog_Controls::RadioButton_MIX},
      {"WRAP", &Dialog_Controls::RadioButton_WRAP},
      {"12h", &Dialog_Controls::RadioButton_12h},
      {"24h", &Dialog_Controls::RadioButton_24h},
  };
  // The 12h radio is not stored but comes back, because the 24h key stored 0 checks it.
  for (const auto& b : boxes) EXPECT_EQ((d.*b.Member).Checked, (saved.*b.Member).Checked) << b.Name;
  struct Bar {
    const char* Name;
    Track_Bar Dialog_Controls::*Member;
  } bars[] = {
      {"TunVelo", &Dialog_Controls::TrackBar_TunVelo},
      {"Skins_Quanto", &Dialog_Controls::TrackBar_Skins_Quanto},
      {"SkinChanger", &Dialog_Controls::TrackBar_SkinChanger},
      {"PresetsChanger", &Dialog_Controls::TrackBar_PresetsChanger},
      {"Gamma", &Dialog_Controls::TrackBar_Gamma},
  };
  // Position and maximum come back for every slider; the skins slider's 40 of 60 needs its MAX
  // key.
  for (const auto& b : bars) {
    EXPECT_EQ((d.*b.Member).Position, (saved.*b.Member).Position) << b.Name;
    EXPECT_EQ((d.*b.Member).Max, (saved.*b.Member).Max) << b.Name;
  }
  // The caption is rebuilt from the read maximum, 60.
  EXPECT_EQ(d.Label_All.Caption, "All (60)");
  EXPECT_EQ(d.ComboBox_WatchSkins.ItemIndex, 41);
  EXPECT_EQ(d.Memo_of_Songs_in_Adj, saved.Memo_of_Songs_in_Adj);
  EXPECT_EQ(d.ComboBox_SelectMusic.Items[5], "My Song.ogg");
  // The Sound page's controls come back through the shared values.
  EXPECT_EQ(All.No_Music, True32);
  EXPECT_EQ(All.Autoplay_In_Settings, False32);
  // The AND of the three flags is true only if each was read as on.
  EXPECT_EQ(All.DSP_Rotate_On & All.DSP_Echo_On & All.DSP_Flanger_On, True32);
  EXPECT_EQ(All.Music_Select_Index, 5);
  EXPECT_EQ(All.Reverb_Level, 7);
  EXPECT_EQ(All.Volume_Level, 80);
  EXPECT_EQ(All.Equalizer1_Level, 1);
  EXPECT_EQ(All.Equalizer2_Level, 2);
  EXPECT_EQ(All.Equalizer3_Level, 39);
  EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.2f);
  // Packs were chosen, so the quantity keeps 99 though the slider reads 40.
  EXPECT_EQ(All.Skins_Quantity, 99) << "packs were chosen";
}

TEST_F(Settings_File, Apply_With_No_File_Writes_The_Design_Values) {
  // No file exists and no read ran, so the controls still hold their design states.
  Save_Config();
  Ini_File ini(Path());
  // The design positions 30, 9 and 12 are written, not the reader defaults 25, 30 and 30.
  EXPECT_EQ(ini.Read_String("Adjustment_Form_Section", "TrackBar_TunVelo / Position", ""), "30");
  EXPECT_EQ(ini.Read_String("Adjustment_Form_Section", "TrackBar_SkinChanger / Position", ""), "9");
  EXPECT_EQ(ini.Read_String("Adjustment_Form_Section", "TrackBar_PresetsChanger / Position", ""), "12");
  // The "missing" fallback tells a stored empty path from an absent key.
  EXPECT_EQ(ini.Read_String("Adjustment_Form_Section", "Memo_of_Songs / Custom Song Path", "missing"), "");
  // With no pack checked no pack key is written at all.
  EXPECT_FALSE(
      ini.Key_Exists("Adjustment_Form_Section", "CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number"))
      << "an empty pack list writes no pack key";
}

// ---- refused and interrupted writes -------------------------------------------------

// The dialog shows a refused write in a box; the end of a full-screen run
// says so once on stderr and waits for no one. The file stays as it was.
TEST_F(Settings_File, A_Refused_Write_Reports_Unable_To_Write_And_Changes_Nothing) {
  // Prepare makes the write fail for real; Box tells whether the error is expected in a message
  // box or on stderr.
  struct Case {
    const char* Name;
    std::function<void()> Prepare;  // makes the refusal real
    std::function<void()> Procedure;
    bool Box;  // shown in a box (else on stderr only)
  } cases[] = {
      {"Apply into a folder that is a regular file",
       [&] {
         // The install folder becomes a regular file, so the settings path under it cannot be
         // created.
         Write_All(Folder.Path + "/blocker", "x");
         All.Install_Folder = Folder.Path + "/blocker/";
       },
       [] { Save_Config(); }, true},
      {"a saver run's exit with a read-only file",
       [&] {
         // The loop begins in settings mode, so these cases switch to full screen by hand after
         // it.
         All.Run_Mode_Settings = False32;
         All.Run_Mode_Fullscreen = True32;
         Write_Config({{"CheckBox_NoMusic / Cheked or Not", "1"}});
         // Read-only permission makes the replacement of the file fail.
         chmod(Path().c_str(), 0444);
       },
       [] { Save_Config(); }, false},
      {"a saver run's exit when the settings file is a folder",
       [&] {
         All.Run_Mode_Settings = False32;
         All.Run_Mode_Fullscreen = True32;
         // A folder stands where the settings file goes, so it cannot be replaced.
         std::filesystem::create_directory(Path());
       },
       [] { Save_Config(); }, false},
      {"Restore with a read-only file",
       [&] {
         Write_Config({{"CheckBox_NoMusic / Cheked or Not", "1"}});
         chmod(Path().c_str(), 0444);
       },
       [] { Erase_Config_Sections(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin(Mode::Settings);
    // Removed first so one case's file or read-only state does not reach the next.
    std::filesystem::remove(Path());
    Display->Boxes.clear();
    c.Prepare();
    // Asked after Prepare, since the first case changes the install folder the path is built from.
    std::string path = Config_File_Path();
    bool was_folder = std::filesystem::is_directory(path);
    // A folder has no text to compare, so only its existence is checked afterwards.
    std::string before = was_folder ? "" : Read_All(path);
    testing::internal::CaptureStderr();
    c.Procedure();
    std::string err = testing::internal::GetCapturedStderr();
    std::string text = "Unable to write to " + path;
    if (c.Box) {
      ASSERT_EQ(Display->Boxes.size(), 1u);
      EXPECT_EQ(Display->Boxes[0].Text, text);
      EXPECT_EQ(Display->Boxes[0].Caption, "Error");
      EXPECT_EQ(Display->Boxes[0].Icon, Box_Icon::Error);
    } else {
      EXPECT_TRUE(Display->Boxes.empty());
      ASSERT_NE(err.find(text), std::string::npos) << err;
      // The first and last match at the same position means the message appears once.
      EXPECT_EQ(err.find(text), err.rfind(text)) << "reported more than once:\n" << err;
    }
    if (was_folder)
      EXPECT_TRUE(std::filesystem::is_directory(path));
    else
      EXPECT_EQ(Read_All(path), before);
    // Write permission is restored so remove can delete the file, and a folder left by the third
    // case is removed too.
    chmod(Path().c_str(), 0644);
    std::filesystem::remove(Path());
  }
}

// A file over the reader's cap is no settings file: it is not read (every
// value takes its reader default, and stderr says why), and no procedure
// replaces it, so nothing the user put there is lost.
TEST_F(Settings_File, A_File_Over_The_Cap_Is_Not_Read_And_Not_Replaced) {
  struct Case {
    const char* Name;
    Mode Run;
    // Each procedure that writes the file is tried against one oversized file.
    std::function<void()> Procedure;
  } cases[] = {
      {"the end of a saver run", Mode::Full_Screen, [] { Save_Config(); }},
      {"Apply", Mode::Settings, [] { Save_Config_Anew(); }},
      {"Restore", Mode::Settings, [] { Erase_Config_Sections(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Begin(c.Run);
    Write_Config({{"TrackBar_Volume / Position", "80"}});
    std::string text = Read_All(Path());
    while (text.size() <= Ini_File_Max_Bytes) text += "a=b\r\n";
    Write_All(Path(), text);
    testing::internal::CaptureStderr();
    // The oversized file is not read: the counter and the stored volume 80 both give way to reader
    // defaults.
    Load_Config();
    EXPECT_EQ(All.Current_Skins_Pack, 6) << "the reader's default";
    EXPECT_EQ(All.Volume_Level, 50) << "the reader's default";
    c.Procedure();
    const std::string err = testing::internal::GetCapturedStderr();
    // The message ties the cap to 1048576 bytes.
    EXPECT_NE(err.find(Path() + ": larger than 1048576 bytes"), std::string::npos) << err;
    // None of the three procedures replaces or shortens the file.
    EXPECT_TRUE(Read_All(Path()) == text) << "the file is as the user left it";
  }
}

TEST_F(Settings_File, A_Write_That_Fails_Part_Way_Leaves_The_Old_File_Whole) {
  // Written in the initial settings mode, so both sections are present.
  Save_Config();  // a complete file, about 2 KB
  const std::string old_text = Read_All(Path());
  ASSERT_GT(old_text.size(), 1024u);

  // As on a full disk: the new file cannot grow beyond 512 bytes.
  Dialog().Set_Position(Dialog().TrackBar_Volume, 1);
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = 512;
  // SIGXFSZ is ignored so a write past the limit fails with an error instead of ending the
  // process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  // Writes past 512 bytes now fail, while the old file, over 1024 bytes, is already on disk.
  setrlimit(RLIMIT_FSIZE, &small);
  Save_Config();
  // Limit and handler are restored at once so the checks and later tests can write files again.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  // The failed write left the old text whole, and the error reached the dialog's box.
  EXPECT_EQ(Read_All(Path()), old_text);
  ASSERT_EQ(Display->Boxes.size(), 1u);
  EXPECT_EQ(Display->Boxes[0].Text, "Unable to write to " + Path());
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(Folder.Path))
    files += e.is_regular_file() && e.path().extension() != ".lock";
  EXPECT_EQ(files, 1) << "no half-written file is left beside it (the writers' lock file aside)";
}

// ---- the controls themselves ---------------------------------------------------------

TEST(Dialog_Controls_Behaviour, A_Set_Runs_The_Handler_Only_On_A_Change_After_The_Change) {
  // A fresh control set with design states: exit-on-mouse unchecked and gamma at 100.
  Dialog_Controls d;
  std::vector<std::string> seen;
  d.CheckBox_ExitMouse.On_Click = [&] { seen.push_back(d.CheckBox_ExitMouse.Checked ? "checked" : "unchecked"); };
  // Each handler records the state after the change, so the log proves it runs after the new value
  // is stored.
  d.TrackBar_Gamma.On_Change = [&] { seen.push_back(std::to_string(d.TrackBar_Gamma.Position)); };
  d.Set_Checked(d.CheckBox_ExitMouse, false);  // its state already
  d.Set_Checked(d.CheckBox_ExitMouse, true);
  d.Set_Checked(d.CheckBox_ExitMouse, true);
  d.Set_Position(d.TrackBar_Gamma, 100);  // its position already
  // Positions are pinned to 30..150 before comparison: 10 becomes 30, a change; 29 then also
  // becomes 30, no change.
  d.Set_Position(d.TrackBar_Gamma, 10);   // pinned to 30
  d.Set_Position(d.TrackBar_Gamma, 29);   // pinned to 30 again: no change
  d.Set_Position(d.TrackBar_Gamma, 999);  // pinned to 150
  // Lowering the maximum to 120 pulls the position 150 down to 120 and runs the handler; raising
  // it to 140 leaves 120 unchanged.
  d.Set_Max(d.TrackBar_Gamma, 120);       // the position follows the maximum down
  d.Set_Max(d.TrackBar_Gamma, 140);       // and stays when it goes up
  // Only the four real changes ran a handler: the check, 30, 150 and 120.
  EXPECT_EQ(seen, (std::vector<std::string>{"checked", "30", "150", "120"}));
  d.Set_Max(d.TrackBar_Gamma, 0);
  // A maximum below the minimum is raised to the minimum, 30.
  EXPECT_EQ(d.TrackBar_Gamma.Max, 30) << "a maximum is never below the minimum";
}

TEST(Dialog_Controls_Behaviour, Checking_A_Radio_Button_Unchecks_Only_Its_Own_Group) {
  Dialog_Controls d;
  int mix_clicks = 0;
  d.RadioButton_MIX.On_Click = [&] { ++mix_clicks; };
  // Plasma, MIX and WRAP form one group; checking Plasma unchecks MIX without running MIX's click
  // handler.
  d.Set_Checked(d.RadioButton_Plasma, true);
  EXPECT_TRUE(d.RadioButton_Plasma.Checked);
  EXPECT_FALSE(d.RadioButton_MIX.Checked);
  EXPECT_FALSE(d.RadioButton_WRAP.Checked);
  EXPECT_EQ(mix_clicks, 0);
  // Radios in the clock, skins and 24h groups keep their design states.
  EXPECT_TRUE(d.RadioButton_DateTime.Checked) << "another group";
  EXPECT_TRUE(d.RadioButton_RandomSkins.Checked) << "another group";
  EXPECT_TRUE(d.RadioButton_24h.Checked) << "another group";
  d.Set_Checked(d.CheckBox_ExitMouse, true);
  // Checking a box does not uncheck any radio.
  EXPECT_TRUE(d.RadioButton_Plasma.Checked) << "check boxes belong to no group";
}

TEST(Dialog_Controls_Behaviour, Lists_Hold_Their_Range_And_Run_No_Handler) {
  Dialog_Controls d;
  struct Case {
    const char* Name;
    int32_t Set, Expected;
  } cases[] = {{"inside", 41, 41}, {"none", -1, -1}, {"beyond the last item", 500, 98}, {"below the first", -7, 0}};
  for (const auto& c : cases) {
    d.Set_Item_Index(d.ComboBox_WatchSkins, c.Set);
    EXPECT_EQ(d.ComboBox_WatchSkins.ItemIndex, c.Expected) << c.Name;
  }
  // With Count 2 only items 0 and 1 exist, so checking item 2 is ignored.
  d.CheckListBox_10Textures.Count = 2;
  d.Set_Item_Checked(d.CheckListBox_10Textures, 1, true);
  d.Set_Item_Checked(d.CheckListBox_10Textures, 2, true);  // no such item
  EXPECT_TRUE(d.CheckListBox_10Textures.Checked[1]);
  EXPECT_FALSE(d.CheckListBox_10Textures.Checked[2]);
}

}  // namespace
