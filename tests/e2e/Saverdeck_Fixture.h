// Saverdeck_Fixture: what the e2e tests of the manager share: an Xvfb
// server of the test's own, per-user folders and an install folder named by
// a key store of the test's own, a URL handler that records what it is asked
// to open (and the session bus address it got), the places of the window's
// controls, the waits for the window and the readings of its pictures and
// texts from screenshots.
// Included by the e2e test files after <gtest/gtest.h> and <X11/Xlib.h>.
#pragma once

#include "E2e_Support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace saverdeck_e2e {

namespace fs = std::filesystem;

constexpr uint32_t White = 0xFFFFFF;

// Places in the manager's window (window coordinates), where its layout
// puts them.
constexpr int TV_Left = 49, TV_Top = 43, TV_Width = 285, TV_Height = 240;
struct Spot {
    int X, Y;
};
constexpr Spot Tab_Featured{498, 94}, Tab_Sys_Info{624, 94};
constexpr Spot First_Item{524, 215};  // the first thumbnail, with the list at its top
constexpr Spot List_Middle{524, 250};
constexpr Spot List_Empty_Area{690, 215};
constexpr Spot Channel_2{205, 343}, Channel_3{305, 343};
constexpr Spot Order_Button{654, 497}, Download_Button{494, 483}, Get_Update_Button{295, 452};
// The description's box; the Sys info page's figures.
constexpr int Memo_Left = 422, Memo_Top = 358, Memo_Width = 288, Memo_Height = 96;
constexpr Spot Cpu_Figure{660, 148}, Video_Figure{528, 201}, Total_Figure{622, 247};

// A JPEG file stretched to width x height, read back through ImageMagick.
Rgb_Image Stretched(const fs::path& jpeg, int width, int height) {
    const std::string command = "convert '" + jpeg.string() + "' -resize " + std::to_string(width) + "x" +
                                std::to_string(height) + "! -depth 8 rgb:-";
    Rgb_Image image;
    image.Width = width;
    image.Height = height;
    image.Rgb.resize(static_cast<size_t>(width) * height * 3);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    const size_t got = std::fread(image.Rgb.data(), 1, image.Rgb.size(), pipe);
    pclose(pipe);
    return got == image.Rgb.size() ? image : Rgb_Image{};
}

// The mean difference per channel (0 .. 255) of the middle of the TV panel
// as the screen shows it and `reference` stretched over the whole panel.
// The middle keeps away from the panel's rounded edge and the frame.
double TV_Difference(const Rgb_Image& shown, const Rgb_Image& reference) {
    if (shown.Width != TV_Width || reference.Width != TV_Width) return 255;
    double sum = 0;
    int count = 0;
    for (int y = 60; y < 180; ++y)
        for (int x = 60; x < 220; ++x) {
            const size_t i = (static_cast<size_t>(y) * TV_Width + x) * 3;
            for (int c = 0; c < 3; ++c) sum += std::abs(int(shown.Rgb[i + c]) - int(reference.Rgb[i + c]));
            count += 3;
        }
    return sum / count;
}

// The share of a part's pixels dark enough to be letters on the light pages.
double Text_Share(const Rgb_Image& part) {
    int dark = 0;
    for (size_t i = 0; i + 2 < part.Rgb.size(); i += 3)
        if (part.Rgb[i] + part.Rgb[i + 1] + part.Rgb[i + 2] < 3 * 90) ++dark;
    return part.Rgb.empty() ? 0 : dark / double(part.Rgb.size() / 3);
}
// Longest wait for the program to show something, milliseconds.
constexpr int Show_Ms = 8000;
// Longest wait for a run that ends by itself, milliseconds.
constexpr int End_Ms = 5000;
// The preview ends within this time of its host window going, milliseconds.
constexpr int Host_Gone_Ms = 1000;

class Saverdeck : public ::testing::Test {
protected:
    Xvfb_Server Server{800, 600};
    Display* X = Server.X();
    Temp_Folder Home;
    // The install folder the key store names (its data/ the catalogue's folder).
    fs::path Install() const { return fs::path(Home.Path()) / "install"; }
    fs::path Data() const { return Install() / "data"; }
    // The catalogue server the key store names, when not empty.
    std::string Catalogue_Server;
    // More sections of the key store (the saver's install folder).
    std::string Extra_Keys;
    // More environment for the manager (the transfer limits of a test).
    std::map<std::string, std::string> Extra_Env;
    // A command the manager is started through, its path and arguments
    // appended (empty: the manager is started itself).
    std::vector<std::string> Start_Through;
    // Where the recording URL handler writes the addresses it was given, and
    // the session bus address it was started with each time ("unset" when none).
    fs::path Opened() const { return fs::path(Home.Path()) / "opened.txt"; }
    fs::path Opened_Bus() const { return fs::path(Home.Path()) / "opened-bus.txt"; }

