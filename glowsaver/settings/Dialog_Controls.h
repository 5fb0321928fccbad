// Dialog_Controls: the state of the controls that the settings file is read
// into and written from.
//
// Dialog_Controls holds one field per control of the settings dialog
// TAdjustment_Form that Load_Config sets and Save_Config stores, named as the
// dialog names them and starting at the dialog's design values; the launch
// form's hidden song list Memo_of_Songs_in_Full is held beside it
// (Launch_Form_Controls). The one instance of both lives in the settings
// subsystem and is reached through Settings_Controls(): the dialog, when it
// builds its widgets, shows these states and keeps them up to date, and
// installs its handlers in the On_Click / On_Change members; Load_Config and
// Save_Config (Save_and_Load_Config) read and write them. Tests reset it with
// Reset_Settings_Controls.
//
// Changing a control goes through the record's Set_ operations, which behave
// like the controls do when the program sets them: a check box, radio button
// or slider that gets a new state runs its handler after the change, as if
// the user had made it; setting the state it already has runs nothing;
// checking a radio button unchecks the others of its group without running
// their handlers (as a click on it would); a slider pins a position to its
// Min..Max. Combo boxes and the pack check list run no handler when set.
//
// GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A check box or a radio button.
struct Check_Control {
  bool Checked = false;
  bool Enabled = true;
  // 0 for a check box; radio buttons with the same group number exclude each other.
  int Radio_Group = 0;
  // Click handler, run after a change of Checked (installed by the dialog).
  std::function<void()> On_Click;
};

// A slider (track bar). Position, Min and Max in the control's own units
// (seconds, percent, skins ...).
struct Track_Bar {
  int32_t Min = 0;
  int32_t Max = 10;
  int32_t Position = 0;
  bool Enabled = true;
  // Change handler, run after a change of Position (installed by the dialog).
  std::function<void()> On_Change;
};

// A drop-down list. ItemIndex -1 means no item is selected.
struct Combo_Box {
  std::vector<std::string> Items;
  int32_t ItemIndex = -1;
  bool Enabled = true;
};

// The add-on skin pack list: one item per installed pack, in scan order.
struct Check_List_Box {
  std::array<bool, 10> Checked{};  // item i is checked
  int32_t Count = 0;               // items in the list (filled from the Plugins scan)
  bool Enabled = true;
};

struct Label_Control {
  std::string Caption;
  bool Visible = true;
  bool Enabled = true;
};

struct Button_Control {
  bool Visible = true;
  bool Enabled = true;
  std::string Caption;
  bool Glyph = false;  // shows the standard Yes glyph (a check mark)
  int32_t Top = 0;     // pixels, where the dialog's layout lets a handler move it
};

// A group box, panel or picture that is shown or hidden as a whole.
struct Group_Control {
  bool Visible = true;
  bool Enabled = true;
};

// A timer the dialog owns: its state; the dialog runs a real timer that
// follows it and calls the handler on each tick.
struct Timer_Control {
  bool Enabled = false;
  uint32_t Interval = 1000;  // milliseconds
};

// A bar that shows a level in percent.
struct Level_Bar {
  int32_t Percent = 0;
};

// Controls at a start state, for the record's initialisers.
inline Check_Control Make_Check_Box(bool checked) {
  Check_Control control;
  control.Checked = checked;
  return control;
}
inline Check_Control Make_Radio_Button(int group, bool checked = false) {
  Check_Control control;
  control.Checked = checked;
  control.Radio_Group = group;
  return control;
}
// The range of a slider or of a list's item index, in the control's units.
struct Value_Range {
  int32_t Min, Max;
};
// The sliders' ranges (the settings reader holds stored values to them too).
inline constexpr Value_Range Gamma_Range{30, 150};          // percent
inline constexpr Value_Range Skins_Quanto_Range{1, 99};     // skins; the maximum itself stays within it
inline constexpr Value_Range TunVelo_Range{-50, 50};        // velocity * 100
inline constexpr Value_Range SkinChanger_Range{3, 300};     // seconds
inline constexpr Value_Range PresetsChanger_Range{5, 300};  // seconds
inline constexpr Value_Range Reverb_Range{0, 30};
inline constexpr Value_Range Volume_Range{0, 100};
inline constexpr Value_Range Equalizer_Range{0, 40};

inline Track_Bar Make_Track_Bar(Value_Range range, int32_t position, bool enabled = true) {
  Track_Bar bar;
  bar.Min = range.Min;
  bar.Max = range.Max;
  bar.Position = position;
  bar.Enabled = enabled;
  return bar;
}

