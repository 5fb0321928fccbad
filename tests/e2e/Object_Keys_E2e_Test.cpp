// The object keys of the full-screen run with real key presses under an
// Xvfb server of the test's own: U brings a UFO in below the centre and
// takes it away again, P a particle burst, B a blob show on one side of
// the screen. Each shows in a screenshot of the running program; the
// screenshots are left in the build folder (object-keys-actual/) to be
// looked at.
//
// The calm show's travel is stopped first (End), so the picture stands
// still and every change is the object's. U and P need no setting; B
// needs "Show Alien Objects", which also lets the show start UFO flights of
// its own (15 s after the fade-in at the earliest), so B has a run of its
// own and is pressed as soon as the picture stands still.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace glowsaver_e2e;

// An object shows once this share of the pixels differs from the still
// picture by more than Object_Levels. A blob show starts small and grows
// for about 150 timer ticks, at most one a frame, and a UFO comes in from
// the bottom edge: each counts as fully in at Grown_Share.
constexpr double Object_Share = 0.004;
constexpr double Grown_Share = 0.02;
constexpr int Object_Levels = 24;
// A UFO, coming in from the bottom edge or resting at its depth, stays below
// this share of the picture's height.
constexpr double Ufo_Top = 0.72;
// Longest wait for a particle burst to end, in milliseconds.
constexpr int Burst_End_Ms = 120000;

// Where the changed pixels above row share `below` are: their mean column
// and row as shares of the picture's width and height.
struct Changed_Place {
    double X = 0, Y = 0;
};
Changed_Place Place_Of_Change(const Rgb_Image& now, const Rgb_Image& base, double below = 1.0) {
    double sum_x = 0, sum_y = 0, n = 0;
    for (int y = 0; y < now.Height * below; ++y) {
        for (int x = 0; x < now.Width; ++x) {
            const size_t i = (static_cast<size_t>(y) * now.Width + x) * 3;
            bool differs = false;
            for (size_t c = i; c < i + 3; ++c) differs |= std::abs(int{now.Rgb[c]} - int{base.Rgb[c]}) > Object_Levels;
            if (!differs) continue;
            sum_x += x, sum_y += y, ++n;
        }
    }
    if (n == 0) return {};
    return {sum_x / n / now.Width, sum_y / n / now.Height};
}

class Object_Keys : public Glowsaver {
protected:
    Object_Keys() : Glowsaver(Keys_Screen_Width, Keys_Screen_Height) {}

    // Starts the calm show (with or without alien objects), waits for its
    // window and its still picture.
    void Start_Still(bool alien_objects) {
        Use_Own_Install_Folder();
        std::string settings = Still_Show_Settings;
        if (alien_objects) {
            const std::string off = "CheckBox_Show_Alien_Objects / Cheked or Not=0";
            settings.replace(settings.find(off), off.size(), "CheckBox_Show_Alien_Objects / Cheked or Not=1");
        }
        std::ofstream(fs::path(Install_Folder()) / "Config.navigator", std::ios::binary) << settings;
        XAutoRepeatOff(X);
        XSync(X, False);
        Saver = Start({});
        auto window = Wait_Fullscreen_Window(*Saver);
        ASSERT_TRUE(window) << Output(*Saver);
        Window_Id = *window;
        Focus_Window(Server, Window_Id);
        const std::optional<Rgb_Image> still = Hold_End_Until_Still(Server, Window_Id, *Saver);
        ASSERT_TRUE(still) << "End did not bring the picture to rest\n" << Output(*Saver);
        Base = *still;
    }
    // Waits for a picture in which at least `share` of the pixels changed;
    // it is saved as `name`.png (the last picture when none came).
    std::optional<Rgb_Image> Wait_For_Share(const std::string& name, double share, int timeout_ms) {
        std::optional<Rgb_Image> seen;
        Wait_Until(
            [&] {
                Rgb_Image now = Capture_Window(X, Window_Id);
                if (Changed_Share(now, Base, Object_Levels) >= share) seen = now;
                return seen || !Saver->Running();
            },
            timeout_ms);
        fs::create_directories(GLOWSAVER_ACTUAL_DIR);
        (seen ? *seen : Capture_Window(X, Window_Id)).Save_Png(std::string(GLOWSAVER_ACTUAL_DIR) + "/" + name + ".png");
        Base.Save_Png(std::string(GLOWSAVER_ACTUAL_DIR) + "/still.png");
        return seen;
    }
    // Presses `key`, then waits as Wait_For_Share.
    std::optional<Rgb_Image> Press_And_See(const std::string& key, const std::string& name, double share,
                                           int timeout_ms) {
        Send_Key(Server, key);
        return Wait_For_Share(name, share, timeout_ms);
    }
    bool Back_To_Still(int timeout_ms) {
        return Wait_Until(
                   [&] { return Changed_Share(Capture_Window(X, Window_Id), Base, 0) <= Still_Share || !Saver->Running(); },
                   timeout_ms) &&
               Saver->Running();
    }