    // The demonstration catalogue in the data folder.
    void Use_Demo_Catalogue() {
        Copy_Tree(Tree_Folder() + "/Manager/demo-catalogue", Data().string());
    }

    // Starts the manager of the build's install tree with per-user folders
    // of this test's own, its install folder named by the key store, this
    // test's display, and a URL handler that records what it is asked to open.
    std::unique_ptr<Child_Process> Start(const std::vector<std::string>& args,
                                         const std::string& program = Tree_Folder() + "/saverdeck") {
        const fs::path home = Home.Path();
        fs::create_directories(Install());
        std::ofstream(home / "keys.ini") << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\RovoduRazoze ZIZEZIV]\nPath="
                                         << Install().string() << "\n"
                                         << (Catalogue_Server.empty() ? "" : "Server=" + Catalogue_Server + "\n")
                                         << Extra_Keys;
        const fs::path bin = home / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"${DBUS_SESSION_BUS_ADDRESS-unset}\" >> '"
                                        << Opened_Bus().string() << "'\nprintf '%s\\n' \"$1\" >> '"
                                        << Opened().string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        for (const char* folder : {"config", "data", "cache", "runtime"}) fs::create_directories(home / folder);
        fs::permissions(home / "runtime", fs::perms::owner_all);
        std::map<std::string, std::string> env = {
            {"DISPLAY", Server.Display_Name()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_CACHE_HOME", (home / "cache").string()},
            {"XDG_RUNTIME_DIR", (home / "runtime").string()},
            {"GLOWSAVER_KEY_STORE", (home / "keys.ini").string()},
            {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")},
            {"XDG_CURRENT_DESKTOP", ""},
            {"DESKTOP_SESSION", ""},
            {"BROWSER", ""},
        };
        for (const auto& [name, value] : Extra_Env) env[name] = value;
        if (Start_Through.empty()) return std::make_unique<Child_Process>(program, args, env);
        std::vector<std::string> words(Start_Through.begin() + 1, Start_Through.end());
        words.push_back(program);
        words.insert(words.end(), args.begin(), args.end());
        return std::make_unique<Child_Process>(Start_Through.front(), words, env);
    }

    // Waits until the manager's window has grown to its full size and shows
    // its content; false when it never did.
    bool Wait_For_Window(Child_Process& deck, Window& window, Window_Rect& where) {
        return Wait_Until(
                   [&] {
                       auto found = Find_Windows_By_Name(X, "Tarvik RovoduRazoze ZIZEZIV", true);
                       if (found.empty()) return !deck.Running();
                       window = found.front();
                       where = Window_Geometry(X, window);
                       return where.Width == 789 && where.Height == 554;
                   },
                   Show_Ms) &&
               deck.Running();
    }

    // A part of the window as the screen shows it.
    Rgb_Image Grab(const Window_Rect& where, int left, int top, int width, int height) {
        const Rgb_Image screen = Capture_Window(X, DefaultRootWindow(X));
        Rgb_Image part;
        part.Width = width;
        part.Height = height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t rgb = screen.Pixel(where.X + left + x, where.Y + top + y);
                part.Rgb.insert(part.Rgb.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
            }
        return part;
    }

    void Click(const Window_Rect& where, Spot at) {
        Move_Mouse(Server, where.X + at.X, where.Y + at.Y);
        Click_Mouse(Server, 1);
    }

    // Selects the list's first entry: the list scrolled to its top, a click
    // on its thumbnail.
    void Select_First_Entry(const Window_Rect& where) {
        Move_Mouse(Server, where.X + List_Middle.X, where.Y + List_Middle.Y);
        for (int i = 0; i < 40; ++i) Click_Mouse(Server, 4);
        Click(where, First_Item);
    }

    // The transfer window (449 x 165, no caption) when it shows.
    std::optional<Window> Transfer_Window() {
        for (Window w : Top_Level_Windows(X)) {
            const Window_Rect r = Window_Geometry(X, w);
            if (r.Width == 449 && r.Height == 165 && Is_Viewable(X, w)) return w;
        }
        return std::nullopt;
    }

    // The addresses the URL handler was asked to open, in order.
    std::vector<std::string> Opened_Addresses() { return Lines_Of(Opened()); }
    // The session bus address of each of those starts, in the same order.
    std::vector<std::string> Opened_Bus_Addresses() { return Lines_Of(Opened_Bus()); }
    static std::vector<std::string> Lines_Of(const fs::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::string Output(Child_Process& deck) { return "stdout:\n" + deck.Stdout() + "stderr:\n" + deck.Stderr(); }
};

}  // namespace saverdeck_e2e