// Items of ComboBox_SelectMusic: 0 random, 1..4 the theme songs, then these.
inline constexpr int32_t Music_Item_Custom = 5;  // the custom song ("Get Custom Song" or its file name)
inline constexpr int32_t Music_Item_Browse = 6;  // "Browse File..."

// Radio groups of the dialog.
enum Dialog_Radio_Group : int {
  Radio_Group_Overlay = 1,      // Help, FPS, DateTime, None: the start-up overlay
  Radio_Group_Clock = 2,        // 12h, 24h
  Radio_Group_Skin_Change = 3,  // CycleSkin, RandomSkins, OneSkin, SkinsChanging
  Radio_Group_Start_Tunnel = 4  // Plasma, MIX (Morphing), WRAP (Whirlpool)
};

// The dialog's controls at their design values. Where the dialog's design
// gives no start value, the comment says "reader default": the control starts
// as the settings reader would set it for a missing key.
struct Dialog_Controls {
  Dialog_Controls();

  // ---- Main page: video options, start-up overlay, gamma ------------------
  Check_Control CheckBox_ExitMouse = Make_Check_Box(false);
  Check_Control CheckBox_KeyBControl = Make_Check_Box(true);
  Check_Control CheckBox_Enable_Extra_Layer = Make_Check_Box(true);  // key "CheckBox_Use_Extra_Layer / ..."
  Check_Control RadioButton_Help = Make_Radio_Button(Radio_Group_Overlay);
  Check_Control RadioButton_FPS = Make_Radio_Button(Radio_Group_Overlay);
  Check_Control RadioButton_DateTime = Make_Radio_Button(Radio_Group_Overlay, true);
  Check_Control RadioButton_None = Make_Radio_Button(Radio_Group_Overlay);
  Check_Control RadioButton_12h = Make_Radio_Button(Radio_Group_Clock);
  Check_Control RadioButton_24h = Make_Radio_Button(Radio_Group_Clock, true);
  Check_Control CheckBox_Default_Gamma = Make_Check_Box(true);
  Track_Bar TrackBar_Gamma = Make_Track_Bar(Gamma_Range, 100, false);  // percent

  Group_Control Panel_12h_24h;                              // shown while "Show Time" is checked
  Label_Control glLabel_Gamma{"100 ", true, true};          // the gamma slider's position
  Label_Control glLabel_Brighten{"Brighter", true, false};  // slider to its minimum
  Label_Control glLabel_Darken{"Darker", true, false};      // slider to its maximum

  // ---- Main page: skin control ---------------------------------------------
  Group_Control GroupBox_Skin_Control;  // " Skin Control (see preview in plasma-window) "
  Combo_Box ComboBox_WatchSkins;        // 99 skin names; disabled while random skins are on
  Check_Control CheckBox_UseRandomSkins = Make_Check_Box(true);
  Timer_Control RandomSkins_Changer_Timer;  // changes the preview's skin while random skins are on
  Check_Control CheckBox_Show_Alien_Objects = Make_Check_Box(true);
  Check_Control CheckBox_Wallpaper_on_exit = Make_Check_Box(false);           // reader default
  Track_Bar TrackBar_Skins_Quanto = Make_Track_Bar(Skins_Quanto_Range, 99);   // skins
  Label_Control glLabel3{"[99] More skins - Slower loading...", true, true};  // the skins slider's caption
  Label_Control Label_Less{"Less (1)", true, true};
  Label_Control Label_Lite{"Lite (15)", true, true};
  Label_Control Label_All{"All (total)", true, true};
  Button_Control GetMoreSkins_BitBtn{true, true, "Get custom\r Skins >"};
  // The covering button over the skin group in custom JPEG mode, and its bevel.
  Button_Control StartSkin_Select_IF_Hide_Instead_BitBtn{
      false, true, "Press to remove selected mode of\rcustom JPEG skins \rand return to default skins"};
  Group_Control glBevel_Instead{false};

  // ---- start tunnel group ----------------------------------------------------
  Group_Control Channels_Monitoring_GroupBox;  // disabled while a style swap it started runs
  Check_Control RadioButton_Plasma = Make_Radio_Button(Radio_Group_Start_Tunnel);
  Check_Control RadioButton_MIX = Make_Radio_Button(Radio_Group_Start_Tunnel, true);
  Check_Control RadioButton_WRAP = Make_Radio_Button(Radio_Group_Start_Tunnel);

