#include "glowsaver/dialog/Sound_Page_Unit.h"

#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/settings/Dialog_Controls.h"
#include "glowsaver/sound/Sound_DspEffects.h"
#include "glowsaver/sound/Sound_FX.h"
#include "glowsaver/sound/Sound_Music.h"
#include "platform/Sound_Engine.h"

#include <algorithm>
#include <filesystem>

const char* const Music_File_Filter =
    "All Supported Media|*.*|Windows PCM (*.wav)|*.wav|Vorbis OGG "
    "(*.ogg)|*.ogg|mp3PRO\u00a9(FhG)(*.mp3)|*.mp3|Extended "
    "Module (*.xm)|*.xm";

namespace {

// Items of ComboBox_SelectMusic.
constexpr int32_t Random_Item = 0;
constexpr int32_t Custom_Item = Music_Item_Custom;
constexpr int32_t Browse_Item = Music_Item_Browse;

bool Custom_Song_Known(const Dialog_Controls& d) {
  const auto& songs = d.Memo_of_Songs_in_Adj;
  return songs.size() > Custom_Song_Line && !songs[Custom_Song_Line].empty();
}

// A slider's change handler, run whether or not the position changed.
void Set_And_Change(Dialog_Controls& d, Track_Bar& bar, int32_t position) {
  if (!d.Set_Position(bar, position) && bar.On_Change) bar.On_Change();
}

void Volume_Change(Dialog_Controls& d) {
  if (!d.CheckBox_Autoplay.Checked) return;
  const int32_t p = d.TrackBar_Volume.Position;
  Sound_Set_Volume(100 - p);
  d.glProgressBar_Volume.Percent = 101 - p;
  d.Label_Volume_Level.Caption = std::to_string(100 - p);
}

void Equalizer_Change(Dialog_Controls& d, int band) {
  Track_Bar* bars[] = {&d.TrackBar_Equalizer1, &d.TrackBar_Equalizer2, &d.TrackBar_Equalizer3};
  Label_Control* labels[] = {&d.Label_Equalizer1_Level, &d.Label_Equalizer2_Level, &d.Label_Equalizer3_Level};
  const int32_t p = bars[band - 1]->Position;
  Set_Equalizer_Band(band, p);
  static constexpr int32_t Scale[] = {1, 10, 100};
  labels[band - 1]->Caption = std::to_string(Scale[band - 1] * (40 - p));
}

void Reverb_Change(Dialog_Controls& d) {
  const int32_t p = d.TrackBar_Reverb.Position;
  Apply_Reverb_Level(p);
  d.Label_Reverb_Level.Caption = " " + std::to_string(p) + " ";
}

void DSP_Click(const Check_Control& box, DSP_Effect effect) {
  if (box.Checked)
    Attach_DSP(effect);
  else
    Detach_DSP(effect);
}

void Autoplay_Click(Dialog_Controls& d) {
  Sound_Output_Stop();
  if (!d.CheckBox_Autoplay.Checked) return;
  Sound_Output_Start();
  ComboBox_SelectMusicChange(d);
}

void NoMusic_Click(Dialog_Controls& d) {
  const bool off = d.CheckBox_NoMusic.Checked;
  if (off) {
    d.Set_Checked(d.CheckBox_Autoplay, false);  // stops the output through its own click
    d.CheckBox_Autoplay.Enabled = false;
  } else {
    d.CheckBox_Autoplay.Enabled = true;
  }
  for (Group_Control* group : {&d.glGroupBox_MusicSelect, &d.glGroupBox_DSP, &d.glGroupBox_FX, &d.glGroupBox_Volume})
    group->Visible = !off;
  for (auto& picture : d.Image_Music) picture.Visible = off;
}

// The page's effect controls applied to the song that plays.
void Apply_Page_Effects(Dialog_Controls& d) {
  Reverb_Change(d);
  Volume_Change(d);
  for (int band = 1; band <= 3; ++band) Equalizer_Change(d, band);
  DSP_Click(d.CheckBox_Rotate, DSP_Effect::Rotate);
  DSP_Click(d.CheckBox_Echo, DSP_Effect::Echo);
  DSP_Click(d.CheckBox_Flanger, DSP_Effect::Flanger);
}

}  // namespace

void Install_Sound_Page_Handlers(Dialog_Controls& d) {
  d.CheckBox_Autoplay.On_Click = [&d] { Autoplay_Click(d); };
  d.CheckBox_NoMusic.On_Click = [&d] { NoMusic_Click(d); };
  d.TrackBar_Volume.On_Change = [&d] { Volume_Change(d); };
  d.TrackBar_Reverb.On_Change = [&d] { Reverb_Change(d); };
  d.TrackBar_Equalizer1.On_Change = [&d] { Equalizer_Change(d, 1); };
  d.TrackBar_Equalizer2.On_Change = [&d] { Equalizer_Change(d, 2); };
  d.TrackBar_Equalizer3.On_Change = [&d] { Equalizer_Change(d, 3); };
  d.CheckBox_Rotate.On_Click = [&d] { DSP_Click(d.CheckBox_Rotate, DSP_Effect::Rotate); };
  d.CheckBox_Echo.On_Click = [&d] { DSP_Click(d.CheckBox_Echo, DSP_Effect::Echo); };
  d.CheckBox_Flanger.On_Click = [&d] { DSP_Click(d.CheckBox_Flanger, DSP_Effect::Flanger); };
}

