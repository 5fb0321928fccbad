// Glowsaver_Fixture: what the e2e tests of the screensaver program share: an
// Xvfb server of the test's own, per-user folders and an install folder of
// the test's own for every run, the waits for its windows, and the bounds of
// those waits; the calm show of the key tests and the places of the text
// overlays on the screen (which the gl test of the overlays uses too).
// Included by the e2e test files after <gtest/gtest.h> and <X11/Xlib.h>.
#pragma once

#include "E2e_Support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace glowsaver_e2e {

namespace fs = std::filesystem;

inline const std::string Saver_Title = "Quenloth ScreenSaver";
inline const std::string Resource_Library = "Plugins/ServiceFullSet.bioTarvik";
inline constexpr uint32_t White = 0xFFFFFF;
// Message 984: a full-screen run started by the settings dialog has ended.
inline constexpr uint32_t Preview_Ended_Message = 984;

// Longest wait for the program to show something (a window, a frame, a box),
// in milliseconds: start-up under llvmpipe on a 2-core machine that is busy
// with builds and other tests (a preview waits its "processing" ticks, then
// loads, and has taken over 8 s there). Only a failing wait lasts this long.
inline constexpr int Show_Ms = 30000;
// Longest wait for a run to end once it has been asked to, in milliseconds.
inline constexpr int End_Ms = 5000;
// A run ends the orderly way within this time of SIGTERM, in milliseconds.
// Its end writes the settings file and flushes it to disk, which waits for
// the disk when other tests keep it busy.
inline constexpr int Sigterm_Ms = 5000;
// The preview ends within this time of its parent window going, in milliseconds.
inline constexpr int Parent_Gone_Ms = 1000;

// A white test window counts as drawn into once less than this share of its
// pixels is still white, each channel within White_Tolerance (the frames may
// be black or the tunnel; the "processing ..." text may still show).
inline constexpr double White_Left = 0.1;
inline constexpr int White_Tolerance = 8;

inline std::string Hex(Window window) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

