/*
 * Runs the entrance and exit slides of the help panel, the resolution line, the clock overlay and
 * the frame-rate line. Each Show moves to the next variant and places the overlay at its start
 * position in All. It then enables the matching timer, whose tick (bound by
 * Install_Overlay_Slide_Handlers) moves the positions a fixed step and disables its own timer at
 * the end. Hide enables the exit timer of the variant the last Show used. An entrance's end sets
 * that overlay's key-ready flag; an exit's end clears its visibility and sets all three.
 */
#include "glowsaver/director/Overlay_Slides_Unit.h"

#include "glowsaver/director/FullTimersUnit.h"
#include "glowsaver/host/ALL_Variables.h"

#include <algorithm>

Overlay_Slides_State Overlay_Slides;

namespace {

// Every slide-out calls this, so the end of any one exit makes all three keys usable again.
void All_Keys_Ready() {
  All.Help_Key_Ready = True32;
  All.Time_Key_Ready = True32;
  All.FPS_Key_Ready = True32;
}

// Cycles 0 (never shown) -> 1 -> 2 -> 3 -> 1; any value above 3 also wraps to 1.
uint8_t Next_Variant(uint8_t variant) { return variant >= 3 ? 1 : static_cast<uint8_t>(variant + 1); }

// ---- help panel --------------------------------------------------------------

void Help_Set_Up(uint8_t variant) {
  auto& s = All;
  auto& o = Overlay_Slides;
  // Help_Panel_Home is where the matching remover stops: y 2.5 for the drop, x 1.0 for the unroll.
  // The fade leaves it unchanged because Help_Remover_03 never reads it.
  switch (variant) {
    case 1:  // drops in from above
      s.Help_Panel_Alpha = 0.9f;
      s.Help_Panel_Tex_Scale = 1.0f;
      s.Help_Panel_X = 0.0f;
      o.Help_Panel_Home = 2.5f;
      s.Help_Panel_Y = 2.5f;
      break;
    case 2:  // slides in from the right, unrolling
      s.Help_Panel_Alpha = 0.8f;
      s.Help_Panel_Tex_Scale = -0.1f;
      o.Help_Panel_Home = 1.0f;
      s.Help_Panel_X = 1.0f;
      s.Help_Panel_Y = 1.7f;
      break;
    default:  // fades in
      s.Help_Panel_Alpha = 0.0f;
      s.Help_Panel_Tex_Scale = 1.0f;
      s.Help_Panel_X = 0.0f;
      s.Help_Panel_Y = 1.7f;
      break;
  }
}

void Help_Mover_01(Platform_Timer& timer) {
  auto& s = All;
  // The step shrinks as the panel nears its rest: 0.015 above 2.1, 0.01 down to 1.85, then 0.005.
  // Y is not snapped, so it ends within one 0.005 step below 1.71.
  s.Help_Panel_Y -= s.Help_Panel_Y <= 1.85f ? 0.005f : s.Help_Panel_Y <= 2.1f ? 0.01f : 0.015f;
  if (s.Help_Panel_Y <= 1.71f) {
    s.Help_Key_Ready = True32;
    timer.Set_Enabled(false);
  }
}

void Help_Remover_01(Platform_Timer& timer) {
  auto& s = All;
  // The check comes before the step, so the tick after Y passes home snaps it back to home and
  // ends the slide.
  if (s.Help_Panel_Y >= Overlay_Slides.Help_Panel_Home) {
    s.Help_Panel_Y = Overlay_Slides.Help_Panel_Home;
    s.Help_Panel_Visible = False32;
    All_Keys_Ready();
    timer.Set_Enabled(false);
    return;
  }
  // Mirrors the entry's steps in reverse, slow near the rest position and fast near the top.
  s.Help_Panel_Y += s.Help_Panel_Y >= 2.0f ? 0.015f : s.Help_Panel_Y < 1.85f ? 0.005f : 0.01f;
}

void Help_Mover_02(Platform_Timer& timer) {
  auto& s = All;
  // The texture extent grows from -0.1 by 0.013 per tick and is capped at 1. From x 1.0 the slide
  // takes about 83 ticks (0.015 down to 0.5, then 0.01), and the end snaps both values anyway.
  s.Help_Panel_Tex_Scale = std::min(s.Help_Panel_Tex_Scale + 0.013f, 1.0f);
  s.Help_Panel_X -= s.Help_Panel_X > 1.0f ? 0.02f : s.Help_Panel_X > 0.5f ? 0.015f : 0.01f;
  // The 0.012 margin catches the last 0.01 step before x would pass 0, then snaps x to exactly 0.
  if (s.Help_Panel_X <= 0.012f) {
    s.Help_Panel_X = 0.0f;
    s.Help_Panel_Tex_Scale = 1.0f;
    s.Help_Key_Ready = True32;
    timer.Set_Enabled(false);
  }
}

void Help_Remover_02(Platform_Timer& timer) {
  auto& s = All;
  // The extent may go below zero here; the end resets it to 1 for the next show.
  s.Help_Panel_Tex_Scale -= 0.027f;
  s.Help_Panel_X += s.Help_Panel_X < 0.8f ? 0.02f : 0.035f;
  if (Overlay_Slides.Help_Panel_Home <= s.Help_Panel_X) {
    s.Help_Panel_Visible = False32;
    s.Help_Panel_X = 0.0f;
    s.Help_Panel_Tex_Scale = 1.0f;
    All_Keys_Ready();
    timer.Set_Enabled(false);
  }
}

void Help_Mover_03(Platform_Timer& timer) {
  auto& s = All;
  // From 0 at 0.007 per tick, about 139 ticks to reach 0.97, then snapped to full opacity.
  s.Help_Panel_Alpha += 0.007f;
  if (s.Help_Panel_Alpha >= 0.97f) {
    s.Help_Panel_Alpha = 1.0f;
    s.Help_Key_Ready = True32;
    timer.Set_Enabled(false);
  }
}

void Help_Remover_03(Platform_Timer& timer) {
  auto& s = All;
  // Fades out faster than it fades in: from 1.0 at 0.03 per tick, about 32 ticks.
  s.Help_Panel_Alpha -= 0.03f;
  if (s.Help_Panel_Alpha <= 0.04f) {
    s.Help_Panel_Visible = False32;
    s.Help_Panel_Alpha = 0.0f;
    All_Keys_Ready();
    timer.Set_Enabled(false);
  }
}

// ---- resolution line ----------------------------------------------------------

void Resolution_Set_Up() {
  All.Res_Text_X = 0.62f;
  All.Res_Text_Y = -0.33f;
  Overlay_Slides.Res_Slide_Step = 0.01f;
}

void Resolution_On(Platform_Timer& timer) {
  auto& s = All;
  // Once past -0.52 the line parks at -0.53 and the step becomes 0.04 for the slide-out, which
  // reads the same step. From -0.53 to -1.65 that is 1.12 / 0.04 = 28 ticks.
  if (s.Res_Text_X < -0.52f) {
    s.Res_Text_X = -0.53f;
    Overlay_Slides.Res_Slide_Step = 0.04f;
    timer.Set_Enabled(false);
    return;
  }
  s.Res_Text_X -= Overlay_Slides.Res_Slide_Step;
}

void Resolution_Out(Platform_Timer& timer) {
  auto& s = All;
  if (s.Res_Text_X <= -1.65f) {
    timer.Set_Enabled(false);
    return;
  }
  s.Res_Text_X -= Overlay_Slides.Res_Slide_Step;
}

// ---- clock overlay and frame-rate line ------------------------------------------

void Time_Set_Up(uint8_t variant) {
  auto& s = All;
  // Variant 2 starts the lines off their rows for a vertical slide. Variants 1 and 3 share the
  // sideways start and differ only in speed: date x from -0.85 to -0.53 is 64 ticks at 0.005 or
  // about 46 at 0.007.
  if (variant == 2) {
    s.Time_Text_X = 0.3f;
    s.Time_Text_Y = -0.45f;
    s.Date_Text_X = -0.53f;
    s.Date_Text_Y = -0.45f;
    s.FPS_Text_X = -0.53f;
    s.FPS_Text_Y = 0.45f;
    Overlay_Slides.Text_Slide_Step = 0.002f;
    return;
  }
  s.Time_Text_X = 0.62f;
  s.Time_Text_Y = -0.37f;
  s.Date_Text_X = -0.85f;
  s.Date_Text_Y = -0.37f;
  s.FPS_Text_X = -0.85f;
  s.FPS_Text_Y = 0.37f;
  Overlay_Slides.Text_Slide_Step = variant == 3 ? 0.007f : 0.005f;
}

// Variants 1 and 3: the clock line comes from the right, the date and
// frame-rate lines from the left.
void Time_On_Sideways(Platform_Timer& timer) {
  auto& s = All;
  const float step = Overlay_Slides.Text_Slide_Step;
  // Only the date line is tested; the other two lines move by the same step, so all three arrive
  // together.
  if (s.Date_Text_X < -0.53f) {
    s.Time_Text_X -= step;
    s.Date_Text_X += step;
    s.FPS_Text_X += step;
    return;
  }
  s.Time_Key_Ready = True32;
  timer.Set_Enabled(false);
}

void Time_Out_Sideways(Platform_Timer& timer) {
  auto& s = All;
  const float step = Overlay_Slides.Text_Slide_Step;
  if (s.Date_Text_X > -0.85f) {
    s.Time_Text_X += step;
    s.Date_Text_X -= step;
    s.FPS_Text_X -= step;
    return;
  }
  s.Time_Overlay_Visible = False32;
  All_Keys_Ready();
  timer.Set_Enabled(false);
}

// Variant 2: the lines rise and sink from the edges.
void Time_On_Vertical(Platform_Timer& timer) {
  auto& s = All;
  const float step = Overlay_Slides.Text_Slide_Step;
  // Only the clock line is tested: from -0.45 to -0.37 at 0.002 is 40 ticks, while the frame-rate
  // line falls from 0.45 to 0.37.
  if (s.Time_Text_Y < -0.37f) {
    s.Time_Text_Y += step;
    s.Date_Text_Y += step;
    s.FPS_Text_Y -= step;
    return;
  }
  s.Time_Key_Ready = True32;
  timer.Set_Enabled(false);
}

void Time_Out_Vertical(Platform_Timer& timer) {
  auto& s = All;
  const float step = Overlay_Slides.Text_Slide_Step;
  if (s.Time_Text_Y > -0.45f) {
    s.Time_Text_Y -= step;
    s.Date_Text_Y -= step;
    s.FPS_Text_Y += step;
    return;
  }
  s.Time_Overlay_Visible = False32;
  All_Keys_Ready();
  timer.Set_Enabled(false);
}

void FPS_On(Platform_Timer& timer) {
  auto& s = All;
  // Text_Slide_Step is shared with the clock slides, so the speed here is whichever Show set it
  // last.
  if (s.FPS_Text_X < -0.53f) {
    s.FPS_Text_X += Overlay_Slides.Text_Slide_Step;
    return;
  }
  s.FPS_Key_Ready = True32;
  timer.Set_Enabled(false);
}

void FPS_Out(Platform_Timer& timer) {
  auto& s = All;
  if (s.FPS_Text_X > -0.85f) {
    s.FPS_Text_X -= Overlay_Slides.Text_Slide_Step;
    return;
  }
  s.FPS_Overlay_Visible = False32;
  All_Keys_Ready();
  timer.Set_Enabled(false);
}

// Variants 1 and 2 pick their own timers; any other value picks the _03 timer.
Platform_Timer& Help_Mover(TFULL_Timers_Form& f, uint8_t variant) {
  return variant == 1 ? f.Help_Panel_Mover_Timer_01 : variant == 2 ? f.Help_Panel_Mover_Timer_02 : f.Help_Panel_Mover_Timer_03;
}
Platform_Timer& Help_Remover(TFULL_Timers_Form& f, uint8_t variant) {
  return variant == 1 ? f.Help_Panel_REMover_Timer_01
         : variant == 2 ? f.Help_Panel_REMover_Timer_02
                        : f.Help_Panel_REMover_Timer_03;
}
Platform_Timer& Time_On_Timer(TFULL_Timers_Form& f, uint8_t variant) {
  return variant == 1 ? f.DateTime_On_Timer_01 : variant == 2 ? f.DateTime_On_Timer_02 : f.DateTime_On_Timer_03;
}
Platform_Timer& Time_Out_Timer(TFULL_Timers_Form& f, uint8_t variant) {
  return variant == 1 ? f.DateTime_Out_Timer_01 : variant == 2 ? f.DateTime_Out_Timer_02 : f.DateTime_Out_Timer_03;
}

} // namespace

