// The settings dialog (glowsaver /c) under an Xvfb server of the test's own,
// driven with real mouse and key events: it opens shaped by its outline with
// the preview moving inside its panel; Apply writes what the controls hold,
// and a second Apply without a change is not offered; Esc and OK without a
// change write nothing; a change to one control of a file that holds a
// value in every key (an add-on pack's check among them) changes that key
// only; Restore leaves a file without
// both sections; Preview writes the file before the full-screen run starts,
// and the preview moves again once that run has ended; Help and F1 give the
// help page's path to the desktop's opener, and say where the page is when
// no opener can show it or when it is missing; at a device pixel ratio of 2
// the dialog is twice its size and still shaped.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"
#include "Plain_Jpeg.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace glowsaver_e2e;

const std::string Dialog_Title = "Quenloth ScreenSaver Settings";
constexpr int Dialog_Width = 789, Dialog_Height = 554;

// Places in the dialog (its own pixels) of the controls the tests use.
struct Spot {
    int X, Y;
};
constexpr Spot Exit_On_Mouse_Move{428, 117};
constexpr Spot Keyboard_Control{428, 139};
constexpr Spot OK_Button{468, 470};
constexpr Spot Apply_Button{573, 470};
constexpr Spot Restore_Button{240, 470};
constexpr Spot Preview_Button{343, 455};
constexpr Spot Help_Button{343, 485};
constexpr Spot Skin_Tab{562, 79};
constexpr Spot Use_Custom_JPEG{434, 405};
constexpr Spot Notice_Accept{497, 398};
constexpr Spot Folder_Path{502, 132};
constexpr Spot Folder_Select{497, 404};
// A spot that the notice and the folder chooser cover, each in its own way.
constexpr Spot Panel_Probe{470, 180};
// Inside the preview panel's screen, away from its rounded corners.
constexpr int Preview_Left = 90, Preview_Top = 80, Preview_Width = 200, Preview_Height = 160;

