// Fuzz target: the settings file as a user's hand may leave it.
//
// Each input becomes "Config.navigator" in the target's own install folder.
// Then, as two fresh processes would, Load_Config reads it in a full-screen
// run and in a settings run (into the dialog's control records, which exist
// without widgets), and the settings run's Save_Config writes it back. The
// shared record and the controls are reset before each run, as the settings
// tests do, so nothing of one input reaches the next.
#include "Fuzz_Support.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/settings/Save_and_Load_Config.h"
#include "platform/Platform_Display.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Packs the Plugins scan found (and the dialog listed): enough that stored
// pack keys both name installed packs and miss them.
constexpr int Fuzz_Installed_Packs = 3;

enum class Fuzz_Mode { Full_Screen, Settings };

Null_Display& Fuzz_Display() {
  static Null_Display* display = [] {
    auto owned = std::make_unique<Null_Display>();
    Null_Display* raw = owned.get();
    Desktop_Use(std::move(owned));
    return raw;
  }();
  return *display;
}

// A fresh process of `mode` with the target's folder as its install folder.
void Begin(Fuzz_Mode mode) {
  Reset_All_Variables();
  Reset_Settings_Controls();
  All.Install_Folder = Fuzz_Own_Folder().Path + "/";
  All.Plugins_Folder = All.Install_Folder + "Plugins/";
  All.Run_Mode_Fullscreen = To_Bool32(mode == Fuzz_Mode::Full_Screen);
  All.Run_Mode_Settings = To_Bool32(mode == Fuzz_Mode::Settings);
  for (int i = 0; i < Fuzz_Installed_Packs; ++i) {
    All.Installed_Pack_Files[i] = All.Known_Pack_Files[i];
    All.Installed_Pack_Sizes[i] = All.Known_Pack_Sizes[i];
    All.Skin_Pack_Files[i] = All.Known_Pack_Files[i];
    All.Skin_Pack_Sizes[i] = All.Known_Pack_Sizes[i];
  }
  All.Skin_Packs_Installed = Fuzz_Installed_Packs;
  All.Skin_Packs_Count = Fuzz_Installed_Packs;
  Settings_Controls().Adjustment.CheckListBox_10Textures.Count = Fuzz_Installed_Packs;
}

// Every value Load_Config took from the file lies in the range of the control
// it belongs to, whatever the file holds, in the run mode that just read it.
void Check_Settings_Ranges() {
  const auto& s = All;
  auto in = [](double v, double lo, double hi) { return v >= lo && v <= hi; };
  Fuzz_Check(in(s.Current_Skins_Pack, 1, 6), "the skins pack is one of the six");
  Fuzz_Check(in(s.Current_UFO_Model, 1, 4), "the UFO model is one of the four");
  Fuzz_Check(in(s.Skins_Quantity, 1, 99), "the skins quantity is within its slider");
  Fuzz_Check(in(s.Start_Skin_Number, 1, 99) && s.Start_Skin_Number <= s.Skins_Quantity,
             "the start skin is a built-in skin within the quantity");
  Fuzz_Check(in(s.Music_Select_Index, 0, 6), "the music choice is an item of its list");
  Fuzz_Check(in(s.Tunnel_Velocity, -0.5, 0.5), "the tunnel velocity is within its slider");
  Fuzz_Check(in(s.Reverb_Level, 0, 30) && in(s.Volume_Level, 0, 100), "reverb and volume are within their sliders");
  Fuzz_Check(in(s.Equalizer1_Level, 0, 40) && in(s.Equalizer2_Level, 0, 40) && in(s.Equalizer3_Level, 0, 40),
             "the equalizer levels are within their sliders");
  Fuzz_Check(in(s.Gamma_Factor, 0.3, 1.95), "the gamma factor comes from its slider");
  Fuzz_Check(s.Skin_Change_Interval_Ms == 0 || in(s.Skin_Change_Interval_Ms, 3000, 300000),
             "the skin change interval is random or within its slider");
  Fuzz_Check(s.Presets_Change_Interval_Ms == 0 || in(s.Presets_Change_Interval_Ms, 5000, 300000),
             "the preset change interval is cycling or within its slider");
  Fuzz_Check(in(s.Skin_Packs_Count, 0, 10), "the packs in use are at most the installed ones");
  for (int k = 0; k < s.Skin_Packs_Count; ++k)
    Fuzz_Check(s.Skin_Pack_Sizes[static_cast<size_t>(k)] > 0, "every pack in use is an installed pack");
  if (s.Run_Mode_Settings) {
    const auto& d = Settings_Controls().Adjustment;
    for (const Track_Bar* bar : {&d.TrackBar_TunVelo, &d.TrackBar_Skins_Quanto, &d.TrackBar_SkinChanger,
                                 &d.TrackBar_PresetsChanger, &d.TrackBar_Gamma})
      Fuzz_Check(in(bar->Position, bar->Min, bar->Max), "a slider holds its position within its range");
    Fuzz_Check(in(d.TrackBar_Skins_Quanto.Max, 1, 99), "the skins slider's maximum is 1 to 99");
    Fuzz_Check(in(d.ComboBox_WatchSkins.ItemIndex, -1, 98), "the start-skin list selects one of its items");
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Null_Display& display = Fuzz_Display();
  display.Boxes.clear();
  // A fixed seed: the random draws of a settings run do not hang on the entropy of the process.
  Host.Options.Deterministic = true;
  Fuzz_Write_File(Fuzz_Own_Folder().Path + "/" + Config_File_Name, data, size);

  Begin(Fuzz_Mode::Full_Screen);
  Load_Config();
  Check_Settings_Ranges();

  Begin(Fuzz_Mode::Settings);
  Load_Config();
  Check_Settings_Ranges();
  Save_Config();
  // The folder is the target's own and writable: the write goes through.
  Fuzz_Check(display.Boxes.empty(), "Save_Config reported a write error in a writable folder");

  Reset_All_Variables();
  Reset_Settings_Controls();
  return 0;
}
