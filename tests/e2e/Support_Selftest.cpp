// Proves the e2e harness against the real tools it drives: an Xvfb server of
// its own, windows read back through screenshots, processes started without a
// shell, xdotool input arriving as X events, PNG files another decoder reads,
// nginx serving files at their rates and logging what was asked, and a server
// that breaks its transfers off.
#include "Curl_Fetch.h"
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t Red = 0xFF0000;
constexpr uint32_t Green = 0x00FF00;
// Longest wait in these tests for anything to happen, in milliseconds.
constexpr int Wait_Ms = 5000;

// Creates the missing parent folders first, so a deep path under an empty temp folder can be
// written; binary mode keeps bytes such as the NUL written at 514 unchanged.
void Write_File(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file byte for byte; a file that cannot be opened gives an empty string, not an
// error.
std::string Read_File(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Contains(const std::vector<Window>& windows, Window window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

// Each test of this fixture gets an X server of its own; X is declared after Server, so member
// order makes it take the connection of a server already built.
class E2e_X : public ::testing::Test {
protected:
    Xvfb_Server Server;
    Display* X = Server.X();

    // Waits for an event of `mask` on `window`; false when none came in time.
    bool Wait_Event(Window window, long mask, XEvent& event) {
        // XCheckWindowEvent never blocks: it takes the first queued event matching `mask` on
        // `window` off the queue or returns False, so Wait_Until polls it until an event arrives
        // or Wait_Ms runs out.
        return Wait_Until([&] { return XCheckWindowEvent(X, window, mask, &event) == True; }, Wait_Ms);
    }
};

}  // namespace

// ---- The server.

TEST(E2e_Server, Two_Servers_Run_Side_By_Side_On_Their_Own_Displays) {
    Xvfb_Server first;
    Xvfb_Server second(640, 480);
    EXPECT_NE(first.Display_Name(), second.Display_Name());
    for (const Xvfb_Server* server : {&first, &second}) {
        // Display names have the form ":N", so dropping the first character leaves the number.
        int number = std::stoi(server->Display_Name().substr(1));
        EXPECT_GE(number, 90);
        EXPECT_LE(number, 199);
        ASSERT_NE(server->X(), nullptr);
        // The connection names the server's own display, not the DISPLAY the test process was
        // started with.
        EXPECT_EQ(std::string(DisplayString(server->X())), server->Display_Name());
    }
    // Only the second server was given a size; screen 0 reports it.
    EXPECT_EQ(DisplayWidth(second.X(), 0), 640);
    EXPECT_EQ(DisplayHeight(second.X(), 0), 480);
}

// The server's id in its display's lock file; -1 when there is none.
static long Lock_Holder(const std::string& lock) {
    // The lock file holds the server's process id as text; a missing or unreadable file leaves pid
    // at -1.
    std::ifstream in(lock);
    long pid = -1;
    in >> pid;
    return pid;
}

TEST(E2e_Server, Stopped_Server_Has_Ended_And_Freed_Its_Display) {
    std::string lock;
    int pid = 0;
    {
        Xvfb_Server server;
        // An X server's lock for display :N is /tmp/.XN-lock.
        lock = "/tmp/.X" + server.Display_Name().substr(1) + "-lock";
        pid = server.Process().Pid();
        EXPECT_EQ(Lock_Holder(lock), pid);
    }
    // Another test may take the number at once, so the lock is only no longer ours.
    EXPECT_NE(Lock_Holder(lock), pid);
    // kill with signal 0 only checks that the process exists; a zombie would still count, so ESRCH
    // also shows the server was waited for.
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// ---- Windows and screenshots.

struct Capture_Case {
    const char* Name;
    int X, Y;                // position of a 200 x 150 red window on the 1024 x 768 screen
    double Visible_Fraction; // part of the window on the screen
};

// GoogleTest calls PrintTo to show a parameter, so failures name the case instead of dumping its
// bytes.
void PrintTo(const Capture_Case& c, std::ostream* out) {
    *out << c.Name;
}

class E2e_Capture : public E2e_X, public ::testing::WithParamInterface<Capture_Case> {};

TEST_P(E2e_Capture, Window_Reads_Back_Red_Where_It_Is_On_Screen) {
    const Capture_Case& c = GetParam();
    Window window = Create_Test_Window(X, c.X, c.Y, 200, 150, Red, "e2e red");
    Rgb_Image shot = Capture_Window(X, window);
    ASSERT_EQ(shot.Width, 200);
    ASSERT_EQ(shot.Height, 150);
    // Every case keeps the point (150, 100) on screen; the part of the window off the screen reads
    // back black, so red and black shares add up to one.
    EXPECT_DOUBLE_EQ(shot.Fraction_Of_Color(Red, 0), c.Visible_Fraction);
    EXPECT_EQ(shot.Pixel(150, 100), Red);
    EXPECT_DOUBLE_EQ(shot.Fraction_Of_Color(0x000000, 0), 1.0 - c.Visible_Fraction);
}

// Off_The_Top_Left at (-50, -40) keeps 150 columns and 110 rows: 16500 / 30000 = 0.55.
// Off_The_Bottom_Right at (844, 628) keeps 1024 - 844 = 180 columns and 768 - 628 = 140 rows:
// 0.84. The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Positions, E2e_Capture,
    ::testing::Values(Capture_Case{"Whole_On_Screen", 30, 40, 1.0},
                      Capture_Case{"Off_The_Top_Left", -50, -40, (150.0 * 110.0) / (200.0 * 150.0)},
                      Capture_Case{"Off_The_Bottom_Right", 1024 - 180, 768 - 140, (180.0 * 140.0) / (200.0 * 150.0)}),
    [](const auto& info) { return std::string(info.param.Name); });

// The parent stands at (10, 10) and the child at (50, 40) inside it; Window_Geometry gives (60,
// 50), the sum, while the screenshot is in the parent's own coordinates, where (80, 55) falls in
// the green 60 x 30 child.
TEST_F(E2e_X, Child_Window_Is_Listed_And_Drawn_Inside_Its_Parent) {
    Window parent = Create_Test_Window(X, 10, 10, 200, 150, Red, "e2e parent");
    Window child = Create_Child_Window(X, parent, 50, 40, 60, 30, Green);
    EXPECT_EQ(Children(X, parent), std::vector<Window>{child});
    EXPECT_TRUE(Is_Viewable(X, child));
    Window_Rect where = Window_Geometry(X, child);
    EXPECT_EQ(where.X, 60);
    EXPECT_EQ(where.Y, 50);
    EXPECT_EQ(where.Width, 60);
    EXPECT_EQ(where.Height, 30);

    Rgb_Image shot = Capture_Window(X, parent);
    ASSERT_EQ(shot.Width, 200);
    EXPECT_EQ(shot.Pixel(80, 55), Green);
    EXPECT_EQ(shot.Pixel(10, 10), Red);
    // 60 * 30 / (200 * 150) = 0.06 of the parent is green.
    EXPECT_DOUBLE_EQ(shot.Fraction_Of_Color(Green, 0), (60.0 * 30.0) / (200.0 * 150.0));
}

TEST_F(E2e_X, Titled_Window_Is_Found_By_Name_While_It_Exists) {
    const std::string title = "e2e titled window";
    Window window = Create_Test_Window(X, 0, 0, 50, 50, Green, title);
    Create_Test_Window(X, 60, 0, 50, 50, Green, "e2e other window");
    EXPECT_EQ(Find_Windows_By_Name(X, title, true), std::vector<Window>{window});
    EXPECT_EQ(Window_Name(X, window), title);
    EXPECT_TRUE(Contains(Top_Level_Windows(X), window));

    // XSync makes the server handle the unmap before the following queries ask about the window.
    XUnmapWindow(X, window);
    XSync(X, False);
    EXPECT_FALSE(Is_Viewable(X, window));
    EXPECT_TRUE(Find_Windows_By_Name(X, title, true).empty());
    // With `true` only viewable windows are found, with `false` an unmapped one is still listed.
    EXPECT_EQ(Find_Windows_By_Name(X, title, false), std::vector<Window>{window});
    EXPECT_EQ(Capture_Window(X, window).Width, 0);

    // After destruction every query gives an empty answer or zero width instead of failing.
    Destroy_Window(X, window);
    EXPECT_TRUE(Find_Windows_By_Name(X, title, false).empty());
    EXPECT_FALSE(Contains(Top_Level_Windows(X), window));
    EXPECT_TRUE(Children(X, window).empty());
    EXPECT_EQ(Window_Geometry(X, window).Width, 0);
}

// ---- Input through xdotool.

TEST_F(E2e_X, Keys_Reach_The_Focused_Window) {
    Window window = Create_Test_Window(X, 100, 100, 100, 100, Red, "e2e keys");
    // Input must be selected before the keys are sent, or the server delivers nothing to this
    // window.
    XSelectInput(X, window, KeyPressMask | KeyReleaseMask);
    Focus_Window(Server, window);

    XEvent event;
    Send_Key(Server, "space");
    ASSERT_TRUE(Wait_Event(window, KeyPressMask, event));
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_space));

    Send_Key_Down(Server, "a");
    ASSERT_TRUE(Wait_Event(window, KeyPressMask, event));
    EXPECT_EQ(XLookupKeysym(&event.xkey, 0), static_cast<KeySym>(XK_a));
    Send_Key_Up(Server, "a");
    // The release of space is still queued, since only key presses were taken off before; the loop
    // skips releases until the one of `a` arrives.
    ASSERT_TRUE(Wait_Until(
        [&] {
            return XCheckWindowEvent(X, window, KeyReleaseMask, &event) == True &&
                   XLookupKeysym(&event.xkey, 0) == XK_a;
        },
        Wait_Ms));
}

