// Which song plays and how: the full-screen start for each stored music
// item, the song changer's order, failures that turn the music off for the
// run, the user's effects on a new song in their order, and the settings
// dialog's Sound page. The songs are small WAV files, each holding its own
// constant level, played through the engine's offline mix.
#include "glowsaver/sound/Sound_Music.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "glowsaver/dialog/Sound_Page_Unit.h"
#include "glowsaver/sound/Sound_DspEffects.h"
#include "glowsaver/sound/Sound_FX.h"
#include "platform/Platform_Display.h"
#include "platform/Sound_Engine.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"

#include <stdlib.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace {

// The custom song's samples are all 0.9, so Heard() reads 9 for it, a level no theme song (1 to 4)
// can give.
constexpr int Custom_Level = 9;  // the custom song's level, in tenths

// A 16-bit stereo PCM WAV file of the given samples (interleaved, -1 .. 1).
void Write_Wav(const std::string& path, const std::vector<float>& samples) {
  // Both lambdas emit the low byte first, as WAV's little-endian fields need; for example,
  // u32(44100) gives the bytes 0x44, 0xAC, 0, 0.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // Each 16-bit sample takes two bytes, so a level song of 2 * 4410 samples has 17640 data bytes.
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  // The RIFF size counts everything after its own field: 36 header bytes plus the data. The fields
  // are PCM format 1, two channels, 44100 Hz, 44100 * 4 bytes per second (two channels of two
  // bytes), a block of 4 bytes and 16 bits.
  std::string file = "RIFF" + u32(36 + data_bytes) + "WAVEfmt " + u32(16) + u16(1) + u16(2) + u32(44100) +
                     u32(44100 * 4) + u16(4) + u16(16) + "data" + u32(data_bytes);
  // The value goes through int16_t before uint16_t so that a negative sample keeps its
  // two's-complement bits; for example, -0.5 rounds to -16384 and is written as 0xC000.
  for (float v : samples) file += u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0f))));
  Write_All(path, file);
}

// What a 16-bit file gives back for `v`.
float Quantised(float v) { return static_cast<float>(std::lround(v * 32767.0f)) / 32768.0f; }

// A song of one constant level on both sides: its fingerprint.
void Write_Level_Song(const std::string& path, int tenths) {
  // There are 4410 frames, a tenth of a second at 44100 Hz, and every sample holds tenths / 10;
  // for example, level 3 is 0.3 on both sides.
  Write_Wav(path, std::vector<float>(2 * 4410, static_cast<float>(tenths) / 10.0f));
}

class Music : public ::testing::Test {
 protected:
  Scratch_Folder Folder;

  // The songs are written before the offline device opens. Sound_Available is set only once the
  // open has succeeded, so a failed open stops the test with the flag still as reset.
  void SetUp() override {
    Desktop_Use(std::make_unique<Null_Display>());
    Reset_All_Variables();
    Reset_Settings_Controls();
    All.Install_Folder = Folder.Path + "/";
    All.Plugins_Folder = All.Install_Folder + "Plugins/";
    std::filesystem::create_directories(All.Plugins_Folder);
    // Theme n holds level n, so the level Heard() reads names the theme that is playing.
    for (int n = 1; n <= 4; ++n) Write_Level_Song(Theme(n), n);
    Write_Level_Song(Custom(), Custom_Level);
    ASSERT_TRUE(Sound_Device_Open_Offline());
    All.Sound_Available = True32;
  }
  void TearDown() override {
    Sound_Device_Close();
    Reset_All_Variables();
    Reset_Settings_Controls();
  }

  // The theme files carry the .dmt extension, but their contents are the WAV data written above.
  std::string Theme(int n) const { return All.Plugins_Folder + "Song theme" + std::to_string(n) + ".dmt"; }
  std::string Custom() const { return Folder.Path + "/my song.wav"; }

