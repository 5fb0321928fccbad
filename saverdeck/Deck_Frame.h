// Deck_Frame: the arithmetic of the manager's window frame: where the skin
// pieces and the controls they frame are placed, and the opening animation
// that grows the window from 2 x 2 pixels to its full 789 x 554.
//
// Pure functions of the pieces' sizes and the screen's metrics; the main
// window (AdjustmentUnit) applies what they give. The animation advances one
// step per pass of the event loop when nothing else is waiting, so its speed
// follows the machine. GUI thread.
#pragma once

#include <cstdint>

// The window's full size, pixels.
inline constexpr int32_t Deck_Window_Width = 789;
inline constexpr int32_t Deck_Window_Height = 554;

struct Deck_Size {
  int32_t Width = 0, Height = 0;
};
struct Deck_Place {
  int32_t Left = 0, Top = 0;
  bool operator==(const Deck_Place&) const = default;
};

// The sizes the layout reads: the skin pictures' and the framed controls'.
struct Skin_Sizes {
  Deck_Size Left_Image_top, Top_Image, Left_Image_Middle, Left_Image_bottom, Right_Image_top, Right_Image_bottom,
      Bottom_Image, Top_Exit_Image, Main_Logo_Image, Page_Control, Panel_Controls;
};
// Where each piece and control goes, in the window.
struct Skin_Places {
  Deck_Place Left_Image_top, Top_Image, Left_Image_Middle, Left_Image_bottom, Right_Image_top, Right_Image_bottom,
      Bottom_Image, Top_Exit_Image, Main_Logo_Image, glGroupBox_Channels_Monitoring, Page_Control, Main_TVOut_Panel,
      Panel_Controls, glLabel_Slogan, Ball_Hide_Panel_Image, Ball_Shato_Image;
};
// The layout, piece by piece in the order each one's place depends on the
// ones before.
Skin_Places Lay_Out_Skin(const Skin_Sizes& sizes);

// The opening animation's styles: A grows from the middle in both
// directions, B grows down from a fixed top, C keeps the full height and
// only widens.
enum class Grow_Style { A, B, C };

struct Grow_State {
  int32_t Width = 0, Left = 0, Height = 0, Top = 0;  // current, pixels
  int32_t Target_Width = Deck_Window_Width, Target_Height = Deck_Window_Height;
  int32_t Width_Step = 0, Left_Step = 0, Height_Step = 0, Top_Step = 0;
  bool Top_Fixed = false;
};
// The window's bounds as a step leaves them.
struct Grow_Bounds {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const Grow_Bounds&) const = default;
};

// The screen's metrics taken when the window is made.
struct Grow_Screen {
  int32_t Screen_Width = 0;      // pixels
  int32_t Half_Work_Width = 0;   // half the work area's width, rounded toward zero
  int32_t Half_Work_Height = 0;  // half the work area's height
};

// The start of `style`; `step_pick` chooses the steps: for A and B 0 .. 3
// (0: left and top steps 9 and 6; 1 or 2: 12 and 8; 3: 15 and 10), for C
// 0 .. 2 (width step 16, 20 or 40).
Grow_State Start_Grow(Grow_Style style, int step_pick, const Grow_Screen& screen);
// The window's bounds at the start.
Grow_Bounds Grow_Start_Bounds(const Grow_State& state);
// One step: the state moves on and `bounds` takes the window's new bounds
// (a negative top is not applied: the window keeps its last top). True when
// the window has reached its full size.
bool Grow_Step(Grow_State& state, Grow_Bounds& bounds);