// The window stands at (100, 100), so the pointer at (110, 120) gives a click at (10, 20) in the
// window's own coordinates.
TEST_F(E2e_X, Click_Arrives_Where_The_Mouse_Was_Moved) {
    Window window = Create_Test_Window(X, 100, 100, 100, 100, Red, "e2e mouse");
    XSelectInput(X, window, ButtonPressMask);
    Move_Mouse(Server, 110, 120);
    Click_Mouse(Server, 3);

    XEvent event;
    ASSERT_TRUE(Wait_Event(window, ButtonPressMask, event));
    EXPECT_EQ(event.xbutton.button, 3u);
    EXPECT_EQ(event.xbutton.x, 10);
    EXPECT_EQ(event.xbutton.y, 20);
}

// ---- Child processes.

TEST(E2e_Child_Process, Reports_Exit_Code_And_Captured_Output) {
    // Standard output and standard error are captured apart.
    Child_Process shell("/bin/sh", {"-c", "echo out; echo hi >&2; exit 3"}, {});
    ASSERT_TRUE(shell.Wait_Exit(Wait_Ms));
    EXPECT_FALSE(shell.Running());
    EXPECT_EQ(shell.Exit_Code(), 3);
    EXPECT_EQ(shell.Stdout(), "out\n");
    EXPECT_EQ(shell.Stderr(), "hi\n");
}