  // The song now heard, by its level: 1..4 a theme song, 9 the custom song,
  // 0 silence.
  static int Heard() {
    // The buffer is interleaved stereo, so 512 frames need 1024 floats.
    std::vector<float> out(2 * 512);
    EXPECT_TRUE(Sound_Render(out.data(), 512));
    const float gain = static_cast<float>(Sound_Volume()) / 100.0f;
    // out[600] is the left sample of frame 300. Dividing by the master gain and multiplying by 10
    // gives back the song's tenths; for example, theme 3 at volume 50 renders 0.15, and 0.15 / 0.5
    // * 10 = 3. A volume of zero returns 0 instead of dividing by it.
    return gain > 0 ? static_cast<int>(std::lround(out[600] / gain * 10.0f)) : 0;
  }

  // A settings file of the full-screen run with the given form keys; read.
  void Read_Full_Screen_Settings(const std::string& form_keys) {
    // The form section always ends with the no-music box unchecked, so each case's keys decide
    // only the song and the volume.
    Write_All(All.Install_Folder + "Config.navigator",
              "[Adjustment_Form_Section]\r\n" + form_keys + "CheckBox_NoMusic / Cheked or Not=0\r\n");
    All.Run_Mode_Fullscreen = True32;
    Load_Config();
  }
};

TEST_F(Music, Each_Stored_Item_Starts_Its_Song_At_The_Stored_Volume) {
  struct Case {
    const char* Name;
    std::string Keys;
    int Heard;
    uint8_t Song_Number;
  };
  // Item 5 with no stored path still reports song number 5 but is heard as theme 4.
  const Case cases[] = {
      {"theme 1", "ComboBox_SelectMusic / ItemIndex=1\r\n", 1, 1},
      {"theme 2, no changer", "ComboBox_SelectMusic / ItemIndex=2\r\n", 2, 2},
      {"theme 4", "ComboBox_SelectMusic / ItemIndex=4\r\n", 4, 4},
      {"custom song", "ComboBox_SelectMusic / ItemIndex=5\r\nMemo_of_Songs / Custom Song Path=" + Custom() + "\r\n",
       Custom_Level, 5},
      {"custom item without a path: theme 4", "ComboBox_SelectMusic / ItemIndex=5\r\n", 4, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts as SetUp does. Release_Music(true) stops the previous song, and the device
    // stays open for this case's render.
    Release_Music(true);
    Reset_All_Variables();
    Reset_Settings_Controls();
    All.Install_Folder = Folder.Path + "/";
    All.Plugins_Folder = All.Install_Folder + "Plugins/";
    All.Sound_Available = True32;
    // A volume slider position of 30 is expected to give a device volume of 70, i.e. 100 − 30.
    Read_Full_Screen_Settings(c.Keys + "TrackBar_Volume / Position=30\r\n");
    Start_Fullscreen_Music(Settings_Controls().Launch.Memo_of_Songs_in_Full);
    EXPECT_EQ(Sound_Volume(), 70);
    EXPECT_EQ(Heard(), c.Heard);
    EXPECT_EQ(All.Current_Song_Number, c.Song_Number);
    EXPECT_EQ(All.No_Music, False32);
  }
}

TEST_F(Music, A_Random_Start_Leaves_The_Changer_At_2_And_The_Changer_Then_Plays_3_4_0_1) {
  // Item 0 picks the start at random from the five songs; the custom path makes the fifth one
  // real.
  Read_Full_Screen_Settings("ComboBox_SelectMusic / ItemIndex=0\r\nMemo_of_Songs / Custom Song Path=" + Custom() +
                            "\r\n");
  const auto& songs = Settings_Controls().Launch.Memo_of_Songs_in_Full;
  ASSERT_EQ(songs.size(), 5u);
  Start_Fullscreen_Music(songs);
  const int first = Heard();
  EXPECT_TRUE((first >= 1 && first <= 4) || first == Custom_Level) << first;
  // Whichever song the random start picked, the changer is left at number 2.
  EXPECT_EQ(All.Current_Song_Number, 2);
  std::vector<int> heard;
  for (int i = 0; i < 4; ++i) {
    // The changer moves on from 2, so it plays list entries 3, 4, 0 and 1. Entry k holds theme k +
    // 1 and entry 4 holds the custom song, which gives the levels 4, 9, 1, 2.
    Change_Song(songs);
    heard.push_back(Heard());
  }
  EXPECT_EQ(heard, (std::vector<int>{4, Custom_Level, 1, 2}));
  EXPECT_EQ(Sound_Volume(), 50) << "the changer keeps the volume of the start";
  // Only the bounds are checked, because the interval is drawn at random in that range.
  const int32_t interval = Song_Changer_Interval();
  EXPECT_GE(interval, 70000);
  EXPECT_LE(interval, 179999);
}

TEST_F(Music, A_Song_Neither_Loader_Takes_Turns_The_Music_Off_For_The_Run) {
  struct Case {
    const char* Name;
    std::function<std::string(const std::string& folder)> Make;
  };
  const Case cases[] = {
      {"missing custom song", [](const std::string& folder) { return folder + "/gone.ogg"; }},
      {"text file",
       [](const std::string& folder) {
         Write_All(folder + "/notes.dmt", "these are not samples\n");
         return folder + "/notes.dmt";
       }},
      {"empty file",
       [](const std::string& folder) {
         Write_All(folder + "/empty.dmt", "");
         return folder + "/empty.dmt";
       }},
  };
  // Each case turns the music back on first, because the previous case's failure switched it off.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    All.No_Music = False32;
    All.Sound_Available = True32;
    Play_Song(Theme(1));
    ASSERT_EQ(Heard(), 1);
    // A missing file, text and an empty file must each fail to load and switch off music, sound
    // and the channel together.
    Play_Song(c.Make(Folder.Path));
    EXPECT_EQ(All.No_Music, True32);
    EXPECT_EQ(All.Sound_Available, False32);
    EXPECT_EQ(All.Music_Channel, 0u);
    EXPECT_EQ(Heard(), 0);
    // Once sound is marked unavailable, Play_Song stays silent even for a theme that loaded
    // before.
    Play_Song(Theme(2));
    EXPECT_EQ(Heard(), 0) << "no later song plays";
  }
}

