// Deck_Movies: the manager's two movies, animated GIFs that loop forever —
// "nightish.swf" (255 x 255, a calm night: twinkling stars, a moon, a
// glowing horizon over dark hills and a lake, thin clouds drifting, one
// shooting star; 60 frames of 10 centiseconds) and "clock.swf" (303 x 230,
// an analogue clock face whose second hand ticks once a second; 60 frames
// of one second).
//
// Frames are painted in full colour, then one palette of 255 colours for the
// whole movie is chosen by median cut; index 255 marks pixels that keep what
// the frame before showed. All motion is periodic in the frame number, so
// the last frame leads into the first without a jump. Pure functions of
// fixed seeds; called by the generator's main.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> Deck_Night_Movie();
std::vector<uint8_t> Deck_Clock_Movie();