TEST(E2e_Child_Process, Wait_Runs_Out_On_A_Running_Process_And_A_Signal_Ends_It) {
    Child_Process sleeper("sleep", {"5"}, {});
    EXPECT_FALSE(sleeper.Wait_Exit(100));
    EXPECT_TRUE(sleeper.Running());
    // Exit_Code throws while the process still runs; one ended by a signal reports the negative
    // signal number.
    EXPECT_THROW(sleeper.Exit_Code(), std::logic_error);
    sleeper.Signal(SIGTERM);
    ASSERT_TRUE(sleeper.Wait_Exit(Wait_Ms));
    EXPECT_EQ(sleeper.Exit_Code(), -SIGTERM);
}

TEST(E2e_Child_Process, Arguments_Pass_Unchanged_Without_A_Shell) {
    // printf repeats its format for each argument; without a shell the blank, `$HOME` and `*`
    // reach it as written, and the empty argument still yields its own "|".
    Child_Process printer("printf", {"%s|", "a b", "$HOME", "*", ""}, {});
    ASSERT_TRUE(printer.Wait_Exit(Wait_Ms));
    EXPECT_EQ(printer.Stdout(), "a b|$HOME|*||");
}

TEST(E2e_Child_Process, Environment_Overrides_Add_Replace_And_Remove) {
    // KEPT is inherited as it is; an override with an empty value removes a variable, which
    // `${VAR-unset}` tells apart from an empty one.
    setenv("E2E_SELFTEST_KEPT", "kept", 1);
    setenv("E2E_SELFTEST_REMOVED", "present", 1);
    Child_Process shell(
        "/bin/sh", {"-c", "echo \"$E2E_SELFTEST_KEPT ${E2E_SELFTEST_REMOVED-unset} $E2E_SELFTEST_ADDED\""},
        {{"E2E_SELFTEST_REMOVED", ""}, {"E2E_SELFTEST_ADDED", "added"}});
    ASSERT_TRUE(shell.Wait_Exit(Wait_Ms));
    EXPECT_EQ(shell.Stdout(), "kept unset added\n");
}

