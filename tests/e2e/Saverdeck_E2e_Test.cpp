// The manager from its command line under an Xvfb server of the test's own:
// its window grows to full size in the shape of its outline and closes on
// Esc; on the demonstration catalogue a click on an entry shows its
// description and screenshot 1, channel 2 its screenshot 2; the Sys info
// page shows its figures; F1 and ORDER hand their addresses to the desktop's
// URL handler (a recording script here); missing entry files and a missing
// catalogue leave the window usable; damaged resources end the run with a
// message. The preview plays its movie inside a window made by the test and
// ends within a second of that window going; a preview without a usable host
// ends at once with a message and exit code 2. A catalogue of 255 entries
// whose screenshots each claim 9400 x 9400 pixels keeps the manager small.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Flat_Jpeg.h"
#include "Saverdeck_Fixture.h"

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

using namespace saverdeck_e2e;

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
    // Outside the outline the desktop shows (the server's black root); inside, the skin,
    // once the window has painted (its full size may come a moment before its picture).
    Rgb_Image screen;
    auto pixel = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(where.Y + y) * screen.Width + where.X + x) * 3;
        return uint32_t{screen.Rgb[i]} << 16 | uint32_t{screen.Rgb[i + 1]} << 8 | screen.Rgb[i + 2];
    };
    const bool painted = Wait_Until(
        [&] {
            screen = Capture_Window(X, DefaultRootWindow(X));
            return (screen.Width > 0 && pixel(20, 200) != 0u && pixel(600, 300) != 0u) || !deck->Running();
        },
        Show_Ms);
    ASSERT_TRUE(painted && deck->Running()) << "the left column's skin and the background inside the frame\n"
                                            << Output(*deck);
    EXPECT_EQ(pixel(2, 2), 0u) << "the rounded top-left corner is cut away";
    EXPECT_EQ(pixel(786, 2), 0u) << "the top-right corner is cut away";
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

    Select_First_Entry(where);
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

TEST_F(Saverdeck, Huge_Screenshots_Of_A_Full_Catalogue_Keep_The_Manager_Under_200_MB) {
    // 255 entries with three screenshots each, every one claiming 9400 x
    // 9400 pixels (265 MB decoded at full size) while under 2 MB on disk:
    // hard links to one file per channel, of its own colour.
    constexpr long long Limit_Kb = 200 * 1024;
    const uint32_t colours[3] = {0xC02810, 0x20B040, 0x2040D0};
    const fs::path screens = Data() / "screens", txt = Data() / "txt";
    fs::create_directories(screens);
    fs::create_directories(txt);
    for (int k = 1; k <= 3; ++k) {
        const uint32_t rgb = colours[k - 1];
        std::ofstream(fs::path(Home.Path()) / ("huge-" + std::to_string(k) + ".jpg"), std::ios::binary)
            << Flat_Jpeg(9400, 9400, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 5);
    }
    std::string catalogue = "[max_of_files]\nmax_num=255\n[headers]\n";
    for (int i = 1; i <= 255; ++i) {
        const std::string head = "huge-" + std::to_string(i);
        catalogue += "head_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=" + head + "\n";
        std::ofstream(txt / (head + ".txt")) << "Entry " << i << "\n";
        for (int k = 1; k <= 3; ++k)
            fs::create_hard_link(fs::path(Home.Path()) / ("huge-" + std::to_string(k) + ".jpg"),
                                 screens / (head + "-" + std::to_string(k) + ".jpg"));
    }
    std::ofstream(Data() / "global.xml") << catalogue;
    ASSERT_LT(fs::file_size(fs::path(Home.Path()) / "huge-1.jpg"), 2u << 20);

    auto deck = Start({});
    auto over = [&] {
        deck->Running();  // looks at the process's high-water mark
        return deck->Peak_Memory_Kb() > Limit_Kb;
    };
    // The window shows once the list has a thumbnail of every entry.
    Window window;
    Window_Rect where;
    ASSERT_TRUE(Wait_Until(
        [&] {
            if (over()) return true;
            auto found = Find_Windows_By_Name(X, "Tarvik RovoduRazoze ZIZEZIV", true);
            if (found.empty()) return !deck->Running();
            window = found.front();
            where = Window_Geometry(X, window);
            return where.Width == 789 && where.Height == 554;
        },
        120000))
        << Output(*deck);
    ASSERT_FALSE(over()) << "filling the list: " << deck->Peak_Memory_Kb() << " kB\n" << Output(*deck);
    ASSERT_TRUE(deck->Running()) << Output(*deck);

    // Entries and their channels, each shown in its own colour on the TV-out panel.
    auto shows = [&](uint32_t rgb) {
        const uint32_t shown = Grab(where, TV_Left + TV_Width / 2, TV_Top + TV_Height / 2, 1, 1).Pixel(0, 0);
        for (int shift : {0, 8, 16})
            if (std::abs(int((shown >> shift) & 255) - int((rgb >> shift) & 255)) > 24) return false;
        return true;
    };
    for (Spot entry : {First_Item, List_Middle}) {
        if (entry.X == First_Item.X && entry.Y == First_Item.Y)
            Select_First_Entry(where);
        else
            Click(where, entry);
        EXPECT_TRUE(Wait_Until([&] { return over() || shows(colours[0]); }, Show_Ms)) << Output(*deck);
        for (int k : {2, 3}) {
            Click(where, k == 2 ? Channel_2 : Channel_3);
            EXPECT_TRUE(Wait_Until([&] { return over() || shows(colours[k - 1]); }, Show_Ms)) << "channel " << k;
        }
        EXPECT_FALSE(over()) << deck->Peak_Memory_Kb() << " kB\n" << Output(*deck);
    }
    std::printf("peak resident memory: %lld kB\n", deck->Peak_Memory_Kb());
    deck->Signal(SIGTERM);
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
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
        Select_First_Entry(where);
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
