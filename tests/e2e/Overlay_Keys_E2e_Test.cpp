// The text overlays of the full-screen run, with real key presses under an
// Xvfb server of the test's own, all in one run of the program: F shows the
// frame-rate line, D the clock with the date, T the clock without it and F1
// the help panel, each in its place and nowhere else, and each goes again
// at its second press; the credits chord (Ctrl, Shift, 1 and 4 held
// together) puts the credit lines in place of the clock, and F5 still
// captures the picture after it: the wallpaper the run leaves at its end is
// the picture with the credits.
//
// The calm show's travel is stopped first (End), so the picture stands
// still and every change is an overlay's. The slides run on the program's
// timers, which tick at most once per frame: the test waits for their ends
// by watching the picture while the program's processor time grows, with
// bounded waits.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace glowsaver_e2e;

// An overlay's area has no line left in it while less than this share of its
// pixels differs from the picture without overlays by more than Text_Levels.
constexpr double Gone_Share = 0.001;

// Presses the keys of `chord` ("ctrl+shift+1+4") down one right after the
// other, without xdotool's pause between them, and leaves them down.
void Press_Chord_Down(const Xvfb_Server& server, const std::string& chord) {
    XSync(server.X(), False);
    Child_Process xdotool("xdotool", {"keydown", "--delay", "0", chord}, {{"DISPLAY", server.Display_Name()}});
    ASSERT_TRUE(xdotool.Wait_Exit(10000)) << "xdotool keydown " << chord << " did not finish";
    ASSERT_EQ(xdotool.Exit_Code(), 0) << xdotool.Stderr();
}

// Share (0 .. 1) of the area's pixels whose R, G or B differs between the
// two pictures by more than Text_Levels.
double Area_Changed_Share(const Rgb_Image& a, const Rgb_Image& b, const Overlay_Area& area) {
    if (a.Width != b.Width || a.Height != b.Height || a.Rgb.empty()) return 1.0;
    size_t changed = 0, pixels = 0;
    for (int y = 0; y < a.Height; ++y) {
        for (int x = 0; x < a.Width; ++x) {
            if (!area.Contains(x, y, a.Width, a.Height)) continue;
            ++pixels;
            const size_t i = (static_cast<size_t>(y) * a.Width + x) * 3;
            for (size_t c = i; c < i + 3; ++c) {
                if (std::abs(int{a.Rgb[c]} - int{b.Rgb[c]}) > Text_Levels) {
                    ++changed;
                    break;
                }
            }
        }
    }
    return pixels ? static_cast<double>(changed) / static_cast<double>(pixels) : 0.0;
}

// Share of the pixels outside all `areas` whose R, G or B differs between
// the pictures by more than `tolerance`.
double Outside_Changed_Share(const Rgb_Image& a, const Rgb_Image& b, const std::vector<Overlay_Area>& areas,
                             int tolerance) {
    if (a.Width != b.Width || a.Height != b.Height || a.Rgb.empty()) return 1.0;
    size_t changed = 0;
    for (int y = 0; y < a.Height; ++y) {
        for (int x = 0; x < a.Width; ++x) {
            bool inside = false;
            for (const Overlay_Area& area : areas) inside |= area.Contains(x, y, a.Width, a.Height);
            const size_t i = (static_cast<size_t>(y) * a.Width + x) * 3;
            bool differs = false;
            for (size_t c = i; c < i + 3; ++c) differs |= std::abs(int{a.Rgb[c]} - int{b.Rgb[c]}) > tolerance;
            changed += !inside && differs;
        }
    }
    return static_cast<double>(changed) / (static_cast<double>(a.Width) * a.Height);
}