TEST(E2e_Child_Process, The_Session_Bus_Of_The_Tests_Environment_Does_Not_Reach_A_Program) {
    const char* had = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> desktop_bus = had ? std::optional<std::string>(had) : std::nullopt;
    // A desktop-like address is set so the first case shows that, without an override, children
    // see "disabled:" and not the inherited value.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/user/1000/bus", 1);
    struct Case {
        const char* Name;
        std::map<std::string, std::string> Overrides;
        const char* Seen;
    };
    for (const Case& c : {Case{"none_by_default", {}, "disabled:\n"},
                          Case{"a_private_bus_given", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/tmp/e2e-bus"}},
                               "unix:path=/tmp/e2e-bus\n"},
                          Case{"removed", {{"DBUS_SESSION_BUS_ADDRESS", ""}}, "unset\n"}}) {
        SCOPED_TRACE(c.Name);
        Child_Process shell("/bin/sh", {"-c", "echo \"${DBUS_SESSION_BUS_ADDRESS-unset}\""}, c.Overrides);
        ASSERT_TRUE(shell.Wait_Exit(Wait_Ms));
        EXPECT_EQ(shell.Stdout(), c.Seen);
    }
    // Puts the test process's own environment back for the tests that follow.
    if (desktop_bus) {
        setenv("DBUS_SESSION_BUS_ADDRESS", desktop_bus->c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
}

TEST(E2e_Dbus_Session_Bus, Listens_On_The_Socket_Asked_For) {
    // (Which programs it lists is seen in the session bus tests of the
    // programs: dbus-monitor, the one lasting client Debian's tools offer,
    // is hidden from the list.)
    Temp_Folder runtime;
    const std::string socket = runtime.Path() + "/bus";
    Dbus_Session_Bus bus(socket);
    // rfind with position 0 only matches at the start: the address begins with the socket's path
    // and a guid follows.
    EXPECT_EQ(bus.Address().rfind("unix:path=" + socket + ",guid=", 0), 0u) << bus.Address();
    EXPECT_TRUE(fs::is_socket(socket));
}

TEST(E2e_Child_Process, Waits_For_Stderr_Text_And_Destructor_Ends_The_Process) {
    int pid = 0;
    {
        // exec makes the sleep the very process whose id was taken, so the check after the block
        // is about it.
        Child_Process shell("/bin/sh", {"-c", "echo ready >&2; exec sleep 30"}, {});
        pid = shell.Pid();
        EXPECT_TRUE(shell.Wait_Stderr_Contains("ready", Wait_Ms));
        // Text never written is not found within the short 100 ms wait.
        EXPECT_FALSE(shell.Wait_Stderr_Contains("never written", 100));
    }
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST(E2e_Child_Process, Program_That_Cannot_Start_Is_A_Clear_Error) {
    struct Case {
        const char* Name;
        const char* Program;
        const char* Reason;
    };
    for (const Case& c : {Case{"not_in_path", "e2e-no-such-program", "no such program in PATH"},
                          Case{"not_executable", "/etc/passwd", "Permission denied"}}) {
        SCOPED_TRACE(c.Name);
        try {
            Child_Process process(c.Program, {}, {});
            ADD_FAILURE() << "started " << c.Program;
        } catch (const std::runtime_error& error) {
            std::string text = error.what();
            EXPECT_NE(text.find(c.Program), std::string::npos) << text;
            EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
        }
    }
}

// ---- Waiting.

TEST(E2e_Wait_Until, Returns_True_Once_The_Condition_Holds_And_False_When_It_Never_Does) {
    int calls = 0;
    // The condition is tried again until it holds: true on the third call, and no call after that.
    EXPECT_TRUE(Wait_Until([&] { return ++calls == 3; }, Wait_Ms));
    EXPECT_EQ(calls, 3);
    calls = 0;
    // A condition that never holds is still tried at least twice within the 50 ms.
    EXPECT_FALSE(Wait_Until([&] { return ++calls < 0; }, 50));
    EXPECT_GE(calls, 2);  // once at the start, once when the time has run out
}

// ---- Pictures.

TEST(E2e_Image, Brightness_And_Color_Share_Of_A_Known_Picture) {
    Rgb_Image image;
    image.Width = 2;
    image.Height = 2;
    // Pixels row by row, three bytes each; Pixel(1, 1) is the fourth, bytes 250, 5, 5, read back
    // as 0xFA0505.
    image.Rgb = {0, 0, 0, 255, 255, 255, 255, 0, 0, 250, 5, 5};
    EXPECT_EQ(image.Pixel(1, 1), 0xFA0505u);
    // Brightness is each pixel's channel mean averaged over the pixels: 0, 255, 85 and 260 / 3.
    EXPECT_DOUBLE_EQ(image.Mean_Brightness(), (0.0 + 255.0 + 85.0 + 260.0 / 3.0) / 4.0);
    EXPECT_DOUBLE_EQ(image.Fraction_Of_Color(Red, 0), 0.25);
    // Tolerance 0 matches only the pure red pixel (1 of 4); tolerance 5 also takes 250, 5, 5, each
    // channel within 5 of red.
    EXPECT_DOUBLE_EQ(image.Fraction_Of_Color(Red, 5), 0.5);
    EXPECT_THROW(image.Pixel(2, 0), std::out_of_range);
}

TEST(E2e_Image, Saved_Png_Reads_Back_Identical_In_ImageMagick) {
    Rgb_Image image;
    image.Width = 5;
    image.Height = 3;
    // i * 17 wraps past 255 in the cast, giving 45 bytes spread over many levels.
    for (int i = 0; i < image.Width * image.Height * 3; ++i) image.Rgb.push_back(static_cast<uint8_t>(i * 17));
    Temp_Folder folder;
    std::string path = folder.Path() + "/picture.png";
    ASSERT_TRUE(image.Save_Png(path));

    // convert writes the picture as raw 8-bit RGB to standard output, so a byte-for-byte match
    // shows the same size, order and colours.
    Child_Process convert("convert", {path, "-depth", "8", "rgb:-"}, {});
    ASSERT_TRUE(convert.Wait_Exit(Wait_Ms * 2));
    ASSERT_EQ(convert.Exit_Code(), 0) << convert.Stderr();
    std::string back = convert.Stdout();
    EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.end()), image.Rgb);

    // A picture with no pixels is not saved.
    EXPECT_FALSE(Rgb_Image{}.Save_Png(folder.Path() + "/empty.png"));
}

// ---- Folders.

TEST(E2e_Files, Copy_Tree_Copies_Nested_Files_And_Temp_Folder_Removes_Everything) {
    std::string removed;
    {
        Temp_Folder folder;
        removed = folder.Path();
        fs::path from = fs::path(folder.Path()) / "from";
        Write_File(from / "top.txt", "top");
        // The length 3 keeps the NUL inside the string, so the copy must be byte for byte.
        Write_File(from / "Plugins" / "deep" / "inner.bin", std::string("a\0b", 3));
        fs::path to = fs::path(folder.Path()) / "to" / "new";
        Write_File(to / "top.txt", "old");

        // The copy creates the missing "to/new", replaces the old top.txt and descends into nested
        // folders.
        Copy_Tree(from.string(), to.string());
        EXPECT_EQ(Read_File(to / "top.txt"), "top");
        EXPECT_EQ(Read_File(to / "Plugins" / "deep" / "inner.bin"), std::string("a\0b", 3));
        EXPECT_THROW(Copy_Tree((from / "missing").string(), to.string()), fs::filesystem_error);
    }
    EXPECT_FALSE(fs::exists(removed));
}

// ---- Web servers, fetched with curl.

TEST(E2e_Support_Nginx, Serves_Files_And_Logs_Each_Target_As_Sent_With_Its_Status) {
    Temp_Folder root;
    const std::string catalogue = "[max_of_files]\r\nmax_num=1\r\n";
    // 13 bytes including a NUL and a 0xff byte, which a text-minded transfer would change.
    const std::string installer("#!/bin/sh\n\0\xff\n", 13);
    Write_File(fs::path(root.Path()) / "Tarvik-screensavers-manager" / "global.xml", catalogue);
    Write_File(fs::path(root.Path()) / "files" / "deck setup.sh", installer);
    Nginx_Server server(root.Path());
    EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(server.Port()));

    struct Case {
        const char* Name;
        std::string Target;
        int Http_Status;
        std::string Body;  // checked when the status is 200
    };
    // The log keeps each target as the client sent it: the percent-encoded blank stays encoded and
    // a query stays part of it.
    const Case cases[] = {
        {"a file", "/Tarvik-screensavers-manager/global.xml", 200, catalogue},
        {"a blank sent percent-encoded is logged as sent", "/files/deck%20setup.sh", 200, installer},
        {"a missing file", "/files/none.sh", 404, ""},
        {"a query stays part of the target", "/files/none.sh?x=%41", 404, ""},
    };
    Temp_Folder downloads;
    std::vector<Nginx_Server::Request> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Curl_Fetch fetch = Fetch_With_Curl(server.Url() + c.Target, downloads.Path());
        EXPECT_EQ(fetch.Curl_Exit, 0) << fetch.Error;
        EXPECT_EQ(fetch.Http_Status, c.Http_Status);
        if (c.Http_Status == 200) {
            EXPECT_EQ(fetch.Body, c.Body);
        }
        expected.push_back({c.Target, c.Http_Status});
    }
    // The log may be written after curl has its answer, so the test waits for enough entries;
    // comparing the whole list then checks order and that nothing extra was logged.
    EXPECT_TRUE(Wait_Until([&] { return server.Requests().size() >= expected.size(); }, Wait_Ms));
    EXPECT_EQ(server.Requests(), expected);
}

