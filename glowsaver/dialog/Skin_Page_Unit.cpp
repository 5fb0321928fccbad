#include "glowsaver/dialog/Skin_Page_Unit.h"

#include "glowsaver/director/FullTimersUnit.h"
#include "glowsaver/director/Object_Events_Unit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/scene/TexturesUnit.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "platform/Bmp_File.h"
#include "platform/Jpeg_Decoder.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

const char* const No_JPEG_Files_Text = "   There is no \"JPG\" files in this directory!   ";

const char* const Custom_JPEG_Notice_Lines[9] = {"Very important notification!",
                                                 "You must use 1-100",
                                                 "JPG/JPEG format files",
                                                 "Recomended resolution of :",
                                                 "256x256 or 512x512 or 1024x1024",
                                                 "layed in your custom directory.",
                                                 "All other resolutions will",
                                                 "create slow-loading situation!",
                                                 "Click Accept to proceed or Cancel"};

namespace {

// Custom pictures: sides of a saved bitmap, pixels, and how many are saved.
constexpr int32_t Custom_Side_Min = 64;
constexpr int32_t Custom_Side_Max = 1024;
constexpr int32_t Custom_Skins_Max = 99;
// A custom picture file larger than this is not read (bytes).
constexpr size_t Custom_File_Max_Bytes = 64u << 20;
// What decoding one custom picture may cost, so that the dialog (about
// 140 MB with its preview running) stays under 250 MB whatever the folder
// holds. A picture is decoded at the smallest eighth of its size that still
// covers 1024 a side, so only one with a side under about 1170 pixels is
// decoded near full size: at most 8 Mi pixels (24 MiB at 24 bits; a
// 1100 x 7600 strip). A progressive file keeps all of its full-size
// coefficients while it decodes (2 bytes a sample, whatever the scale):
// 64 MiB takes a progressive 4:2:0 photograph of 22 megapixels, or one of
// 11 megapixels at 4:4:4. A file that needs more is skipped like any other
// undecodable one, with its reason on stderr.
constexpr Jpeg_Scaled_Limits Custom_Decode_Limits{8ull << 20, 64ull << 20};
// The skins slider's "Lite" mark and the built-in skin count.
constexpr int32_t Lite_Skins = 15;
constexpr int32_t Built_In_Skins = 99;

// Pages of the page control.
constexpr int32_t Page_Main = 1;
constexpr int32_t Page_Skin = 3;

// True when the settings were saved (or no dialog is there to save them).
bool Run_Apply(Dialog_Controls& d) { return d.Run_Apply ? d.Run_Apply() : true; }

void Skins_Quanto_Change(Dialog_Controls& d) {
  const int32_t p = d.TrackBar_Skins_Quanto.Position;
  const std::string count = "[" + std::to_string(p) + "] ";
  d.glLabel3.Caption =
      (p & 0xFF) > Lite_Skins ? count + "More skins - Slower loading..." : count + "Less skins - Quickly loading...";
}

void UseRandomSkins_Click(Dialog_Controls& d) {
  const bool random = d.CheckBox_UseRandomSkins.Checked;
  if (random) {
    d.Set_Item_Index(d.ComboBox_WatchSkins, RandInt(static_cast<int32_t>(d.ComboBox_WatchSkins.Items.size())));
    ComboBox_WatchSkinsChange(d);
    d.RandomSkins_Changer_Timer.Interval = Random_Skins_Interval();
    d.RandomSkins_Changer_Timer.Enabled = true;
    d.Set_Position(d.TrackBar_Skins_Quanto, d.TrackBar_Skins_Quanto.Max);
  } else {
    d.RandomSkins_Changer_Timer.Enabled = false;
  }
  d.TrackBar_Skins_Quanto.Enabled = random;
  for (Label_Control* label : {&d.Label_Less, &d.Label_Lite, &d.Label_All, &d.glLabel3}) label->Enabled = random;
  d.ComboBox_WatchSkins.Enabled = !random;
}

void Show_Alien_Objects_Click(Dialog_Controls& d) {
  auto& s = All;
  if (d.CheckBox_Show_Alien_Objects.Checked) {
    if (Host.Timers_Form && d.Dialog_Visible) Start_Blob_Show(*Host.Timers_Form);
    return;
  }
  s.Show_Alien_Objects = False32;
  s.Blob_Show_Blob = False32;
  s.Blob_Show_Tentacles = False32;
  s.Blob_Show_Both = False32;
}

void Select_All_Click(Dialog_Controls& d) {
  const int32_t installed = std::min<int32_t>(All.Skin_Packs_Installed, d.CheckListBox_10Textures.Count);
  if (d.CheckBox_SelectALL.Checked) {
    for (int32_t i = 0; i < installed; ++i) d.Set_Item_Checked(d.CheckListBox_10Textures, i, true);
    d.Label1.Caption = "Please check your textures : [ " + std::to_string(All.Skin_Packs_Installed) + " ] items";
    d.Select_All_Suppressed = false;
  } else if (!d.Select_All_Suppressed) {
    for (int32_t i = 0; i < installed; ++i) d.Set_Item_Checked(d.CheckListBox_10Textures, i, false);
    d.Label1.Caption = "Please check your textures : [ 0 ] items";
  }
}

// Back to the built-in skins' slider: 99 skins, every shortcut label shown.
void Built_In_Skins_Slider(Dialog_Controls& d) {
  All.Skins_Quantity = Built_In_Skins;
  d.Set_Max(d.TrackBar_Skins_Quanto, Built_In_Skins);
  d.Set_Position(d.TrackBar_Skins_Quanto, Built_In_Skins);
  for (Label_Control* label : {&d.Label_Less, &d.Label_Lite, &d.Label_All}) label->Visible = true;
  Skins_Quanto_Max_Changed(d);
}

// The pack list usable again (custom mode left, or its start cancelled).
void Pack_List_Back(Dialog_Controls& d) {
  if (All.Skin_Packs_Found) d.CheckBox_SelectALL.Enabled = true;
  d.CheckListBox_10Textures.Enabled = true;
  d.No_Add_texx_BitBtn.Enabled = true;
}

void Use_Custom_JPEG_Click(Dialog_Controls& d) {
  if (!d.Dialog_Visible) return;
  if (d.CheckBox_Use_Custom_JPEG.Checked) {
    if (d.Custom_JPEG_Chosen) return;
    // 4.1: the notice, the packs locked, the covering button over the skin group.
    d.Page_Control.Visible = false;
    d.Panel_Notification.Visible = true;
    d.CheckListBox_10Textures.Enabled = false;
    d.No_Add_texx_BitBtn.Enabled = false;
    d.Set_Checked(d.CheckBox_SelectALL, false);
    d.CheckBox_SelectALL.Enabled = false;
    d.GroupBox_Skin_Control.Visible = false;
    d.StartSkin_Select_IF_Hide_Instead_BitBtn.Visible = true;
    d.glBevel_Instead.Visible = true;
    return;
  }
  // 4.6: back to the built-in skins; converted files stay until the covering
  // button or Restore deletes them.
  d.Page_Control.Visible = true;
  d.Custom_JPEG_Chosen = false;
  Pack_List_Back(d);
  d.StartSkin_Select_IF_Hide_Instead_BitBtn.Visible = false;
  d.glBevel_Instead.Visible = false;
  d.GroupBox_Skin_Control.Visible = true;
  Built_In_Skins_Slider(d);
  d.Active_Page = Page_Skin;
}

bool Is_Custom_Picture_Name(const std::string& name) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower.find(".jp") != std::string::npos;
}

