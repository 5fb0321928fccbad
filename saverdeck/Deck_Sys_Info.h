// Deck_Sys_Info: the machine's figures for the manager's Sys info page:
// the video memory of the display's GL renderer and the processor clock.
//
// Called once, when the page is first shown; GUI thread.
#pragma once

#include <cstdint>

// The dedicated video memory of the default GL renderer, in bytes, asked of
// a small offscreen GL context made for the question and dropped after it;
// 0 when no context can be made, the renderer does not tell, or it has no
// memory of its own (Gl_Video_Memory_Bytes).
uint64_t Video_Memory_Bytes();
// The processor clock in MHz, counted over half a second (blocks that long).
double Measure_CPU_MHz();