inline std::string Read_File(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- The calm show of the key tests, and how they compare its pictures.

// Settings under which only the keys change the picture once the show has
// settled: no star-burst intro (the tunnel fades in from a tint in about
// 3 s), no automatic skin or style changes, no show chain after its first
// step (V_Coord rises to 1 in about 0.6 s after the fade-in, then the chain
// ends), no objects, no clock overlay; keyboard control on; three skins of
// built-in pack 3, for a quick start.
inline const std::string Still_Show_Settings =
    "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]\r\n"
    "curr_Skins_Pack=3\r\n"
    "[Adjustment_Form_Section]\r\n"
    "CheckBox_Use_Extra_Layer / Cheked or Not=0\r\n"
    "RadioButton_MIX / Cheked or Not=0\r\n"
    "RadioButton_OneSkin / Cheked or Not=1\r\n"
    "CheckBox_UsePresetsCycle / Cheked or Not=0\r\n"
    "CheckBox_Show_Alien_Objects / Cheked or Not=0\r\n"
    "RadioButton_DateTime / Cheked or Not=0\r\n"
    "CheckBox_KeyBControl / Cheked or Not=1\r\n"
    "TrackBar_Skins_Quanto / Position=3\r\n";

// The screen of the keys' runs: software GL draws a smaller picture faster,
// and the timers of the fades tick at most once per frame.
inline constexpr int Keys_Screen_Width = 640;
inline constexpr int Keys_Screen_Height = 480;
// Longest wait for the picture to settle, in milliseconds: the fade-in, a
// skin cross-fade (23 to 334 timer ticks) or a style swap (29 to 432 ticks).
// The timers tick at most 64 times a second, and at most once per frame: a
// busy machine draws fewer frames and stretches every fade.
inline constexpr int Settle_Ms = 45000;
// Longest wait for a held key to show its effect, in milliseconds.
inline constexpr int Key_Effect_Ms = 10000;
// A picture is still when two screenshots this far apart (milliseconds)
// differ in no more than Still_Share of their pixels, by any amount. With
// the travel stopped, these settings, and the fade-in and V_Coord's rise
// over, nothing moves: the picture is drawn from the tunnel's parameters
// alone (the only parts drawn from the animation clock, the intro's
// star-burst disc and the particle burst, are not drawn; no object event
// starts), so the screenshots are equal. The gap is many frames long even on
// a busy machine, and the slowest fade changes a good share of the pixels by
// a level or more within it.
inline constexpr int Still_Gap_Ms = 800;
inline constexpr double Still_Share = 0.0005;

// Share (0 .. 1) of the pixels whose R, G or B differs between the two
// pictures by more than `tolerance`; 1 when their sizes differ.
inline double Changed_Share(const Rgb_Image& a, const Rgb_Image& b, int tolerance) {
    if (a.Width != b.Width || a.Height != b.Height || a.Rgb.empty()) return 1.0;
    size_t changed = 0;
    for (size_t i = 0; i < a.Rgb.size(); i += 3) {
        for (size_t c = i; c < i + 3; ++c) {
            if (std::abs(int{a.Rgb[c]} - int{b.Rgb[c]}) > tolerance) {
                ++changed;
                break;
            }
        }
    }
    return static_cast<double>(changed) / static_cast<double>(a.Rgb.size() / 3);
}

// Once a thread of the program has used this much more processor time
// (milliseconds), at least as much time has passed; its busiest threads
// are the rasteriser's, which work only to draw frames (a few milliseconds
// each at 640x480), so it has drawn many frames too. The slide timers, which
// tick every 15.625 ms but at most once per frame, have then ticked at
// least 25 times: a slide that has not moved meanwhile has ended, and its
// key is ready again. The longest stretch of a slide that the picture does not
// show, the rest of a slide out after its lines have left the screen, is
// about 20 ticks; a key pressed during it would meet that slide's timer
// still moving the positions the overlays share.
inline constexpr int Progress_Cpu_Ms = 400;
// Longest wait for that much processor time, in milliseconds.
inline constexpr int Progress_Ms = 30000;

// The processor time (milliseconds) each thread of process `pid` has used
// so far, by thread id; empty once the process is gone.
inline std::map<int, long long> Thread_Cpu_Ms(int pid) {
    std::map<int, long long> threads;
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "stat");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const size_t name_end = text.rfind(')');
        if (name_end == std::string::npos) continue;
        // After the name: field 3 (the state) on; user and system time are
        // fields 14 and 15, in clock ticks.
        std::istringstream fields(text.substr(name_end + 1));
        std::string field;
        long long ticks = 0;
        for (int k = 3; k <= 15 && fields >> field; ++k) {
            if (k >= 14) ticks += std::stoll(field);
        }
        threads[std::stoi(task.path().filename().string())] = ticks * 1000 / sysconf(_SC_CLK_TCK);
    }
    return threads;
}

// Waits until a thread of the program has used Progress_Cpu_Ms more
// processor time; false when the run has ended.
inline bool Wait_Run_Progress(Child_Process& saver) {
    const std::map<int, long long> start = Thread_Cpu_Ms(saver.Pid());
    auto progressed = [&] {
        for (const auto& [thread, ms] : Thread_Cpu_Ms(saver.Pid())) {
            auto was = start.find(thread);
            if (ms - (was == start.end() ? 0 : was->second) >= Progress_Cpu_Ms) return true;
        }
        return false;
    };
    return Wait_Until([&] { return progressed() || !saver.Running(); }, Progress_Ms) && saver.Running();
}

// Holds `key` down until `effect` returns true or `timeout_ms` has passed,
// then lets it go; returns whether the effect came. The key is held as a
// person holds it, for many frames, and the effect is waited for while it is
// down.
inline bool Hold_Key_Until(const Xvfb_Server& server, const std::string& key, const std::function<bool()>& effect,
                           int timeout_ms) {
    Send_Key_Down(server, key);
    bool seen = Wait_Until(effect, timeout_ms);
    Send_Key_Up(server, key);
    return seen;
}

// Holds End until the travel has stopped and the picture stands still: two
// shots of `window` a stretch of the run's progress apart are equal. That
// picture, or none when it never came or the run ended.
inline std::optional<Rgb_Image> Hold_End_Until_Still(const Xvfb_Server& server, Window window, Child_Process& saver) {
    std::optional<Rgb_Image> still;
    Hold_Key_Until(
        server, "End",
        [&] {
            Rgb_Image first = Capture_Window(server.X(), window);
            if (!Wait_Run_Progress(saver)) return true;
            Rgb_Image second = Capture_Window(server.X(), window);
            if (second.Width > 0 && Changed_Share(first, second, 0) <= Still_Share) still = second;
            return still || !saver.Running();
        },
        Settle_Ms);
    if (!saver.Running()) return std::nullopt;
    return still;
}

