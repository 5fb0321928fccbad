// Skin_Frame: the arithmetic of the skinned windows' frame (the manager's
// main window and the screensaver's settings dialog): where the skin pieces
// and the controls they frame are placed, which piece lies in front where
// they overlap, the random choices of the frame (the two top pieces, the
// colour scheme, the opening animation), and the opening animation that
// grows the window from 2 x 2 pixels to its full 789 x 554.
//
// Pure functions of the pieces' sizes, the window's own parameters and the
// screen's metrics; no toolkit. Skinned_Window applies what they give; the
// unit tests check them. The animation advances one step per pass of the
// event loop when nothing else is waiting, so its speed follows the
// machine. Any thread.
#pragma once

#include <cstdint>
#include <optional>

// The window's full size, pixels.
inline constexpr int32_t Skin_Window_Width = 789;
inline constexpr int32_t Skin_Window_Height = 554;
// The TV-out panel's size, pixels; its own outline shapes it.
inline constexpr int32_t Skin_TVOut_Width = 285;
inline constexpr int32_t Skin_TVOut_Height = 240;

// The colour every piece but the ball shows see-through (0xRRGGBB); the
// ball's is the colour of its bottom-left pixel.
inline constexpr uint32_t Skin_Transparent_Colour = 0x00FF00;
// The palette of the background's and the group boxes' gradient end
// colours (0xRRGGBB): two greens, money green, silver, sky blue.
inline constexpr uint32_t Skin_Scheme_Colours[5] = {0x8CC878, 0xA0DC78, 0xC0DCC0, 0xC0C0C0, 0xA6CAF0};

struct Skin_Size {
  int32_t Width = 0, Height = 0;
  bool operator==(const Skin_Size&) const = default;
};
struct Skin_Place {
  int32_t Left = 0, Top = 0;
  bool operator==(const Skin_Place&) const = default;
};

// The skin's pieces, named after the image controls that show them.
enum class Skin_Piece {
  Left_Image_top,
  Top_Image,
  Left_Image_Middle,
  Left_Image_bottom,
  Right_Image_top,
  Right_Image_bottom,
  Bottom_Image,
  Main_Logo_Image,
  Ball_Hide_Panel_Image,
  Ball_Shato_Image,
  Top_Exit_Image,  // the exit control, in either look
};
inline constexpr int Skin_Piece_Count = 11;
// The stacking, back to front: the ball at the back, the top piece and the
// ball's panel in front of the others, the exit control in front of all.
inline constexpr Skin_Piece Skin_Stacking[Skin_Piece_Count] = {
    Skin_Piece::Ball_Shato_Image,      Skin_Piece::Left_Image_top,  Skin_Piece::Left_Image_Middle,
    Skin_Piece::Left_Image_bottom,     Skin_Piece::Right_Image_top, Skin_Piece::Right_Image_bottom,
    Skin_Piece::Bottom_Image,          Skin_Piece::Main_Logo_Image, Skin_Piece::Top_Image,
    Skin_Piece::Ball_Hide_Panel_Image, Skin_Piece::Top_Exit_Image};

// The pieces' sizes, as their pictures have them.
struct Skin_Sizes {
  Skin_Size Left_Image_top, Top_Image, Left_Image_Middle, Left_Image_bottom, Right_Image_top, Right_Image_bottom,
      Bottom_Image, Top_Exit_Image, Main_Logo_Image, Ball_Hide_Panel_Image, Ball_Shato_Image;
};
// What the layout takes from the window itself: the sizes of the controls
// it places by the pieces, and where its slogan starts.
struct Skin_Window_Params {
  Skin_Size Page_Control;
  Skin_Size Panel_Controls;  // 0 x 0 for a window without this panel
  // The slogan's left from the bottom piece's left, pixels (85 in the
  // manager, 92 in the settings dialog).
  int32_t Slogan_Left = 0;
};
// Where each piece and control goes, in the window.
struct Skin_Places {
  Skin_Place Left_Image_top, Top_Image, Left_Image_Middle, Left_Image_bottom, Right_Image_top, Right_Image_bottom,
      Bottom_Image, Top_Exit_Image, Main_Logo_Image, glGroupBox_Channels_Monitoring, Page_Control, Main_TVOut_Panel,
      Panel_Controls, glLabel_Slogan, Ball_Hide_Panel_Image, Ball_Shato_Image;
};
// The layout, piece by piece in the order each one's place depends on the
// ones before.
Skin_Places Lay_Out_Skin(const Skin_Sizes& sizes, const Skin_Window_Params& window);

Skin_Size Skin_Size_Of(const Skin_Sizes& sizes, Skin_Piece piece);
Skin_Place Skin_Place_Of(const Skin_Places& places, Skin_Piece piece);
// The frontmost piece whose rectangle holds the window point (x, y), or
// nothing where no piece lies. A piece takes the pointer over its whole
// rectangle, its see-through parts included.
std::optional<Skin_Piece> Skin_Piece_At(const Skin_Sizes& sizes, const Skin_Places& places, int32_t x, int32_t y);

// The opening animation's styles: A grows from the middle in both
// directions, B grows down from a fixed top, C keeps the full height and
// only widens.
enum class Grow_Style { A, B, C };

// The frame's random choices, each uniform and independent.
struct Skin_Choices {
  int Left_Image_top = 1;   // NN of "Title_Left_Image_top_NN", 1 .. 7
  int Right_Image_top = 1;  // NN of "Title_Right_Image_top_NN", 1 .. 7
  int Bevel_Colour = 0;     // the background gradient's end, index into Skin_Scheme_Colours
  int Group_Colour = 0;     // the group boxes' gradient end, index into Skin_Scheme_Colours
  Grow_Style Style = Grow_Style::A;
  int Step_Pick = 0;  // Start_Grow's step_pick: 0 .. 3 for A and B, 0 .. 2 for C
};
// The choices drawn from a generator seeded with `seed`, in this order:
// the left and the right top piece, the two colours, the style (0 A, 1 C,
// 2 B), its steps. The same seed gives the same frame.
Skin_Choices Skin_Choose(uint32_t seed);

struct Grow_State {
  int32_t Width = 0, Left = 0, Height = 0, Top = 0;  // current, pixels
  int32_t Target_Width = Skin_Window_Width, Target_Height = Skin_Window_Height;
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
