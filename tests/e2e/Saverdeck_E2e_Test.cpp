// The manager from its command line under an Xvfb server of the test's own:
// its window grows to full size in the shape of its outline and closes on
// Esc; on the demonstration catalogue a click on an entry shows its
// description and screenshot 1, channel 2 its screenshot 2; the Sys info
// page shows its figures; F1 and ORDER hand their addresses to the desktop's
// URL handler (a recording script here); missing entry files and a missing
// catalogue leave the window usable; damaged resources end the run with a
// message. The preview plays its movie inside a window made by the test and
// ends within a second of that window going; a preview without a usable host
// ends at once with a message and exit code 2.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
constexpr Spot Order_Button{654, 497};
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
    // Where the recording URL handler writes the addresses it was given.
    fs::path Opened() const { return fs::path(Home.Path()) / "opened.txt"; }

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
                                         << Install().string() << "\n";
        const fs::path bin = home / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << Opened().string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        for (const char* folder : {"config", "data", "cache", "runtime"}) fs::create_directories(home / folder);
        fs::permissions(home / "runtime", fs::perms::owner_all);
        const std::map<std::string, std::string> env = {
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
        return std::make_unique<Child_Process>(program, args, env);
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

    // The addresses the URL handler was asked to open, in order.
    std::vector<std::string> Opened_Addresses() {
        std::vector<std::string> lines;
        std::ifstream in(Opened());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    static std::string Output(Child_Process& deck) { return "stdout:\n" + deck.Stdout() + "stderr:\n" + deck.Stderr(); }
};

TEST_F(Saverdeck, The_Window_Grows_To_Its_Full_Size_In_The_Shape_Of_Its_Outline_And_Esc_Closes_It) {
    auto deck = Start({});
    std::optional<Window> window;
    Window_Rect where;
    // The opening animation ends at 789 x 554.
    EXPECT_TRUE(Wait_Until(
        [&] {
            auto found = Find_Windows_By_Name(X, "Tarvik RovoduRazoze ZIZEZIV", true);
            if (found.empty()) return !deck->Running();
            window = found.front();
            where = Window_Geometry(X, *window);
            return where.Width == 789 && where.Height == 554;
        },
        Show_Ms))
        << Output(*deck);
    ASSERT_TRUE(window && deck->Running()) << Output(*deck);
    // Outside the outline the desktop shows (the server's black root); inside, the skin.
    const Rgb_Image screen = Capture_Window(X, DefaultRootWindow(X));
    auto pixel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(where.Y + y) * screen.Width + where.X + x) * 3;
        return uint32_t{screen.Rgb[i]} << 16 | uint32_t{screen.Rgb[i + 1]} << 8 | screen.Rgb[i + 2];
    };
    EXPECT_EQ(pixel(2, 2), 0u) << "the rounded top-left corner is cut away";
    EXPECT_EQ(pixel(786, 2), 0u) << "the top-right corner is cut away";
    EXPECT_NE(pixel(20, 200), 0u) << "the left column's skin";
    EXPECT_NE(pixel(600, 300), 0u) << "the background inside the frame";
    Focus_Window(Server, *window);
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
}