TEST_F(Music, A_Song_Fades_In_From_0_And_At_A_Change_The_Old_Song_Fades_Out_To_0) {
  Sound_Set_Volume(50);
  // At volume 50 each song is heard at half its decoded level: theme 1 at 0.5 * Quantised(0.1) and
  // theme 2 at 0.5 * Quantised(0.2).
  const float old_level = 0.5f * Quantised(0.1f), new_level = 0.5f * Quantised(0.2f);
  Play_Song(Theme(1));
  std::vector<float> start(2 * 1000);
  ASSERT_TRUE(Sound_Render(start.data(), 1000));
  EXPECT_EQ(start[0], 0.0f) << "the first frame";
  // Only left samples (even indices) are checked. Each must equal the level times the fade gain of
  // its frame, and must rise strictly while inside the fade.
  for (size_t i = 1; i < 1000; ++i) {
    if (i < Sound_Fade_Frames) {
      ASSERT_GT(start[2 * i], start[2 * i - 2]) << "rising through the fade, frame " << i;
    }
    ASSERT_NEAR(start[2 * i], old_level * Sound_Fade_In_Gain(i), 1e-7) << i;
  }
  // The change: what is heard is the old song falling to 0 (its last frame,
  // Sound_Fade_Frames - 1, at gain 0) plus the new one rising from 0.
  Play_Song(Theme(2));
  std::vector<float> change(2 * 1000);
  ASSERT_TRUE(Sound_Render(change.data(), 1000));
  for (size_t i = 0; i < 1000; ++i) {
    // The old song follows the fade curve in reverse: at frame i it has gain
    // Sound_Fade_In_Gain(Sound_Fade_Frames - 1 - i), and nothing after the fade.
    const float old_part = i < Sound_Fade_Frames ? old_level * Sound_Fade_In_Gain(Sound_Fade_Frames - 1 - i) : 0.0f;
    ASSERT_NEAR(change[2 * i], old_part + new_level * Sound_Fade_In_Gain(i), 1e-7) << "frame " << i;
  }
  EXPECT_EQ(Sound_Fade_In_Gain(0), 0.0f);
}