  // ---- Control page ----------------------------------------------------------
  Track_Bar TrackBar_TunVelo = Make_Track_Bar(TunVelo_Range, 30, false);  // velocity * 100
  Label_Control Label_TunVelo{"Tunnel velocity [30]", true, false};
  Label_Control Label_Flight_Outwards{"Flight Outwards", true, false};
  Label_Control Label_Flight_Intwards{"Flight Intwards", true, false};
  Check_Control CheckBox_RandomVelo = Make_Check_Box(true);
  Check_Control RadioButton_CycleSkin = Make_Radio_Button(Radio_Group_Skin_Change);
  Check_Control RadioButton_RandomSkins = Make_Radio_Button(Radio_Group_Skin_Change, true);
  Check_Control RadioButton_OneSkin = Make_Radio_Button(Radio_Group_Skin_Change);
  Check_Control RadioButton_SkinsChanging = Make_Radio_Button(Radio_Group_Skin_Change);
  Track_Bar TrackBar_SkinChanger = Make_Track_Bar(SkinChanger_Range, 9, false);  // seconds
  Label_Control Label_SkinChanger{"[9 sec]", true, false};
  Check_Control CheckBox_UsePresetsCycle = Make_Check_Box(true);
  Track_Bar TrackBar_PresetsChanger = Make_Track_Bar(PresetsChanger_Range, 12, false);  // seconds
  Label_Control Label_PresetsChanger{"[12 sec]", true, false};
  Label_Control Label_Presets_Every{"every", true, false};  // the presets slider's second label
  Check_Control CheckBox_UseSpecialEffects = Make_Check_Box(true);
  Button_Control BitBtn_StopEffects{true, true, "Stop Effects now!"};  // shown and enabled while the effects are on

  // ---- Skin page ---------------------------------------------------------------
  Check_List_Box CheckListBox_10Textures;
  std::vector<std::string> Pack_List_Items;  // the pack list's display names, in scan order
  Label_Control Label1{"Please check your textures : [ 0 ] items", true, true};
  Check_Control CheckBox_SelectALL = Make_Check_Box(false);        // reader default
  Check_Control CheckBox_Use_Custom_JPEG = Make_Check_Box(false);  // reader default
  Button_Control No_Add_texx_BitBtn;  // the button for missing packs (caption, glyph, top set by Fill_Pack_List)
  Label_Control F1_Label{"Use 'F1'-Key in Full Screen to get HotKeys-help!", true, true};
  Group_Control Panel_Notification{false};  // the custom JPEG notice
  Group_Control Panel_ShellTree{false};     // the folder chooser
  Button_Control BitBtn_Select{true, false, "Select"};
  // Skin-page state: a folder was converted since the dialog opened; the
  // select-all box must not clear the list after a single item was unchecked.
  bool Custom_JPEG_Chosen = false;
  bool Select_All_Suppressed = false;
  std::string Custom_JPEG_Source;  // the chosen folder, with a trailing separator

  // ---- Sound page ----------------------------------------------------------------
  Check_Control CheckBox_NoMusic = Make_Check_Box(false);  // reader default
  Check_Control CheckBox_Autoplay = Make_Check_Box(true);  // reader default
  Combo_Box ComboBox_SelectMusic;                          // 7 music choices, item 0 selected (reader default)
  Check_Control CheckBox_Rotate = Make_Check_Box(false);   // reader default
  Check_Control CheckBox_Echo = Make_Check_Box(false);     // reader default
  Check_Control CheckBox_Flanger = Make_Check_Box(false);  // reader default
  Track_Bar TrackBar_Reverb = Make_Track_Bar(Reverb_Range, 20);
  Track_Bar TrackBar_Volume = Make_Track_Bar(Volume_Range, 50);  // reader default position
  Track_Bar TrackBar_Equalizer1 = Make_Track_Bar(Equalizer_Range, 20);
  Track_Bar TrackBar_Equalizer2 = Make_Track_Bar(Equalizer_Range, 20);
  Track_Bar TrackBar_Equalizer3 = Make_Track_Bar(Equalizer_Range, 20);
  // The dialog's song list: lines 0..3 the theme songs (relative to
  // Plugins_Folder), line 4, when present, the custom song's full path.
  std::vector<std::string> Memo_of_Songs_in_Adj;
  // What the Sound page shows beside its sliders (their handlers keep them up
  // to date): the volume bar (101 - position percent) and the labels under
  // the volume and equalizer sliders and right of the reverb slider.
  Level_Bar glProgressBar_Volume{51};
  Label_Control Label_Volume_Level{"50", true};
  Label_Control Label_Equalizer1_Level{"20", true};
  Label_Control Label_Equalizer2_Level{"200", true};
  Label_Control Label_Equalizer3_Level{"2000", true};
  Label_Control Label_Reverb_Level{" 20 ", true};
  // The underlined labels that put their sliders or boxes back to the defaults.
  Label_Control Label_Volume{"Volume", true, true};
  Label_Control Label_DSP_Effects{"DSP  Effects", true, true};
  Label_Control Label_Reverb{"Reverb", true, true};
  Label_Control Label_Equalizer{"Equalizer", true, true};
  // The page's groups, hidden while all music is off, and the four pictures
  // shown in their place.
  Group_Control glGroupBox_MusicSelect;
  Group_Control glGroupBox_DSP;
  Group_Control glGroupBox_FX;
  Group_Control glGroupBox_Volume;
  std::array<Group_Control, 4> Image_Music{{{false}, {false}, {false}, {false}}};  // Image_Music1 .. Image_Music4
  // The file dialog of "Browse File...": the chosen file's full path, or
  // nothing when the user cancelled (installed by the dialog).
  std::function<std::optional<std::string>()> Open_Music_File;
  // The music item chosen before "Browse File..." was picked: what Apply
  // stores while "Browse File..." stays selected after a cancelled browse.
  int32_t Music_Item_Before_Browse = 0;

