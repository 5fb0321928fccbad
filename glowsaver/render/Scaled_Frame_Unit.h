// Scaled_Frame_Unit: the show drawn smaller than its window and scaled up to
// it, for machines that cannot fill the whole window fast enough.
//
// At a scale below 1 the frame is drawn into the lower-left part of the back
// buffer (the viewport, and the scissor box for the clear, at the drawn
// size), then scaled up to the whole window with linear filtering: by the
// display on the processor where the driver draws there too, else copied
// into a texture and drawn over the whole window before the swap. At 1 nothing of this happens: the frame
// is drawn straight into the window, as always. The projection does not
// depend on the viewport's size, so the picture is the same, only coarser.
// GUI thread, with the show's context current.
#pragma once

#include "platform/Platform_Types.h"

// The window's size in pixels (the GL window unit's resize).
void Scaled_Frame_Window_Size(int width, int height);
// Draws from the next frame on at `scale` (1/2 to 1) of each side; sets the
// viewport to the drawn size.
void Scaled_Frame_Use_Scale(double scale);
// The size the show draws at: the window's at scale 1.
void Scaled_Frame_Drawn_Size(int& width, int& height);
bool Scaled_Frame_Is_Scaled();
// Around the frame's drawing: Begin limits the clear to the drawn part;
// Present puts the frame on the screen: a buffer swap at full size; scaled,
// the display's own scaled present where it has one (a driver that draws on
// the processor scales faster there), else Finish and the swap. Before a
// swap, a window buffer that has alpha gets alpha 1 all over (the show's
// colours unchanged), so the window reaches the display server opaque.
void Scaled_Frame_Begin();
void Scaled_Frame_Present(Window_Handle window);
// The drawn part over the whole back buffer, through GL.
void Scaled_Frame_Finish();
// Before the context goes: the texture goes, and the next frames are full size.
void Scaled_Frame_Release();
