// The settings dialog's handlers on its control records: Apply and Restore,
// the Main and Control pages' enabling rules, the skin page's select-all
// rules, the random-skins changer and the custom JPEG flow with its
// conversion.
#include "glowsaver/dialog/Dialog_Actions_Unit.h"
#include "glowsaver/dialog/Main_Page_Unit.h"
#include "glowsaver/dialog/Skin_Page_Unit.h"
#include "glowsaver/dialog/Sound_Page_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Settings_Dialog_Link.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "platform/Bmp_File.h"
#include "platform/Ini_File.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Display.h"
#include "platform/Sound_Engine.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include "Show_Fixture.h"
#include "Unit_Test_Support.h"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

// A JPEG file of w x h pixels of a plain grey (flags: TJFLAG_PROGRESSIVE).
std::string Jpeg_Of(int w, int h, int flags = 0) {
  // The byte count is computed in size_t. Every byte is 128, so all three channels carry the same
  // flat grey.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 128);
  // Each call builds and destroys its own compressor, so calls share no TurboJPEG state.
  tjhandle coder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // A pitch of 0 lets TurboJPEG take each row as w times three bytes. Subsampling 4:2:0 and
  // quality 80 are fixed, and only the flags vary by caller.
  tjCompress2(coder, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 80, flags);
  // The compressed bytes are copied into the string before tjFree releases the library's buffer,
  // so the returned file outlives it.
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(coder);
  return bytes;
}

// A JPEG file of w x h pixels full of detail (a noise over two gradients),
// so any change in how it is decoded shows in its pixels.
std::string Detailed_Jpeg_Of(int w, int h, int subsampling, int flags) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  // The fixed seed makes every picture of a given size and subsampling come out with the same
  // bytes on each run.
  uint32_t noise = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
      // The state is advanced once per pixel by a multiply and an add that wrap modulo 2^32, so
      // neighbouring pixels get different noise.
      noise = noise * 1664525u + 1013904223u;
      // Red rises from 0 toward 200 across the width, plus the state's top six bits (0 to 63). The
      // uint8_t cast wraps any sum above 255; for example 199 + 63 = 262 becomes 6.
      p[0] = static_cast<uint8_t>(x * 200 / w + (noise >> 26));
      // Green rises the same way down the height, plus six bits taken from bit 20 up, so red and
      // green get different noise.
      p[1] = static_cast<uint8_t>(y * 200 / h + ((noise >> 20) & 63));
      // Blue alternates between 0 and 150 over cells 4 pixels wide and 3 high, plus six more noise
      // bits. The resulting hard edges show when a picture is decoded at another scale.
      p[2] = static_cast<uint8_t>(((x / 4 + y / 3) % 2) * 150 + ((noise >> 14) & 63));
    }
  tjhandle coder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Unlike Jpeg_Of, the caller picks the subsampling, and quality is 90.
  tjCompress2(coder, rgb.data(), w, 0, h, TJPF_RGB, &out, &size, subsampling, 90, flags);
  std::string bytes(reinterpret_cast<char*>(out), size);
  tjFree(out);
  tjDestroy(coder);
  return bytes;
}

// Each test gets a scratch install folder and the shared control record, with the Main, Skin and
// Sound handlers installed. The messages the dialog would show are collected, and each save the
// dialog starts on its own is counted.
class Dialog : public ::testing::Test {
 protected:
  // Holds the install folder, the pictures folder and the Custom/ folder, so whatever a conversion
  // leaves beside Custom/ lands here too.
  Scratch_Folder Folder;
  // D is a reference to the one shared record, not a copy. SetUp and TearDown reset it so tests do
  // not see each other's checks and positions.
  Dialog_Controls& D = Settings_Controls().Adjustment;
  // Each text the dialog would show, in order. Tests compare the whole vector, so one extra
  // message fails them.
  std::vector<std::string> Messages;
  // Counts only the calls made through D.Run_Apply. Tests that call Apply_Settings themselves do
  // not raise it.
  int Applies = 0;