// Where the text overlays are once their slides have ended, as shares of the
// picture's width and height: the view keeps its 4:3 projection on every
// screen, so the shares hold at every size. Each area has a margin around
// its lines, but none reaches the place of another overlay that a test
// shows without it: the clock line in the bottom right corner (from 77 % of
// the width to the right edge), the date in the bottom left and the
// frame-rate line in the top left (both from 2 %, as long as their texts);
// the help panel of the first entrance a little above the middle (17
// to 83 % of the width, 16 to 71 % of the height), its resolution line
// low on the left (from 2 % to about 63 %) and its own frame-rate line
// low on the right (from 85 %), both just above the clock's band; the
// three credit lines from 5 % of the width, at 26, 62 and 74 % of the height.
// Least_Share is the least share of an area's pixels that its lines change
// by more than Text_Levels (white glyphs over the tunnel), about half of the
// least seen over several skins: the panel changes 20 to 40 % of its area
// (over its dark parts on dark skin, less), a line of text 1.4 to 3.5 %,
// the credit lines about 4 %.
inline constexpr int Text_Levels = 48;
struct Overlay_Area {
    const char* Name;
    double Left, Top, Right, Bottom;
    double Least_Share;

    bool Contains(int x, int y, int width, int height) const {
        return x >= Left * width && x < Right * width && y >= Top * height && y < Bottom * height;
    }
};
inline constexpr Overlay_Area Help_Panel_Area{"help panel", 0.14, 0.12, 0.86, 0.76, 0.1};
inline constexpr Overlay_Area Resolution_Area{"resolution line", 0.0, 0.85, 0.72, 0.92, 0.005};
inline constexpr Overlay_Area Panel_Rate_Area{"frame-rate line of the help panel", 0.78, 0.85, 1.0, 0.92, 0.005};
inline constexpr Overlay_Area Clock_Area{"clock line", 0.72, 0.90, 1.0, 1.0, 0.005};
inline constexpr Overlay_Area Date_Area{"date line", 0.0, 0.90, 0.45, 1.0, 0.005};
inline constexpr Overlay_Area Rate_Area{"frame-rate line", 0.0, 0.0, 0.45, 0.12, 0.005};
inline constexpr Overlay_Area Credit_Lines_Area{"credit lines", 0.03, 0.18, 0.92, 0.82, 0.015};

class Glowsaver : public ::testing::Test {
protected:
    // The screen is 1024 x 768 unless a fixture made from this one asks for
    // another size.
    explicit Glowsaver(int screen_width = 1024, int screen_height = 768) : Server(screen_width, screen_height) {}

    Xvfb_Server Server;
    Display* X = Server.X();
    Temp_Folder Home;

    fs::path Config_Folder() const { return fs::path(Home.Path()) / "config"; }
    fs::path Data_Folder() const { return fs::path(Home.Path()) / "data"; }
    fs::path Cache_Folder() const { return fs::path(Home.Path()) / "cache"; }

    // A command the program is started through, its path and arguments
    // appended (empty: the program is started itself).
    std::vector<std::string> Start_Through;