TEST(E2e_Support_Nginx, Slow_Path_Takes_As_Long_As_Its_Rate_Says) {
    Temp_Folder root;
    std::string body;
    // 30000 bytes of i * 7 wrapping; the same body is served from both paths.
    for (int i = 0; i < 30000; ++i) body += static_cast<char>(i * 7);
    Write_File(fs::path(root.Path()) / "files" / "slow" / "big.bin", body);
    Write_File(fs::path(root.Path()) / "files" / "big.bin", body);
    // Files under the prefix /files/slow/ are sent at 10000 bytes per second; other paths are not
    // slowed.
    Nginx_Server server(root.Path(), {{"/files/slow/", 10000}});
    Temp_Folder downloads;

    // 30000 bytes at 10000 B/s: about three seconds (measured here: 3.0 s),
    // never less than one however fast the machine.
    Curl_Fetch slow = Fetch_With_Curl(server.Url() + "/files/slow/big.bin", downloads.Path(), "slow");
    EXPECT_EQ(slow.Curl_Exit, 0) << slow.Error;
    EXPECT_EQ(slow.Body, body);
    EXPECT_GT(slow.Seconds, 1.0);
    // Beside it the same file is served whole at full speed (not timed here).
    Curl_Fetch whole = Fetch_With_Curl(server.Url() + "/files/big.bin", downloads.Path(), "whole");
    EXPECT_EQ(whole.Curl_Exit, 0) << whole.Error;
    EXPECT_EQ(whole.Body, body);
}