TEST_F(Saverdeck, The_Catalogue_List_Shows_An_Entry_Its_Channels_Its_Order_Page_Help_And_Sys_Info) {
    Use_Demo_Catalogue();
    const fs::path screens = Data() / "screens";
    const Rgb_Image shot_1 = Stretched(screens / "copper-vortex-1.jpg", TV_Width, TV_Height);
    const Rgb_Image shot_2 = Stretched(screens / "copper-vortex-2.jpg", TV_Width, TV_Height);
    ASSERT_GT(shot_1.Width, 0) << "ImageMagick's convert reads the demonstration screenshots";
    auto deck = Start({});
    Window window;
    Window_Rect where;
    ASSERT_TRUE(Wait_For_Window(*deck, window, where)) << Output(*deck);
    auto tv = [&] { return Grab(where, TV_Left, TV_Top, TV_Width, TV_Height); };
    // The content shows with a random entry on the TV-out panel.
    EXPECT_TRUE(Wait_Until([&] { return tv().Mean_Brightness() > 30; }, Show_Ms)) << Output(*deck);

    // The first entry of the list, with the list scrolled to its top.
    Move_Mouse(Server, where.X + List_Middle.X, where.Y + List_Middle.Y);
    for (int i = 0; i < 40; ++i) Click_Mouse(Server, 4);
    Click(where, First_Item);
    EXPECT_TRUE(Wait_Until([&] { return TV_Difference(tv(), shot_1) < 20; }, Show_Ms))
        << "entry 1's screenshot 1: " << TV_Difference(tv(), shot_1) << "\n" << Output(*deck);
    EXPECT_GT(TV_Difference(tv(), shot_2), TV_Difference(tv(), shot_1) + 10);
    EXPECT_GT(Text_Share(Grab(where, Memo_Left, Memo_Top, Memo_Width, Memo_Height)), 0.02) << "its description";
    Click(where, Channel_2);
    EXPECT_TRUE(Wait_Until([&] { return TV_Difference(tv(), shot_2) < 20; }, Show_Ms))
        << "channel 2: " << TV_Difference(tv(), shot_2) << "\n" << Output(*deck);

    // ORDER opens the entry's order page, F1 the two help pages in turn.
    Click(where, Order_Button);
    EXPECT_TRUE(Wait_Until([&] { return Opened_Addresses().size() == 1; }, Show_Ms)) << Output(*deck);
    // A click on the list's empty area leaves no entry selected: the
    // channels and ORDER then do nothing, and the picture stays.
    Click(where, List_Empty_Area);
    Click(where, Channel_3);
    // (Longer than ORDER stays disabled after its click.)
    EXPECT_FALSE(Wait_Until([&] { return TV_Difference(tv(), shot_2) > 20; }, 1600)) << "channel 3 changed the picture";
    Click(where, Order_Button);
    Send_Key(Server, "F1");
    EXPECT_TRUE(Wait_Until([&] { return Opened_Addresses().size() == 3; }, Show_Ms)) << Output(*deck);
    const std::vector<std::string> expected = {
        "https://order.tarvik-screensavers.example/softsell/nph-softsell.cgi?item=4711&vreferrer=copper-vortex"
        "-screensaver-(from-Tarvik-ScreenSaver-Manager)",
        "https://help.tarvik-screensavers.example/manager/", "https://www.tarvik-screensavers.example/"};
    EXPECT_EQ(Opened_Addresses(), expected);

    // Sys info: each figure is dark letters on the page's light face.
    Click(where, Tab_Sys_Info);
    for (Spot figure : {Cpu_Figure, Video_Figure, Total_Figure}) {
        SCOPED_TRACE(std::to_string(figure.X) + "," + std::to_string(figure.Y));
        EXPECT_TRUE(Wait_Until(
            [&] {
                const Rgb_Image strip = Grab(where, figure.X, figure.Y, 60, 18);
                return Text_Share(strip) > 0.05 && strip.Mean_Brightness() > 150;
            },
            Show_Ms))
            << Output(*deck);
    }
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
}

