// The overlay slides on the virtual clock: where each slide stops, how many
// grid ticks it takes, the variants' order, and the ready flags.
#include "glowsaver/director/Overlay_Slides_Unit.h"

#include "Show_Fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class Overlay_Slides_Test : public Show_Fixture {
 protected:
  void SetUp() override {
    Show_Fixture::SetUp();
    Reset_Overlay_Slides_State();
    Install_Overlay_Slide_Handlers(*Form);
  }
  void TearDown() override {
    Reset_Overlay_Slides_State();
    Show_Fixture::TearDown();
  }
  // Runs grid steps until `done` or `limit` steps; returns the steps taken.
  int Run_Until(const std::function<bool()>& done, int limit = 2000) {
    int steps = 0;
    while (!done() && steps < limit) {
      Run_Grid_Step();
      ++steps;
    }
    return steps;
  }
};

TEST_F(Overlay_Slides_Test, Help_Panel_Variant_1_Stops_At_The_First_Position_At_Or_Below_1_71) {
  Overlay_Slides.Help_Variant = 3;  // the next show is variant 1
  All.Help_Key_Ready = False32;
  Help_Panel_Show(*Form);
  EXPECT_EQ(Overlay_Slides.Help_Variant, 1);
  EXPECT_FLOAT_EQ(All.Help_Panel_Y, 2.5f);
  Run_Until([] { return All.Help_Key_Ready != 0; });
  // Down from 2.5 in steps of 0.015, 0.01 and 0.005: the first value at or below 1.71.
  float y = 2.5f;
  while (!(y <= 1.71f)) y -= y <= 1.85f ? 0.005f : y <= 2.1f ? 0.01f : 0.015f;
  EXPECT_FLOAT_EQ(All.Help_Panel_Y, y);
  EXPECT_LE(All.Help_Panel_Y, 1.71f);
  EXPECT_GT(All.Help_Panel_Y, 1.70f);
  EXPECT_FALSE(Form->Help_Panel_Mover_Timer_01.Enabled());
  // Hiding slides it back up to its home and hides it, all keys ready.
  All.Time_Key_Ready = All.FPS_Key_Ready = False32;
  Help_Panel_Hide(*Form);
  Run_Until([] { return All.Help_Panel_Visible == 0; });
  EXPECT_FLOAT_EQ(All.Help_Panel_Y, 2.5f);
  EXPECT_TRUE(All.Help_Key_Ready && All.Time_Key_Ready && All.FPS_Key_Ready);
}

// A start with the help overlay on sets the variant to 1 before the show:
// the panels then come as variants 2, 3, 1.
TEST_F(Overlay_Slides_Test, Help_Variants_Cycle_2_3_1_After_A_Start_With_The_Help_Overlay) {
  Overlay_Slides.Help_Variant = 1;
  for (int expected : {2, 3, 1, 2}) {
    All.Help_Key_Ready = False32;  // the key clears it before a show
    Help_Panel_Show(*Form);
    EXPECT_EQ(Overlay_Slides.Help_Variant, expected);
    EXPECT_TRUE(All.Help_Panel_Visible);
    Run_Until([this] { return All.Help_Key_Ready != 0 && !Form->Resolution_On_Timer.Enabled(); });
    Help_Panel_Hide(*Form);
    Run_Until([] { return All.Help_Panel_Visible == 0; });
    EXPECT_FALSE(All.Help_Panel_Visible);
  }
}

TEST_F(Overlay_Slides_Test, Clock_Variant_1_Slides_Its_Lines_In_About_64_Ticks) {
  Time_Overlay_Show(*Form);
  EXPECT_EQ(Overlay_Slides.Time_Variant, 1);
  EXPECT_TRUE(All.Time_Overlay_Visible);
  All.Time_Key_Ready = False32;
  int ticks = Run_Until([this] { return All.Time_Key_Ready != 0 && !Form->DateTime_On_Timer_01.Enabled(); });
  EXPECT_NEAR(ticks, 65, 2);
  EXPECT_NEAR(All.Date_Text_X, -0.53f, 0.006f);
  EXPECT_NEAR(All.Time_Text_X, 0.30f, 0.006f);
  EXPECT_NEAR(All.FPS_Text_X, All.Date_Text_X, 1e-5f);
  Time_Overlay_Hide(*Form);
  Run_Until([] { return All.Time_Overlay_Visible == 0; });
  EXPECT_LE(All.Date_Text_X, -0.85f + 1e-5f);
}

TEST_F(Overlay_Slides_Test, Resolution_Line_Ends_At_Exactly_Minus_0_53_And_Leaves_In_Steps_Of_0_04) {
  Help_Panel_Show(*Form);
  EXPECT_FLOAT_EQ(All.Res_Text_X, 0.62f);
  Run_Until([this] { return !Form->Resolution_On_Timer.Enabled(); });
  EXPECT_EQ(All.Res_Text_X, -0.53f);
  Help_Panel_Hide(*Form);
  Run_Grid_Step();
  EXPECT_FLOAT_EQ(All.Res_Text_X, -0.57f);
  Run_Until([this] { return !Form->Resolution_Out_Timer.Enabled(); });
  EXPECT_LE(All.Res_Text_X, -1.65f);
}

TEST_F(Overlay_Slides_Test, Frame_Rate_Line_Slides_In_And_Out_With_Its_Ready_Flags) {
  All.FPS_Key_Ready = False32;
  FPS_Overlay_Show(*Form);
  EXPECT_TRUE(All.FPS_Overlay_Visible);
  Run_Until([] { return All.FPS_Key_Ready != 0; });
  EXPECT_GE(All.FPS_Text_X, -0.53f);
  EXPECT_LT(All.FPS_Text_X, -0.53f + 0.0071f);
  All.Help_Key_Ready = All.Time_Key_Ready = All.FPS_Key_Ready = False32;
  FPS_Overlay_Hide(*Form);
  Run_Until([] { return All.FPS_Overlay_Visible == 0; });
  EXPECT_TRUE(All.Help_Key_Ready && All.Time_Key_Ready && All.FPS_Key_Ready);
}

}  // namespace
