/*
 * Computes the skinned frame's geometry from the pieces' sizes and the window's parameters.
 * Lay_Out_Skin places everything, and Skin_Piece_At maps a point back to a piece through
 * Skin_Size_Of, Skin_Place_Of and Skin_Stacking. Skin_Choose's style and step pick feed
 * Start_Grow, and the caller then calls Grow_Step on the Grow_State it keeps until it returns
 * true.
 */
#include "platform/Skin_Frame.h"

#include <algorithm>
#include <random>

Skin_Places Lay_Out_Skin(const Skin_Sizes& z, const Skin_Window_Params& w) {
  Skin_Places p;
  p.Left_Image_top = {0, 0};
  p.Top_Image = {33, 0};
  // Each place reads only places set above it; reordering would read zeros. The middle left piece
  // starts right of the top-left piece and 80 pixels below the top piece's bottom.
  p.Left_Image_Middle = {z.Left_Image_top.Width, z.Top_Image.Height + 80};
  p.Left_Image_bottom = {32, p.Left_Image_Middle.Top + z.Left_Image_Middle.Height - 19};
  p.Right_Image_top = {p.Top_Image.Left + z.Top_Image.Width - 11, 35};
  p.Right_Image_bottom = {p.Right_Image_top.Left, p.Right_Image_top.Top + z.Right_Image_top.Height - 1};
  // The bottom piece ends where the right bottom piece begins and shares its bottom edge: with
  // that piece at left 700 and a bottom piece 600 wide, it starts at 100.
  p.Bottom_Image = {p.Right_Image_bottom.Left - z.Bottom_Image.Width,
                    p.Right_Image_bottom.Top + z.Right_Image_bottom.Height - z.Bottom_Image.Height};
  p.Top_Exit_Image = {p.Right_Image_top.Left - 30, p.Right_Image_top.Top + 3};
  p.Main_Logo_Image = {p.Left_Image_bottom.Left + z.Left_Image_bottom.Width - 41,
                       p.Bottom_Image.Top - z.Main_Logo_Image.Height - 12};
  p.glGroupBox_Channels_Monitoring = {p.Left_Image_bottom.Left + 11, p.Left_Image_bottom.Top - 69};
  // The page control ends one pixel left of the right bottom piece. The panel sits 8 pixels left
  // of it and 8 above the bottom piece, so a 0 x 0 panel lands on that corner.
  p.Page_Control = {p.Right_Image_bottom.Left - w.Page_Control.Width - 1,
                    p.Top_Exit_Image.Top + z.Top_Exit_Image.Height + 6};
  p.Main_TVOut_Panel = {49, 43};
  p.Panel_Controls = {p.Page_Control.Left - w.Panel_Controls.Width - 8,
                      p.Bottom_Image.Top - w.Panel_Controls.Height - 8};
  p.glLabel_Slogan = {p.Bottom_Image.Left + w.Slogan_Left, p.Bottom_Image.Top + 11};
  p.Ball_Hide_Panel_Image = {p.Page_Control.Left - 92, p.Top_Image.Top + z.Top_Image.Height - 33};
  p.Ball_Shato_Image = {p.Ball_Hide_Panel_Image.Left + 21, p.Ball_Hide_Panel_Image.Top + 5};
  return p;
}

Skin_Size Skin_Size_Of(const Skin_Sizes& z, Skin_Piece piece) {
  switch (piece) {
    case Skin_Piece::Left_Image_top:
      return z.Left_Image_top;
    case Skin_Piece::Top_Image:
      return z.Top_Image;
    case Skin_Piece::Left_Image_Middle:
      return z.Left_Image_Middle;
    case Skin_Piece::Left_Image_bottom:
      return z.Left_Image_bottom;
    case Skin_Piece::Right_Image_top:
      return z.Right_Image_top;
    case Skin_Piece::Right_Image_bottom:
      return z.Right_Image_bottom;
    case Skin_Piece::Bottom_Image:
      return z.Bottom_Image;
    case Skin_Piece::Main_Logo_Image:
      return z.Main_Logo_Image;
    case Skin_Piece::Ball_Hide_Panel_Image:
      return z.Ball_Hide_Panel_Image;
    case Skin_Piece::Ball_Shato_Image:
      return z.Ball_Shato_Image;
    case Skin_Piece::Top_Exit_Image:
      return z.Top_Exit_Image;
  }
  // Only a value outside the enum gets here, and its 0 x 0 size never matches in Skin_Piece_At.
  return {};
}