// The keys of the settings file, section by section ("section/key" = value).
std::map<std::string, std::string> Keys_Of(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 1 && line.front() == '[') {
            section = line.substr(1, line.size() - 2);
        } else if (auto eq = line.find('='); eq != std::string::npos) {
            keys[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    return keys;
}

class Settings_Dialog : public Glowsaver {
protected:
    explicit Settings_Dialog(int width = 1024, int height = 768) : Glowsaver(width, height) {}

    std::unique_ptr<Child_Process> Dialog;
    Window Window_Id = 0;
    Window_Rect Where;

    fs::path Config() const { return fs::path(Install_Folder()) / "Config.navigator"; }

    // Starts the dialog and waits for it to reach its full size.
    void Open(std::map<std::string, std::string> env = {}, int scale = 1) {
        env.emplace("SDL_AUDIODRIVER", "dummy");
        Dialog = Start({"/c"}, env);
        ASSERT_TRUE(Wait_Until(
            [&] {
                auto found = Find_Windows_By_Name(X, Dialog_Title, true);
                if (found.empty()) return !Dialog->Running();
                Window_Id = found.front();
                Where = Window_Geometry(X, Window_Id);
                return Where.Width == Dialog_Width * scale && Where.Height == Dialog_Height * scale;
            },
            Show_Ms))
            << Output(*Dialog);
        ASSERT_TRUE(Dialog->Running()) << Output(*Dialog);
    }
    // The processes of the full-screen runs this test's dialog started
    // ("glowsaver U HANDLE", the handle the dialog makes from its process id),
    // and no other test's.
    std::vector<int> Full_Screen_Runs() const {
        const std::string own = "/glowsaver U " + std::to_string(0x60000000 + (Dialog->Pid() & 0x0FFFFFFF)) + " ";
        std::vector<int> pids;
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::string cmdline = Read_File(entry.path() / "cmdline");
            std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
            if (cmdline.find(own) != std::string::npos) pids.push_back(std::stoi(name));
        }
        return pids;
    }
    // True once the screen shows the dialog cut to its outline at `scale`:
    // its rounded corners show the server's black root, its left column the
    // skin (the window paints a moment after it has its size).
    bool Wait_Shaped(int scale) {
        return Wait_Until(
            [&] {
                const Rgb_Image screen = Capture_Window(X, DefaultRootWindow(X));
                auto pixel = [&](int x, int y) {
                    return screen.Pixel(Where.X + x * scale, Where.Y + y * scale);
                };
                return pixel(2, 2) == 0 && pixel(786, 2) == 0 && pixel(20, 200) != 0;
            },
            Show_Ms);
    }
    // True once the dialog's window shows (at any size).
    bool Wait_Shown() {
        return Wait_Until(
                   [&] {
                       auto found = Find_Windows_By_Name(X, Dialog_Title, true);
                       if (!found.empty()) Window_Id = found.front();
                       return !found.empty() || !Dialog->Running();
                   },
                   Show_Ms) &&
               Dialog->Running();
    }
    Rgb_Image Preview() {
        const Rgb_Image screen = Capture_Window(X, DefaultRootWindow(X));
        Rgb_Image part;
        part.Width = Preview_Width;
        part.Height = Preview_Height;
        for (int y = 0; y < Preview_Height; ++y)
            for (int x = 0; x < Preview_Width; ++x) {
                const size_t i =
                    (static_cast<size_t>(Where.Y + Preview_Top + y) * screen.Width + Where.X + Preview_Left + x) * 3;
                part.Rgb.insert(part.Rgb.end(), screen.Rgb.begin() + static_cast<long>(i),
                                screen.Rgb.begin() + static_cast<long>(i) + 3);
            }
        return part;
    }
    // True once the preview shows the show moving: three times a bright
    // picture changed from the one looked at before. Not necessarily in a
    // row: on a busy machine a frame may take longer than the looks' pace.
    bool Wait_Preview_Moving() {
        int moving = 0;
        Rgb_Image last = Preview();
        return Wait_Until(
                   [&] {
                       usleep(250000);
                       Rgb_Image now = Preview();
                       const bool changed = now.Mean_Brightness() > 20 && Changed_Share(last, now, 24) > 0.05;
                       if (changed) ++moving;
                       last = std::move(now);
                       return moving >= 3 || !Dialog->Running();
                   },
                   Settle_Ms) &&
               Dialog->Running();
    }
    void Click(Spot at) {
        // xdotool's synchronous move never returns when the pointer is
        // already there: a second click on the same spot comes from beside it.
        int x = Where.X + at.X, y = Where.Y + at.Y;
        if (x == Pointer_X && y == Pointer_Y) ++x;
        Move_Mouse(Server, x, y);
        Pointer_X = x;
        Pointer_Y = y;
        Click_Mouse(Server, 1);
    }
    int Pointer_X = -1, Pointer_Y = -1;
    void Close_With_Escape() {
        Focus_Window(Server, Window_Id);
        Send_Key(Server, "Escape");
        ASSERT_TRUE(Dialog->Wait_Exit(End_Ms)) << Output(*Dialog);
        EXPECT_EQ(Dialog->Exit_Code(), 0) << Output(*Dialog);
    }
    // The file's text once it holds `text` (Apply runs between events).
    bool Wait_Config_Contains(const std::string& text) {
        return Wait_Until([&] { return Read_File(Config()).find(text) != std::string::npos; }, End_Ms);
    }
};

TEST_F(Settings_Dialog, Opens_Shaped_With_The_Preview_Moving_Apply_Writes_Once_And_Esc_Saves_Nothing) {
    Open();
    EXPECT_TRUE(Wait_Shaped(1)) << "the corners are cut away and the skin shows";
    ASSERT_TRUE(Wait_Preview_Moving()) << "the preview panel shows the show\n" << Output(*Dialog);
    EXPECT_FALSE(fs::exists(Config())) << "nothing is written by opening the dialog";

    Click(Exit_On_Mouse_Move);
    Click(Apply_Button);
    ASSERT_TRUE(Wait_Config_Contains("CheckBox_ExitMouse / Cheked or Not=1\r\n")) << Output(*Dialog);
    const std::string applied = Read_File(Config());
    // Apply is disabled now: a second click writes nothing (the skins pack
    // counter would move on).
    Click(Apply_Button);
    usleep(500000);
    EXPECT_EQ(Read_File(Config()), applied);

    // A change that is not applied is lost with Esc.
    Click(Keyboard_Control);
    Close_With_Escape();
    EXPECT_EQ(Read_File(Config()), applied);
}