  void SetUp() override {
    // SDL's dummy audio driver lets a sound device open without hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The display is set before the variables are reset. TearDown clears it last, in the opposite
    // order.
    Desktop_Use(std::make_unique<Null_Display>());
    Reset_All_Variables();
    Reset_Settings_Controls();
    // Handlers see a settings run, as they would in the real dialog.
    All.Run_Mode_Settings = True32;
    All.No_Music = All.No_Music_Chosen = True32;  // no sound engine in these tests
    // The trailing slash matters: Custom_Folder is built from this by concatenation, and tests
    // append names such as texx_01.bmp straight onto it.
    All.Install_Folder = Folder.Path + "/";
    All.Custom_Folder = All.Install_Folder + "Custom/";
    // The handlers go onto the freshly reset record, so the Set_Checked and Set_Position calls
    // below reach them.
    Install_Main_Page_Handlers(D);
    Install_Skin_Page_Handlers(D);
    Install_Sound_Page_Handlers(D);
    // No window appears; each text is kept so the test can compare it.
    D.Show_Message = [this](const std::string& text) { Messages.push_back(text); };
    // The real Apply_Settings still runs, so flows that save by themselves write the settings
    // file. Its result is passed back, so a refused save reaches the flow that asked for it.
    D.Run_Apply = [this] {
      ++Applies;
      return Apply_Settings(D, false, "", 0);
    };
    // By default the tests act on a shown dialog. Tests of what happens before showing set this to
    // false.
    D.Dialog_Visible = true;
  }
  void TearDown() override {
    // The sound device is closed before the variables are reset, then the desktop is cleared last.
    Sound_Device_Close();
    Reset_All_Variables();
    Reset_Settings_Controls();
    Desktop_Use(nullptr);
  }
  // The pictures folder sits inside the scratch folder, beside Custom/.
  std::string Source() const { return Folder.Path + "/pictures/"; }
  void Put_Picture(const std::string& name, int w, int h) {
    std::filesystem::create_directories(Source());
    // Each picture is a plain grey JPEG of the given size.
    Write_All(Source() + name, Jpeg_Of(w, h));
  }
  // The whole settings file is returned as bytes, so tests can compare it before and after byte
  // for byte.
  std::string Config() const { return Read_All(Config_File_Path()); }
  // The custom JPEG flow from its start (custom mode left first, when on),
  // with a folder of its own holding `files` (name, bytes).
  void Choose_Folder(const std::vector<std::pair<std::string, std::string>>& files) {
    // Old pictures are removed first, so each call sees only its own files.
    std::filesystem::remove_all(Source());
    std::filesystem::create_directories(Source());
    for (const auto& [name, bytes] : files) Write_All(Source() + name, bytes);
    // Unchecking and then checking makes the box's handler see a real change even when the box is
    // already on, so the notice comes up each time.
    D.Set_Checked(D.CheckBox_Use_Custom_JPEG, false);
    D.Set_Checked(D.CheckBox_Use_Custom_JPEG, true);
    // The notice is accepted before the folder is chosen, the same order a user follows. After a
    // successful conversion the select click saves through Run_Apply.
    Notice_Accept_Click(D);
    BitBtn_SelectClick(D, Source());
  }
  // The names in a folder, sorted.
  static std::vector<std::string> Names_In(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overloads make a missing folder give an empty list instead of throwing. A
    // read error midway stops the loop.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      names.push_back(it->path().filename().string());
    // Sorting removes any dependence on directory order, so whole vectors can be compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  // What a conversion made beside the custom folder and left there.
  std::vector<std::string> Conversion_Leftovers() const {
    std::vector<std::string> left;
    for (const std::string& name : Names_In(Folder.Path))
      if (name.rfind("Custom.", 0) == 0) left.push_back(name);
    return left;
  }
};

TEST_F(Dialog, Apply_Writes_Once_And_Is_Disabled_Until_A_Control_Is_Entered) {
  // Both buttons are enabled first, so finding Apply disabled afterwards is Apply's own doing.
  Enable_Apply_And_Restore(D);
  ASSERT_TRUE(Apply_Settings(D, false, "", 0));
  EXPECT_FALSE(D.Apply_BitBtn.Enabled) << "a second Apply without a change is not offered";
  // The section header in the file shows the write took place.
  EXPECT_NE(Config().find("[Adjustment_Form_Section]"), std::string::npos);
  glLabel_Darken_Click(D);  // disabled while the desktop's gamma is used: nothing
  EXPECT_FALSE(D.Apply_BitBtn.Enabled);
  // With the desktop's gamma off, the darken label acts. One click leaves the trackbar at 150, and
  // the caption ends in a space.
  D.Set_Checked(D.CheckBox_Default_Gamma, false);
  glLabel_Darken_Click(D);
  EXPECT_EQ(D.TrackBar_Gamma.Position, 150);
  EXPECT_EQ(D.glLabel_Gamma.Caption, "150 ");
  // Any entered control re-enables both Apply and Restore.
  EXPECT_TRUE(D.Apply_BitBtn.Enabled && D.Restore_BitBtn.Enabled);
}

TEST_F(Dialog, A_Refused_Write_Leaves_The_File_Whole_And_Apply_Enabled) {
  // The file is prepared with one CR LF key, so a partial rewrite would show in the byte
  // comparison.
  Write_All(Config_File_Path(), "[Adjustment_Form_Section]\r\nCheckBox_ExitMouse / Cheked or Not=1\r\n");
  // Only read permission is left, so writing the file is refused.
  std::filesystem::permissions(Config_File_Path(), std::filesystem::perms::owner_read);
  // The bytes are taken before Apply, so the later comparison proves nothing at all reached the
  // file.
  const std::string before = Config();
  Enable_Apply_And_Restore(D);
  // A refused write makes Apply_Settings return false.
  EXPECT_FALSE(Apply_Settings(D, false, "", 0));
  EXPECT_EQ(Config(), before);
  EXPECT_TRUE(D.Apply_BitBtn.Enabled) << "the user can try again";
}

TEST_F(Dialog, Restore_Erases_Both_Sections_And_Shows_Every_Reader_Default) {
  // Three controls are moved away from their defaults so Restore has something to undo.
  D.Set_Position(D.TrackBar_SkinChanger, 200);
  D.Set_Checked(D.CheckBox_ExitMouse, true);
  D.Set_Checked(D.RadioButton_WRAP, true);
  ASSERT_TRUE(Apply_Settings(D, false, "", 0));
  // An unrelated section is appended to show that Restore erases only its own two sections.
  Write_All(Config_File_Path(), Config() + "[Other]\r\nKept=1\r\n");
  Restore_Defaults(D);
  const Ini_File ini(Config_File_Path());
  EXPECT_FALSE(ini.Section_Exists("Adjustment_Form_Section"));
  // The second section's name is checked exactly as the code spells it.
  EXPECT_FALSE(ini.Section_Exists("Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section"));
  EXPECT_TRUE(ini.Key_Exists("Other", "Kept"));
  EXPECT_EQ(D.TrackBar_SkinChanger.Position, 30) << "the reader's default, not the design value 9";
  EXPECT_EQ(D.TrackBar_TunVelo.Position, 25);
  EXPECT_FALSE(D.CheckBox_ExitMouse.Checked);
  // After Restore, MIX is the checked radio again and WRAP is cleared.
  EXPECT_TRUE(D.RadioButton_MIX.Checked);
  EXPECT_FALSE(D.RadioButton_WRAP.Checked);
  // Nothing is pending after Restore, so both buttons are disabled.
  EXPECT_FALSE(D.Apply_BitBtn.Enabled || D.Restore_BitBtn.Enabled);
}

TEST_F(Dialog, Control_Page_Enabling_Follows_The_Boxes) {
  // Turning random velocity off enables the manual velocity trackbar and its two labels.
  D.Set_Checked(D.CheckBox_RandomVelo, false);
  EXPECT_TRUE(D.TrackBar_TunVelo.Enabled && D.Label_TunVelo.Enabled && D.Label_Flight_Intwards.Enabled);
  // The position is divided by 100 for the preview: -20 gives -0.2. The caption shows the raw
  // position.
  D.Set_Position(D.TrackBar_TunVelo, -20);
  EXPECT_FLOAT_EQ(All.Tunnel_Velocity, -0.2f) << "the preview follows at once";
  EXPECT_EQ(D.Label_TunVelo.Caption, "Tunnel velocity [-20]");

  // The cycle radio is checked first, so turning the presets cycle off has a choice to move.
  D.Set_Checked(D.RadioButton_CycleSkin, true);
  // Without the presets cycle, one skin per cycle cannot hold. The check moves to random skins and
  // the cycle radio is disabled.
  D.Set_Checked(D.CheckBox_UsePresetsCycle, false);
  EXPECT_TRUE(D.RadioButton_RandomSkins.Checked) << "one skin per cycle needs the cycle";
  EXPECT_FALSE(D.RadioButton_CycleSkin.Enabled);
  EXPECT_TRUE(D.TrackBar_PresetsChanger.Enabled && D.Label_PresetsChanger.Enabled);
  // Only the skins-changing radio enables the changer trackbar, whose caption shows seconds: 45
  // gives "[45 sec]".
  D.Set_Checked(D.RadioButton_SkinsChanging, true);
  EXPECT_TRUE(D.TrackBar_SkinChanger.Enabled);
  D.Set_Position(D.TrackBar_SkinChanger, 45);
  EXPECT_EQ(D.Label_SkinChanger.Caption, "[45 sec]");
  // Choosing one skin disables the changer again.
  D.Set_Checked(D.RadioButton_OneSkin, true);
  EXPECT_FALSE(D.TrackBar_SkinChanger.Enabled);
}

TEST_F(Dialog, Select_All_Rules) {
  // Three packs are installed, and the found flag is set, so Fill_Pack_List lists them.
  All.Skin_Packs_Installed = 3;
  All.Skin_Packs_Found = True32;
  All.Installed_Pack_Files[0] = "Ember Reef 3D.dtexx";
  All.Installed_Pack_Files[1] = "Moss Nebula 3D.dtexx";
  All.Installed_Pack_Files[2] = "Frostwheel Spiral 3D.dtexx";
  Fill_Pack_List(D);
  // Each file name loses " 3D.dtexx" and gains " Textures", so "Ember Reef 3D.dtexx" becomes
  // "Ember Reef Textures". The list keeps the installed order.
  ASSERT_EQ(D.Pack_List_Items,
            (std::vector<std::string>{"Ember Reef Textures", "Moss Nebula Textures", "Frostwheel Spiral Textures"}));
  // The count comes from the three installed packs, and \r breaks the caption into two lines.
  EXPECT_EQ(D.No_Add_texx_BitBtn.Caption,
            "3 additional skinpacks Available now!\rTo get more textures - click this button");

  // Checking select-all checks every pack, and the label counts the checked items: 3.
  D.Set_Checked(D.CheckBox_SelectALL, true);
  EXPECT_EQ(D.Label1.Caption, "Please check your textures : [ 3 ] items");
  // Unchecking one pack unchecks select-all, and the other packs stay.
  D.Set_Item_Checked(D.CheckListBox_10Textures, 1, false);
  CheckListBox_10TexturesClickCheck(D);
  // One item unchecked unchecks select-all but leaves items 0 and 2, and the count drops to 2.
  EXPECT_FALSE(D.CheckBox_SelectALL.Checked);
  EXPECT_TRUE(D.CheckListBox_10Textures.Checked[0] && D.CheckListBox_10Textures.Checked[2]);
  EXPECT_EQ(D.Label1.Caption, "Please check your textures : [ 2 ] items");
  // Checking it again completes the list and checks select-all.
  D.Set_Item_Checked(D.CheckListBox_10Textures, 1, true);
  // With all three checked again, select-all comes back on.
  CheckListBox_10TexturesClickCheck(D);
  EXPECT_TRUE(D.CheckBox_SelectALL.Checked);
  // Unchecking select-all itself clears the list.
  D.Set_Checked(D.CheckBox_SelectALL, false);
  EXPECT_FALSE(D.CheckListBox_10Textures.Checked[0] || D.CheckListBox_10Textures.Checked[1] ||
               D.CheckListBox_10Textures.Checked[2]);
}

// What the settings file sets before the dialog shows, and the dialog's
// finish of its layout after the processing text: "Stop Effects now!" is
// there and can be pressed exactly while special effects are on, and
// "Lite (15)" goes when the stored skins maximum is below 17.
TEST_F(Dialog, Stored_Settings_Show_Stop_Effects_And_Lite_As_The_Values_Say) {
  struct Case {
    const char* Name;
    const char* Keys;
    bool Stop_Effects;
    bool Lite;
  };
  // Each case writes only the given keys under the section header. An empty string leaves just the
  // header, so the reader's defaults apply.
  const Case cases[] = {
      {"no section: the reader's defaults", "", true, true},
      {"special effects off", "CheckBox_UseSpecialEffects / Cheked or Not=0\r\n", false, true},
      {"special effects on", "CheckBox_UseSpecialEffects / Cheked or Not=1\r\n", true, true},
      {"a maximum of 16 custom skins", "TrackBar_Skins_Quanto / MAX=16\r\nTrackBar_Skins_Quanto / Position=9\r\n", true,
       false},
      {"a maximum of 17 custom skins", "TrackBar_Skins_Quanto / MAX=17\r\n", true, true},
  };
  // Each case starts from a reset record with its handlers reinstalled. The file is loaded before
  // the layout is finished, so the layout reads the loaded values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Reset_Settings_Controls();
    Install_Main_Page_Handlers(D);
    Install_Skin_Page_Handlers(D);
    // The keys are written after the header with CR LF ends, as the settings file uses.
    Write_All(Config_File_Path(), std::string("[Adjustment_Form_Section]\r\n") + c.Keys);
    Load_Config();
    Finish_Dialog_Layout(D);
    // The Stop Effects button's visible and enabled states both follow the special effects check.
    EXPECT_EQ(D.BitBtn_StopEffects.Visible, c.Stop_Effects);
    EXPECT_EQ(D.BitBtn_StopEffects.Enabled, c.Stop_Effects);
    // Lite shows only for a stored maximum of 17 or more: 16 hides it and 17 keeps it.
    EXPECT_EQ(D.Label_Lite.Visible, c.Lite);
    // The All caption is computed from whatever maximum the file set.
    EXPECT_EQ(D.Label_All.Caption, Label_All_Caption(D.TrackBar_Skins_Quanto.Max));
  }
  // The user turns the effects on, then stops them with the button.
  D.Dialog_Visible = true;
  // The effects are switched off first, so switching them on is a change the handler sees.
  D.Set_Checked(D.CheckBox_UseSpecialEffects, false);
  EXPECT_FALSE(D.BitBtn_StopEffects.Visible || D.BitBtn_StopEffects.Enabled);
  D.Set_Checked(D.CheckBox_UseSpecialEffects, true);
  EXPECT_TRUE(D.BitBtn_StopEffects.Visible && D.BitBtn_StopEffects.Enabled);
  // The stop button unchecks special effects and hides and disables itself.
  BitBtn_StopEffectsClick(D);
  EXPECT_FALSE(D.CheckBox_UseSpecialEffects.Checked);
  EXPECT_FALSE(D.BitBtn_StopEffects.Visible || D.BitBtn_StopEffects.Enabled);
}

