/*
 * Gives the main page's control records their handlers, which keep dependent controls consistent
 * and, while the dialog is visible, steer the running preview through the shared All values and
 * Host's timer form. Install_Main_Page_Handlers wires each record's On_Click or On_Change to a
 * small local function; the exported functions serve labels and buttons bound elsewhere. Handlers
 * that touch the preview return early when the dialog is not visible or no timer form exists, so
 * that before the dialog shows they only adjust records.
 */
#include "glowsaver/dialog/Main_Page_Unit.h"

#include "glowsaver/director/FullTimersUnit.h"
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Host_State.h"
#include "glowsaver/host/Keys_Unit.h"
#include "glowsaver/host/Random_Unit.h"
#include "glowsaver/settings/Dialog_Controls.h"

#include <string>

namespace {

// The key that swaps the tunnel's style.
constexpr uint8_t Key_Style_Swap = 107;

// For example, 30 gives "[30 sec]".
std::string Seconds_Caption(int32_t seconds) { return "[" + std::to_string(seconds) + " sec]"; }

void Overlay_Click(Dialog_Controls& d, const Check_Control& radio, bool shows_clock) {
  // Only the radio that became checked acts: the 12h/24h panel shows with the date-and-time
  // overlay and hides with the others.
  if (radio.Checked) d.Panel_12h_24h.Visible = shows_clock;
}

void Default_Gamma_Click(Dialog_Controls& d) {
  const bool desktop = d.CheckBox_Default_Gamma.Checked;
  // Going through Set_Position runs the slider's handler, so the gamma caption follows.
  if (desktop) d.Set_Position(d.TrackBar_Gamma, 100);
  d.TrackBar_Gamma.Enabled = !desktop;
  d.glLabel_Brighten.Enabled = !desktop;
  d.glLabel_Darken.Enabled = !desktop;
}

// The caption keeps a trailing blank: 100 gives "100 ".
void Gamma_Change(Dialog_Controls& d) { d.glLabel_Gamma.Caption = std::to_string(d.TrackBar_Gamma.Position) + " "; }

void TunVelo_Change(Dialog_Controls& d) {
  const int32_t p = d.TrackBar_TunVelo.Position;
  d.Label_TunVelo.Caption = "Tunnel velocity [" + std::to_string(p) + "]";
  // Position 150 gives a velocity of 1.5.
  All.Tunnel_Velocity = static_cast<float>(p) / 100.0f;
}

void RandomVelo_Click(Dialog_Controls& d) {
  auto& s = All;
  const bool random = d.CheckBox_RandomVelo.Checked;
  for (Label_Control* label : {&d.Label_TunVelo, &d.Label_Flight_Outwards, &d.Label_Flight_Intwards})
    label->Enabled = !random;
  d.TrackBar_TunVelo.Enabled = !random;
  // Only turning random off pushes the slider's speed into All at once.
  if (!random) s.Tunnel_Velocity = static_cast<float>(d.TrackBar_TunVelo.Position) / 100.0f;
  if (!d.Dialog_Visible || !Host.Timers_Form) return;
  // The preview's tunnel turns by the random speed or by the slider's.
  s.Random_Velocities = To_Bool32(random);
  TFULL_Timers_Form& form = *Host.Timers_Form;
  // Exactly one of the two angle timers is left running: the chosen mode's timer starts unless it
  // already runs, and the other stops.
  Platform_Timer& on = random ? form.Angle_Speed_Timer : form.Angle_by_TrackBarSpeed_Timer;
  Platform_Timer& off = random ? form.Angle_by_TrackBarSpeed_Timer : form.Angle_Speed_Timer;
  off.Set_Enabled(false);
  if (!on.Enabled()) on.Set_Enabled(true);
}

void Skin_Change_Mode_Click(Dialog_Controls& d, const Check_Control& radio, bool slider) {
  // A radio being unchecked is ignored; only the checked radio decides the slider's state.
  if (!radio.Checked) return;
  d.TrackBar_SkinChanger.Enabled = slider;
  d.Label_SkinChanger.Enabled = slider;
}

void UsePresetsCycle_Click(Dialog_Controls& d) {
  const bool cycle = d.CheckBox_UsePresetsCycle.Checked;
  d.TrackBar_PresetsChanger.Enabled = !cycle;
  d.Label_PresetsChanger.Enabled = !cycle;
  d.Label_Presets_Every.Enabled = !cycle;
  if (cycle) {
    d.RadioButton_CycleSkin.Enabled = true;
    return;
  }
  // "One skin per cycle" means nothing without the cycle.
  if (d.RadioButton_CycleSkin.Checked) d.Set_Checked(d.RadioButton_RandomSkins, true);
  d.RadioButton_CycleSkin.Enabled = false;
}

void Start_Tunnel_Radio_Click(Dialog_Controls& d, const Check_Control& radio, int number) {
  // MIX (2) passes no guard in Start_Tunnel_Click; Plasma (1) and WRAP (3) are refused while their
  // style is already drawn.
  if (radio.Checked && d.Dialog_Visible) Start_Tunnel_Click(d, number);
}

void UseSpecialEffects_Click(Dialog_Controls& d) {
  // "Stop Effects now!" is there, and can be pressed, only while the effects
  // are on: also when the settings file turned them off before the dialog
  // showed.
  const bool on = d.CheckBox_UseSpecialEffects.Checked;
  d.BitBtn_StopEffects.Visible = on;
  d.BitBtn_StopEffects.Enabled = on;
  // An effect starts in the preview only when the user turns them on.
  if (!on || !d.Dialog_Visible || !Host.Timers_Form) return;
  TFULL_Timers_Form& form = *Host.Timers_Form;
  Platform_Timer* starters[] = {&form.Start_Texx_S_Timer, &form.Start_Texx_T_Timer,
                                &form.Wait_before_Change_Texx_01_Timer, &form.Wait_before_Change_V_Coord_Timer_01,
                                &form.Wait_before_TexCoord2f_Sshift_Timer_01};
  // RandInt(5) is the index into the five starter timers, and the timer it picks is enabled.
  starters[RandInt(5)]->Set_Enabled(true);
}

}  // namespace