TEST_F(Settings_Dialog, OK_With_Nothing_Changed_Writes_Nothing) {
    Open();
    ASSERT_TRUE(Wait_Preview_Moving()) << Output(*Dialog);
    Click(OK_Button);
    ASSERT_TRUE(Dialog->Wait_Exit(End_Ms)) << Output(*Dialog);
    EXPECT_EQ(Dialog->Exit_Code(), 0) << Output(*Dialog);
    EXPECT_FALSE(fs::exists(Config()));
}

TEST_F(Settings_Dialog, One_Change_Changes_One_Key_Of_A_File_That_Holds_Every_Key_And_Restore_Erases_Both_Sections) {
    // A value other than the default in every key the dialog writes.
    const std::string stored =
        "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]\r\n"
        "curr_Skins_Pack=3\r\n"
        "[Adjustment_Form_Section]\r\n"
        // The second of the build's two add-on packs.
        "CheckListBox_10Textures / This Checked Items [ 1 ] ordinal number=1\r\n"
        "CheckBox_Show_Alien_Objects / Cheked or Not=0\r\n"
        "CheckBox_UsePresetsCycle / Cheked or Not=0\r\n"
        "CheckBox_UseSpecialEffects / Cheked or Not=0\r\n"
        "CheckBox_RandomVelo / Cheked or Not=0\r\n"
        "CheckBox_SelectALL / Cheked or Not=0\r\n"
        "CheckBox_Use_Custom_JPEG / Cheked or Not=0\r\n"
        "CheckBox_Default_Gamma / Cheked or Not=0\r\n"
        "CheckBox_ExitMouse / Cheked or Not=0\r\n"
        "CheckBox_KeyBControl / Cheked or Not=0\r\n"
        "CheckBox_UseRandomSkins / Cheked or Not=0\r\n"
        "CheckBox_Wallpaper_on_exit / Cheked or Not=1\r\n"
        "CheckBox_Autoplay / Cheked or Not=0\r\n"
        "CheckBox_Rotate / Cheked or Not=1\r\n"
        "CheckBox_Echo / Cheked or Not=1\r\n"
        "CheckBox_Flanger / Cheked or Not=1\r\n"
        "CheckBox_NoMusic / Cheked or Not=0\r\n"
        "CheckBox_Use_Extra_Layer / Cheked or Not=0\r\n"
        "ComboBox_WatchSkins / ItemIndex=41\r\n"
        "ComboBox_SelectMusic / ItemIndex=3\r\n"
        "Memo_of_Songs / Custom Song Path=\r\n"
        "RadioButton_Help / Cheked or Not=0\r\n"
        "RadioButton_FPS / Cheked or Not=1\r\n"
        "RadioButton_DateTime / Cheked or Not=0\r\n"
        "RadioButton_None / Cheked or Not=0\r\n"
        "RadioButton_SkinsChanging / Cheked or Not=1\r\n"
        "RadioButton_CycleSkin / Cheked or Not=0\r\n"
        "RadioButton_RandomSkins / Cheked or Not=0\r\n"
        "RadioButton_OneSkin / Cheked or Not=0\r\n"
        "RadioButton_Plasma / Cheked or Not=0\r\n"
        "RadioButton_MIX / Cheked or Not=0\r\n"
        "RadioButton_WRAP / Cheked or Not=1\r\n"
        "RadioButton_24h .Checked=0\r\n"
        "TrackBar_TunVelo / Position=-17\r\n"
        "TrackBar_Skins_Quanto / Position=40\r\n"
        "TrackBar_Skins_Quanto / MAX=99\r\n"
        "TrackBar_SkinChanger / Position=77\r\n"
        "TrackBar_PresetsChanger / Position=88\r\n"
        "TrackBar_Gamma / Position=120\r\n"
        "TrackBar_Reverb / Position=7\r\n"
        "TrackBar_Volume / Position=61\r\n"
        "TrackBar_Equalizer1 / Position=3\r\n"
        "TrackBar_Equalizer2 / Position=33\r\n"
        "TrackBar_Equalizer3 / Position=13\r\n";
    Use_Own_Install_Folder();
    int packs = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(Install_Folder()) / "Plugins"))
        packs += entry.path().extension() == ".dtexx" ? 1 : 0;
    ASSERT_GE(packs, 2) << "the stored pack key names the second add-on pack";
    { std::ofstream(Config(), std::ios::binary) << stored; }
    Open();
    ASSERT_TRUE(Wait_Preview_Moving()) << Output(*Dialog);
    Click(Exit_On_Mouse_Move);
    Click(Apply_Button);
    ASSERT_TRUE(Wait_Config_Contains("CheckBox_ExitMouse / Cheked or Not=1\r\n")) << Output(*Dialog);
    std::map<std::string, std::string> before = Keys_Of(stored), after = Keys_Of(Read_File(Config()));
    const std::string counter = "Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section/curr_Skins_Pack";
    EXPECT_EQ(after[counter], "4") << "each Apply moves on to the next skins pack";
    before.erase(counter);
    after.erase(counter);
    before["Adjustment_Form_Section/CheckBox_ExitMouse / Cheked or Not"] = "1";
    EXPECT_EQ(after, before);

    Click(Restore_Button);
    ASSERT_TRUE(Wait_Until([&] { return Read_File(Config()).find('[') == std::string::npos; }, End_Ms))
        << Read_File(Config()) << Output(*Dialog);
    Close_With_Escape();
    EXPECT_EQ(Read_File(Config()).find('['), std::string::npos) << "neither section is left";
}