// The stored pack checks reach the list only when it was filled first (the
// launch form fills it right after the Plugins scan), and Apply keeps them.
TEST_F(Dialog, Stored_Pack_Checks_Survive_Open_And_Apply) {
  // Installed and Count are both set to 2, as the Plugins scan leaves them.
  All.Skin_Packs_Installed = All.Skin_Packs_Count = 2;  // as the Plugins scan leaves them
  All.Skin_Packs_Found = True32;
  All.Installed_Pack_Files[0] = "Ember Reef 3D.dtexx";
  All.Installed_Pack_Files[1] = "Frostwheel Spiral 3D.dtexx";
  // Ordinal 1 marks the second item, index 1, as checked. The first stays unchecked.
  const std::string key = "CheckListBox_10Textures / This Checked Items [ 1 ] ordinal number=1\r\n";
  Write_All(Config_File_Path(), "[Adjustment_Form_Section]\r\n" + key);
  // The dialog is not shown while the settings load.
  D.Dialog_Visible = false;
  // The list is filled before the load, so the stored check has an item to land on.
  Fill_Pack_List(D);
  Load_Config();
  EXPECT_FALSE(D.CheckListBox_10Textures.Checked[0]);
  EXPECT_TRUE(D.CheckListBox_10Textures.Checked[1]);
  ASSERT_TRUE(Apply_Settings(D, false, "", 0));
  // Apply writes the same key line back, so the check survives a round trip.
  EXPECT_NE(Config().find(key), std::string::npos) << Config();
}