TEST(E2e_Support_Nginx, Two_Servers_Run_Side_By_Side_And_A_Stopped_One_Frees_Its_Port) {
    Temp_Folder root;
    Write_File(fs::path(root.Path()) / "a.txt", "a");
    Temp_Folder downloads;
    Nginx_Server kept(root.Path());
    std::string stopped_url;
    {
        Nginx_Server stopped(root.Path());
        EXPECT_NE(stopped.Port(), kept.Port());
        stopped_url = stopped.Url();
        // The server answers while it lives; after its destructor, curl exits 7 on its port, while
        // the other server goes on serving.
        EXPECT_EQ(Fetch_With_Curl(stopped_url + "/a.txt", downloads.Path()).Body, "a");
    }
    Curl_Fetch refused = Fetch_With_Curl(stopped_url + "/a.txt", downloads.Path());
    EXPECT_EQ(refused.Curl_Exit, 7) << "curl's code for a refused connection; " << refused.Error;
    EXPECT_EQ(Fetch_With_Curl(kept.Url() + "/a.txt", downloads.Path()).Body, "a");
}

TEST(E2e_Support_Nginx, What_It_Cannot_Serve_Is_A_Clear_Error) {
    Temp_Folder root;
    struct Case {
        const char* Name;
        std::string Root;
        Nginx_Server::Slow_Path Slow;
        bool Invalid_Argument;  // refused before nginx starts
        std::string Said;       // part of the message
    };
    const Case cases[] = {
        {"prefix without a slash", root.Path(), {"files", 100}, true, "starts with /"},
        {"rate of zero", root.Path(), {"/files", 0}, true, "positive rate"},
        {"quote in the prefix", root.Path(), {"/fi\"les", 100}, false, "quote"},
        {"root that is no folder", root.Path() + "/missing", {"/files", 100}, false, "is no folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            Nginx_Server server(c.Root, {c.Slow});
            ADD_FAILURE() << "nginx started on " << server.Url();
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(c.Invalid_Argument) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Said), std::string::npos) << error.what();
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.Invalid_Argument) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.Said), std::string::npos) << error.what();
        }
    }
}