  // ---- the dialog as a whole -----------------------------------------------------
  bool Dialog_Visible = false;  // handlers that act only on an open dialog check it
  int32_t Active_Page = 1;      // 1 Main, 2 Control, 3 Skin (Plugins), 4 Sound, 5 About
  Group_Control Page_Control;
  Button_Control Apply_BitBtn{true, false, "&Apply"};
  Button_Control Restore_BitBtn{true, false, "&Restore\rDefaults"};
  Button_Control Preview_BitBtn{true, false, "Preview"};
  Button_Control OK_BitBtn{true, true, "OK"};
  Button_Control Cancel_BitBtn{true, true, "Cancel"};
  Button_Control Help_BitBtn{true, true, "Help"};
  // Messages the handlers show, and the dialog's Apply, which the custom
  // skin choices run (installed by the dialog; tests record them). Run_Apply
  // returns whether the settings were saved.
  std::function<void(const std::string& text)> Show_Message;
  std::function<bool()> Run_Apply;

  // ---- changing controls -----------------------------------------------------------
  // Checks or unchecks; on a change runs On_Click (after unchecking the other
  // radio buttons of the group when a radio button becomes checked).
  void Set_Checked(Check_Control& control, bool checked);
  // Moves the slider to `position` pinned to Min..Max; on a change runs
  // On_Change. True when the position changed.
  bool Set_Position(Track_Bar& bar, int32_t position);
  // Sets the maximum (not below Min); a position above it is pinned, which
  // runs On_Change.
  void Set_Max(Track_Bar& bar, int32_t maximum);
  // Selects item `index`: -1 clears the selection, other values are pinned to
  // the items there are. No handler runs.
  void Set_Item_Index(Combo_Box& box, int32_t index);
  // Checks or unchecks pack item `item`; an item the list does not have is
  // ignored. No handler runs.
  void Set_Item_Checked(Check_List_Box& list, int32_t item, bool checked);
};

// The launch form's controls that the settings reader fills.
struct Launch_Form_Controls {
  Launch_Form_Controls();
  // The full-screen song list: lines 0..3 the theme songs (relative to
  // Plugins_Folder), line 4 the song of the custom slot (a full path).
  std::vector<std::string> Memo_of_Songs_in_Full;
};

// The controls of this process's forms that the settings file is read into
// and written from. TAdjustment_Form and TLaunch_Form bind their widgets to
// these members.
struct Settings_Form_Controls {
  Dialog_Controls Adjustment;   // TAdjustment_Form
  Launch_Form_Controls Launch;  // TLaunch_Form
};

// The one instance, alive for the whole process.
Settings_Form_Controls& Settings_Controls();
// Puts every control back to its design value and drops the installed
// handlers. Tests call it between cases.
void Reset_Settings_Controls();

// The theme songs, lines 0..3 of both song lists.
extern const std::array<const char*, 4> Theme_Song_Files;
// Caption of Label_All for a skins slider maximum: "All (" + maximum + ")".
std::string Label_All_Caption(int32_t maximum);