    std::unique_ptr<Child_Process> Saver;
    Window Window_Id = 0;
    Rgb_Image Base;
};

TEST_F(Object_Keys, U_Brings_A_UFO_And_Takes_It_Away_P_Starts_A_Particle_Burst) {
    Start_Still(false);
    if (HasFatalFailure()) return;
    const std::optional<Rgb_Image> ufo = Press_And_See("u", "ufo", Grown_Share, Settle_Ms);
    ASSERT_TRUE(ufo) << "U brought no UFO\n" << Output(*Saver);
    // It recedes from the bottom edge; a while later, centred in its sway's
    // range, below the middle of the picture.
    for (int n = 0; n < 3; ++n) ASSERT_TRUE(Wait_Run_Progress(*Saver)) << Output(*Saver);
    const Rgb_Image flying = Capture_Window(X, Window_Id);
    flying.Save_Png(std::string(GLOWSAVER_ACTUAL_DIR) + "/ufo-flying.png");
    EXPECT_GE(Changed_Share(flying, Base, Object_Levels), Grown_Share);
    const Changed_Place at = Place_Of_Change(flying, Base);
    EXPECT_NEAR(at.X, 0.5, 0.3);
    EXPECT_GT(at.Y, 0.55);
    Send_Key(Server, "u");
    ASSERT_TRUE(Back_To_Still(Settle_Ms)) << "the second U did not take the UFO away\n" << Output(*Saver);

    ASSERT_TRUE(Press_And_See("p", "particles", Object_Share, Key_Effect_Ms)) << "P started no particle burst\n" << Output(*Saver);
    // The burst ends after its 500 steps, at most one a frame: on a busy
    // machine drawing 640x480 in software, up to a minute or more.
    EXPECT_TRUE(Back_To_Still(Burst_End_Ms)) << "the particle burst did not end\n" << Output(*Saver);
}

TEST_F(Object_Keys, B_Starts_A_Blob_Show_On_One_Side) {
    Start_Still(true);
    if (HasFatalFailure()) return;
    // The show comes at once and grows. With alien objects on, the show
    // may start a UFO flight of its own 15 s after the fade-in or later; a
    // UFO stays below Ufo_Top of the picture, so the blob show's side is
    // taken above it.
    ASSERT_TRUE(Press_And_See("b", "blob-show", Object_Share, Settle_Ms / 2)) << "B started no blob show\n"
                                                                              << Output(*Saver);
    const std::optional<Rgb_Image> grown = Wait_For_Share("blob-show-grown", Grown_Share, Settle_Ms);
    ASSERT_TRUE(grown) << "the blob show did not grow\n" << Output(*Saver);
    // The group sits on the left or the right (the cloud somewhat nearer the middle).
    const Changed_Place at = Place_Of_Change(*grown, Base, Ufo_Top);
    EXPECT_GT(std::abs(at.X - 0.5), 0.05) << "at " << at.X;
}

}  // namespace
