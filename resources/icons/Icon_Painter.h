// Icon_Painter: paints the two programs' application icons on a transparent
// background, at one square size each. The manager's (saverdeck) is a monitor
// of the manager's brushed dark steel with its blue neon groove round a
// screen that shows a glowing tunnel. The screensaver's (glowsaver) is the
// round mouth of its plasma tunnel seen head-on: a dark outline, a violet rim,
// deep blue walls with rings receding to a yellow-white core.
//
// Every size is laid out on its own pixel grid: the monitor's straight edges,
// its outline and the stand fall on whole pixels, so the small sizes (16, 22,
// 24) stay crisp; the tunnel's rings are one pixel wide there and the finer
// details (the brushed steel, the glass sheen, the power light, the tunnel's
// spiral) come in from 32 or 48 pixels up. Colours are those of the manager's
// frame style (Deck_Frame_Style). The mouth's outline, rim and rings have
// whole-pixel radii round a centre on a pixel corner, so their edges fall on
// pixel edges along both axes; its rings are one pixel wide up to 95 pixels,
// and the rim's shading and the plasma's swirl come in from 48 pixels up.
// Each pixel is the mean of 8 x 8 samples.
//
// A pure function of the size; any thread.
#pragma once

#include <cstdint>
#include <vector>

// One icon: Size x Size pixels, rows top to bottom, 4 bytes a pixel (red,
// green, blue, alpha; colour not premultiplied, fully transparent pixels 0).
struct Icon_Picture {
  int Size = 0;
  std::vector<uint8_t> Rgba;
};

// The manager's icon at `size` pixels a side (8 .. 1024).
Icon_Picture Icon_Paint_Saverdeck(int size);
// The screensaver's icon at `size` pixels a side (8 .. 1024; even sizes put
// its centre on a pixel corner).
Icon_Picture Icon_Paint_Glowsaver(int size);
