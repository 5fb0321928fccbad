// The frames of a full-screen run as a machine without a graphics driver
// shows them (Mesa's llvmpipe under Xvfb, which has no vertical sync): cheap
// frames come no faster than a 60 Hz monitor refreshes, and a screen too
// large to fill 30 times a second is drawn smaller and scaled up to cover
// it whole.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace glowsaver_e2e;

// The frames per second of the run's `--print-frame-rate` report; -1 without one.
double Reported_Fps(const std::string& text) {
    const size_t at = text.find("frames ");
    long long frames = 0;
    double seconds = 0, fps = -1;
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at, "frames %lld seconds %lf fps %lf", &frames, &seconds, &fps) != 3)
        return -1;
    return fps;
}

// Every "drawn-size W H" of a run's report, in order.
std::vector<std::pair<int, int>> Drawn_Sizes(const std::string& text) {
    std::vector<std::pair<int, int>> sizes;
    for (size_t at = text.find("drawn-size "); at != std::string::npos; at = text.find("drawn-size ", at + 1)) {
        int width = 0, height = 0;
        if (std::sscanf(text.c_str() + at, "drawn-size %d %d", &width, &height) == 2) sizes.emplace_back(width, height);
    }
    return sizes;
}

// Whether any pixel of the part [x0, x1) x [y0, y1) (rows from the top)
// differs between the two pictures by more than a few levels.
bool Part_Changed(const Rgb_Image& a, const Rgb_Image& b, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = a.Pixel(x, y), q = b.Pixel(x, y);
            for (int shift : {0, 8, 16}) {
                if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF)) > 4)
                    return true;
            }
        }
    }
    return false;
}

// The centre of the picture's brightest pixels (within a tenth of the
// brightest), as shares of its width and height; {-1, -1} for a black one.
std::pair<double, double> Bright_Centre(const Rgb_Image& shot) {
    auto brightness = [&](int x, int y) {
        const uint32_t p = shot.Pixel(x, y);
        return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
    };
    int brightest = 0;
    for (int y = 0; y < shot.Height; y += 2) {
        for (int x = 0; x < shot.Width; x += 2) brightest = std::max(brightest, brightness(x, y));
    }
    if (brightest < 3 * 64) return {-1, -1};
    double x_sum = 0, y_sum = 0, count = 0;
    for (int y = 0; y < shot.Height; y += 2) {
        for (int x = 0; x < shot.Width; x += 2) {
            if (brightness(x, y) * 10 < brightest * 9) continue;
            x_sum += x;
            y_sum += y;
            count += 1;
        }
    }
    return {x_sum / count / shot.Width, y_sum / count / shot.Height};
}

class Frames_Small : public Glowsaver {
protected:
    Frames_Small() : Glowsaver(320, 240) {}
};

class Frames_Large : public Glowsaver {
protected:
    Frames_Large() : Glowsaver(2560, 1440) {}
};

TEST_F(Frames_Small, Cheap_Frames_Come_No_Faster_Than_The_Monitor_Refreshes) {
    // Xvfb reports no refresh rate and has no vertical sync: 60 Hz.
    auto saver = Start({"--print-frame-rate"});
    ASSERT_TRUE(Wait_Fullscreen_Window(*saver)) << Output(*saver);
    ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    saver->Signal(SIGTERM);
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
    // At most one frame a refresh period, and the one that started the
    // count: a short run's average may lie a little above 60 without any
    // frame coming early.
    const std::string out = saver->Stdout();
    const size_t at = out.find("\nframes ");
    long long frames = 0;
    double seconds = 0;
    ASSERT_TRUE(at != std::string::npos &&
                std::sscanf(out.c_str() + at, " frames %lld seconds %lf", &frames, &seconds) == 2 && seconds > 0)
        << Output(*saver);
    EXPECT_LE(frames, 60 * seconds + 2) << Output(*saver);
}

