// Overlays_Slid_In: the text overlays where their slides in end, for the
// tests and the benchmark that draw them without running the slides: the help
// panel of the first entrance (its mover stops at or just below 1.71) with
// its resolution line at -0.53, the clock's first variant (clock line at
// 0.30, date and frame-rate line at -0.53), and the frame-rate line's own.
#pragma once

#include "glowsaver/host/ALL_Variables.h"

// Shows the frame-rate line and the clock with the date, and with `panel`
// the help panel with its two lines; hides them all when not `shown`.
inline void Show_Overlays_Slid_In(bool shown, bool panel = true) {
  auto& s = All;
  s.FPS_Overlay_Visible = s.Time_Overlay_Visible = To_Bool32(shown);
  s.Help_Panel_Visible = To_Bool32(shown && panel);
  s.Date_Hidden = False32;
  s.Help_Panel_X = 0.0f;
  s.Help_Panel_Y = 1.71f;
  s.Help_Panel_Alpha = 0.9f;
  s.Help_Panel_Tex_Scale = 1.0f;
  s.Res_Text_X = -0.53f;
  s.Res_Text_Y = -0.33f;
  s.Time_Text_X = 0.30f;
  s.Time_Text_Y = -0.37f;
  s.Date_Text_X = s.FPS_Text_X = -0.53f;
  s.Date_Text_Y = -0.37f;
  s.FPS_Text_Y = 0.37f;
}
