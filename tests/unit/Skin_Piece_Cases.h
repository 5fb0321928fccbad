// Skin_Piece_Cases: the skin pieces both shaped windows load (the manager's
// from Manager/saverdeck.res, the settings dialog's from the resource
// library), each at its place in the 789 x 554 window and with its size, and
// a decoded piece with its pixel reads. The two windows share the frame's
// geometry, so one table serves the tests of both skins.
#pragma once

#include "platform/Platform_Picture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Piece_Case {
  std::string Name;
  int32_t Left, Top, Width, Height;  // place in the window and size, pixels
};

inline std::string Two_Digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Every bitmap the skin loads, at its place in the window's skin layout.
inline std::vector<Piece_Case> Piece_Cases() {
  std::vector<Piece_Case> cases = {
      {"Title_Top_Image", 33, 0, 716, 109},
      {"Title_Left_Image_Middle", 105, 189, 302, 202},
      {"Title_Left_Image_bottom", 32, 372, 73, 174},
      {"Title_Right_Image_bottom", 738, 321, 52, 233},
      {"Title_Botom_Image", 100, 517, 638, 37},
      {"Title_Ball_Panel_Image_Middle", 320, 76, 92, 113},
      {"Ball_Shato", 341, 81, 50, 50},
      {"Exit_Image_active", 708, 38, 35, 28},
      {"Exit_Image_passive", 708, 38, 35, 28},
      {"Main_Logo_Image", 64, 411, 120, 94},
  };
  for (int k = 1; k <= 7; ++k) {
    cases.push_back({"Title_Left_Image_top_" + Two_Digits(k), 0, 0, 105, 372});
    cases.push_back({"Title_Right_Image_top_" + Two_Digits(k), 738, 35, 44, 287});
  }
  return cases;
}

// A piece as read: its place and its 24-bit picture.
struct Piece {
  Piece_Case Place;
  Pixel_Picture Picture;
  const uint8_t* At(int32_t x, int32_t y) const {  // blue, green, red
    return &Picture
                .Pixels[static_cast<size_t>(y) * static_cast<size_t>(Picture.Row_Bytes()) + static_cast<size_t>(x) * 3];
  }
  // The skin's transparent colour, pure green.
  bool Green(int32_t x, int32_t y) const {
    const uint8_t* p = At(x, y);
    return p[0] == 0 && p[1] == 255 && p[2] == 0;
  }
};