TEST_F(Settings_Dialog, Preview_Writes_The_File_Before_The_Full_Screen_Run_And_The_Preview_Moves_Again_After_It) {
    Open();
    ASSERT_TRUE(Wait_Preview_Moving()) << Output(*Dialog);
    Click(Preview_Button);
    // The full-screen run covers the screen; the file was there before it.
    std::optional<Window> full;
    ASSERT_TRUE(Wait_Until(
        [&] {
            for (Window w : Find_Windows_By_Name(X, Saver_Title, true)) {
                const Window_Rect r = Window_Geometry(X, w);
                if (r.Width == Server.Width() && r.Height == Server.Height()) full = w;
            }
            return full.has_value();
        },
        Show_Ms))
        << Output(*Dialog);
    EXPECT_TRUE(fs::exists(Config()));
    // The full-screen run ends (SIGTERM: the orderly end, as Esc gives it,
    // without a key that could reach the dialog once the run has gone);
    // the dialog's preview goes on.
    const std::vector<int> runs = Full_Screen_Runs();
    ASSERT_EQ(runs.size(), 1u);
    kill(runs.front(), SIGTERM);
    ASSERT_TRUE(Wait_Until([&] { return Full_Screen_Runs().empty(); }, Sigterm_Ms));
    EXPECT_TRUE(Wait_Preview_Moving()) << Output(*Dialog);
    Close_With_Escape();
}

// Through the Skin page: "Use Custom JPEG", the notice's Accept, the folder
// typed into the folder chooser, Select.
class Settings_Dialog_Custom : public Settings_Dialog {
protected:
    fs::path Pictures() const { return fs::path(Home.Path()) / "pictures"; }
    void Choose_Pictures() {
        ASSERT_TRUE(Wait_Preview_Moving()) << Output(*Dialog);
        Click(Skin_Tab);
        Choose_Folder(Pictures());
    }
    // From the Skin page with "Use Custom JPEG" unchecked: the box checked,
    // the notice accepted, `folder` typed into the folder chooser, Select.
    void Choose_Folder(const fs::path& folder) {
        // The notice, then the folder chooser, take the pages' place.
        ASSERT_TRUE(Click_And_Wait_Change(Use_Custom_JPEG, Panel_Probe)) << Output(*Dialog);
        ASSERT_TRUE(Click_And_Wait_Change(Notice_Accept, Panel_Probe)) << Output(*Dialog);
        Click(Folder_Path);
        Send_Key(Server, "ctrl+a");
        Type_Text(folder.string());
        Click(Folder_Select);
    }
    // Clicks `at` and waits until the screen at `probe` shows something else.
    bool Click_And_Wait_Change(Spot at, Spot probe) {
        auto pixel = [&] {
            const Rgb_Image screen = Capture_Window(X, DefaultRootWindow(X));
            return screen.Pixel(Where.X + probe.X, Where.Y + probe.Y);
        };
        const uint32_t before = pixel();
        Click(at);
        return Wait_Until([&] { return pixel() != before; }, Show_Ms);
    }
    void Type_Text(const std::string& text) {
        for (char c : text) {
            if (c == '/')
                Send_Key(Server, "slash");
            else if (c == '-')
                Send_Key(Server, "minus");
            else if (c == '_')
                Send_Key(Server, "underscore");
            else if (c == '.')
                Send_Key(Server, "period");
            else
                Send_Key(Server, std::string(1, c));
        }
    }
};

