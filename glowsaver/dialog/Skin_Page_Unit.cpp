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

#include <algorithm>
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

void Run_Apply(Dialog_Controls& d) {
  if (d.Run_Apply) d.Run_Apply();
}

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

// The conversion's result as the dialog shows it: nothing saved turns custom
// mode off with the message.
void No_Custom_Pictures(Dialog_Controls& d) {
  d.Set_Checked(d.CheckBox_Use_Custom_JPEG, false);
  // The folder goes only when nothing of the user's is left in it.
  std::error_code ignored;
  std::filesystem::remove(All.Custom_Folder, ignored);
  if (d.Show_Message) d.Show_Message(No_JPEG_Files_Text);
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

Custom_Conversion Convert_Custom_JPEG_Folder(const std::string& source, const std::string& custom_folder) {
  Custom_Conversion result;
  Delete_Custom_Skins(custom_folder);
  std::error_code error;
  std::vector<std::string> names;
  for (std::filesystem::directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Only regular files (a folder or a pipe named *.jpg is not a picture).
    if (Is_Custom_Picture_Name(name) && it->is_regular_file(error)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) return result;
  Make_Folders(custom_folder);
  for (const std::string& name : names) {
    if (result.Saved >= Custom_Skins_Max) break;
    std::string why;
    const std::string from = (std::filesystem::path(source) / name).string();
    std::optional<Pixel_Picture> picture;
    // Decoded only as large as the bitmap needs: both sides at least 1024
    // (or the full side, when it is shorter), so the resampling below works
    // from a picture at least as large as the one it makes; a picture of at
    // most 1024 a side is decoded at full size, exactly as before.
    if (auto bytes = Read_File_Capped(from, Custom_File_Max_Bytes, &why))
      picture = Decode_Jpeg_Scaled(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()),
                                   Custom_Side_Max, Custom_Side_Max, &why, Custom_Decode_Limits);
    if (picture && picture->Width > Custom_Side_Max)
      *picture = Fit_Bitmap_WxH(Custom_Side_Max, picture->Height, *picture);
    if (picture && picture->Height > Custom_Side_Max)
      *picture = Fit_Bitmap_WxH(picture->Width, Custom_Side_Max, *picture);
    const bool fits = picture && picture->Width >= Custom_Side_Min && picture->Height >= Custom_Side_Min;
    if (!fits) {
      if (picture) why = std::to_string(picture->Width) + " x " + std::to_string(picture->Height) + " pixels";
      std::fprintf(stderr, "glowsaver: custom picture %s skipped: %s\n", from.c_str(), why.c_str());
      ++result.Skipped;
      continue;
    }
    const int32_t n = result.Saved + 1;
    const std::string file = custom_folder + "texx_" + (n <= 9 ? "0" : "") + std::to_string(n) + ".bmp";
    const std::vector<uint8_t> bmp = Bmp_Encode(*picture);
    if (!Write_File_Atomically(file, std::string_view(reinterpret_cast<const char*>(bmp.data()), bmp.size()), &why)) {
      std::fprintf(stderr, "glowsaver: custom skin %s not saved: %s\n", file.c_str(), why.c_str());
      ++result.Skipped;
      continue;
    }
    ++result.Saved;
  }
  if (result.Saved == 0) Delete_Custom_Skins(custom_folder);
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
  const Custom_Conversion result = Convert_Custom_JPEG_Folder(d.Custom_JPEG_Source, All.Custom_Folder);
  if (result.Saved == 0) {
    No_Custom_Pictures(d);
    return;
  }
  d.Set_Max(d.TrackBar_Skins_Quanto, result.Saved);
  d.Set_Position(d.TrackBar_Skins_Quanto, result.Saved);
  Skins_Quanto_Max_Changed(d);
  Run_Apply(d);
}