TEST_F(Saverdeck, Missing_Entry_Files_And_A_Missing_Catalogue_Leave_The_Window_Usable) {
    Use_Demo_Catalogue();
    fs::remove(Data() / "txt" / "copper-vortex.txt");
    for (int k = 1; k <= 3; ++k) fs::remove(Data() / "screens" / ("velvet-nebula-" + std::to_string(k) + ".jpg"));
    {
        auto deck = Start({});
        Window window;
        Window_Rect where;
        ASSERT_TRUE(Wait_For_Window(*deck, window, where)) << Output(*deck);
        EXPECT_TRUE(deck->Wait_Stderr_Contains("entry 2 (velvet-nebula) has no thumbnail", Show_Ms)) << Output(*deck);
        const Rgb_Image shot_1 = Stretched(Data() / "screens" / "copper-vortex-1.jpg", TV_Width, TV_Height);
        Move_Mouse(Server, where.X + List_Middle.X, where.Y + List_Middle.Y);
        for (int i = 0; i < 40; ++i) Click_Mouse(Server, 4);
        Click(where, First_Item);
        EXPECT_TRUE(Wait_Until(
            [&] { return TV_Difference(Grab(where, TV_Left, TV_Top, TV_Width, TV_Height), shot_1) < 20; }, Show_Ms))
            << Output(*deck);
        EXPECT_TRUE(deck->Wait_Stderr_Contains("entry 1 (copper-vortex) has no description", Show_Ms)) << Output(*deck);
        EXPECT_LT(Text_Share(Grab(where, Memo_Left, Memo_Top, Memo_Width, Memo_Height)), 0.002)
            << "an empty description";
        EXPECT_TRUE(deck->Running()) << Output(*deck);
    }
    // No catalogue at all: an empty list and a line saying how to get one.
    fs::remove(Data() / "global.xml");
    auto deck = Start({});
    Window window;
    Window_Rect where;
    ASSERT_TRUE(Wait_For_Window(*deck, window, where)) << Output(*deck);
    EXPECT_TRUE(Wait_Until([&] { return Text_Share(Grab(where, Memo_Left, Memo_Top, Memo_Width, Memo_Height)) > 0.01; },
                           Show_Ms))
        << Output(*deck);
    EXPECT_EQ(deck->Stderr().find("message box"), std::string::npos) << Output(*deck);
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
}

TEST_F(Saverdeck, Damaged_Resources_End_The_Run_With_A_Message) {
    // The program alone in a folder of its own, beside a resource file that
    // is no resource module.
    const fs::path folder = fs::path(Home.Path()) / "tree";
    fs::create_directories(folder / "Manager");
    fs::copy_file(Tree_Folder() + "/saverdeck", folder / "saverdeck");
    std::ofstream(folder / "Manager" / "saverdeck.res") << "not a resource module";
    auto deck = Start({}, (folder / "saverdeck").string());
    ASSERT_TRUE(deck->Wait_Stderr_Contains("saverdeck.res cannot be read", Show_Ms)) << Output(*deck);
    ASSERT_TRUE(Wait_Until([&] { return !Find_Windows_By_Name(X, "Error", true).empty() || !deck->Running(); }, Show_Ms))
        << Output(*deck);
    Focus_Window(Server, Find_Windows_By_Name(X, "Error", true).front());
    Send_Key(Server, "Return");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    EXPECT_EQ(deck->Exit_Code(), 1) << Output(*deck);
}

TEST_F(Saverdeck, Preview_Plays_In_The_Host_Window_And_Ends_When_It_Goes) {
    Window host = Create_Test_Window(X, 100, 100, 320, 240, White, "e2e preview host");
    auto deck = Start({"/p", std::to_string(host)});
    // The movie covers the white host (its night is dark).
    EXPECT_TRUE(Wait_Until([&] { return Capture_Window(X, host).Fraction_Of_Color(White, 8) < 0.1 || !deck->Running(); },
                           Show_Ms))
        << "the movie never showed\n" << Output(*deck);
    ASSERT_TRUE(deck->Running()) << Output(*deck);
    Destroy_Window(X, host);
    ASSERT_TRUE(deck->Wait_Exit(Host_Gone_Ms)) << "still running 1 s after its host went\n" << Output(*deck);
    EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
}

TEST_F(Saverdeck, A_Preview_Without_A_Usable_Host_Ends_At_Once_With_Exit_Code_2) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        const char* Message;
    };
    const Case cases[] = {
        {"no host", {"/p"}, "needs the decimal number of its host window"},
        {"not a number", {"-p", "abc"}, "not \"abc\""},
        {"not a window", {"p", "123456"}, "is not a window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto deck = Start(c.Args);
        ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
        EXPECT_EQ(deck->Exit_Code(), 2) << Output(*deck);
        EXPECT_NE(deck->Stderr().find(c.Message), std::string::npos) << Output(*deck);
    }
}

}  // namespace
