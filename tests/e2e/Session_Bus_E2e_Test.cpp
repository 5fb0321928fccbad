// glowsaver and saverdeck and the D-Bus session bus. Where dbus-launch is
// installed (Debian's dbus-x11), libdbus starts a session bus for a program
// that finds none, and that bus outlives the run. A run without a bus starts
// none: run as the only program of a process namespace of its own, it
// leaves nothing running there once it has ended; and what it starts for the
// user (the browser, through xdg-open) gets the environment the run found. A
// bus that exists, named by DBUS_SESSION_BUS_ADDRESS or the user bus at
// $XDG_RUNTIME_DIR/bus, is used.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"
#include "Saverdeck_Fixture.h"

#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs the program and its arguments appended to it as the only program of
// a process namespace of its own (unshare, which needs root), under a shell
// that waits for it to end, prints "namespace: exit CODE", then a line
// "namespace: left PID NAME" for every process still running in the
// namespace besides the shell, and ends (which ends them).
const std::vector<std::string> In_Own_Namespace = {
    "unshare", "--pid", "--fork", "--mount-proc", "--", "/bin/sh", "-c",
    "\"$@\"\n"
    "echo \"namespace: exit $?\"\n"
    "for entry in /proc/[0-9]*; do\n"
    "  pid=${entry#/proc/}\n"
    "  [ \"$pid\" = 1 ] && continue\n"
    "  { read -r name < \"$entry/comm\"; } 2>/dev/null && echo \"namespace: left $pid $name\"\n"
    "done\n",
    "sh"};

// What the namespace's shell printed: the program's exit code (-1 when it
// printed none) and the processes left behind.
struct Namespace_End {
    int Exit_Code = -1;
    std::vector<std::string> Left;
};

Namespace_End Read_Namespace_End(const std::string& out) {
    Namespace_End end;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("namespace: exit ", 0) == 0) end.Exit_Code = std::stoi(line.substr(16));
        if (line.rfind("namespace: left ", 0) == 0) end.Left.push_back(line.substr(16));
    }
    return end;
}

std::string Joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : "; ") + word;
    return text;
}

}  // namespace

namespace glowsaver_e2e {
namespace {

TEST_F(Glowsaver, Full_Screen_Run_Without_A_Session_Bus_Leaves_No_Process_Behind) {
    if (geteuid() != 0) GTEST_SKIP() << "a process namespace of its own needs root";
    Start_Through = In_Own_Namespace;
    // No address, and a runtime folder without a user bus.
    auto saver = Start({"/s"}, {{"DBUS_SESSION_BUS_ADDRESS", ""}});
    auto window = Wait_Fullscreen_Window(*saver);
    ASSERT_TRUE(window) << Output(*saver);
    // The show moves: the run is well under way.
    Rgb_Image before;
    ASSERT_TRUE(Wait_Until(
                    [&] {
                        Rgb_Image now = Capture_Window(X, *window);
                        const bool moving = before.Width > 0 && Changed_Share(before, now, 8) > 0.05;
                        before = std::move(now);
                        return moving || !saver->Running();
                    },
                    Show_Ms) &&
                saver->Running())
        << Output(*saver);
    Focus_Window(Server, *window);
    Send_Key(Server, "Escape");
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
    const Namespace_End end = Read_Namespace_End(saver->Stdout());
    EXPECT_EQ(end.Exit_Code, 0) << Output(*saver);
    EXPECT_TRUE(end.Left.empty()) << "still running after the run ended: " << Joined(end.Left);
}

}  // namespace
}  // namespace glowsaver_e2e

namespace saverdeck_e2e {
namespace {

TEST_F(Saverdeck, Without_A_Session_Bus_The_Manager_Leaves_No_Process_Behind_And_Opens_Pages_As_It_Found_It) {
    if (geteuid() != 0) GTEST_SKIP() << "a process namespace of its own needs root";
    Start_Through = In_Own_Namespace;
    Extra_Env["DBUS_SESSION_BUS_ADDRESS"] = "";
    auto deck = Start({});
    Window window;
    Window_Rect where;
    ASSERT_TRUE(Wait_For_Window(*deck, window, where)) << Output(*deck);
    // F1 opens the two help pages in turn: the URL handler is started
    // without the address the manager keeps for itself.
    Focus_Window(Server, window);
    Send_Key(Server, "F1");
    ASSERT_TRUE(Wait_Until([&] { return Opened_Addresses().size() == 2 || !deck->Running(); }, Show_Ms))
        << Output(*deck);
    EXPECT_EQ(Opened_Bus_Addresses(), (std::vector<std::string>{"unset", "unset"}));
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    const Namespace_End end = Read_Namespace_End(deck->Stdout());
    EXPECT_EQ(end.Exit_Code, 0) << Output(*deck);
    EXPECT_TRUE(end.Left.empty()) << "still running after the run ended: " << Joined(end.Left);
}

TEST_F(Saverdeck, The_Manager_Uses_A_Session_Bus_That_Exists) {
    const fs::path runtime = fs::path(Home.Path()) / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    struct Case {
        const char* Name;
        std::string Socket;  // where the bus listens
        bool Named;          // given in DBUS_SESSION_BUS_ADDRESS, else found as the user bus
    };
    const Case cases[] = {
        {"named by DBUS_SESSION_BUS_ADDRESS", (fs::path(Home.Path()) / "named-bus").string(), true},
        {"the user bus at $XDG_RUNTIME_DIR/bus", (runtime / "bus").string(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Dbus_Session_Bus bus(c.Socket);
        Extra_Env["DBUS_SESSION_BUS_ADDRESS"] = c.Named ? bus.Address() : "";
        auto deck = Start({});
        Window window;
        Window_Rect where;
        ASSERT_TRUE(Wait_For_Window(*deck, window, where)) << Output(*deck);
        EXPECT_TRUE(Wait_Until(
            [&] {
                const std::vector<int> pids = bus.Client_Pids();
                return std::find(pids.begin(), pids.end(), deck->Pid()) != pids.end() || !deck->Running();
            },
            Show_Ms) &&
                    deck->Running())
            << "the manager did not connect to the bus\n" << Output(*deck);
        deck->Signal(SIGTERM);
        ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    }
}

}  // namespace
}  // namespace saverdeck_e2e
