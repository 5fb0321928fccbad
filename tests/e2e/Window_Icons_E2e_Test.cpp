// Every window a user meets carries its program's icon, as the window
// manager reads it (_NET_WM_ICON): the saver's full-screen window and its
// settings dialog, and the manager's window; pictures of plausible icon
// sizes that show the icon (mostly opaque). From an install tree without
// its icon files, the pictures built into the program stand in.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"
#include "Saverdeck_Fixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What a window manager needs: a picture for a title bar (at least 16
// pixels) and one for a task switcher (at least 48), none over 256, each
// square and mostly the icon's own opaque pixels (the round tunnel mouth
// covers about three quarters of its square).
void Expect_Program_Icon(Display* x, Window window, const std::vector<int>& exact_sizes = {}) {
    const std::vector<Window_Icon> icons = Window_Icons(x, window);
    std::ostringstream listed;
    for (const Window_Icon& icon : icons)
        listed << icon.Width << "x" << icon.Height << " (" << icon.Opaque_Share << " opaque) ";
    ASSERT_FALSE(icons.empty()) << "no _NET_WM_ICON";
    int smallest = 1 << 20, largest = 0;
    std::vector<int> sizes;
    for (const Window_Icon& icon : icons) {
        EXPECT_EQ(icon.Width, icon.Height) << listed.str();
        EXPECT_GT(icon.Opaque_Share, 0.5) << listed.str();
        smallest = std::min(smallest, icon.Width);
        largest = std::max(largest, icon.Width);
        sizes.push_back(icon.Width);
    }
    EXPECT_GE(smallest, 16) << listed.str();
    EXPECT_LE(smallest, 32) << listed.str();
    EXPECT_GE(largest, 48) << listed.str();
    EXPECT_LE(largest, 256) << listed.str();
    if (!exact_sizes.empty()) {
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, exact_sizes) << listed.str();
    }
}

class Saver_Icons : public glowsaver_e2e::Glowsaver {};

TEST_F(Saver_Icons, The_Full_Screen_Window_And_The_Settings_Dialog_Carry_The_Icon) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
    };
    for (const Case& c : {Case{"full screen", {}}, Case{"settings dialog", {"/c"}}}) {
        SCOPED_TRACE(c.Name);
        auto run = Start(c.Args, {{"SDL_AUDIODRIVER", "dummy"}});
        const std::optional<Window> window =
            c.Args.empty() ? Wait_Fullscreen_Window(*run) : Wait_Window_Named(*run, "Quenloth ScreenSaver Settings");
        ASSERT_TRUE(window) << Output(*run);
        Expect_Program_Icon(X, *window);
        run->Signal(SIGTERM);
        ASSERT_TRUE(run->Wait_Exit(glowsaver_e2e::Sigterm_Ms)) << Output(*run);
    }
}

TEST_F(Saver_Icons, Without_The_Icon_Files_The_Built_In_Icon_Stands_In) {
    const std::string tree = Home.Path() + "/tree";
    Copy_Tree(Tree_Folder(), tree);
    fs::remove_all(fs::path(tree) / "icons");
    auto dialog = Start({"/c"}, {{"SDL_AUDIODRIVER", "dummy"}}, tree);
    const std::optional<Window> window = Wait_Window_Named(*dialog, "Quenloth ScreenSaver Settings");
    ASSERT_TRUE(window) << Output(*dialog);
    Expect_Program_Icon(X, *window, {16, 32, 48, 64});
    dialog->Signal(SIGTERM);
    ASSERT_TRUE(dialog->Wait_Exit(glowsaver_e2e::Sigterm_Ms)) << Output(*dialog);
    EXPECT_EQ(dialog->Stderr().find("the icon file"), std::string::npos) << "a missing icon file is not worth a line\n"
                                                                         << Output(*dialog);
}

class Manager_Icon : public saverdeck_e2e::Saverdeck {};

TEST_F(Manager_Icon, The_Managers_Window_Carries_Its_Icon) {
    auto deck = Start({});
    Window window = 0;
    Window_Rect where;
    ASSERT_TRUE(Wait_For_Window(*deck, window, where)) << deck->Stderr();
    Expect_Program_Icon(X, window);
}

}  // namespace