TEST(E2e_Support_Cutting_Server, Announces_More_Than_It_Sends_And_Records_The_Targets) {
    // It announces 10000 bytes and sends 2500 of them: the alphabet repeated.
    Cutting_Server server(10000, 2500);
    EXPECT_EQ(server.Url(), "http://127.0.0.1:" + std::to_string(server.Port()));
    Temp_Folder downloads;
    const std::vector<std::string> targets = {"/files/deck_setup.sh", "/Tarvik-screensavers-manager/global.xml?x=%41"};
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        Curl_Fetch fetch = Fetch_With_Curl(server.Url() + target, downloads.Path());
        // curl exits 18 when the connection ends before the announced length, though the status
        // was 200.
        EXPECT_EQ(fetch.Curl_Exit, 18) << "curl's code for a body shorter than announced; " << fetch.Error;
        EXPECT_EQ(fetch.Http_Status, 200);
        ASSERT_EQ(fetch.Body.size(), 2500u);
        EXPECT_EQ(fetch.Body.substr(0, 28), "abcdefghijklmnopqrstuvwxyzab");
        // Byte 2499 is 'a' + 2499 % 26 = 'a' + 3, that is 'd'.
        EXPECT_EQ(fetch.Body.back(), static_cast<char>('a' + 2499 % 26));
    }
    EXPECT_EQ(server.Targets(), targets);
    // Sending more than it announces is refused at construction.
    EXPECT_THROW(Cutting_Server(10, 11), std::invalid_argument);
}