// The settings run's message hook: what ends the run closes the dialog.
TEST_F(Dialog, The_Message_Hook_Closes_On_Esc_Destroy_Close_And_Quit_Only) {
  struct Case {
    const char* Name;
    Window_Message Message;
    bool Closes;
  };
  // Only Esc pressed, a destroy, a close and a quit end the run. Esc let go, other keys, timer
  // ticks and mouse moves do not.
  const Case cases[] = {
      {"Esc pressed", {1, WM_KEYDOWN, 27, 0}, true},
      {"Esc let go", {1, WM_KEYUP, 27, 0}, false},
      {"another key", {1, WM_KEYDOWN, 'A', 0}, false},
      {"the preview destroyed", {1, WM_DESTROY, 0, 0}, true},
      {"the preview asked to close", {1, WM_CLOSE, 0, 0}, true},
      {"a quit message", {0, WM_QUIT, 0, 0}, true},
      {"a timer tick", {1, WM_TIMER, 1, 0}, false},
      {"a mouse move", {1, WM_MOUSEMOVE, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The stop flag is cleared before each case, so its value afterwards comes from this message
    // alone.
    All.Main_Loop_Stop = False32;
    EXPECT_EQ(Dialog_Message_Hook(c.Message), c.Closes);
    // In every case the hook's result and the stop flag agree.
    EXPECT_EQ(All.Main_Loop_Stop != 0, c.Closes);
  }
}

TEST_F(Dialog, Random_Skins_Changer_Starts_Only_When_The_Box_Is_Checked) {
  EXPECT_FALSE(D.RandomSkins_Changer_Timer.Enabled) << "the box starts checked: no click, no timer";
  // With random skins off, the watch-skins list is enabled, and the quantity trackbar and its
  // label are disabled.
  D.Set_Checked(D.CheckBox_UseRandomSkins, false);
  EXPECT_TRUE(D.ComboBox_WatchSkins.Enabled);
  EXPECT_FALSE(D.TrackBar_Skins_Quanto.Enabled || D.Label_All.Enabled);
  // Each round unchecks and checks again, so the changer is restarted fifty times and every
  // interval it picks is tested.
  for (int i = 0; i < 50; ++i) {
    D.Set_Checked(D.CheckBox_UseRandomSkins, false);
    D.Set_Checked(D.CheckBox_UseRandomSkins, true);
    ASSERT_TRUE(D.RandomSkins_Changer_Timer.Enabled);
    // Every restart leaves the interval at least 15000 and below 30000.
    ASSERT_GE(D.RandomSkins_Changer_Timer.Interval, 15000u);
    ASSERT_LT(D.RandomSkins_Changer_Timer.Interval, 30000u);
  }
  // After the last check, the watch list is disabled again.
  EXPECT_FALSE(D.ComboBox_WatchSkins.Enabled);
  // Turning random skins on sets the quantity to its maximum.
  EXPECT_EQ(D.TrackBar_Skins_Quanto.Position, D.TrackBar_Skins_Quanto.Max);
}

TEST_F(Dialog, Custom_JPEG_Flow_Notice_Folder_And_Back) {
  // Checking custom JPEG shows the notice over the pages and disables the pack list and
  // select-all. It also shows the covering button and bevel and hides the skin control group.
  D.Set_Checked(D.CheckBox_Use_Custom_JPEG, true);
  EXPECT_TRUE(D.Panel_Notification.Visible);
  EXPECT_FALSE(D.Page_Control.Visible);
  EXPECT_FALSE(D.CheckListBox_10Textures.Enabled || D.CheckBox_SelectALL.Enabled);
  EXPECT_TRUE(D.StartSkin_Select_IF_Hide_Instead_BitBtn.Visible && D.glBevel_Instead.Visible);
  EXPECT_FALSE(D.GroupBox_Skin_Control.Visible);
  // Accepting swaps the notice for the folder tree. Select stays disabled until a folder is
  // clicked.
  Notice_Accept_Click(D);
  EXPECT_FALSE(D.Panel_Notification.Visible);
  EXPECT_TRUE(D.Panel_ShellTree.Visible);
  EXPECT_FALSE(D.BitBtn_Select.Enabled);
  Folder_Tree_Click(D);
  EXPECT_TRUE(D.BitBtn_Select.Enabled);
  // Cancel undoes the whole flow: the box is unchecked and the pages, group and list come back.
  Folder_Cancel_Click(D);
  EXPECT_FALSE(D.CheckBox_Use_Custom_JPEG.Checked);
  EXPECT_TRUE(D.Page_Control.Visible && D.GroupBox_Skin_Control.Visible && D.CheckListBox_10Textures.Enabled);
  EXPECT_FALSE(D.StartSkin_Select_IF_Hide_Instead_BitBtn.Visible);
  // Nothing is saved on the cancelled path.
  EXPECT_EQ(Applies, 0);
}

TEST_F(Dialog, A_Wide_Picture_Becomes_One_Custom_Skin_And_Is_Saved_At_Once) {
  // The picture is 2048 x 512, four times wider than it is high.
  Put_Picture("wide.jpg", 2048, 512);
  D.Set_Checked(D.CheckBox_Use_Custom_JPEG, true);
  Notice_Accept_Click(D);
  BitBtn_SelectClick(D, Source());
  std::string why;
  // The first skin is always named texx_01.bmp in the custom folder.
  auto bmp = Bmp_Decode(Read_All(All.Custom_Folder + "texx_01.bmp"), &why);
  ASSERT_TRUE(bmp) << why;
  // Only the width exceeds 1024, so the width is fitted to 1024 and the height stays 512.
  EXPECT_EQ(bmp->Width, 1024);
  EXPECT_EQ(bmp->Height, 512);
  // One picture means a maximum of 1, shown as "All (1)". Lite is hidden because 1 is below 17.
  EXPECT_EQ(D.TrackBar_Skins_Quanto.Max, 1);
  EXPECT_EQ(D.Label_All.Caption, "All (1)");
  EXPECT_FALSE(D.Label_Lite.Visible);
  // The flow saved on its own through Run_Apply, once.
  EXPECT_EQ(Applies, 1);
  EXPECT_NE(Config().find("CheckBox_Use_Custom_JPEG / Cheked or Not=1"), std::string::npos);
  EXPECT_NE(Config().find("TrackBar_Skins_Quanto / MAX=1"), std::string::npos);

  // The covering button: back to the built-in skins, the bitmaps gone, saved.
  StartSkin_Select_IF_Hide_Instead_BitBtnClick(D);
  // The covering button removes the custom folder entirely, restores the built-in maximum of 99
  // and saves a second time.
  EXPECT_FALSE(std::filesystem::exists(All.Custom_Folder));
  EXPECT_EQ(D.TrackBar_Skins_Quanto.Max, 99);
  EXPECT_TRUE(D.Label_Lite.Visible);
  EXPECT_EQ(Applies, 2);
  EXPECT_NE(Config().find("CheckBox_Use_Custom_JPEG / Cheked or Not=0"), std::string::npos);
}

TEST_F(Dialog, Pictures_Decoded_Whole_Become_Skins_Pixel_For_Pixel) {
  // Only a picture larger than 1024 a side is decoded at a smaller scale;
  // every other one gives the full-size decoding's pixels, resampled only
  // where a side exceeds 1024.
  struct Case {
    const char* Name;
    int Width, Height, Subsampling, Flags;
  } cases[] = {
      {"1024 x 1024, 4:2:0", 1024, 1024, TJSAMP_420, 0},
      {"the smallest accepted, 64 x 64", 64, 64, TJSAMP_420, 0},
      {"odd sides, 4:4:4", 333, 517, TJSAMP_444, 0},
      {"progressive, 4:2:2", 1000, 640, TJSAMP_422, TJFLAG_PROGRESSIVE},
      {"greyscale", 1024, 200, TJSAMP_GRAY, 0},
      {"1100 x 1100: seven eighths would not cover 1024, so decoded whole", 1100, 1100, TJSAMP_420, 0},
      {"3000 x 900: the short side keeps it whole", 3000, 900, TJSAMP_420, TJFLAG_PROGRESSIVE},
  };
  // The Custom folder is never cleared between cases, so each conversion's texx_01.bmp replaces
  // the last one.
  std::filesystem::create_directories(Source());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same bytes are written to disk and decoded for the expected bitmap.
    const std::string jpeg = Detailed_Jpeg_Of(c.Width, c.Height, c.Subsampling, c.Flags);
    // The pictures folder is emptied each case, so Saved counts only this picture.
    std::filesystem::remove_all(Source());
    std::filesystem::create_directories(Source());
    Write_All(Source() + "picture.jpg", jpeg);
    // Exactly one skin is made from the one picture.
    ASSERT_EQ(Convert_Custom_JPEG_Folder(Source(), All.Custom_Folder).Saved, 1);
    std::string why;
    // The expected pixels come from the plain decoder at full size, with the same bytes.
    auto expected = Decode_Jpeg(std::span(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()), &why);
    ASSERT_TRUE(expected) << why;
    // Sides are fitted one at a time: width first with the height kept, then height with the new
    // width. So 3000 x 900 becomes 1024 x 900, and 1100 x 1100 becomes 1024 x 1100 and then 1024 x
    // 1024.
    if (expected->Width > 1024) *expected = Fit_Bitmap_WxH(1024, expected->Height, *expected);
    if (expected->Height > 1024) *expected = Fit_Bitmap_WxH(expected->Width, 1024, *expected);
    const auto bmp = Bmp_Decode(Read_All(All.Custom_Folder + "texx_01.bmp"), &why);
    ASSERT_TRUE(bmp) << why;
    EXPECT_EQ(bmp->Width, expected->Width);
    EXPECT_EQ(bmp->Height, expected->Height);
    // The bitmap is 24 bits a pixel even for the greyscale case.
    EXPECT_EQ(bmp->Bits_Per_Pixel, 24);
    // The vectors are compared with == inside EXPECT_TRUE, so a mismatch reports only false, not
    // megabytes of pixels.
    EXPECT_TRUE(bmp->Pixels == expected->Pixels);
  }
}

TEST_F(Dialog, Folders_Without_A_Usable_Picture_Say_Why_Per_Picture) {
  // Every per-picture failure message starts with this line.
  const std::string none = "None of the JPEG pictures in this folder can be used as a skin:\n";
  // A detailed picture is used so that half its bytes stop inside real image data.
  const std::string cut = Detailed_Jpeg_Of(200, 200, TJSAMP_420, 0);
  std::vector<std::pair<std::string, std::string>> thirty;
  std::string thirty_lines;
  // The pictures are named p10 to p39. Two-digit numbers sort the same as text, so p10 to p19 are
  // the first ten and the only ones named.
  for (int i = 10; i < 40; ++i) {
    thirty.emplace_back("p" + std::to_string(i) + ".jpg", Jpeg_Of(50, 50));
    // Only the first ten get a line; the other 30 - 10 = 20 are counted in the closing "... and 20
    // more".
    if (i < 20)
      thirty_lines += "\"p" + std::to_string(i) + ".jpg\" is smaller than 64 pixels a side (50 x 50 pixels)\n";
  }
  const struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;  // name, bytes
    std::string Message;
  } cases[] = {
      {"no *.jp* file at all: the no-files message", {{"picture.png", "not a jpeg"}}, No_JPEG_Files_Text},
      {"only a 50 x 50 picture",
       {{"small.jpg", Jpeg_Of(50, 50)}},
       none + "\"small.jpg\" is smaller than 64 pixels a side (50 x 50 pixels)"},
      {"a text file named .jpeg",
       {{"fake.jpeg", "hello"}},
       none + "\"fake.jpeg\" is not a JPEG picture that can be read"},
      {"a picture cut off half-way",
       {{"cut.jpg", cut.substr(0, cut.size() / 2)}},
       none + "\"cut.jpg\" is a damaged JPEG picture"},
      {"only a progressive 6000 x 6000 picture, refused for its working memory",
       {{"big.jpg", Jpeg_Of(6000, 6000, TJFLAG_PROGRESSIVE)}},
       none + "\"big.jpg\" needs more working memory than allowed (6000 x 6000 pixels)"},
      {"a name with a line break and markup in it is shown as plain text on one line",
       {{"a\nb<b>.jpg", "x"}},
       none + "\"a?b<b>.jpg\" is not a JPEG picture that can be read"},
      {"thirty refused pictures: ten named, the rest counted", thirty, none + thirty_lines + "... and 20 more"},
  };
  // Choose_Folder unchecks and rechecks the box, so each case starts the flow afresh.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Messages.clear();
    Choose_Folder(c.Files);
    EXPECT_EQ(Messages, std::vector<std::string>{c.Message});
    // On failure the box ends unchecked, no custom folder exists and nothing is left beside it.
    EXPECT_FALSE(D.CheckBox_Use_Custom_JPEG.Checked);
    EXPECT_FALSE(std::filesystem::exists(All.Custom_Folder));
    EXPECT_EQ(Conversion_Leftovers(), std::vector<std::string>{});
  }
  // No failing case saved the settings.
  EXPECT_EQ(Applies, 0);
  // A folder that is gone (or cannot be read) says so, not "no files".
  Messages.clear();
  D.Set_Checked(D.CheckBox_Use_Custom_JPEG, false);
  D.Set_Checked(D.CheckBox_Use_Custom_JPEG, true);
  Notice_Accept_Click(D);
  // The missing folder's message shows the path with a slash added and the system's error text,
  // not the no-files text.
  BitBtn_SelectClick(D, Folder.Path + "/gone");
  EXPECT_EQ(Messages, std::vector<std::string>{"The custom skins were not changed: the folder " + Folder.Path +
                                               "/gone/ cannot be read (No such file or directory)"});
}