TEST(Sound_Startup, Opens_The_Output_Once_And_Fails_Silently_Without_A_Device) {
  Reset_All_Variables();
  // The dummy driver lets startup succeed on a machine without audio hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Sound_Startup();
  Finish_Sound_Startup();
  EXPECT_EQ(All.Sound_Available, True32);
  EXPECT_EQ(All.No_Music, False32);
  EXPECT_EQ(All.Float_Sample_Flag, 0x100u);
  // The device already open in this process.
  Sound_Startup();
  EXPECT_EQ(All.Sound_Available, False32);
  EXPECT_EQ(All.No_Music, True32);
  Release_Music(false);
  EXPECT_FALSE(Sound_Device_Started());

  Reset_All_Variables();
  // An unknown driver makes startup fail, and the flags then show no sound.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Sound_Startup();
  Finish_Sound_Startup();
  EXPECT_EQ(All.Sound_Available, False32);
  EXPECT_EQ(All.No_Music, True32);
  Release_Music(false);  // nothing to release: nothing happens
  // The variable is removed so that later tests get the default driver.
  unsetenv("SDL_AUDIODRIVER");
  Reset_All_Variables();
}

TEST_F(Music, The_End_Of_A_Run_Resets_The_Volume_Unless_The_Dialog_Started_It) {
  for (const bool from_dialog : {true, false}) {
    SCOPED_TRACE(from_dialog ? "started from the dialog" : "started by itself");
    // Release_Music(false) closes the device at the end of each pass, so the next pass has to open
    // it again.
    if (!Sound_Device_Started()) {
      ASSERT_TRUE(Sound_Device_Open_Offline());
    }
    All.Sound_Available = True32;
    All.Fullscreen_From_Settings = To_Bool32(from_dialog);
    Play_Song(Theme(1));
    Sound_Set_Volume(70);
    Release_Music(false);
    EXPECT_FALSE(Sound_Device_Started());
    EXPECT_EQ(All.Music_Channel, 0u);
    // Release_Music(false) leaves the volume at 70 when the dialog started the run; otherwise it
    // puts it back to 100.
    EXPECT_EQ(Sound_Volume(), from_dialog ? 70 : 100);
  }
}

// ---- the effects on a new song --------------------------------------------------------

class Music_Effects : public Music {
 protected:
  static constexpr size_t Frames = 8000;
  std::vector<float> Input;

  void SetUp() override {
    Music::SetUp();
    // Two sides that differ, so a crossing shows.
    for (size_t i = 0; i < Frames; ++i) {
      // The two sides use different waves (sine at 0.4 and cosine at 0.3), so an effect that mixes
      // or swaps the channels shows up. Each value is quantised so that it equals what the decoder
      // gives back.
      Input.push_back(Quantised(0.4f * std::sin(0.05f * static_cast<float>(i))));
      Input.push_back(Quantised(0.3f * std::cos(0.031f * static_cast<float>(i))));
    }
    // This overwrites the level song that Music::SetUp wrote as theme 1.
    Write_Wav(Theme(1), Input);
  }

  std::vector<float> Render(size_t frames) {
    std::vector<float> out(2 * frames);
    EXPECT_TRUE(Sound_Render(out.data(), frames));
    return out;
  }
  // The song as its effects receive it: its first frames faded in.
  std::vector<float> Faded_In_Input() const {
    std::vector<float> faded = Input;
    // i / 2 turns an interleaved index into a frame number, so both sides of a frame get the same
    // fade gain.
    for (size_t i = 0; i < faded.size(); ++i) faded[i] *= Sound_Fade_In_Gain(i / 2);
    return faded;
  }
};

