// Overlay_Slides_Unit: the slides that bring the text overlays and the help
// panel in and out (they never pop): three entrance variants of the help
// panel (dropping in, unrolling from the right, fading in), the resolution
// line that comes with it, three variants of the clock overlay and the
// frame-rate line. Each is a set-up followed by a 1 ms timer of
// TFULL_Timers_Form that moves the shared positions a fixed step per tick
// (so on the 15.625 ms grid, like every drift) and ends itself.
//
// The unit owns the handlers of those timers (installed on the form by
// Install_Overlay_Slide_Handlers, which the program entry calls once after
// creating the form), the show and hide operations the keys call, and the
// few values only the slides use (Overlay_Slides). The positions,
// visibility flags and key-ready flags are in All, because the overlays'
// drawing and the keys read them. GUI thread only.
#pragma once

#include <cstdint>

class TFULL_Timers_Form;

// State that only the slides read and write; one instance, Overlay_Slides.
struct Overlay_Slides_State {
  uint8_t Help_Variant = 0;     // entrance variant of the help panel, 1..3 once used
  uint8_t Time_Variant = 0;     // entrance variant of the clock overlay, 1..3 once used
  float Help_Panel_Home = 0.0f; // position at which the help panel's slide-out ends
  float Text_Slide_Step = 0.0f; // per-tick step of the clock, date and frame-rate slides
  float Res_Slide_Step = 0.0f;  // per-tick step of the resolution line
};

extern Overlay_Slides_State Overlay_Slides;

// Puts Overlay_Slides back to its start values (tests).
void Reset_Overlay_Slides_State();

// Installs the handlers of the help panel's movers and removers, the clock
// overlay's on- and out-timers, and the frame-rate and resolution timers.
void Install_Overlay_Slide_Handlers(TFULL_Timers_Form& form);

// Shows or hides an overlay with its slide (the timers of `form`). The keys
// call them after clearing the overlay's ready flag; the slide's end sets it
// again (a slide-out sets all three).
void Help_Panel_Show(TFULL_Timers_Form& form);
void Help_Panel_Hide(TFULL_Timers_Form& form);
void Time_Overlay_Show(TFULL_Timers_Form& form);
void Time_Overlay_Hide(TFULL_Timers_Form& form);
void FPS_Overlay_Show(TFULL_Timers_Form& form);
void FPS_Overlay_Hide(TFULL_Timers_Form& form);
