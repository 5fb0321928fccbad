// Skin_Page_Unit: the settings dialog's skin choices: the Skin Control group
// of the Main page (the start skin, random skins and their changer, alien
// objects, the skins slider and its shortcut labels), the Skin page (the
// add-on pack list and its select-all box), and the custom JPEG flow that
// turns a folder of the user's pictures into numbered bitmaps in
// Custom_Folder, and every way back to the built-in skins.
//
// The handlers work on the dialog's control records (Dialog_Controls), as
// Sound_Page_Unit's do; the dialog's widgets show the records. The custom
// JPEG flow moves through these states: built-in skins → the notice
// (Panel_Notification) → the folder chooser (Panel_ShellTree) → the
// conversion (custom mode, saved at once through Apply) → back to built-in
// skins by the covering button, by unchecking "Use Custom JPEG", or by
// Restore. The conversion reads and writes files on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Dialog_Controls;

// The message when a folder holds no JPEG file (with its inner quotes).
extern const char* const No_JPEG_Files_Text;
// The notice's lines, top to bottom.
extern const char* const Custom_JPEG_Notice_Lines[9];
// The interval of the random-skins changer, ms: 15000 + random 0..14999.
uint32_t Random_Skins_Interval();

// Sets the On_Click and On_Change handlers of the skin controls.
void Install_Skin_Page_Handlers(Dialog_Controls& d);

// The start-skin list's change: the preview shows the chosen skin, the skins
// slider goes to its maximum.
void ComboBox_WatchSkinsChange(Dialog_Controls& d);
// A tick of the random-skins changer: a random start skin, shown at once.
void RandomSkins_Changer_TimerTimer(Dialog_Controls& d);
// The skins slider's shortcut labels: 1, 15 or the maximum.
void Label_Less_Click(Dialog_Controls& d);
void Label_Lite_Click(Dialog_Controls& d);
void Label_All_Click(Dialog_Controls& d);
// The slider's maximum changed: "All (max)" and "Lite (15)" follow it.
void Skins_Quanto_Max_Changed(Dialog_Controls& d);
// "Get custom Skins >": the Skin page and "Use Custom JPEG" checked.
void GetMoreSkins_BitBtnClick(Dialog_Controls& d);

// Fills the pack list from the Plugins scan (Installed_Pack_Files) and sets
// up the button for missing packs.
void Fill_Pack_List(Dialog_Controls& d);
// A check box of the pack list was clicked (its check already changed).
void CheckListBox_10TexturesClickCheck(Dialog_Controls& d);

// The custom JPEG flow's buttons.
void Notice_Accept_Click(Dialog_Controls& d);  // "Accept" (BitBtn2)
void Notice_Cancel_Click(Dialog_Controls& d);  // the notice's "Cancel" (BitBtn3)
void Folder_Cancel_Click(Dialog_Controls& d);  // the folder chooser's "Cancel" (BitBtn1)
void Folder_Tree_Click(Dialog_Controls& d);    // a folder was clicked: "Select" enabled
// "Select" with the chosen folder: custom mode, the conversion, Apply.
void BitBtn_SelectClick(Dialog_Controls& d, const std::string& folder);
// The covering button: back to the built-in skins, saved at once.
void StartSkin_Select_IF_Hide_Instead_BitBtnClick(Dialog_Controls& d);

// Why a picture of the chosen folder did not become a skin.
enum class Custom_Picture_Fault {
  Unreadable,      // the file could not be read
  File_Too_Large,  // more bytes than a picture file may have (64 MB)
  Not_Jpeg,        // not a JPEG picture that can be read
  Damaged,         // a JPEG picture whose data is damaged
  Too_Large,       // more pixels than a custom picture may have
  Needs_Memory,    // decoding it needs more working memory than allowed
  Too_Small,       // a side shorter than 64 pixels
};
struct Custom_Refusal {
  std::string Name;  // the file's name in the chosen folder
  Custom_Picture_Fault Fault;
  int32_t Width = 0, Height = 0;  // the picture's pixels, 0 where unknown
};

// What a conversion did.
struct Custom_Conversion {
  int32_t Found = 0;                    // "*.jp*" files in the folder
  int32_t Saved = 0;                    // bitmaps made, "texx_01.bmp" .. in order
  int32_t Skipped = 0;                  // pictures that did not decode or were the wrong size (Refused)
  std::vector<Custom_Refusal> Refused;  // in the order they were looked at
  // The new bitmaps replaced the old set. When false, custom_folder is
  // exactly as it was before the conversion.
  bool Replaced = false;
  bool Cancelled = false;  // stopped by Custom_Conversion_Hooks::Cancelled
  // Why pictures that were usable did not replace the set (a folder that
  // cannot be read or made, a bitmap that cannot be written, the settings
  // not saved); "" otherwise.
  std::string Failure;
};

// What the dialog hands a conversion.
struct Custom_Conversion_Hooks {
  // Asked before each picture: true abandons the conversion (a run that is
  // being ended).
  std::function<bool()> Cancelled;
  // Runs once the new set is in custom_folder's place, with its number of
  // bitmaps, to save the settings that name it: false puts the old set back.
  std::function<bool(int32_t saved)> Keep;
};

// Converts the pictures "*.jp*" of `source` (a folder) into new bitmaps for
// `custom_folder`: each is decoded, narrowed to at most 1024 wide and then
// lowered to at most 1024 high (the aspect ratio is not kept), and saved as
// "texx_NN.bmp" when both sides are 64..1024; at most 99 files are saved.
// The files are taken in the order of their names. A large picture is
// decoded at the smallest eighth of its size that still covers 1024 a side,
// within a memory limit: a file whose decoding would need more (a huge
// progressive one) is refused with its reason, like a damaged one, and a
// line on stderr.
//
// The bitmaps are made in a folder beside custom_folder (its name +
// ".new-" + the process id), so that the old set stays whole until the new
// one is complete: only then is the old folder moved aside (".old-" + the
// process id), the new one put in its place, hooks.Keep run, and the old
// one's bitmaps deleted (anything else the user kept there moves into the
// new folder). When no picture is usable, a bitmap cannot be written, the
// conversion is cancelled or hooks.Keep fails, custom_folder is left exactly
// as it was and the new folder removed. What a killed run left beside
// custom_folder is cleared first.
Custom_Conversion Convert_Custom_JPEG_Folder(const std::string& source, const std::string& custom_folder,
                                             const Custom_Conversion_Hooks& hooks = {});
// Deletes every "*.bmp" in `custom_folder`, and the folder when it held one.
void Delete_Custom_Skins(const std::string& custom_folder);
// Convert_Custom_JPEGs: the conversion into Custom_Folder with the dialog's
// reaction: the slider's maximum and position saved with the new set (and
// the pictures left out, with their reasons); or custom mode off with the
// reason no skin was made (the no-files message for a folder without JPEG
// files), the old set and the saved settings as they were.
void Convert_Custom_JPEGs(Dialog_Controls& d);