TEST_F(Music_Effects, The_Stored_Effects_Run_Rotate_Then_Echo_Then_Flanger_On_A_New_Song) {
  // The expected output runs the same effect functions on the faded-in song in the order rotate,
  // echo, flanger. The heard output is then compared after the volume-50 scale of 0.5.
  All.DSP_Rotate_On = All.DSP_Echo_On = All.DSP_Flanger_On = True32;
  // Index 1 selects theme 1, which now holds Input.
  All.Music_Select_Index = 1;
  All.Volume_Level = 50;
  Start_Fullscreen_Music(Settings_Controls().Launch.Memo_of_Songs_in_Full);
  const auto heard = Render(Frames);

  std::vector<float> expected = Faded_In_Input();
  Rotate_State rotate;
  Echo_State echo;
  Flanger_State flanger;
  Reset_Rotate(rotate);
  Reset_Echo(echo);
  Reset_Flanger(flanger);
  Rotate_Frames(rotate, expected.data(), Frames);
  Echo_Frames_In_Place(echo, expected.data(), Frames);
  Flanger_Frames_In_Place(flanger, expected.data(), Frames);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(heard[i], 0.5f * expected[i], 1e-6f) << "sample " << i;
}

TEST_F(Music_Effects, Attaching_Again_Replaces_The_Running_Instance) {
  All.Music_Select_Index = 1;
  // A volume level of 0 gives a device volume of 100, so the heard output is compared without any
  // scaling.
  All.Volume_Level = 0;
  Start_Fullscreen_Music(Settings_Controls().Launch.Memo_of_Songs_in_Full);
  Attach_DSP(DSP_Effect::Rotate);
  const Sound_Handle first = DSP_Handle(DSP_Effect::Rotate);
  Attach_DSP(DSP_Effect::Rotate);
  EXPECT_NE(DSP_Handle(DSP_Effect::Rotate), first);
  // Removing the first handle fails, which shows the second Attach_DSP removed the instance it
  // replaced.
  EXPECT_FALSE(Sound_Remove_DSP(All.Music_Channel, first)) << "the first instance is gone";
  const auto heard = Render(Frames);
  std::vector<float> expected = Faded_In_Input();
  Rotate_State rotate;
  Reset_Rotate(rotate);
  Rotate_Frames(rotate, expected.data(), Frames);
  for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(heard[i], expected[i], 1e-6f) << "sample " << i;

  // Detached, the song is heard as it is; detaching again does nothing.
  Detach_DSP(DSP_Effect::Rotate);
  Detach_DSP(DSP_Effect::Rotate);
  // The 8000 frames rendered before cover the whole song, so these frames are its start again; no
  // fade applies because this is not a new song.
  const auto after = Render(100);  // the song has looped back to its start
  for (size_t i = 0; i < after.size(); ++i) ASSERT_NEAR(after[i], Input[i], 1e-6f);
}

// ---- the dialog's Sound page -------------------------------------------------------------

class Sound_Page : public Music {
 protected:
  Dialog_Controls& D = Settings_Controls().Adjustment;
  // Browsed counts the times the file dialog opens; a Browse_Answer of nullopt stands for a
  // cancelled dialog.
  int Browsed = 0;
  std::optional<std::string> Browse_Answer;

  void SetUp() override {
    Music::SetUp();
    All.Run_Mode_Settings = True32;
    Install_Sound_Page_Handlers(D);
    // This hook is set after Install_Sound_Page_Handlers, so the test's stub is the one the page
    // calls.
    D.Open_Music_File = [this] {
      ++Browsed;
      return Browse_Answer;
    };
  }
  void Know_Custom_Song() {
    // The memo has to be long enough for Custom_Song_Line before the custom path can be written
    // into it.
    D.Memo_of_Songs_in_Adj.resize(Custom_Song_Line + 1);
    D.Memo_of_Songs_in_Adj[Custom_Song_Line] = Custom();
  }
  // Choose stops the current song, then fires the change handler the way a user's pick would. It
  // returns the level heard, or 0 when no channel was opened.
  int Choose(int32_t item) {
    Release_Music(true);
    D.Set_Item_Index(D.ComboBox_SelectMusic, item);
    ComboBox_SelectMusicChange(D);
    return All.Music_Channel != 0 ? Heard() : 0;
  }
};