std::string Lower_Case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return text;
}

// ---- the conversion's folders ------------------------------------------------

namespace fs = std::filesystem;

// The folder a conversion makes its bitmaps in, and the one the old set is
// moved to while the new one takes its place: beside `folder`, so that
// renaming them stays on one file system.
constexpr std::string_view Staging_Mark = ".new-";
constexpr std::string_view Retired_Mark = ".old-";

fs::path Beside(const fs::path& folder, std::string_view mark, long pid) {
  return folder.parent_path() / (folder.filename().string() + std::string(mark) + std::to_string(pid));
}

// The custom folder without its trailing separator; where it is a link to a
// folder, that folder (the link stays, and the set is replaced beside what
// it leads to).
fs::path Custom_Folder_Path(const std::string& custom_folder) {
  fs::path folder(custom_folder);
  if (!folder.has_filename()) folder = folder.parent_path();
  std::error_code error;
  if (fs::is_symlink(folder, error)) {
    const fs::path target = fs::canonical(folder, error);
    if (!error) return target;
  }
  return folder;
}

bool Is_Bitmap_File(const fs::directory_entry& entry) {
  std::error_code error;
  return Lower_Case(entry.path().extension().string()) == ".bmp" && entry.is_regular_file(error);
}

// The old set's bitmaps deleted and its folder removed; anything else the
// user kept there moves into `folder` first. What cannot move stays, and the
// old folder with it (the next conversion tries again).
void Retire_Old_Skins(const fs::path& old, const fs::path& folder) {
  std::error_code error;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(old, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
  for (const fs::directory_entry& entry : entries) {
    std::error_code ignored;
    if (Is_Bitmap_File(entry)) {
      fs::remove(entry.path(), ignored);
      continue;
    }
    const fs::path to = folder / entry.path().filename();
    if (fs::exists(fs::symlink_status(to, ignored))) continue;
    std::error_code moved;
    fs::rename(entry.path(), to, moved);
    if (moved)
      std::fprintf(stderr, "glowsaver: %s stays in %s: %s\n", entry.path().filename().c_str(), old.c_str(),
                   moved.message().c_str());
  }
  // Removed only when emptied.
  fs::remove(old, error);
}

bool Process_Running(long pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

// What a run that ended half-way through a conversion left beside `folder`
// (it was killed, or ended while a picture decoded): its unfinished new set
// goes; an old set it had moved aside comes back when no set took its
// place, else goes as after a finished conversion.
void Clear_Custom_Leftovers(const fs::path& folder) {
  std::error_code error;
  const std::string name = folder.filename().string();
  std::vector<std::pair<fs::path, bool>> leftovers;  // path, is an old set
  for (fs::directory_iterator it(folder.parent_path(), error), end; !error && it != end; it.increment(error)) {
    const std::string entry = it->path().filename().string();
    for (const std::string_view mark : {Staging_Mark, Retired_Mark}) {
      if (entry.size() <= name.size() + mark.size() || entry.compare(0, name.size(), name) != 0 ||
          entry.compare(name.size(), mark.size(), mark) != 0)
        continue;
      const std::string digits = entry.substr(name.size() + mark.size());
      if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      const long pid = std::stol(digits);
      if (pid == static_cast<long>(getpid()) || !Process_Running(pid))
        leftovers.emplace_back(it->path(), mark == Retired_Mark);
    }
  }
  for (const auto& [path, old] : leftovers) {
    std::error_code ignored;
    if (!old) {
      fs::remove_all(path, ignored);
    } else if (!fs::exists(fs::symlink_status(folder, ignored))) {
      fs::rename(path, folder, ignored);
    } else {
      Retire_Old_Skins(path, folder);
    }
  }
}

// ---- the messages ------------------------------------------------------------

// Pictures named in one message, and the bytes of a name shown.
constexpr size_t Refusals_Listed = 10;
constexpr size_t Name_Shown_Max = 60;

// A file name as one line of a message: control characters shown as "?",
// a long name cut (at a character's start) with "...".
std::string Shown_Name(const std::string& name) {
  std::string shown;
  for (char c : name) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
  if (shown.size() > Name_Shown_Max) {
    size_t cut = Name_Shown_Max;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  return "\"" + shown + "\"";
}

std::string Pixels_Text(const Custom_Refusal& r) {
  return r.Width > 0 ? " (" + std::to_string(r.Width) + " x " + std::to_string(r.Height) + " pixels)" : "";
}

std::string Refusal_Text(const Custom_Refusal& r) {
  switch (r.Fault) {
    case Custom_Picture_Fault::Unreadable:
      return "cannot be read";
    case Custom_Picture_Fault::File_Too_Large:
      return "is larger than " + std::to_string(Custom_File_Max_Bytes >> 20) + " MB";
    case Custom_Picture_Fault::Not_Jpeg:
      return "is not a JPEG picture that can be read";
    case Custom_Picture_Fault::Damaged:
      return "is a damaged JPEG picture";
    case Custom_Picture_Fault::Too_Large:
      return "is too large a picture" + Pixels_Text(r);
    case Custom_Picture_Fault::Needs_Memory:
      return "needs more working memory than allowed" + Pixels_Text(r);
    case Custom_Picture_Fault::Too_Small:
      return "is smaller than " + std::to_string(Custom_Side_Min) + " pixels a side" + Pixels_Text(r);
  }
  return "cannot be used";
}

// The refused pictures, one a line, at most Refusals_Listed of them.
std::string Refusal_Lines(const std::vector<Custom_Refusal>& refused) {
  std::string lines;
  for (size_t i = 0; i < refused.size() && i < Refusals_Listed; ++i)
    lines += "\n" + Shown_Name(refused[i].Name) + " " + Refusal_Text(refused[i]);
  if (refused.size() > Refusals_Listed)
    lines += "\n... and " + std::to_string(refused.size() - Refusals_Listed) + " more";
  return lines;
}

// What the dialog says after a conversion; "" for nothing.
std::string Conversion_Text(const Custom_Conversion& result, bool old_set_kept) {
  const std::string kept = old_set_kept ? "\n\nThe custom skins you had are kept." : "";
  if (result.Replaced) {
    if (result.Refused.empty()) return "";
    return std::to_string(result.Saved) + (result.Saved == 1 ? " picture became a skin" : " pictures became skins") +
           "; these were left out:" + Refusal_Lines(result.Refused);
  }
  if (!result.Failure.empty()) return "The custom skins were not changed: " + result.Failure;
  if (result.Found == 0) return No_JPEG_Files_Text;
  return "None of the JPEG pictures in this folder can be used as a skin:" + Refusal_Lines(result.Refused) + kept;
}

bool Custom_Skins_Present(const std::string& custom_folder) {
  std::error_code error;
  for (fs::directory_iterator it(custom_folder, error), end; !error && it != end; it.increment(error))
    if (Is_Bitmap_File(*it)) return true;
  return false;
}

// ---- one picture ---------------------------------------------------------------

Custom_Picture_Fault Fault_Of(Jpeg_Refusal refusal) {
  switch (refusal) {
    case Jpeg_Refusal::Not_Jpeg:
      return Custom_Picture_Fault::Not_Jpeg;
    case Jpeg_Refusal::Too_Large:
      return Custom_Picture_Fault::Too_Large;
    case Jpeg_Refusal::Work_Memory:
      return Custom_Picture_Fault::Needs_Memory;
    case Jpeg_Refusal::None:
    case Jpeg_Refusal::Damaged:
      break;
  }
  return Custom_Picture_Fault::Damaged;
}

// One picture as the bitmap it becomes, or why it cannot (*refusal, and the
// reason in detail in *why).
std::optional<Pixel_Picture> Custom_Skin_Of(const std::string& file, Custom_Refusal* refusal, std::string* why) {
  File_Refusal file_refusal = File_Refusal::None;
  const auto bytes = Read_File_Capped(file, Custom_File_Max_Bytes, why, &file_refusal);
  if (!bytes) {
    refusal->Fault = file_refusal == File_Refusal::Too_Large ? Custom_Picture_Fault::File_Too_Large
                                                             : Custom_Picture_Fault::Unreadable;
    return std::nullopt;
  }
  const std::span data(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
  // Decoded only as large as the bitmap needs: both sides at least 1024
  // (or the full side, when it is shorter), so the resampling below works
  // from a picture at least as large as the one it makes; a picture of at
  // most 1024 a side is decoded at full size.
  Jpeg_Refusal jpeg_refusal = Jpeg_Refusal::None;
  std::optional<Pixel_Picture> picture =
      Decode_Jpeg_Scaled(data, Custom_Side_Max, Custom_Side_Max, why, Custom_Decode_Limits, &jpeg_refusal);
  if (!picture) {
    refusal->Fault = Fault_Of(jpeg_refusal);
    Jpeg_Picture_Size(data, refusal->Width, refusal->Height);
    return std::nullopt;
  }
  // Too small before fitting: the fitting only ever narrows to 1024.
  if (picture->Width < Custom_Side_Min || picture->Height < Custom_Side_Min) {
    refusal->Fault = Custom_Picture_Fault::Too_Small;
    refusal->Width = picture->Width;
    refusal->Height = picture->Height;
    *why = std::to_string(picture->Width) + " x " + std::to_string(picture->Height) + " pixels";
    return std::nullopt;
  }
  if (picture->Width > Custom_Side_Max) *picture = Fit_Bitmap_WxH(Custom_Side_Max, picture->Height, *picture);
  if (picture->Height > Custom_Side_Max) *picture = Fit_Bitmap_WxH(picture->Width, Custom_Side_Max, *picture);
  return picture;
}

}  // namespace

uint32_t Random_Skins_Interval() { return static_cast<uint32_t>(15000 + RandInt(15000)); }

void Install_Skin_Page_Handlers(Dialog_Controls& d) {
  d.CheckBox_UseRandomSkins.On_Click = [&d] { UseRandomSkins_Click(d); };
  d.CheckBox_Show_Alien_Objects.On_Click = [&d] { Show_Alien_Objects_Click(d); };
  d.TrackBar_Skins_Quanto.On_Change = [&d] { Skins_Quanto_Change(d); };
  d.CheckBox_SelectALL.On_Click = [&d] { Select_All_Click(d); };
  d.CheckBox_Use_Custom_JPEG.On_Click = [&d] { Use_Custom_JPEG_Click(d); };
}

void ComboBox_WatchSkinsChange(Dialog_Controls& d) {
  if (d.ComboBox_WatchSkins.ItemIndex >= 0 && d.Dialog_Visible) Load_Preview_Skin(d.ComboBox_WatchSkins.ItemIndex + 1);
  d.Set_Position(d.TrackBar_Skins_Quanto, d.TrackBar_Skins_Quanto.Max);
}

void RandomSkins_Changer_TimerTimer(Dialog_Controls& d) {
  Randomize();
  d.Set_Item_Index(d.ComboBox_WatchSkins, RandInt(static_cast<int32_t>(d.ComboBox_WatchSkins.Items.size())));
  ComboBox_WatchSkinsChange(d);
}

void Label_Less_Click(Dialog_Controls& d) {
  d.Set_Position(d.TrackBar_Skins_Quanto, 1);
  d.Apply_BitBtn.Enabled = d.Restore_BitBtn.Enabled = true;
}

void Label_Lite_Click(Dialog_Controls& d) {
  d.Set_Position(d.TrackBar_Skins_Quanto, Lite_Skins);
  d.Apply_BitBtn.Enabled = d.Restore_BitBtn.Enabled = true;
}

void Label_All_Click(Dialog_Controls& d) {
  d.Set_Position(d.TrackBar_Skins_Quanto, d.TrackBar_Skins_Quanto.Max);
  d.Apply_BitBtn.Enabled = d.Restore_BitBtn.Enabled = true;
}

void Skins_Quanto_Max_Changed(Dialog_Controls& d) {
  d.Label_All.Caption = Label_All_Caption(d.TrackBar_Skins_Quanto.Max);
  if (d.TrackBar_Skins_Quanto.Max <= Lite_Skins + 1) d.Label_Lite.Visible = false;
}

void GetMoreSkins_BitBtnClick(Dialog_Controls& d) {
  d.Active_Page = Page_Skin;
  d.Set_Checked(d.CheckBox_Use_Custom_JPEG, true);
}

void Fill_Pack_List(Dialog_Controls& d) {
  const auto& s = All;
  d.Pack_List_Items.clear();
  if (s.Skin_Packs_Installed > 0) {
    d.No_Add_texx_BitBtn.Top = 220;
    d.No_Add_texx_BitBtn.Glyph = true;
    d.No_Add_texx_BitBtn.Caption = std::to_string(s.Skin_Packs_Installed) +
                                   " additional skinpacks Available now!\rTo get more textures - click this button";
    d.F1_Label.Visible = false;
    for (int32_t i = 0; i < s.Skin_Packs_Installed && i < static_cast<int32_t>(s.Installed_Pack_Files.size()); ++i) {
      const auto row = std::find(s.Known_Pack_Files.begin(), s.Known_Pack_Files.end(), s.Installed_Pack_Files[i]);
      d.Pack_List_Items.push_back(row == s.Known_Pack_Files.end()
                                      ? s.Installed_Pack_Files[i]
                                      : s.Known_Pack_Titles[static_cast<size_t>(row - s.Known_Pack_Files.begin())]);
    }
  } else {
    d.No_Add_texx_BitBtn.Top = 75;
    d.No_Add_texx_BitBtn.Glyph = false;
    d.No_Add_texx_BitBtn.Caption =
        "&No additional skinpacks installed at this time!\rTo get more textures - click this button!";
    d.F1_Label.Visible = true;
    d.CheckBox_SelectALL.Enabled = false;
  }
  d.CheckListBox_10Textures.Count = static_cast<int32_t>(d.Pack_List_Items.size());
}

void CheckListBox_10TexturesClickCheck(Dialog_Controls& d) {
  const int32_t installed = std::min<int32_t>(All.Skin_Packs_Installed, d.CheckListBox_10Textures.Count);
  int32_t checked = 0;
  for (int32_t i = 0; i < installed; ++i) checked += d.CheckListBox_10Textures.Checked[static_cast<size_t>(i)] ? 1 : 0;
  d.Label1.Caption = "Please check your textures : [ " + std::to_string(checked) + " ] items";
  if (checked == All.Skin_Packs_Installed) {
    d.Set_Checked(d.CheckBox_SelectALL, true);
  } else {
    d.Select_All_Suppressed = true;
    d.Set_Checked(d.CheckBox_SelectALL, false);
  }
}

void Notice_Accept_Click(Dialog_Controls& d) {
  // Checking and unchecking select-all leaves every pack unchecked.
  d.Select_All_Suppressed = false;
  d.Set_Checked(d.CheckBox_SelectALL, true);
  d.Set_Checked(d.CheckBox_SelectALL, false);
  d.CheckListBox_10Textures.Enabled = false;
  d.No_Add_texx_BitBtn.Enabled = false;
  d.CheckBox_SelectALL.Enabled = false;
  d.Panel_Notification.Visible = false;
  d.Panel_ShellTree.Visible = true;
}

void Notice_Cancel_Click(Dialog_Controls& d) {
  d.Panel_Notification.Visible = false;
  d.Set_Checked(d.CheckBox_Use_Custom_JPEG, false);
  Pack_List_Back(d);
  d.BitBtn_Select.Enabled = false;
  d.Page_Control.Visible = true;
}

void Folder_Cancel_Click(Dialog_Controls& d) {
  d.Panel_ShellTree.Visible = false;
  d.Set_Checked(d.CheckBox_Use_Custom_JPEG, false);
  Pack_List_Back(d);
  d.BitBtn_Select.Enabled = false;
  d.Page_Control.Visible = true;
}

void Folder_Tree_Click(Dialog_Controls& d) { d.BitBtn_Select.Enabled = true; }

void BitBtn_SelectClick(Dialog_Controls& d, const std::string& folder) {
  d.Restore_BitBtn.Enabled = false;
  d.BitBtn_Select.Enabled = false;
  d.Page_Control.Visible = true;
  d.Panel_ShellTree.Visible = false;
  d.GroupBox_Skin_Control.Visible = false;
  d.StartSkin_Select_IF_Hide_Instead_BitBtn.Visible = true;
  d.glBevel_Instead.Visible = true;
  d.Active_Page = Page_Skin;
  d.Custom_JPEG_Chosen = true;
  d.Custom_JPEG_Source = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  Convert_Custom_JPEGs(d);
}

void StartSkin_Select_IF_Hide_Instead_BitBtnClick(Dialog_Controls& d) {
  Built_In_Skins_Slider(d);
  d.Apply_BitBtn.Enabled = true;
  d.Set_Checked(d.CheckBox_Use_Custom_JPEG, false);
  Delete_Custom_Skins(All.Custom_Folder);
  d.Active_Page = Page_Main;
  Run_Apply(d);
}

Custom_Conversion Convert_Custom_JPEG_Folder(const std::string& source, const std::string& custom_folder,
                                             const Custom_Conversion_Hooks& hooks) {
  Custom_Conversion result;
  const fs::path folder = Custom_Folder_Path(custom_folder);
  Clear_Custom_Leftovers(folder);
  std::error_code error;
  std::vector<std::string> names;
  for (fs::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only regular files (a folder or a pipe named *.jp* is not a picture).
    std::error_code not_regular;
    if (Is_Custom_Picture_Name(name) && it->is_regular_file(not_regular)) names.push_back(name);
  }
  if (error) {
    result.Failure = "the folder " + source + " cannot be read (" + error.message() + ")";
    return result;
  }
  std::sort(names.begin(), names.end());
  result.Found = static_cast<int32_t>(names.size());
  if (names.empty()) return result;

  // The new set is made apart; whatever goes wrong from here removes it.
  const fs::path staging = Beside(folder, Staging_Mark, static_cast<long>(getpid()));
  auto abandon = [&](const std::string& why) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    result.Failure = why;
    std::fprintf(stderr, "glowsaver: custom skins not replaced: %s\n", why.c_str());
    return result;
  };
  fs::remove_all(staging, error);
  if (!Make_Folders(staging.string() + "/")) return abandon("the folder " + staging.string() + " cannot be made");
  for (const std::string& name : names) {
    if (result.Saved >= Custom_Skins_Max) break;
    if (hooks.Cancelled && hooks.Cancelled()) {
      result.Cancelled = true;
      return abandon("the conversion was cancelled");
    }
    const std::string from = (fs::path(source) / name).string();
    std::string why;
    Custom_Refusal refusal{name, Custom_Picture_Fault::Unreadable};
    const std::optional<Pixel_Picture> picture = Custom_Skin_Of(from, &refusal, &why);
    if (!picture) {
      std::fprintf(stderr, "glowsaver: custom picture %s skipped: %s\n", from.c_str(), why.c_str());
      result.Refused.push_back(std::move(refusal));
      ++result.Skipped;
      continue;
    }
    const int32_t n = result.Saved + 1;
    const std::string file = "texx_" + std::string(n <= 9 ? "0" : "") + std::to_string(n) + ".bmp";
    const std::vector<uint8_t> bmp = Bmp_Encode(*picture);
    if (!Write_File_Atomically((staging / file).string(),
                               std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()), &why))
      return abandon(file + " cannot be written (" + why + ")");
    ++result.Saved;
  }
  if (result.Saved == 0) {
    fs::remove_all(staging, error);
    return result;
  }

  // Every bitmap is made: the new set takes the old one's place.
  const fs::path old = Beside(folder, Retired_Mark, static_cast<long>(getpid()));
  const bool had_old = fs::exists(fs::symlink_status(folder, error));
  if (had_old && !fs::is_directory(folder, error)) return abandon(folder.string() + " is not a folder");
  if (had_old) {
    fs::rename(folder, old, error);
    if (error) return abandon(folder.string() + " cannot be moved aside (" + error.message() + ")");
  }
  fs::rename(staging, folder, error);
  if (error) {
    const std::string why = error.message();
    if (had_old) fs::rename(old, folder, error);
    return abandon("the new skins cannot take the place of " + folder.string() + " (" + why + ")");
  }
  if (hooks.Keep && !hooks.Keep(result.Saved)) {
    // The settings still name the old set: it comes back.
    fs::rename(folder, staging, error);
    if (had_old && !error) fs::rename(old, folder, error);
    if (error) std::fprintf(stderr, "glowsaver: the custom skins could not be put back: %s\n", error.message().c_str());
    return abandon("the settings could not be saved");
  }
  result.Replaced = true;
  if (had_old) Retire_Old_Skins(old, folder);
  return result;
}

void Delete_Custom_Skins(const std::string& custom_folder) {
  std::error_code error;
  bool found = false;
  std::vector<std::filesystem::path> bitmaps;
  for (std::filesystem::directory_iterator it(custom_folder, error), end; !error && it != end; it.increment(error)) {
    std::string ext = it->path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (ext == ".bmp") bitmaps.push_back(it->path());
  }
  for (const auto& path : bitmaps) {
    std::error_code ignored;
    found = std::filesystem::remove(path, ignored) || found;
  }
  // Only an emptied folder goes: anything else the user put there stays.
  if (found) {
    std::error_code ignored;
    std::filesystem::remove(custom_folder, ignored);
  }
}

void Convert_Custom_JPEGs(Dialog_Controls& d) {
  Custom_Conversion_Hooks hooks;
  hooks.Cancelled = [] { return Signals_Termination_Pending(); };
  // The new set is saved with the slider that counts it.
  hooks.Keep = [&d](int32_t saved) {
    d.Set_Max(d.TrackBar_Skins_Quanto, saved);
    d.Set_Position(d.TrackBar_Skins_Quanto, saved);
    Skins_Quanto_Max_Changed(d);
    return Run_Apply(d);
  };
  const Custom_Conversion result = Convert_Custom_JPEG_Folder(d.Custom_JPEG_Source, All.Custom_Folder, hooks);
  if (!result.Replaced) {
    // Custom mode off; the old set and the saved settings are as they were.
    d.Set_Checked(d.CheckBox_Use_Custom_JPEG, false);
    if (result.Cancelled) return;
  }
  const std::string text = Conversion_Text(result, !result.Replaced && Custom_Skins_Present(All.Custom_Folder));
  if (!text.empty() && d.Show_Message) d.Show_Message(text);
}