TEST_F(Settings_Dialog_Custom, A_Wide_Picture_Becomes_One_Skin_Of_1024_By_512_Saved_At_Once) {
    fs::create_directories(Pictures());
    { std::ofstream(Pictures() / "wide.jpg", std::ios::binary) << Plain_Jpeg(2048, 512); }
    Open();
    Choose_Pictures();
    ASSERT_TRUE(Wait_Config_Contains("TrackBar_Skins_Quanto / MAX=1\r\n")) << Read_File(Config()) << Output(*Dialog);
    EXPECT_NE(Read_File(Config()).find("CheckBox_Use_Custom_JPEG / Cheked or Not=1\r\n"), std::string::npos);
    const std::string bmp = Read_File(fs::path(Install_Folder()) / "Custom" / "texx_01.bmp");
    ASSERT_GE(bmp.size(), 26u);
    auto le32 = [&](size_t at) {
        return static_cast<int32_t>(uint32_t{static_cast<uint8_t>(bmp[at])} | uint32_t{static_cast<uint8_t>(bmp[at + 1])} << 8 |
                                    uint32_t{static_cast<uint8_t>(bmp[at + 2])} << 16 |
                                    uint32_t{static_cast<uint8_t>(bmp[at + 3])} << 24);
    };
    EXPECT_EQ(le32(18), 1024);
    EXPECT_EQ(std::abs(le32(22)), 512);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(Install_Folder()) / "Custom"), fs::directory_iterator{}),
              1);
    Close_With_Escape();
}

// A JPEG file of w x h pixels, noise over a grey (large on disk and in the
// decoder), or one flat grey.
std::string Test_Jpeg(int w, int h, bool noisy, int flags) {
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 90);
    uint32_t noise = 7;
    if (noisy)
        for (unsigned char& p : pixels) {
            noise = noise * 1664525u + 1013904223u;
            p = static_cast<unsigned char>(noise >> 24);
        }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int done = tjCompress2(tj, pixels.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, flags);
    std::string jpeg = done == 0 ? std::string(reinterpret_cast<char*>(out), size) : std::string();
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

TEST_F(Settings_Dialog_Custom, Huge_Pictures_Keep_The_Dialog_Under_250_MB) {
    // Decoded whole, a 9400 x 9400 picture took the dialog past 900 MB. Now
    // a baseline one is decoded at an eighth; a progressive one would need
    // its full-size coefficients (265 MB) and is skipped with its reason;
    // the costliest pictures still taken (a progressive one just under the
    // decoder's working-memory limit, a strip that is decoded whole) become
    // skins too.
    fs::create_directories(Pictures());
    const struct {
        const char* Name;
        int Width, Height;
        bool Noisy;
        int Flags;
    } pictures[] = {
        {"a_progressive.jpg", 9400, 9400, false, TJFLAG_PROGRESSIVE},
        {"b_baseline.jpg", 9400, 9400, false, 0},
        {"c_progressive_near_the_limit.jpg", 4500, 4700, true, TJFLAG_PROGRESSIVE},
        {"d_strip_decoded_whole.jpg", 1150, 7200, true, 0},
    };
    for (const auto& p : pictures) {
        const std::string jpeg = Test_Jpeg(p.Width, p.Height, p.Noisy, p.Flags);
        ASSERT_FALSE(jpeg.empty()) << p.Name;
        std::ofstream(Pictures() / p.Name, std::ios::binary) << jpeg;
    }
    Open();
    Choose_Pictures();
    ASSERT_TRUE(Wait_Config_Contains("TrackBar_Skins_Quanto / MAX=3\r\n")) << Read_File(Config()) << Output(*Dialog);
    ASSERT_TRUE(Dialog->Running()) << Output(*Dialog);  // also reads its peak resident size
    EXPECT_LT(Dialog->Peak_Memory_Kb(), 250 * 1024) << Output(*Dialog);
    std::printf("dialog peak resident size: %lld kB\n", Dialog->Peak_Memory_Kb());
    EXPECT_TRUE(
        Dialog->Wait_Stderr_Contains("a_progressive.jpg skipped: JPEG: decoding a picture of 9400 x 9400", Show_Ms))
        << Output(*Dialog);
    for (const char* name : {"texx_01.bmp", "texx_02.bmp", "texx_03.bmp"})
        EXPECT_TRUE(fs::exists(fs::path(Install_Folder()) / "Custom" / name)) << name;
    EXPECT_FALSE(fs::exists(fs::path(Install_Folder()) / "Custom" / "texx_04.bmp"));
    // The picture left out is named with its reason; with the box open,
    // SIGTERM ends the run.
    EXPECT_TRUE(Dialog->Wait_Stderr_Contains(
        "3 pictures became skins; these were left out:\n"
        "\"a_progressive.jpg\" needs more working memory than allowed (9400 x 9400 pixels)",
        Show_Ms))
        << Output(*Dialog);
    Dialog->Signal(SIGTERM);
    ASSERT_TRUE(Dialog->Wait_Exit(Sigterm_Ms)) << Output(*Dialog);
    EXPECT_EQ(Dialog->Exit_Code(), 0) << Output(*Dialog);
}

