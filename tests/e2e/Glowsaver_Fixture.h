// Glowsaver_Fixture: what the e2e tests of the screensaver program share: an
// Xvfb server of the test's own, per-user folders and an install folder of
// the test's own for every run, the waits for its windows, and the bounds of
// those waits. Included by the e2e test files after <gtest/gtest.h> and
// <X11/Xlib.h>.
#pragma once

#include "E2e_Support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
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
// in milliseconds: start-up under llvmpipe on a busy 2-core machine.
inline constexpr int Show_Ms = 8000;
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
        };
        for (auto& [name, value] : env) all[name] = value;
        if (tree == Tree_Folder() && !env.count("GLOWSAVER_KEY_STORE")) {
            Use_Own_Install_Folder();
            all["GLOWSAVER_KEY_STORE"] = Key_Store();
        }
        return std::make_unique<Child_Process>(tree + "/glowsaver", args, all);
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