void Reset_Overlay_Slides_State() { Overlay_Slides = Overlay_Slides_State{}; }

void Install_Overlay_Slide_Handlers(TFULL_Timers_Form& form) {
  // Each handler captures its own timer by reference so the tick can disable it; the timers are
  // members of form, so form must outlive the handlers.
  auto on = [](Platform_Timer& timer, void (*tick)(Platform_Timer&)) {
    timer.Set_Handler([&timer, tick] { tick(timer); });
  };
  on(form.Help_Panel_Mover_Timer_01, Help_Mover_01);
  on(form.Help_Panel_Mover_Timer_02, Help_Mover_02);
  on(form.Help_Panel_Mover_Timer_03, Help_Mover_03);
  on(form.Help_Panel_REMover_Timer_01, Help_Remover_01);
  on(form.Help_Panel_REMover_Timer_02, Help_Remover_02);
  on(form.Help_Panel_REMover_Timer_03, Help_Remover_03);
  on(form.DateTime_On_Timer_01, Time_On_Sideways);
  on(form.DateTime_On_Timer_02, Time_On_Vertical);
  on(form.DateTime_On_Timer_03, Time_On_Sideways);
  on(form.DateTime_Out_Timer_01, Time_Out_Sideways);
  on(form.DateTime_Out_Timer_02, Time_Out_Vertical);
  on(form.DateTime_Out_Timer_03, Time_Out_Sideways);
  on(form.FPS_On_Timer, FPS_On);
  on(form.FPS_Out_Timer, FPS_Out);
  on(form.Resolution_On_Timer, Resolution_On);
  on(form.Resolution_Out_Timer, Resolution_Out);
}