TEST_F(Sound_Page, Without_Autoplay_Only_The_Custom_Items_Play) {
  D.CheckBox_Autoplay.Checked = false;
  // With autoplay off and no custom song, no item from 0 to 5 plays anything.
  for (int32_t item = 0; item <= 5; ++item) EXPECT_EQ(Choose(item), 0) << "item " << item << ", no custom song";
  EXPECT_EQ(Browsed, 0);
  EXPECT_EQ(Choose(6), 0);
  EXPECT_EQ(Browsed, 1) << "Browse File... opens the file dialog all the same";

  Know_Custom_Song();
  // Once a custom song is known, items 3 and 4 play themes 3 and 4 and item 5 plays the custom
  // song; items 0 to 2 stay silent.
  const int expected[] = {0, 0, 0, 3, 4, Custom_Level};
  for (int32_t item = 0; item <= 5; ++item) EXPECT_EQ(Choose(item), expected[item]) << "item " << item;
}

TEST_F(Sound_Page, Browse_Plays_The_Chosen_File_And_A_Cancel_Plays_Nothing) {
  Play_Song(Theme(2));
  Browse_Answer = std::nullopt;
  D.Set_Item_Index(D.ComboBox_SelectMusic, 6);
  ComboBox_SelectMusicChange(D);
  EXPECT_EQ(Browsed, 1);
  EXPECT_EQ(D.ComboBox_SelectMusic.ItemIndex, 6);
  // A cancelled browse leaves the list at four lines and the current song playing.
  EXPECT_EQ(D.Memo_of_Songs_in_Adj.size(), 4u);
  EXPECT_EQ(Heard(), 2) << "the song goes on";

  Browse_Answer = Custom();
  EXPECT_EQ(Choose(6), Custom_Level);
  // A chosen file moves the selection to item 5, whose caption becomes the file name.
  EXPECT_EQ(D.ComboBox_SelectMusic.ItemIndex, 5);
  EXPECT_EQ(D.ComboBox_SelectMusic.Items[5], "my song.wav");
  EXPECT_EQ(D.Memo_of_Songs_in_Adj.at(Custom_Song_Line), Custom());
}

TEST_F(Sound_Page, A_Cancelled_Browse_Is_Never_Stored_Apply_Keeps_The_Choice_Before_It) {
  Choose(3);
  Browse_Answer = std::nullopt;
  Choose(6);
  ASSERT_EQ(D.ComboBox_SelectMusic.ItemIndex, 6);
  ASSERT_TRUE(Save_Config_Anew());
  // The saved index is 3, the choice before the cancelled browse; the 6 the combo box still shows
  // is not stored.
  EXPECT_NE(Read_All(Config_File_Path()).find("ComboBox_SelectMusic / ItemIndex=3\r\n"), std::string::npos);
}

TEST_F(Sound_Page, A_Sound_Failure_Shows_The_Stored_Choices_Not_Disable_All_Music) {
  // The settings file holds music on with its own levels; this machine's
  // sound start-up failed, which turned music off for the run.
  All.No_Music = True32;
  All.No_Music_Chosen = False32;
  All.Reverb_Level = 7;
  All.Volume_Level = 61;
  All.Equalizer3_Level = 33;
  All.DSP_Echo_On = True32;
  All.Music_Select_Index = 3;
  Load_Sound_Controls(D);
  // The box follows No_Music_Chosen, not No_Music, which start-up failure set.
  EXPECT_FALSE(D.CheckBox_NoMusic.Checked) << "what the user chose, not what the machine could do";
  EXPECT_EQ(D.TrackBar_Reverb.Position, 7);
  EXPECT_EQ(D.TrackBar_Volume.Position, 61);
  EXPECT_EQ(D.TrackBar_Equalizer3.Position, 33);
  EXPECT_TRUE(D.CheckBox_Echo.Checked);
  EXPECT_EQ(D.ComboBox_SelectMusic.ItemIndex, 3);
  EXPECT_EQ(All.Music_Channel, 0u) << "nothing plays";
}