TEST_F(Settings_Dialog_Custom, A_Folder_Whose_Only_Picture_Is_Too_Small_Says_Why) {
    fs::create_directories(Pictures());
    { std::ofstream(Pictures() / "small.jpg", std::ios::binary) << Plain_Jpeg(50, 50); }
    Open();
    Choose_Pictures();
    EXPECT_TRUE(Dialog->Wait_Stderr_Contains(
        "None of the JPEG pictures in this folder can be used as a skin:\n"
        "\"small.jpg\" is smaller than 64 pixels a side (50 x 50 pixels)",
        Show_Ms))
        << Output(*Dialog);
    EXPECT_FALSE(fs::exists(fs::path(Install_Folder()) / "Custom"));
    // The message box is open: SIGTERM still ends the run.
    Dialog->Signal(SIGTERM);
    ASSERT_TRUE(Dialog->Wait_Exit(Sigterm_Ms)) << Output(*Dialog);
    EXPECT_FALSE(fs::exists(Config())) << "nothing was applied";
}

// A second folder whose only picture is refused (a progressive 6000 x 6000
// one, for the working memory it needs) says so, and leaves the first
// folder's skin and the settings file as they were, byte for byte, through
// the end of the run without Apply.
TEST_F(Settings_Dialog_Custom, A_Second_Folder_Without_A_Usable_Picture_Leaves_The_First_Set_And_The_Settings) {
    fs::create_directories(Pictures());
    { std::ofstream(Pictures() / "wide.jpg", std::ios::binary) << Plain_Jpeg(2048, 512); }
    const fs::path second = fs::path(Home.Path()) / "second";
    fs::create_directories(second);
    { std::ofstream(second / "big.jpg", std::ios::binary) << Test_Jpeg(6000, 6000, false, TJFLAG_PROGRESSIVE); }
    Open();
    Choose_Pictures();
    ASSERT_TRUE(Wait_Config_Contains("TrackBar_Skins_Quanto / MAX=1\r\n")) << Read_File(Config()) << Output(*Dialog);
    const fs::path custom = fs::path(Install_Folder()) / "Custom";
    const std::string first = Read_File(custom / "texx_01.bmp"), settings = Read_File(Config());
    ASSERT_FALSE(first.empty());

    Click(Use_Custom_JPEG);  // custom mode off: the next click starts the flow again
    Choose_Folder(second);
    EXPECT_TRUE(Dialog->Wait_Stderr_Contains(
        "\"big.jpg\" needs more working memory than allowed (6000 x 6000 pixels)\n\n"
        "The custom skins you had are kept.",
        Show_Ms))
        << Output(*Dialog);
    // The box is open: the run ends without Apply.
    Dialog->Signal(SIGTERM);
    ASSERT_TRUE(Dialog->Wait_Exit(Sigterm_Ms)) << Output(*Dialog);
    EXPECT_TRUE(Read_File(custom / "texx_01.bmp") == first) << "the first folder's skin, byte for byte";
    EXPECT_TRUE(Read_File(Config()) == settings) << Read_File(Config());
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Install_Folder()))
        if (entry.path().filename().string().rfind("Custom", 0) == 0) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Custom"}) << "no folder of the conversion left";
    EXPECT_EQ(std::distance(fs::directory_iterator(custom), fs::directory_iterator{}), 1);
}