TEST_F(Dialog, A_Second_Folder_That_Makes_No_Set_Leaves_The_First_Set_And_The_Settings_As_They_Were) {
  // The picture is 100 x 80, above the 64-pixel minimum, so it converts.
  const std::string usable = Jpeg_Of(100, 80);
  const struct Case {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;
    // How the second folder is converted; empty: the dialog's flow.
    std::function<void(const std::vector<std::pair<std::string, std::string>>&)> Convert;
    std::string Message;  // what the dialog says; "" for nothing
  } cases[] = {
      {"only a progressive 6000 x 6000 picture",
       {{"big.jpg", Jpeg_Of(6000, 6000, TJFLAG_PROGRESSIVE)}},
       {},
       "None of the JPEG pictures in this folder can be used as a skin:\n"
       "\"big.jpg\" needs more working memory than allowed (6000 x 6000 pixels)\n\n"
       "The custom skins you had are kept."},
      {"the disk fills up at the second bitmap (a file size limit in a child process)",
       {{"a.jpg", Jpeg_Of(64, 64)}, {"b.jpg", Jpeg_Of(1024, 512)}},
       [this](const auto& files) {
         // The file size limit applies only inside the child, so the test process keeps writing
         // freely. The child returns 1 if the limit could not be set, 2 for a wrong message, and 0
         // only when the one message names texx_02.bmp.
         ASSERT_EQ(Run_In_Child([&] {
                     // With SIGXFSZ ignored, going past the limit makes the write fail instead of
                     // killing the child.
                     std::signal(SIGXFSZ, SIG_IGN);
                     // A 64 x 64 bitmap needs 64 * 64 * 3 = 12,288 pixel bytes, which fits. A 1024
                     // x 512 one needs 1,572,864, which does not.
                     const rlimit limit{200000, 200000};  // bytes: a 64 x 64 bitmap fits, a 1024 x 512 one not
                     if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 1;
                     Choose_Folder(files);
                     const bool said =
                         Messages.size() == 1 && Messages[0].find("texx_02.bmp cannot be written") != std::string::npos;
                     return said ? 0 : 2;
                   }),
                   0);
       },
       ""},
      {"the settings cannot be saved: the new set is taken back",
       {{"a.jpg", usable}, {"b.jpg", usable}},
       [this](const auto& files) {
         // The conversion succeeds but the save always fails, so the flow has to take the new set
         // back.
         D.Run_Apply = [] { return false; };
         Choose_Folder(files);
       },
       "The custom skins were not changed: the settings could not be saved"},
      {"cancelled after the first picture",
       {{"a.jpg", usable}, {"b.jpg", usable}},
       [this](const auto&) {
         int asked = 0;
         Custom_Conversion_Hooks hooks;
         // The first ask answers false and every later one true, so the conversion passes one
         // check and stops at the next.
         hooks.Cancelled = [&asked] { return ++asked > 1; };
         // This converts directly with the hooks, without the dialog, so no message is expected.
         EXPECT_TRUE(Convert_Custom_JPEG_Folder(Source(), All.Custom_Folder, hooks).Cancelled);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The leftovers are removed before TearDown, while All still holds the paths SetUp pointed
    // into the scratch folder.
    std::filesystem::remove_all(All.Custom_Folder);
    std::filesystem::remove(Config_File_Path());
    // SetUp is rerun by hand because the cases share one test, so each case gets a fresh record
    // and counters.
    TearDown();
    SetUp();
    // The first set is one 300 x 200 picture, which must survive the second attempt.
    Choose_Folder({{"first.jpg", Jpeg_Of(300, 200)}});
    ASSERT_EQ(Names_In(All.Custom_Folder), std::vector<std::string>{"texx_01.bmp"});
    const std::string first = Read_All(All.Custom_Folder + "texx_01.bmp");
    // The settings are captured once the first set is saved, so the later byte comparison covers
    // the second attempt only.
    const std::string settings = Config();
    ASSERT_NE(settings.find("CheckBox_Use_Custom_JPEG / Cheked or Not=1\r\n"), std::string::npos);
    Messages.clear();

    // A case with its own Convert gets its pictures written here and converts them its own way.
    // The others go through the dialog's flow.
    if (c.Convert) {
      std::filesystem::remove_all(Source());
      std::filesystem::create_directories(Source());
      for (const auto& [name, bytes] : c.Files) Write_All(Source() + name, bytes);
      c.Convert(c.Files);
    } else {
      Choose_Folder(c.Files);
    }
    // After every kind of failure, the first set's single bitmap is still there.
    EXPECT_EQ(Names_In(All.Custom_Folder), std::vector<std::string>{"texx_01.bmp"});
    EXPECT_TRUE(Read_All(All.Custom_Folder + "texx_01.bmp") == first) << "the first set's bitmap, byte for byte";
    EXPECT_TRUE(Config() == settings) << "the settings file, byte for byte";
    EXPECT_EQ(Conversion_Leftovers(), std::vector<std::string>{});
    // An empty expected message means the dialog must say nothing at all.
    EXPECT_EQ(Messages, c.Message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Message});
  }
}

TEST_F(Dialog, A_Second_Folder_Replaces_The_Set_Whole_And_Names_What_It_Left_Out) {
  // Three usable pictures give a maximum of 3 and no message.
  Choose_Folder({{"a.jpg", Jpeg_Of(100, 80)}, {"b.jpg", Jpeg_Of(100, 80)}, {"c.jpg", Jpeg_Of(100, 80)}});
  ASSERT_EQ(D.TrackBar_Skins_Quanto.Max, 3);
  EXPECT_EQ(Messages, std::vector<std::string>{}) << "every picture became a skin: nothing to say";
  // A file of the user's own is placed in the custom folder; it must outlive the replacement.
  Write_All(All.Custom_Folder + "notes.txt", "mine");
  // What a killed conversion left beside the folder goes with the next one.
  std::filesystem::create_directories(Folder.Path + "/Custom.new-999999999");
  Write_All(Folder.Path + "/Custom.new-999999999/texx_01.bmp", "half made");

  // Only the wide picture is usable. The 50 x 50 one is too small, and fake.jpg is not a JPEG.
  Choose_Folder({{"wide.jpg", Jpeg_Of(2048, 512)}, {"small.jpg", Jpeg_Of(50, 50)}, {"fake.jpg", "hello"}});
  EXPECT_EQ(Names_In(All.Custom_Folder), (std::vector<std::string>{"notes.txt", "texx_01.bmp"}))
      << "the old bitmaps gone, the user's file kept";
  std::string why;
  const auto bmp = Bmp_Decode(Read_All(All.Custom_Folder + "texx_01.bmp"), &why);
  ASSERT_TRUE(bmp) << why;
  // The wide picture's width is fitted to 1024 and its height of 512 is kept.
  EXPECT_EQ(bmp->Width, 1024);
  EXPECT_EQ(bmp->Height, 512);
  EXPECT_EQ(Conversion_Leftovers(), std::vector<std::string>{});
  EXPECT_TRUE(D.CheckBox_Use_Custom_JPEG.Checked);
  EXPECT_NE(Config().find("CheckBox_Use_Custom_JPEG / Cheked or Not=1\r\n"), std::string::npos);
  EXPECT_NE(Config().find("TrackBar_Skins_Quanto / MAX=1\r\n"), std::string::npos);
  // The left-out pictures are listed by name, fake before small, after a count in the singular for
  // one skin.
  EXPECT_EQ(Messages, std::vector<std::string>{"1 picture became a skin; these were left out:\n"
                                               "\"fake.jpg\" is not a JPEG picture that can be read\n"
                                               "\"small.jpg\" is smaller than 64 pixels a side (50 x 50 pixels)"});
}

TEST_F(Dialog, A_Hundred_And_Fifty_Pictures_Give_Exactly_Ninety_Nine_Skins) {
  // 64 x 64 is the smallest picture accepted.
  const std::string small = Jpeg_Of(64, 64);
  std::filesystem::create_directories(Source());
  // Names p1000 to p1149 all have four digits, so text order matches number order. The upper-case
  // .JPG ending still counts as JPEG.
  for (int i = 0; i < 150; ++i) Write_All(Source() + "p" + std::to_string(1000 + i) + ".JPG", small);
  std::filesystem::create_directories(Source() + "folder.jpg");  // not a file: skipped
  const Custom_Conversion result = Convert_Custom_JPEG_Folder(Source(), All.Custom_Folder);
  // The skin count stops at 99, however many pictures remain.
  EXPECT_EQ(result.Saved, 99);
  EXPECT_TRUE(std::filesystem::exists(All.Custom_Folder + "texx_01.bmp"));
  // Numbers are padded to two digits (texx_09, texx_10) up to texx_99, and no texx_100 is made.
  EXPECT_TRUE(std::filesystem::exists(All.Custom_Folder + "texx_09.bmp"));
  EXPECT_TRUE(std::filesystem::exists(All.Custom_Folder + "texx_10.bmp"));
  EXPECT_TRUE(std::filesystem::exists(All.Custom_Folder + "texx_99.bmp"));
  EXPECT_FALSE(std::filesystem::exists(All.Custom_Folder + "texx_100.bmp"));
  // Delete_Custom_Skins leaves what the user put there.
  Write_All(All.Custom_Folder + "notes.txt", "mine");
  // Delete_Custom_Skins removes the texx bitmaps but not other files.
  Delete_Custom_Skins(All.Custom_Folder);
  EXPECT_FALSE(std::filesystem::exists(All.Custom_Folder + "texx_01.bmp"));
  EXPECT_TRUE(std::filesystem::exists(All.Custom_Folder + "notes.txt"));
}

// The settings window as the show sees it: a style swap's end goes to the
// start-tunnel group's record, as the real window forwards it.
class Stand_In_Dialog : public Settings_Dialog {
 public:
  // Every override except Style_Swap_Ended does nothing, and Handle returns 0.
  void FormShow() override {}
  void Fill_Pack_List() override {}
  void Preview_Started() override {}
  void Style_Swap_Ended() override { Start_Tunnel_Swap_Ended(Settings_Controls().Adjustment); }
  void Close() override {}
  Window_Handle Handle() const override { return 0; }
};

class Dialog_Show : public Show_Fixture {};

TEST_F(Dialog_Show, The_Start_Tunnel_Group_Waits_For_The_Swap_It_Started_And_Takes_Clicks_Again_At_Its_End) {
  Reset_Settings_Controls();
  Dialog_Controls& d = Settings_Controls().Adjustment;
  // The run is windowed and in settings mode, as the real settings dialog runs.
  All.Run_Mode_Fullscreen = False32;
  All.Run_Mode_Settings = True32;
  Stand_In_Dialog dialog;
  // Host points at a local object, so it is cleared before the test ends and the object is
  // destroyed.
  Host.Adjustment_Form = &dialog;
  // Index 1 while the plain tube shows needs no swap, so the monitoring group stays enabled.
  Start_Tunnel_Click(d, 1);
  EXPECT_TRUE(d.Channels_Monitoring_GroupBox.Enabled) << "Plasma while the plain tube shows: nothing";
  EXPECT_TRUE(All.Style_Blend_Idle);
  // Index 3 starts a style swap and disables the group until the swap ends.
  Start_Tunnel_Click(d, 3);
  EXPECT_FALSE(All.Style_Blend_Idle) << "Whirlpool swaps the style";
  EXPECT_FALSE(d.Channels_Monitoring_GroupBox.Enabled);
  // Up to 20000 grid steps are run. The bound keeps a swap that never ends from hanging the test;
  // the expectation below then fails instead.
  for (int step = 0; step < 20000 && !All.Style_Blend_Idle; ++step) Run_Grid_Step();
  EXPECT_TRUE(All.Style_Blend_Idle);
  EXPECT_TRUE(d.Channels_Monitoring_GroupBox.Enabled) << "the swap's end gives the group back";
  // Host is cleared and the record reset, so later tests see neither the local dialog nor its
  // handlers.
  Host.Adjustment_Form = nullptr;
  Reset_Settings_Controls();
}

// The radios swap the preview's style only when their check changes, and
// only on a dialog that shows (the settings reader sets them before).
TEST_F(Dialog_Show, A_Start_Tunnel_Radio_Swaps_Only_When_Its_Check_Changes) {
  Reset_Settings_Controls();
  Dialog_Controls& d = Settings_Controls().Adjustment;
  // Only the Main page handlers are installed; the radios need no others.
  Install_Main_Page_Handlers(d);
  All.Run_Mode_Fullscreen = False32;
  All.Run_Mode_Settings = True32;
  Stand_In_Dialog dialog;
  Host.Adjustment_Form = &dialog;
  // After a reset, MIX is the checked radio.
  ASSERT_TRUE(d.RadioButton_MIX.Checked);
  // Dialog_Visible is still false here, so checking WRAP changes the radio but starts no swap.
  d.Set_Checked(d.RadioButton_WRAP, true);
  EXPECT_TRUE(All.Style_Blend_Idle) << "set before the dialog shows: no swap";
  // MIX is checked again before showing, so the next check hits a radio that is already on.
  d.Set_Checked(d.RadioButton_MIX, true);
  d.Dialog_Visible = true;
  // Checking the radio that is already on is no change, so no swap starts and the group stays
  // enabled.
  d.Set_Checked(d.RadioButton_MIX, true);
  EXPECT_TRUE(All.Style_Blend_Idle) << "a click on the checked radio does nothing";
  EXPECT_TRUE(d.Channels_Monitoring_GroupBox.Enabled);
  // A real change on a shown dialog starts the swap and disables the group.
  d.Set_Checked(d.RadioButton_WRAP, true);
  EXPECT_FALSE(All.Style_Blend_Idle) << "checking Whirlpool swaps";
  EXPECT_FALSE(d.Channels_Monitoring_GroupBox.Enabled);
  Host.Adjustment_Form = nullptr;
  Reset_Settings_Controls();
}

}  // namespace