TEST_F(Sound_Page, Load_Sound_Controls_Starts_The_Chosen_Song_With_The_Page_Settings) {
  All.Music_Select_Index = 3;
  All.Volume_Level = 20;
  All.Equalizer1_Level = 0;
  All.Equalizer3_Level = 40;
  All.Reverb_Level = 10;
  Load_Sound_Controls(D);
  EXPECT_NE(All.Music_Channel, 0u);
  EXPECT_TRUE(Sound_Is_Playing(All.Music_Channel));
  // The device volume is 100 − 20. The equalizer checks fit gain = 20 − position: position 0 gives
  // 20 and position 40 gives −20.
  EXPECT_EQ(Sound_Volume(), 80);
  EXPECT_EQ(D.glProgressBar_Volume.Percent, 81);
  EXPECT_EQ(D.Label_Volume_Level.Caption, "80");
  EXPECT_EQ(D.Label_Equalizer1_Level.Caption, "40");
  EXPECT_EQ(D.Label_Equalizer2_Level.Caption, "200");
  EXPECT_EQ(D.Label_Equalizer3_Level.Caption, "0");
  EXPECT_EQ(D.Label_Reverb_Level.Caption, " 10 ");
  Sound_Equalizer_Params band;
  ASSERT_TRUE(Sound_Get_Equalizer(Sound_FX().FX_Handles[0], band));
  EXPECT_EQ(band.Gain, 20.0f);
  EXPECT_EQ(band.Center, 125.0f);
  EXPECT_EQ(band.Bandwidth, 18.0f);
  ASSERT_TRUE(Sound_Get_Equalizer(Sound_FX().FX_Handles[2], band));
  EXPECT_EQ(band.Gain, -20.0f);
  Sound_Reverb_Params reverb;
  ASSERT_TRUE(Sound_Get_Reverb(Sound_FX().FX_Handles[3], reverb));
  EXPECT_EQ(reverb.Reverb_Mix, -12.0f);
  EXPECT_EQ(reverb.Reverb_Time, 1200.0f);
  EXPECT_FLOAT_EQ(reverb.High_Freq_RT_Ratio, 0.1f);

  // The restore labels put the sliders back and apply them.
  Label_Equalizer_Click(D);
  Label_Reverb_Click(D);
  Label_Volume_Click(D);
  ASSERT_TRUE(Sound_Get_Equalizer(Sound_FX().FX_Handles[0], band));
  EXPECT_EQ(band.Gain, 0.0f);
  ASSERT_TRUE(Sound_Get_Reverb(Sound_FX().FX_Handles[3], reverb));
  EXPECT_EQ(reverb.Reverb_Mix, -96.0f);
  EXPECT_EQ(Sound_Volume(), 50);
}

TEST_F(Sound_Page, Disable_All_Music_Swaps_The_Groups_For_The_Pictures_And_Stops_Autoplay) {
  All.No_Music = All.No_Music_Chosen = True32;
  Load_Sound_Controls(D);
  EXPECT_TRUE(D.CheckBox_NoMusic.Checked);
  // Checking no-music unchecks autoplay and disables it. It also hides all four groups and shows
  // the pictures in their place.
  EXPECT_FALSE(D.CheckBox_Autoplay.Checked);
  EXPECT_FALSE(D.CheckBox_Autoplay.Enabled);
  EXPECT_FALSE(D.glGroupBox_MusicSelect.Visible || D.glGroupBox_DSP.Visible || D.glGroupBox_FX.Visible ||
               D.glGroupBox_Volume.Visible);
  for (const auto& picture : D.Image_Music) EXPECT_TRUE(picture.Visible);
  EXPECT_EQ(All.Music_Channel, 0u);

  // Unchecking enables autoplay again and swaps the groups back. All.No_Music does not change,
  // because only the saved settings carry the box to it.
  D.Set_Checked(D.CheckBox_NoMusic, false);
  EXPECT_TRUE(D.CheckBox_Autoplay.Enabled);
  EXPECT_TRUE(D.glGroupBox_MusicSelect.Visible && D.glGroupBox_DSP.Visible && D.glGroupBox_FX.Visible &&
              D.glGroupBox_Volume.Visible);
  for (const auto& picture : D.Image_Music) EXPECT_FALSE(picture.Visible);
  EXPECT_EQ(All.No_Music, True32) << "the box reaches the value only through the settings file";
}

}  // namespace