// Where the lines in `area` start: the leftmost column and the top row of
// the pixels changed there by more than Text_Levels. A slide moves it; the
// changing digits of the clock and the frame rate do not. None while the
// lines touch the area's left or top edge: they are still coming in there.
std::optional<std::pair<int, int>> Line_Start(const Rgb_Image& shot, const Rgb_Image& before,
                                              const Overlay_Area& area) {
    int left = INT_MAX, top = INT_MAX;
    for (int y = 0; y < shot.Height; ++y) {
        for (int x = 0; x < shot.Width; ++x) {
            if (!area.Contains(x, y, shot.Width, shot.Height)) continue;
            const size_t i = (static_cast<size_t>(y) * shot.Width + x) * 3;
            for (size_t c = i; c < i + 3; ++c) {
                if (std::abs(int{shot.Rgb[c]} - int{before.Rgb[c]}) > Text_Levels) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    break;
                }
            }
        }
    }
    const bool on_edge = !area.Contains(left - 1, top, shot.Width, shot.Height) ||
                         !area.Contains(left, top - 1, shot.Width, shot.Height);
    if (left == INT_MAX || on_edge) return std::nullopt;
    return std::pair{left, top};
}

// A 24-bit BMP file (bottom-up rows of blue, green, red, each row padded to
// 4 bytes) as an RGB picture; empty when the file is not one.
Rgb_Image Read_Bmp(const fs::path& path) {
    const std::string bytes = Read_File(path);
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    };
    Rgb_Image image;
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || (u32(28) & 0xFFFF) != 24) return image;
    const uint32_t offset = u32(10), width = u32(18), height = u32(22);
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || offset + stride * height > bytes.size())
        return image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Rgb.resize(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        const char* row = bytes.data() + offset + (height - 1 - y) * stride;
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* out = &image.Rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<uint8_t>(row[x * 3 + 2]);
            out[1] = static_cast<uint8_t>(row[x * 3 + 1]);
            out[2] = static_cast<uint8_t>(row[x * 3]);
        }
    }
    return image;
}

class Overlay_Keys : public Glowsaver {
protected:
    Overlay_Keys() : Glowsaver(Keys_Screen_Width, Keys_Screen_Height) {}
};

