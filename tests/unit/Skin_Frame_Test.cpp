// The frame of the skinned windows: the opening animation's styles and
// steps, the layout of the shipped pieces with the manager's parameters and
// with the settings dialog's (another page control, no button panel, the
// slogan further right), which piece takes the pointer where pieces
// overlap, and the random choices.
#include "platform/Skin_Frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

namespace {

// The sizes of the shipped pieces.
Skin_Sizes Shipped_Sizes() {
  // Each size is width then height, and the tests' expected places are worked out from these
  // numbers, so a changed size moves the places below.
  Skin_Sizes z;
  z.Left_Image_top = {105, 372};
  z.Top_Image = {716, 109};
  z.Left_Image_Middle = {302, 202};
  z.Left_Image_bottom = {73, 174};
  z.Right_Image_top = {44, 287};
  z.Right_Image_bottom = {52, 233};
  z.Bottom_Image = {638, 37};
  z.Top_Exit_Image = {35, 28};
  z.Main_Logo_Image = {120, 94};
  z.Ball_Hide_Panel_Image = {92, 113};
  z.Ball_Shato_Image = {50, 50};
  return z;
}

TEST(Skin_Frame, Style_A_Grows_From_The_Middle_To_The_Full_Window) {
  const Grow_Screen screen{1024, 512, 369};  // a 1024 x 738 work area
  Grow_State s = Start_Grow(Grow_Style::A, 0, screen);
  Grow_Bounds bounds = Grow_Start_Bounds(s);
  // The window starts as a 2 x 2 square whose left is the screen's middle column, 512.
  EXPECT_EQ(bounds, (Grow_Bounds{512, 319, 2, 2}));
  EXPECT_EQ(s.Width_Step, 18);
  EXPECT_EQ(s.Height_Step, 15);
  int steps = 0, height_steps = 0, width_steps = 0;
  // The cap of 1000 ends the loop even if Grow_Step never reports done; the steps count then shows
  // the failure.
  for (bool done = false; !done && steps < 1000; ++steps) {
    const Grow_State before = s;
    done = Grow_Step(s, bounds);
    height_steps += s.Height != before.Height;
    width_steps += s.Width != before.Width;
  }
  // The height grows 15 a step from 2: after 36 steps it is 542, and the 37th reaches 557, which
  // is held at 554. The width grows 18 a step: after 43 steps it is 776, and the 44th is held at
  // 789. So the height stops changing 7 steps before the end.
  EXPECT_EQ(height_steps, 37);
  EXPECT_EQ(width_steps, 44);
  EXPECT_EQ(steps, 44);
  // The left moves back 9, half the width step, on each of the 44 steps: 512 - 396 = 116. The top
  // moves up 6 on each of the 37 height steps: 319 - 222 = 97.
  EXPECT_EQ(bounds, (Grow_Bounds{116, 97, 789, 554}));
}

TEST(Skin_Frame, Steps_Of_Each_Style_And_A_Top_Kept_Above_The_Screen) {
  const Grow_Screen screen{1024, 512, 369};
  // Each entry pairs a step pick with the width and height steps it gives. Picks 1 and 2 share one
  // pair.
  const std::pair<int, std::pair<int, int>> ab_steps[] = {{0, {18, 15}}, {1, {24, 20}}, {2, {24, 20}}, {3, {30, 25}}};
  for (const auto& [pick, steps] : ab_steps) {
    const Grow_State s = Start_Grow(Grow_Style::B, pick, screen);
    EXPECT_EQ(s.Width_Step, steps.first);
    EXPECT_EQ(s.Height_Step, steps.second);
    EXPECT_TRUE(s.Top_Fixed);
    // With the top fixed, the top is set once from the screen's half height and does not move
    // while the window grows.
    EXPECT_EQ(s.Top, 369 - 277);
  }
  // Style C: the full height from the first frame; only the width grows.
  Grow_State c = Start_Grow(Grow_Style::C, 2, screen);
  // The left moves half the width step, so the window grows evenly on both sides.
  EXPECT_EQ(c.Width_Step, 40);
  EXPECT_EQ(c.Left_Step, 20);
  Grow_Bounds bounds = Grow_Start_Bounds(c);
  EXPECT_EQ(bounds.Height, 554);
  while (!Grow_Step(c, bounds)) EXPECT_EQ(bounds.Height, 554);
  EXPECT_EQ(bounds.Width, 789);

  // A small screen's work area puts the top of style A at 50 - 10 = 40;
  // eight steps of 6 would take it below 0: the window stays at 4.
  Grow_State a = Start_Grow(Grow_Style::A, 0, {640, 320, 50});
  bounds = Grow_Start_Bounds(a);
  EXPECT_EQ(bounds.Top, 40);
  for (int i = 0; i < 6; ++i) Grow_Step(a, bounds);
  // Six steps of 6 take the top from 40 to 4.
  EXPECT_EQ(bounds.Top, 4);
  Grow_Step(a, bounds);
  // The state's own top goes on to -2, but the bounds keep the last top that was not below 0.
  EXPECT_EQ(a.Top, -2);
  EXPECT_EQ(bounds.Top, 4);
  while (!Grow_Step(a, bounds)) {
  }
  EXPECT_EQ(bounds.Top, 4);
  EXPECT_EQ(bounds.Height, 554);
}

TEST(Skin_Frame, The_Shipped_Pieces_Land_Where_The_Frame_Needs_Them) {
  const Skin_Sizes z = Shipped_Sizes();
  // The manager's page control is 325 wide and 440 high, and its button panel is 241 x 77.
  const Skin_Places p = Lay_Out_Skin(z, {.Page_Control = {325, 440}, .Panel_Controls = {241, 77}, .Slogan_Left = 85});
  EXPECT_EQ(p.Left_Image_top, (Skin_Place{0, 0}));
  EXPECT_EQ(p.Top_Image, (Skin_Place{33, 0}));
  EXPECT_EQ(p.Left_Image_Middle, (Skin_Place{105, 189}));
  // The lower left piece lies under the upper one (whose height is 372) and is flush with its
  // right edge: 105 - 73 = 32.
  EXPECT_EQ(p.Left_Image_bottom, (Skin_Place{32, 372}));
  EXPECT_EQ(p.Right_Image_top, (Skin_Place{738, 35}));
  EXPECT_EQ(p.Right_Image_bottom, (Skin_Place{738, 321}));
  // Each bottom edge touches the window's bottom: 554 - 37 = 517 for the bottom piece, and 554 -
  // 233 = 321 for the lower right piece.
  EXPECT_EQ(p.Bottom_Image, (Skin_Place{100, 517}));
  EXPECT_EQ(p.Top_Exit_Image, (Skin_Place{708, 38}));
  EXPECT_EQ(p.Main_Logo_Image, (Skin_Place{64, 411}));
  EXPECT_EQ(p.glGroupBox_Channels_Monitoring, (Skin_Place{43, 303}));
  // The page control ends one pixel left of the right pieces at 738: 738 - 325 - 1 = 412.
  EXPECT_EQ(p.Page_Control, (Skin_Place{412, 72}));
  EXPECT_EQ(p.Main_TVOut_Panel, (Skin_Place{49, 43}));
  EXPECT_EQ(p.Panel_Controls, (Skin_Place{163, 432}));
  // The slogan's left is the bottom piece's left plus the slogan offset: 100 + 85.
  EXPECT_EQ(p.glLabel_Slogan, (Skin_Place{185, 528}));
  // The ball's panel sits flush against the page control's left: 412 - 92 = 320. The ball itself
  // is 21 further right.
  EXPECT_EQ(p.Ball_Hide_Panel_Image, (Skin_Place{320, 76}));
  EXPECT_EQ(p.Ball_Shato_Image, (Skin_Place{341, 81}));
}

TEST(Skin_Frame, The_Dialog_Parameters_Move_The_Controls_And_The_Slogan_Only) {
  const Skin_Sizes z = Shipped_Sizes();
  const Skin_Places manager =
      Lay_Out_Skin(z, {.Page_Control = {325, 440}, .Panel_Controls = {241, 77}, .Slogan_Left = 85});
  const Skin_Places dialog = Lay_Out_Skin(z, {.Page_Control = {360, 430}, .Panel_Controls = {}, .Slogan_Left = 92});
  // The pieces stay where they are.
  EXPECT_EQ(dialog.Left_Image_top, manager.Left_Image_top);
  EXPECT_EQ(dialog.Top_Image, manager.Top_Image);
  EXPECT_EQ(dialog.Right_Image_bottom, manager.Right_Image_bottom);
  EXPECT_EQ(dialog.Bottom_Image, manager.Bottom_Image);
  EXPECT_EQ(dialog.Top_Exit_Image, manager.Top_Exit_Image);
  EXPECT_EQ(dialog.Main_Logo_Image, manager.Main_Logo_Image);
  EXPECT_EQ(dialog.Main_TVOut_Panel, manager.Main_TVOut_Panel);
  // The page control keeps one pixel from the right piece whatever its
  // width; the ball follows the page control; the slogan starts 92 in.
  EXPECT_EQ(dialog.Page_Control, (Skin_Place{377, 72}));
  EXPECT_EQ(dialog.Ball_Hide_Panel_Image, (Skin_Place{285, 76}));
  EXPECT_EQ(dialog.Ball_Shato_Image, (Skin_Place{306, 81}));
  EXPECT_EQ(dialog.glLabel_Slogan, (Skin_Place{192, 528}));
  // With an empty button panel, the panel still gets a place, and it differs from the manager's.
  EXPECT_EQ(dialog.Panel_Controls, (Skin_Place{369, 509}));
}

TEST(Skin_Frame, The_Frontmost_Piece_Takes_The_Pointer) {
  const Skin_Sizes z = Shipped_Sizes();
  const Skin_Places p = Lay_Out_Skin(z, {.Page_Control = {325, 440}, .Panel_Controls = {241, 77}, .Slogan_Left = 85});
  struct Case {
    const char* Name;
    int32_t X, Y;
    std::optional<Skin_Piece> Expected;
  };
  // Each point lies where two or more pieces may overlap, or just outside them; the expected piece
  // is the one drawn last there.
  const Case cases[] = {
      {"the left column alone", 10, 200, Skin_Piece::Left_Image_top},
      {"the top piece over the left column", 50, 20, Skin_Piece::Top_Image},
      {"the exit control over the top piece", 720, 50, Skin_Piece::Top_Exit_Image},
      {"the ball's panel over the ball and the top piece", 360, 100, Skin_Piece::Ball_Hide_Panel_Image},
      {"the right column's lower piece", 760, 400, Skin_Piece::Right_Image_bottom},
      {"the bottom piece", 400, 540, Skin_Piece::Bottom_Image},
      {"the logo", 100, 450, Skin_Piece::Main_Logo_Image},
      {"the page control's area holds no piece", 600, 300, std::nullopt},
      {"one past the right column's right edge", 790, 400, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Skin_Piece_At(z, p, c.X, c.Y), c.Expected) << c.Name;
}

TEST(Skin_Frame, Choices_Stay_In_Their_Ranges_And_Follow_The_Seed) {
  std::set<int> left, right, colours;
  std::set<std::pair<int, int>> styles;
  // Five hundred seeds are enough to reach every value of each choice; the counts are checked
  // after the loop.
  for (uint32_t seed = 0; seed < 500; ++seed) {
    const Skin_Choices c = Skin_Choose(seed);
    ASSERT_GE(c.Left_Image_top, 1);
    ASSERT_LE(c.Left_Image_top, 7);
    ASSERT_GE(c.Right_Image_top, 1);
    ASSERT_LE(c.Right_Image_top, 7);
    ASSERT_GE(c.Bevel_Colour, 0);
    ASSERT_LT(c.Bevel_Colour, 5);
    ASSERT_GE(c.Group_Colour, 0);
    ASSERT_LT(c.Group_Colour, 5);
    ASSERT_GE(c.Step_Pick, 0);
    // Style C offers three step picks, and styles A and B offer four each.
    ASSERT_LT(c.Step_Pick, c.Style == Grow_Style::C ? 3 : 4);
    left.insert(c.Left_Image_top);
    right.insert(c.Right_Image_top);
    colours.insert(c.Bevel_Colour);
    styles.insert({static_cast<int>(c.Style), c.Step_Pick});
    const Skin_Choices again = Skin_Choose(seed);
    EXPECT_EQ(again.Left_Image_top, c.Left_Image_top);
    EXPECT_EQ(again.Group_Colour, c.Group_Colour);
    EXPECT_EQ(again.Step_Pick, c.Step_Pick);
  }
  // Every piece, colour, style and step is reached.
  EXPECT_EQ(left.size(), 7u);
  EXPECT_EQ(right.size(), 7u);
  EXPECT_EQ(colours.size(), 5u);
  // Each (style, pick) pair is counted, so 4 + 4 + 3 = 11 pairs must all appear.
  EXPECT_EQ(styles.size(), 4u + 4u + 3u);
}

}  // namespace