void Help_Panel_Show(TFULL_Timers_Form& form) {
  auto& o = Overlay_Slides;
  // Successive shows cycle drop, unroll, fade; the resolution line restarts from x 0.62 every
  // time.
  o.Help_Variant = Next_Variant(o.Help_Variant);
  Help_Set_Up(o.Help_Variant);
  Help_Mover(form, o.Help_Variant).Set_Enabled(true);
  Resolution_Set_Up();
  form.Resolution_On_Timer.Set_Enabled(true);
  All.Help_Panel_Visible = True32;
}

void Help_Panel_Hide(TFULL_Timers_Form& form) {
  // Reuses the variant of the last show, so the exit matches the entrance.
  if (Overlay_Slides.Help_Variant == 0) return;  // never shown
  Help_Remover(form, Overlay_Slides.Help_Variant).Set_Enabled(true);
  form.Resolution_Out_Timer.Set_Enabled(true);
}

void Time_Overlay_Show(TFULL_Timers_Form& form) {
  auto& o = Overlay_Slides;
  o.Time_Variant = Next_Variant(o.Time_Variant);
  Time_Set_Up(o.Time_Variant);
  Time_On_Timer(form, o.Time_Variant).Set_Enabled(true);
  All.Time_Overlay_Visible = True32;
}

void Time_Overlay_Hide(TFULL_Timers_Form& form) {
  if (Overlay_Slides.Time_Variant == 0) return;  // never shown
  Time_Out_Timer(form, Overlay_Slides.Time_Variant).Set_Enabled(true);
}

void FPS_Overlay_Show(TFULL_Timers_Form& form) {
  // Unlike the clock, the frame-rate line has one fixed start and speed.
  All.FPS_Text_X = -0.85f;
  All.FPS_Text_Y = 0.37f;
  Overlay_Slides.Text_Slide_Step = 0.007f;
  form.FPS_On_Timer.Set_Enabled(true);
  All.FPS_Overlay_Visible = True32;
}

// No variant is needed; FPS_Out runs until x reaches -0.85 from wherever the line is.
void FPS_Overlay_Hide(TFULL_Timers_Form& form) { form.FPS_Out_Timer.Set_Enabled(true); }