    // Starts the program of `tree` (the build's install tree by default) with
    // per-user folders of this test's own, this test's display, software GL,
    // and no XSCREENSAVER_WINDOW unless `env` sets it.
    std::unique_ptr<Child_Process> Start(const std::vector<std::string>& args,
                                         std::map<std::string, std::string> env = {},
                                         const std::string& tree = Tree_Folder()) {
        fs::path runtime = fs::path(Home.Path()) / "runtime";
        for (const fs::path& folder : {Config_Folder(), Data_Folder(), Cache_Folder(), runtime}) {
            fs::create_directories(folder);
        }
        fs::permissions(runtime, fs::perms::owner_all);
        std::map<std::string, std::string> all = {
            {"DISPLAY", Server.Display_Name()},
            {"LIBGL_ALWAYS_SOFTWARE", "1"},
            {"XDG_CONFIG_HOME", Config_Folder().string()},
            {"XDG_DATA_HOME", Data_Folder().string()},
            {"XDG_CACHE_HOME", Cache_Folder().string()},
            {"XDG_RUNTIME_DIR", runtime.string()},
            {"XSCREENSAVER_WINDOW", ""},
            // The tests compare pictures: a show that draws smaller while the
            // machine is busy would change them all at once. The test of the
            // drawn size sets this empty.
            {"GLOWSAVER_FULL_RESOLUTION", "1"},
        };
        for (auto& [name, value] : env) all[name] = value;
        if (tree == Tree_Folder() && !env.count("GLOWSAVER_KEY_STORE")) {
            Use_Own_Install_Folder();
            all["GLOWSAVER_KEY_STORE"] = Key_Store();
        }
        if (Start_Through.empty()) return std::make_unique<Child_Process>(tree + "/glowsaver", args, all);
        std::vector<std::string> words(Start_Through.begin() + 1, Start_Through.end());
        words.push_back(tree + "/glowsaver");
        words.insert(words.end(), args.begin(), args.end());
        return std::make_unique<Child_Process>(Start_Through.front(), words, all);
    }

    // The runs of this test get an install folder of their own (named in the
    // key store), whose Plugins/ is the build's: the settings file a run writes
    // is then this test's alone.
    std::string Install_Folder() const { return Own_Home() + "/install"; }
    std::string Key_Store() const { return Own_Home() + "/keys.ini"; }
    // A test that runs several cases may give each its own install folder
    // and key store under a folder of the case's (empty: Home).
    std::string Home_Override;
    std::string Own_Home() const { return Home_Override.empty() ? Home.Path() : Home_Override; }
    void Use_Own_Install_Folder() { Make_Own_Install_Folder(Install_Folder(), Key_Store()); }

    // What to print when a check about the run fails.
    static std::string Output(Child_Process& saver) {
        return "stdout:\n" + saver.Stdout() + "stderr:\n" + saver.Stderr();
    }

    // The render loop's window: the viewable saver window that covers the
    // whole screen once the splash (the launch form, titled the same and made
    // first) has made way for it.
    std::optional<Window> Wait_Fullscreen_Window(Child_Process& saver) {
        std::optional<Window> found;
        Wait_Until(
            [&] {
                // A client's window ids grow: the loop's window is the newest.
                auto all = Find_Windows_By_Name(X, Saver_Title, false);
                auto viewable = Find_Windows_By_Name(X, Saver_Title, true);
                if (all.size() < 2 || viewable.size() != 1 ||
                    viewable.front() != *std::max_element(all.begin(), all.end()))
                    return !saver.Running();
                for (Window window : viewable) {
                    Window_Rect where = Window_Geometry(X, window);
                    if (where.X == 0 && where.Y == 0 && where.Width == Server.Width() &&
                        where.Height == Server.Height()) {
                        found = window;
                        return true;
                    }
                }
                return !saver.Running();
            },
            Show_Ms);
        return found;
    }

    // The viewable top-level window named `title`, once there is one.
    std::optional<Window> Wait_Window_Named(Child_Process& saver, const std::string& title) {
        std::optional<Window> found;
        Wait_Until(
            [&] {
                auto windows = Find_Windows_By_Name(X, title, true);
                if (!windows.empty()) found = windows.front();
                return found || !saver.Running();
            },
            Show_Ms);
        return found;
    }

    // True once the white test window shows the saver's frames instead.
    bool Wait_Drawn(Window window, Child_Process& saver) {
        return Wait_Until(
            [&] {
                Rgb_Image shot = Capture_Window(X, window);
                return (shot.Width > 0 && shot.Fraction_Of_Color(White, White_Tolerance) < White_Left) ||
                       !saver.Running();
            },
            Show_Ms) &&
               saver.Running();
    }

    // A copy of the install tree without the resource library.
    std::string Tree_Without_Library() {
        std::string tree = Home.Path() + "/tree";
        Copy_Tree(Tree_Folder(), tree);
        fs::remove(fs::path(tree) / Resource_Library);
        return tree;
    }
};

}  // namespace glowsaver_e2e