void ComboBox_SelectMusicChange(Dialog_Controls& d) {
  auto& songs = d.Memo_of_Songs_in_Adj;
  const int32_t item = d.ComboBox_SelectMusic.ItemIndex;
  if (item != Browse_Item) d.Music_Item_Before_Browse = item;
  // Without autoplay only the custom items play (and the file dialog opens).
  const int32_t limit = Custom_Song_Known(d) ? 2 : 5;
  if (!d.CheckBox_Autoplay.Checked && item <= limit) return;
  if (item == Random_Item) {
    Play_Song_Line(songs, Random_Song_Line(songs));
  } else if (item >= 1 && item <= 4) {
    Play_Song_Line(songs, static_cast<size_t>(item - 1));
  } else if (item == Custom_Item) {
    if (!Custom_Song_Known(d)) {
      Release_Music(true);
      d.Set_Item_Index(d.ComboBox_SelectMusic, Browse_Item);
      ComboBox_SelectMusicChange(d);
      return;
    }
    Play_Song_Line(songs, Custom_Song_Line);
  } else if (item == Browse_Item) {
    const std::optional<std::string> chosen = d.Open_Music_File ? d.Open_Music_File() : std::nullopt;
    if (!chosen) return;  // cancelled: nothing plays, "Browse File..." stays selected
    songs.resize(Custom_Song_Line + 1);
    songs[Custom_Song_Line] = *chosen;
    d.ComboBox_SelectMusic.Items[Custom_Item] = std::filesystem::path(*chosen).filename().string();
    d.Set_Item_Index(d.ComboBox_SelectMusic, Custom_Item);
    ComboBox_SelectMusicChange(d);
    return;
  } else {
    return;
  }
  Apply_Page_Effects(d);
}

void Label_Volume_Click(Dialog_Controls& d) { Set_And_Change(d, d.TrackBar_Volume, 50); }

void Label_DSP_Effects_Click(Dialog_Controls& d) {
  d.Set_Checked(d.CheckBox_Rotate, false);
  d.Set_Checked(d.CheckBox_Echo, false);
  d.Set_Checked(d.CheckBox_Flanger, false);
}

void Label_Reverb_Click(Dialog_Controls& d) { Set_And_Change(d, d.TrackBar_Reverb, 20); }

void Label_Equalizer_Click(Dialog_Controls& d) {
  Set_And_Change(d, d.TrackBar_Equalizer1, 20);
  Set_And_Change(d, d.TrackBar_Equalizer2, 20);
  Set_And_Change(d, d.TrackBar_Equalizer3, 20);
}

void Load_Sound_Controls(Dialog_Controls& d) {
  const auto& s = All;
  // Every control shows what the settings hold, also with music off, so an
  // Apply with music off keeps the user's levels, effects and music choice.
  d.Set_Item_Index(d.ComboBox_SelectMusic, s.Music_Select_Index);
  d.Music_Item_Before_Browse = d.ComboBox_SelectMusic.ItemIndex;
  // The box shows what the user chose (the settings file), not a sound
  // failure of this machine that turned music off for this run.
  d.Set_Checked(d.CheckBox_NoMusic, s.No_Music_Chosen != 0);
  // Only with music on and a working sound engine do the handlers act on
  // the engine; otherwise the states are set as they are.
  const bool live = !s.No_Music;
  auto bar = [&](Track_Bar& control, int32_t position) {
    if (live)
      Set_And_Change(d, control, position);
    else
      control.Position = std::clamp(position, control.Min, control.Max);
  };
  auto box = [&](Check_Control& control, bool checked) {
    if (live)
      d.Set_Checked(control, checked);
    else
      control.Checked = checked;
  };
  bar(d.TrackBar_Reverb, s.Reverb_Level);
  bar(d.TrackBar_Volume, s.Volume_Level);
  bar(d.TrackBar_Equalizer1, s.Equalizer1_Level);
  bar(d.TrackBar_Equalizer2, s.Equalizer2_Level);
  bar(d.TrackBar_Equalizer3, s.Equalizer3_Level);
  box(d.CheckBox_Rotate, s.DSP_Rotate_On != 0);
  box(d.CheckBox_Echo, s.DSP_Echo_On != 0);
  box(d.CheckBox_Flanger, s.DSP_Flanger_On != 0);
  const bool autoplay = s.Autoplay_In_Settings != 0;
  if (!live || s.No_Music_Chosen) {
    // "Disable all music" unchecked autoplay through its own click; the
    // stored choice is what Apply keeps.
    d.CheckBox_Autoplay.Checked = autoplay && !s.No_Music_Chosen;
    return;
  }
  // Autoplay's click starts the music (or stops the output).
  d.CheckBox_Autoplay.Checked = !autoplay;
  d.Set_Checked(d.CheckBox_Autoplay, autoplay);
}