void Install_Main_Page_Handlers(Dialog_Controls& d) {
  d.RadioButton_Help.On_Click = [&d] { Overlay_Click(d, d.RadioButton_Help, false); };
  d.RadioButton_FPS.On_Click = [&d] { Overlay_Click(d, d.RadioButton_FPS, false); };
  d.RadioButton_None.On_Click = [&d] { Overlay_Click(d, d.RadioButton_None, false); };
  d.RadioButton_DateTime.On_Click = [&d] { Overlay_Click(d, d.RadioButton_DateTime, true); };
  d.CheckBox_Default_Gamma.On_Click = [&d] { Default_Gamma_Click(d); };
  d.TrackBar_Gamma.On_Change = [&d] { Gamma_Change(d); };
  d.TrackBar_TunVelo.On_Change = [&d] { TunVelo_Change(d); };
  d.CheckBox_RandomVelo.On_Click = [&d] { RandomVelo_Click(d); };
  d.RadioButton_CycleSkin.On_Click = [&d] { Skin_Change_Mode_Click(d, d.RadioButton_CycleSkin, false); };
  d.RadioButton_RandomSkins.On_Click = [&d] { Skin_Change_Mode_Click(d, d.RadioButton_RandomSkins, false); };
  d.RadioButton_OneSkin.On_Click = [&d] { Skin_Change_Mode_Click(d, d.RadioButton_OneSkin, false); };
  // Only the "changing" radio passes true, enabling the seconds slider and its label.
  d.RadioButton_SkinsChanging.On_Click = [&d] { Skin_Change_Mode_Click(d, d.RadioButton_SkinsChanging, true); };
  d.TrackBar_SkinChanger.On_Change = [&d] {
    d.Label_SkinChanger.Caption = Seconds_Caption(d.TrackBar_SkinChanger.Position);
  };
  d.CheckBox_UsePresetsCycle.On_Click = [&d] { UsePresetsCycle_Click(d); };
  d.TrackBar_PresetsChanger.On_Change = [&d] {
    d.Label_PresetsChanger.Caption = Seconds_Caption(d.TrackBar_PresetsChanger.Position);
  };
  d.CheckBox_UseSpecialEffects.On_Click = [&d] { UseSpecialEffects_Click(d); };
  d.RadioButton_Plasma.On_Click = [&d] { Start_Tunnel_Radio_Click(d, d.RadioButton_Plasma, 1); };
  d.RadioButton_MIX.On_Click = [&d] { Start_Tunnel_Radio_Click(d, d.RadioButton_MIX, 2); };
  d.RadioButton_WRAP.On_Click = [&d] { Start_Tunnel_Radio_Click(d, d.RadioButton_WRAP, 3); };
}

void Enable_Apply_And_Restore(Dialog_Controls& d) {
  d.Apply_BitBtn.Enabled = true;
  d.Restore_BitBtn.Enabled = true;
}

void glLabel_Brighten_Click(Dialog_Controls& d) {
  if (!d.glLabel_Brighten.Enabled) return;
  // Brighten moves gamma to the slider's minimum and Darken to its maximum; both do nothing while
  // Default gamma has disabled the labels.
  d.Set_Position(d.TrackBar_Gamma, d.TrackBar_Gamma.Min);
  Enable_Apply_And_Restore(d);
}

void glLabel_Darken_Click(Dialog_Controls& d) {
  if (!d.glLabel_Darken.Enabled) return;
  d.Set_Position(d.TrackBar_Gamma, d.TrackBar_Gamma.Max);
  Enable_Apply_And_Restore(d);
}

void Start_Tunnel_Click(Dialog_Controls& d, int radio) {
  const auto& s = All;
  // The group stays disabled while a swap runs, so this also refuses a second swap until
  // Start_Tunnel_Swap_Ended.
  if (!d.Channels_Monitoring_GroupBox.Enabled) return;
  if (radio == 1 && (s.Draw_Style1_A || s.Draw_Style1_B)) return;
  if (radio == 3 && (s.Draw_Style2_A || s.Draw_Style2_B)) return;
  Process_Keys_Once(Key_Style_Swap);
  // Only a swap that started gives the group back at its end; a key the show
  // refused (a fade still running) leaves the group as it was.
  if (!s.Style_Blend_Idle) d.Channels_Monitoring_GroupBox.Enabled = false;
}

// Called at the end of a swap so the next swap may start.
void Start_Tunnel_Swap_Ended(Dialog_Controls& d) { d.Channels_Monitoring_GroupBox.Enabled = true; }

void BitBtn_StopEffectsClick(Dialog_Controls& d) {
  if (Host.Timers_Form) {
    // The drifts stop and the show restarts before the checkbox is cleared; clearing it through
    // Set_Checked runs its handler, which hides and disables this button.
    Host.Timers_Form->Stop_Texture_Drifts(true);
    Host.Timers_Form->Start_Show();
  }
  d.Set_Checked(d.CheckBox_UseSpecialEffects, false);
}