TEST_F(Overlay_Keys, Keys_Show_And_Hide_Their_Overlays_The_Credits_Replace_Them_And_F5_Still_Captures) {
    Use_Own_Install_Folder();
    std::ofstream(fs::path(Install_Folder()) / "Config.navigator", std::ios::binary) << Still_Show_Settings;
    // A held key presses once.
    XAutoRepeatOff(X);
    XSync(X, False);
    // No desktop to hand the wallpaper to: the run writes its file and stops there.
    auto saver = Start({}, {{"XDG_CURRENT_DESKTOP", ""}, {"DBUS_SESSION_BUS_ADDRESS", ""}});
    auto window = Wait_Fullscreen_Window(*saver);
    ASSERT_TRUE(window) << Output(*saver);
    Focus_Window(Server, *window);
    auto shot = [&] { return Capture_Window(X, *window); };
    auto running = [&] { return saver->Running(); };

    // The travel stopped and the fade-in over: a still picture to compare with.
    const std::optional<Rgb_Image> still = Hold_End_Until_Still(Server, *window, *saver);
    ASSERT_TRUE(still) << "End did not bring the picture to rest\n" << Output(*saver);
    const Rgb_Image base = *still;

    struct Case {
        const char* Key;
        const char* Shows;
        std::vector<Overlay_Area> Areas;
    };
    const Case cases[] = {
        {"f", "the frame-rate line", {Rate_Area}},
        {"d", "the clock with the date and the frame-rate line", {Clock_Area, Date_Area, Rate_Area}},
        {"t", "the clock without the date", {Clock_Area}},
        {"F1", "the help panel with its resolution and frame-rate lines",
         {Help_Panel_Area, Resolution_Area, Panel_Rate_Area}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Key) + " shows " + c.Shows);
        auto shown = [&](const Rgb_Image& now) {
            for (const Overlay_Area& area : c.Areas) {
                if (Area_Changed_Share(now, base, area) < area.Least_Share) return false;
            }
            return true;
        };
        auto starts = [&](const Rgb_Image& now) {
            std::vector<std::optional<std::pair<int, int>>> all;
            for (const Overlay_Area& area : c.Areas) all.push_back(Line_Start(now, base, area));
            return all;
        };
        // What the areas hold, for a failure's message.
        auto held = [&] {
            const Rgb_Image now = shot();
            std::string text;
            for (const Overlay_Area& area : c.Areas) {
                text += std::string("\n  ") + area.Name + ": " + std::to_string(Area_Changed_Share(now, base, area)) +
                        " of its pixels changed, at least " + std::to_string(area.Least_Share) + " wanted";
            }
            return text + "\n";
        };
        Send_Key(Server, c.Key);
        ASSERT_TRUE(Wait_Until([&] { return shown(shot()) || !running(); }, Key_Effect_Ms) && running())
            << "the overlay did not come" << held() << Output(*saver);
        // The slide in has ended once its lines stay where they are while the
        // program runs on.
        std::optional<Rgb_Image> in_place;
        Wait_Until(
            [&] {
                Rgb_Image first = shot();
                if (!Wait_Run_Progress(*saver)) return true;
                Rgb_Image second = shot();
                const auto where = starts(second);
                const bool inside = std::all_of(where.begin(), where.end(), [](const auto& w) { return w.has_value(); });
                if (shown(second) && inside && starts(first) == where) in_place = second;
                return in_place.has_value();
            },
            Settle_Ms);
        ASSERT_TRUE(in_place && running()) << "the slide in did not end" << held() << Output(*saver);
        EXPECT_LE(Outside_Changed_Share(*in_place, base, c.Areas, 0), Still_Share)
            << "the picture changed outside the overlay's areas";

        Send_Key(Server, c.Key);
        EXPECT_TRUE(Wait_Until([&] { return Changed_Share(shot(), base, 0) <= Still_Share || !running(); },
                               Settle_Ms) &&
                    running())
            << "the overlay did not go at the second press" << held() << Output(*saver);
        // The rest of the slide out, which the picture does not show.
        ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    }

    // The credits chord with the clock shown: the credit lines come, the clock goes.
    Send_Key(Server, "t");
    ASSERT_TRUE(Wait_Until([&] { return Area_Changed_Share(shot(), base, Clock_Area) >= Clock_Area.Least_Share; },
                           Key_Effect_Ms))
        << "T did not show the clock before the credits\n"
        << Output(*saver);
    Press_Chord_Down(Server, "ctrl+shift+1+4");
    std::optional<Rgb_Image> credits;
    Wait_Until(
        [&] {
            Rgb_Image now = shot();
            if (Area_Changed_Share(now, base, Credit_Lines_Area) >= Credit_Lines_Area.Least_Share &&
                Area_Changed_Share(now, base, Clock_Area) < Gone_Share)
                credits = now;
            return credits || !running();
        },
        Key_Effect_Ms);
    Send_Key_Up(Server, "ctrl+shift+1+4");
    ASSERT_TRUE(credits && running()) << "the credits chord did not put the credit lines in place of the clock\n"
                                      << Output(*saver);
    // 1 and 4 are the narrowing keys too: one of them seen a frame before the
    // others narrows the tube a little. Apart from that only the credit
    // lines differ.
    EXPECT_LE(Outside_Changed_Share(*credits, base, {Credit_Lines_Area}, Text_Levels), Gone_Share)
        << "more than the credit lines changed";

    // F5 captures the screen with the credits, which stays as it is; Esc
    // ends the run, which then writes the capture as the wallpaper.
    Send_Key(Server, "F5");
    ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    const Rgb_Image captured_screen = shot();
    Send_Key(Server, "Escape");
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << "Esc did not end the run after the credits\n" << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
    const fs::path wallpaper = Data_Folder() / "glowsaver" / "Quenloth Wallpaper.bmp";
    const Rgb_Image written = Read_Bmp(wallpaper);
    ASSERT_EQ(written.Width, Server.Width()) << wallpaper << " is missing or no 24-bit BMP file of the screen";
    ASSERT_EQ(written.Height, Server.Height());
    EXPECT_LE(Changed_Share(written, captured_screen, 0), Still_Share) << "the wallpaper is not the picture F5 captured";
    EXPECT_NE(Read_File(Key_Store()).find(wallpaper.string()), std::string::npos)
        << "the key store does not name the wallpaper";
}

}  // namespace
