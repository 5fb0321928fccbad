// Frame_Skin: paints the manager's skin — the bitmap pieces that the main
// window lays around its outline (top, left and right columns with seven
// ornament variations each, the left middle shelf, the bottom band, the ball
// panel and its glass ball, the two looks of the exit control) and the maker
// logo — and writes them as 24-bit BMP files.
//
// The frame is painted once as a whole, 789 x 554, from the window outline
// and a few shapes inside it (the TV screen's bezel, the divider, the shelf,
// the ball's pod, the exit's pod, the slogan slot), as bevelled brushed dark
// steel lit from the top left with a blue neon groove along its inner edge;
// each piece is then cut from it at its place in the window, so the pieces
// meet without seams. Pixels of a piece that are not frame (the window's
// background, the TV screen, the ball's window, everything outside the
// outline) are pure green, the skin's transparent colour, which no painted
// pixel uses. The ball's transparent colour is magenta, its bottom-left pixel.
//
// Pure functions of fixed seeds; called by the generator's main.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/Jpeg_Writer.h"

struct Frame_Skin_Piece {
  std::string Name;  // bitmap resource name
  int32_t Left = 0;  // place in the window, pixels
  int32_t Top = 0;
  Jpeg_Picture Picture;  // RGB, rows top to bottom
};

// Every piece, each at the place the window's skin layout gives it. Throws
// std::runtime_error when a frame pixel would lie in no piece.
std::vector<Frame_Skin_Piece> Frame_Paint_Skin();

// The 24-bit bottom-up BMP file of a picture (rows padded to 4 bytes).
std::vector<uint8_t> Frame_Bmp_Encode(const Jpeg_Picture& picture);