Skin_Place Skin_Place_Of(const Skin_Places& p, Skin_Piece piece) {
  switch (piece) {
    case Skin_Piece::Left_Image_top:
      return p.Left_Image_top;
    case Skin_Piece::Top_Image:
      return p.Top_Image;
    case Skin_Piece::Left_Image_Middle:
      return p.Left_Image_Middle;
    case Skin_Piece::Left_Image_bottom:
      return p.Left_Image_bottom;
    case Skin_Piece::Right_Image_top:
      return p.Right_Image_top;
    case Skin_Piece::Right_Image_bottom:
      return p.Right_Image_bottom;
    case Skin_Piece::Bottom_Image:
      return p.Bottom_Image;
    case Skin_Piece::Main_Logo_Image:
      return p.Main_Logo_Image;
    case Skin_Piece::Ball_Hide_Panel_Image:
      return p.Ball_Hide_Panel_Image;
    case Skin_Piece::Ball_Shato_Image:
      return p.Ball_Shato_Image;
    case Skin_Piece::Top_Exit_Image:
      return p.Top_Exit_Image;
  }
  return {};
}

std::optional<Skin_Piece> Skin_Piece_At(const Skin_Sizes& sizes, const Skin_Places& places, int32_t x, int32_t y) {
  // Walking the stacking from its end makes the first hit the frontmost piece. Rectangles are
  // half-open: a piece at left 33 and 10 wide takes x 33 to 42, not 43.
  for (int i = Skin_Piece_Count - 1; i >= 0; --i) {
    const Skin_Piece piece = Skin_Stacking[i];
    const Skin_Place at = Skin_Place_Of(places, piece);
    const Skin_Size size = Skin_Size_Of(sizes, piece);
    if (x >= at.Left && x < at.Left + size.Width && y >= at.Top && y < at.Top + size.Height) return piece;
  }
  return std::nullopt;
}

Skin_Choices Skin_Choose(uint32_t seed) {
  std::mt19937 random(seed);
  // Every pick takes one draw, so the order of the picks below decides which frame a seed gives.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Skin_Choices c;
  c.Left_Image_top = 1 + pick(7);
  c.Right_Image_top = 1 + pick(7);
  c.Bevel_Colour = pick(5);
  c.Group_Colour = pick(5);
  static constexpr Grow_Style Styles[] = {Grow_Style::A, Grow_Style::C, Grow_Style::B};
  c.Style = Styles[pick(3)];
  // The step pick's range depends on the style drawn just before it.
  c.Step_Pick = pick(c.Style == Grow_Style::C ? 3 : 4);
  return c;
}

Grow_State Start_Grow(Grow_Style style, int step_pick, const Grow_Screen& screen) {
  Grow_State s;
  // On a screen wider than 700 pixels, B and C start with the window's middle at the work area's
  // middle and A 50 pixels above it. Otherwise B and C start at 0 and A 10 pixels above the
  // middle.
  const bool wide = screen.Screen_Width > 700;
  s.Width = 2;
  s.Left = screen.Half_Work_Width;
  switch (style) {
    case Grow_Style::A:
      s.Height = 2;
      s.Top = wide ? screen.Half_Work_Height - 50 : screen.Half_Work_Height - 10;
      break;
    case Grow_Style::B:
      s.Height = 2;
      s.Top = wide ? screen.Half_Work_Height - Skin_Window_Height / 2 : 0;
      s.Top_Fixed = true;
      break;
    case Grow_Style::C:
      s.Height = Skin_Window_Height;
      s.Top = wide ? screen.Half_Work_Height - Skin_Window_Height / 2 : 0;
      break;
  }
  if (style == Grow_Style::C) {
    static constexpr int32_t Width_Steps[] = {16, 20, 40};
    // The clamp keeps any pick inside the table. The left moves half the width step, so the window
    // widens evenly: width step 20, left step 10.
    s.Width_Step = Width_Steps[std::clamp(step_pick, 0, 2)];
    s.Left_Step = s.Width_Step / 2;
  } else {
    static constexpr int32_t Left_Steps[] = {9, 12, 12, 15};
    static constexpr int32_t Top_Steps[] = {6, 8, 8, 10};
    const int k = std::clamp(step_pick, 0, 3);
    s.Left_Step = Left_Steps[k];
    s.Top_Step = Top_Steps[k];
    s.Width_Step = 2 * s.Left_Step;
    // With pick 1 the height grows 20 while the top rises 8, so the bottom drops 12.
    s.Height_Step = 2 * s.Top_Step + s.Top_Step / 2;
  }
  return s;
}

Grow_Bounds Grow_Start_Bounds(const Grow_State& s) { return {s.Left, s.Top, s.Width, s.Height}; }

bool Grow_Step(Grow_State& s, Grow_Bounds& bounds) {
  // Growing while at or under the target can overshoot: width step 20 from 2 gives 782 after 39
  // steps and 802 on the 40th, clamped to 789 below. C's height starts at its target with step 0.
  if (s.Width <= s.Target_Width) {
    s.Width += s.Width_Step;
    s.Left -= s.Left_Step;
  }
  if (s.Height <= s.Target_Height) {
    s.Height += s.Height_Step;
    if (!s.Top_Fixed) s.Top -= s.Top_Step;
  }
  bounds.Width = std::min(s.Width, Skin_Window_Width);
  bounds.Height = std::min(s.Height, Skin_Window_Height);
  if (s.Top >= 0) bounds.Top = s.Top;
  bounds.Left = s.Left;
  return s.Width >= s.Target_Width && s.Height >= s.Target_Height;
}
