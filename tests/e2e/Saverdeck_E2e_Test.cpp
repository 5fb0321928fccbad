// The manager from its command line under an Xvfb server of the test's own:
// its window grows to full size in the shape of its outline and closes on
// Esc; the preview plays its movie inside a window made by the test and ends
// within a second of that window going; a preview without a usable host
// ends at once with a message and exit code 2.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t White = 0xFFFFFF;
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

    // Starts the manager of the build's install tree with per-user folders
    // of this test's own (its data folder under them) and this test's display.
    std::unique_ptr<Child_Process> Start(const std::vector<std::string>& args) {
        const fs::path home = Home.Path();
        for (const char* folder : {"config", "data", "cache", "runtime"}) fs::create_directories(home / folder);
        fs::permissions(home / "runtime", fs::perms::owner_all);
        const std::map<std::string, std::string> env = {
            {"DISPLAY", Server.Display_Name()},
            {"XDG_CONFIG_HOME", (home / "config").string()},
            {"XDG_DATA_HOME", (home / "data").string()},
            {"XDG_CACHE_HOME", (home / "cache").string()},
            {"XDG_RUNTIME_DIR", (home / "runtime").string()},
            {"GLOWSAVER_KEY_STORE", (home / "keys.ini").string()},
        };
        return std::make_unique<Child_Process>(Tree_Folder() + "/saverdeck", args, env);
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