TEST_F(Settings_Dialog, First_Launch_Adds_Glowsaver_To_XScreenSavers_List_Once) {
    const fs::path home = fs::path(Home.Path()) / "home";
    fs::create_directories(home);
    const fs::path list = home / ".xscreensaver";
    const std::string entry = "\"Glowsaver\"  " + Tree_Folder() + "/glowsaver --root";
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE("first launch " + std::to_string(launch));
        Dialog = Start({"f"}, {{"HOME", home.string()}, {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_TRUE(Wait_Shown()) << Output(*Dialog);
        Close_With_Escape();
        const std::string text = Read_File(list);
        ASSERT_NE(text.find(entry), std::string::npos) << text << Output(*Dialog);
        EXPECT_EQ(text.find(entry), text.rfind(entry)) << "listed once";
        EXPECT_NE(text.find("programs:"), std::string::npos);
    }
}

TEST_F(Settings_Dialog, First_Launch_Without_XScreenSaver_Says_How_To_Install_It_And_Writes_Nothing) {
    const fs::path home = fs::path(Home.Path()) / "home";
    fs::create_directories(home);
    Dialog = Start({"f"}, {{"HOME", home.string()}, {"SDL_AUDIODRIVER", "dummy"}, {"PATH", "/nonexistent"}});
    ASSERT_TRUE(Wait_Shown()) << Output(*Dialog);
    Focus_Window(Server, Window_Id);
    Send_Key(Server, "Escape");
    EXPECT_TRUE(Dialog->Wait_Stderr_Contains("XScreenSaver is not installed.", Show_Ms)) << Output(*Dialog);
    Dialog->Signal(SIGTERM);
    ASSERT_TRUE(Dialog->Wait_Exit(Sigterm_Ms)) << Output(*Dialog);
    EXPECT_FALSE(fs::exists(home / ".xscreensaver"));
}

// A ~/.xscreensaver that cannot take our entry is left as it is, and the
// box says why and how to add the entry by hand: a FIFO (nothing writes to
// it, so reading it would wait for ever after the window has gone) and a
// file the user made read-only.
TEST_F(Settings_Dialog, First_Launch_Leaves_A_List_It_Cannot_Write_And_Says_What_To_Do) {
    const fs::path home = fs::path(Home.Path()) / "home";
    const fs::path list = home / ".xscreensaver";
    const std::string original = "timeout:\t0:10:00\nprograms: maze --root\n";
    struct Case {
        const char* Name;
        bool Fifo;
        std::string Reason;
    };
    const Case cases[] = {
        {"fifo", true, list.string() + ": not a regular file"},
        {"read_only", false, list.string() + ": read-only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(home);
        fs::create_directories(home);
        if (c.Fifo) {
            ASSERT_EQ(mkfifo(list.c_str(), 0600), 0);
        } else {
            std::ofstream(list, std::ios::binary) << original;
            fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        Dialog = Start({"f"}, {{"HOME", home.string()}, {"SDL_AUDIODRIVER", "dummy"}});
        ASSERT_TRUE(Wait_Shown()) << Output(*Dialog);
        Focus_Window(Server, Window_Id);
        Send_Key(Server, "Escape");
        EXPECT_TRUE(Dialog->Wait_Stderr_Contains(c.Reason, Show_Ms)) << Output(*Dialog);
        EXPECT_TRUE(Dialog->Wait_Stderr_Contains("Add Glowsaver to XScreenSaver's list by hand: put the line \"Glowsaver\"  " +
                                                     Tree_Folder() + "/glowsaver --root into the programs: list of " +
                                                     list.string() + ".",
                                                 Show_Ms))
            << Output(*Dialog);
        Dialog->Signal(SIGTERM);
        ASSERT_TRUE(Dialog->Wait_Exit(Sigterm_Ms)) << Output(*Dialog);
        if (c.Fifo) {
            EXPECT_TRUE(fs::is_fifo(list));
        } else {
            EXPECT_EQ(Read_File(list), original);
            EXPECT_EQ(fs::status(list).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        for (const auto& entry : fs::directory_iterator(home))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".xscreensaver.")) << "a temporary file was left";
    }
}

// The help page: Help and F1 hand its path to xdg-open (a stand-in on PATH
// that notes its argument and ends with the case's status); when the opener
// fails, or the page is not there, a box says where the page is, and its OK
// button closes it with the dialog still open.
TEST_F(Settings_Dialog, Help_Opens_The_Page_With_The_Desktops_Opener_Or_Says_Where_It_Is) {
    Temp_Folder tools;
    const fs::path opened = fs::path(tools.Path()) / "opened";
    const char* path = std::getenv("PATH");
    const std::string tools_path = tools.Path() + ":" + (path ? path : "/usr/bin:/bin");
    const fs::path info = fs::path(Install_Folder()) / "Info";
    const std::string page = info.string() + "/help.html";
    struct Case {
        const char* Name;
        int Opener_Status;   // the stand-in's exit status
        bool Page_There;     // the install folder's Info/ is the tree's
        bool Use_F1;         // F1 instead of the Help button
        const char* Box;     // the start of the box's text, or nullptr for no box
    };
    const Case cases[] = {
        {"opener_shows_the_page", 0, true, false, nullptr},
        {"opener_finds_no_handler", 3, true, true, "No program could open the help page"},
        {"page_missing", 0, false, false, "The help page is missing:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(opened);
        {
            std::ofstream opener(fs::path(tools.Path()) / "xdg-open");
            opener << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string() << ".part' && mv '" << opened.string()
                   << ".part' '" << opened.string() << "'\nexit " << c.Opener_Status << "\n";
        }
        fs::permissions(fs::path(tools.Path()) / "xdg-open", fs::perms::owner_all);
        Use_Own_Install_Folder();
        fs::remove_all(info);
        if (c.Page_There) fs::create_directory_symlink(fs::path(Tree_Folder()) / "Info", info);
        Open({{"PATH", tools_path}});
        if (c.Use_F1) {
            Focus_Window(Server, Window_Id);
            Send_Key(Server, "F1");
        } else {
            Click(Help_Button);
        }
        if (c.Page_There) {
            ASSERT_TRUE(Wait_Until([&] { return fs::exists(opened); }, Show_Ms)) << "no page opened\n" << Output(*Dialog);
            EXPECT_EQ(Read_File(opened), page);
        }
        if (c.Box) {
            const std::string text = std::string(c.Box);
            EXPECT_TRUE(Dialog->Wait_Stderr_Contains(text, Show_Ms)) << Output(*Dialog);
            EXPECT_TRUE(Dialog->Wait_Stderr_Contains(page, Show_Ms)) << "the box names the page\n" << Output(*Dialog);
            // The box: a top-level window of the dialog's caption (the
            // preview's window of that name is a child of the panel).
            std::optional<Window> box;
            ASSERT_TRUE(Wait_Until(
                [&] {
                    for (Window w : Top_Level_Windows(X))
                        if (Is_Viewable(X, w) && Window_Name(X, w) == Saver_Title) box = w;
                    return box.has_value() || !Dialog->Running();
                },
                Show_Ms))
                << Output(*Dialog);
            ASSERT_TRUE(box) << Output(*Dialog);
            // Its OK button lies in its bottom right corner.
            const Window_Rect at = Window_Geometry(X, *box);
            Move_Mouse(Server, at.X + at.Width - 50, at.Y + at.Height - 26);
            Click_Mouse(Server, 1);
            EXPECT_TRUE(Wait_Until([&] { return !Is_Viewable(X, *box); }, End_Ms)) << "OK did not close the box";
        }
        ASSERT_TRUE(Dialog->Running()) << Output(*Dialog);
        Close_With_Escape();
        if (!c.Box) {
            EXPECT_EQ(Dialog->Stderr().find("message box"), std::string::npos) << Output(*Dialog);
        }
    }
}

class Settings_Dialog_Scaled : public Settings_Dialog {
protected:
    Settings_Dialog_Scaled() : Settings_Dialog(1800, 1300) {}
};

TEST_F(Settings_Dialog_Scaled, At_A_Device_Pixel_Ratio_Of_2_The_Dialog_Is_Twice_Its_Size_And_Shaped) {
    Open({{"QT_SCALE_FACTOR", "2"}}, 2);
    EXPECT_TRUE(Wait_Shaped(2)) << "the corners are cut away and the skin shows, at twice the size";
    Close_With_Escape();
}

}  // namespace