TEST_F(Frames_Large, A_Screen_Too_Large_For_The_Machine_Is_Drawn_Smaller_And_Still_Covered_Whole) {
    // As users run it: no switch, no variable.
    auto saver = Start({"--print-frame-rate"}, {{"GLOWSAVER_FULL_RESOLUTION", ""}});
    auto window = Wait_Fullscreen_Window(*saver);
    ASSERT_TRUE(window) << Output(*saver);
    ASSERT_TRUE(Wait_Until([&] { return saver->Stdout().find("drawn-size") != std::string::npos || !saver->Running(); },
                           60000) &&
                saver->Running())
        << "the show never drew smaller\n"
        << Output(*saver);
    int width = 0, height = 0;
    const std::string out = saver->Stdout();
    ASSERT_EQ(std::sscanf(out.c_str() + out.find("drawn-size"), "drawn-size %d %d", &width, &height), 2);
    EXPECT_GE(width, 2560 / 2);
    EXPECT_LT(width, 2560);
    EXPECT_EQ(height, (1440 * width + 1280) / 2560) << "the drawn size keeps the screen's aspect";
    // The intro's star burst, drawn smaller, still sits in the middle of the
    // screen: the drawn part is scaled up to the whole window, not left in
    // its corner.
    Rgb_Image shot;
    Wait_Until(
        [&] {
            shot = Capture_Window(X, *window);
            return Bright_Centre(shot).first >= 0 || !saver->Running();
        },
        60000);
    const auto [x, y] = Bright_Centre(shot);
    EXPECT_NEAR(x, 0.5, 0.1) << Output(*saver);
    EXPECT_NEAR(y, 0.5, 0.1) << Output(*saver);
    saver->Signal(SIGTERM);
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
}

TEST_F(Frames_Small, A_Show_That_Grows_Back_To_Full_Size_Covers_The_Whole_Window_Again) {
    auto saver = Start({"--print-frame-rate"}, {{"GLOWSAVER_FULL_RESOLUTION", ""}});
    auto window = Wait_Fullscreen_Window(*saver);
    ASSERT_TRUE(window) << Output(*saver);
    ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    // A machine busy with other work: the run gets a tenth of the time, so
    // its frames take long and the show draws smaller.
    bool shrunk = false;
    for (int round = 0; round < 300 && !shrunk && saver->Running(); ++round) {
        saver->Signal(SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
        saver->Signal(SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        shrunk = !Drawn_Sizes(saver->Stdout()).empty();
    }
    ASSERT_TRUE(shrunk) << "the show never drew smaller\n" << Output(*saver);
    const int width = Server.Width(), height = Server.Height();
    // The work is over: the frames are cheap again (a small screen keeps
    // them so beside other work) and the show grows back.
    std::vector<std::pair<int, int>> sizes;
    ASSERT_TRUE(Wait_Until(
                    [&] {
                        sizes = Drawn_Sizes(saver->Stdout());
                        return sizes.back().first == width || !saver->Running();
                    },
                    60000) &&
                saver->Running())
        << "the show never grew back\n" << Output(*saver);
    // The corner the last smaller frames were drawn in.
    ASSERT_GE(sizes.size(), 2u);
    const auto [small_width, small_height] = sizes[sizes.size() - 2];
    ASSERT_LT(small_width, width);
    // As the show moves, the whole window moves with it: no part beside that
    // corner keeps an old picture.
    bool corner_moved = false, rest_moved = false;
    Rgb_Image before = Capture_Window(X, *window);
    const int corner_top = height - small_height;
    Wait_Until(
        [&] {
            const Rgb_Image after = Capture_Window(X, *window);
            corner_moved = corner_moved || Part_Changed(before, after, 0, corner_top, small_width, height);
            rest_moved = rest_moved || Part_Changed(before, after, small_width, 0, width, height) ||
                         Part_Changed(before, after, 0, 0, width, corner_top);
            before = after;
            return (corner_moved && rest_moved) || !saver->Running();
        },
        20000);
    ASSERT_TRUE(corner_moved) << "the show did not move at all\n" << Output(*saver);
    EXPECT_TRUE(rest_moved) << "the window outside the corner of " << small_width << "x" << small_height
                            << " kept its picture\n"
                            << Output(*saver);
    saver->Signal(SIGTERM);
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
}

TEST_F(Frames_Large, Full_Resolution_Keeps_Every_Frame_At_The_Screens_Size) {
    const struct {
        std::vector<std::string> Args;
        std::map<std::string, std::string> Env;
    } cases[] = {
        {{"--print-frame-rate", "--full-resolution"}, {{"GLOWSAVER_FULL_RESOLUTION", ""}}},
        {{"--print-frame-rate"}, {{"GLOWSAVER_FULL_RESOLUTION", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args.back());
        auto saver = Start(c.Args, c.Env);
        ASSERT_TRUE(Wait_Fullscreen_Window(*saver)) << Output(*saver);
        // Well past the two slow seconds after which a show draws smaller.
        std::this_thread::sleep_for(std::chrono::seconds(8));
        ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
        saver->Signal(SIGTERM);
        ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Stdout().find("drawn-size"), std::string::npos) << Output(*saver);
        EXPECT_GT(Reported_Fps(saver->Stdout()), 0) << Output(*saver);
    }
}

}  // namespace
