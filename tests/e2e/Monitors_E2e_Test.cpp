// Full-screen runs on a display of two monitors: a 1280 x 480 Xvfb screen
// that xrandr makes into the monitors "left" (0,0) and "right" (640,0),
// 640 x 480 each. The stand-alone run draws its show on the first monitor
// and starts its own program for the other; each show's window covers its
// monitor; exactly one show opens the sound output (SDL's disk driver, whose
// file the test finds among each process's open files) and the run's end
// advances the settings counter once; the shows end as one (Esc on the
// second monitor, SIGTERM to the run, SIGKILL to the show it started); a
// monitor that goes takes its show along and one that comes gets a new
// one. Two XScreenSaver -root runs of the same display share one lead:
// one of them plays and counts the run. A show that is not the lead writes
// no settings when it ends.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace glowsaver_e2e;

struct Monitor {
    const char* Name;
    int X;
};
constexpr int Monitor_Width = 640;
constexpr int Monitor_Height = 480;
// The first monitor takes the screen's output (so the output's own monitor,
// the whole screen, goes); the second has none. Neither is marked primary:
// the first counts as the primary one.
const Monitor Left{"left", 0};
const Monitor Right{"right", Monitor_Width};

// Longest wait for xrandr, in milliseconds.
constexpr int Xrandr_Ms = 10000;
// A monitor shows something other than the background once more than this
// share of its pixels differ from it by more than Lit_Tolerance.
constexpr double Lit_Share = 0.25;
constexpr int Lit_Tolerance = 8;
// The show moves once more than this share of its pixels has changed.
constexpr double Moving_Share = 0.01;

// `xrandr ARGS` on the test's server; throws when it fails.
void Xrandr(const Xvfb_Server& server, const std::vector<std::string>& args) {
    Child_Process xrandr("xrandr", args, {{"DISPLAY", server.Display_Name()}});
    std::string command = "xrandr";
    for (const std::string& arg : args) command += " " + arg;
    if (!xrandr.Wait_Exit(Xrandr_Ms)) throw std::runtime_error(command + " did not end");
    if (xrandr.Exit_Code() != 0)
        throw std::runtime_error(command + " failed (" + std::to_string(xrandr.Exit_Code()) + "): " +
                                 xrandr.Stderr());
}

// Makes `monitor` a monitor of the server (640 x 480 pixels of 169 x 127 mm: 96 dpi).
void Set_Monitor(const Xvfb_Server& server, const Monitor& monitor) {
    Xrandr(server, {"--setmonitor", monitor.Name, "640/169x480/127+" + std::to_string(monitor.X) + "+0",
                    monitor.X == 0 ? "screen" : "none"});
}

// ---- Processes, read from /proc.

struct Process_Stat {
    int Pid = 0;
    char State = '?';
    int Parent = 0;
    int Group = 0;
};

// Every process but the dead and the zombies.
std::vector<Process_Stat> Live_Processes() {
    std::vector<Process_Stat> all;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const std::string text = Read_File(entry.path() / "stat");
        const size_t name_end = text.rfind(')');
        if (name_end == std::string::npos) continue;
        Process_Stat stat;
        stat.Pid = std::stoi(name);
        std::istringstream fields(text.substr(name_end + 1));
        fields >> stat.State >> stat.Parent >> stat.Group;
        if (fields && stat.State != 'Z' && stat.State != 'X') all.push_back(stat);
    }
    return all;
}

// The live processes of process group `group`: the run (Child_Process makes
// it lead a group of its own) and every show it started.
std::vector<int> Group_Members(int group) {
    std::vector<int> pids;
    for (const Process_Stat& stat : Live_Processes())
        if (stat.Group == group) pids.push_back(stat.Pid);
    return pids;
}

// The live children of `parent`.
std::vector<int> Children_Of(int parent) {
    std::vector<int> pids;
    for (const Process_Stat& stat : Live_Processes())
        if (stat.Parent == parent) pids.push_back(stat.Pid);
    return pids;
}

bool Alive(int pid) {
    for (const Process_Stat& stat : Live_Processes())
        if (stat.Pid == pid) return true;
    return false;
}

// True when process `pid` has `file` open.
bool Has_Open(int pid, const fs::path& file) {
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code link_error;
        if (fs::read_symlink(fd.path(), link_error) == file) return true;
    }
    return false;
}

std::string Pids_Text(const std::vector<int>& pids) {
    std::string text;
    for (int pid : pids) text += (text.empty() ? "" : ", ") + std::to_string(pid);
    return "{" + text + "}";
}

// Waits until a thread of process `pid` has used Progress_Cpu_Ms more
// processor time (see Wait_Run_Progress); false when it has ended.
bool Wait_Pid_Progress(int pid) {
    const std::map<int, long long> start = Thread_Cpu_Ms(pid);
    return Wait_Until(
        [&] {
            const std::map<int, long long> now = Thread_Cpu_Ms(pid);
            if (now.empty()) return true;
            for (const auto& [thread, ms] : now) {
                auto was = start.find(thread);
                if (ms - (was == start.end() ? 0 : was->second) >= Progress_Cpu_Ms) return true;
            }
            return false;
        },
        Progress_Ms) &&
           Alive(pid);
}

// ---- Windows.

// The window's _NET_WM_PID; 0 without one (or when it is gone).
int Window_Pid(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int pid = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = static_cast<int>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
}

// True when the window's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN: the
// render loop's window has it, the splash does not.
bool Is_Full_Screen(Display* display, Window window) {
    const Atom full_screen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        found = std::find(atoms, atoms + count, full_screen) != atoms + count;
    }
    if (data) XFree(data);
    return found;
}

// True when the window is a child of the root window (and so no window of
// another program holds it).
bool Is_Top_Level(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    return parent == root;
}

// A show on the screen: the render loop's window of a process.
struct Show {
    Window Window_Id = 0;
    int Pid = 0;
};

// The part of a screenshot of the whole screen that `monitor` shows.
Rgb_Image Crop(const Rgb_Image& shot, const Monitor& monitor) {
    Rgb_Image part;
    if (shot.Width < monitor.X + Monitor_Width || shot.Height < Monitor_Height) return part;
    part.Width = Monitor_Width;
    part.Height = Monitor_Height;
    for (int y = 0; y < Monitor_Height; ++y) {
        const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(shot.Width) + monitor.X) * 3;
        part.Rgb.insert(part.Rgb.end(), shot.Rgb.begin() + static_cast<long>(from),
                        shot.Rgb.begin() + static_cast<long>(from + Monitor_Width * 3));
    }
    return part;
}

// Notes every top-level window mapped from its construction on, with its
// place when it was mapped (from the root's CreateNotify and ConfigureNotify
// events), its process (_NET_WM_PID) and its name, both read when the map
// is seen (0 and "" when the window is gone by then). There is no window
// manager: every window a program shows on its own is mapped as a child of
// the root.
class Map_Watch {
public:
    struct Mapped_Window {
        Window Id = 0;
        int Pid = 0;
        std::string Name;
        Window_Rect Where;
    };

    explicit Map_Watch(Display* display) : X_(display) {
        XSelectInput(X_, DefaultRootWindow(X_), SubstructureNotifyMask);
        XSync(X_, False);
    }
    ~Map_Watch() {
        XSelectInput(X_, DefaultRootWindow(X_), NoEventMask);
        XSync(X_, False);
    }
    Map_Watch(const Map_Watch&) = delete;
    Map_Watch& operator=(const Map_Watch&) = delete;

    // The windows mapped so far. Called often while the windows come and
    // go, so that each one's process is read while it is there.
    const std::vector<Mapped_Window>& Mapped() {
        XSync(X_, False);
        XEvent event;
        const Window root = DefaultRootWindow(X_);
        while (XCheckWindowEvent(X_, root, SubstructureNotifyMask, &event)) {
            if (event.type == CreateNotify) {
                const XCreateWindowEvent& e = event.xcreatewindow;
                Places_[e.window] = {e.x, e.y, e.width, e.height};
            } else if (event.type == ConfigureNotify) {
                const XConfigureEvent& e = event.xconfigure;
                Places_[e.window] = {e.x, e.y, e.width, e.height};
            } else if (event.type == MapNotify) {
                const Window window = event.xmap.window;
                Mapped_.push_back({window, Window_Pid(X_, window), Window_Name(X_, window), Places_[window]});
            }
        }
        return Mapped_;
    }

private:
    Display* X_;
    std::map<Window, Window_Rect> Places_;
    std::vector<Mapped_Window> Mapped_;
};

class Monitors : public Glowsaver {
protected:
    Monitors() : Glowsaver(2 * Monitor_Width, Monitor_Height) {}

    void SetUp() override {
        Set_Monitor(Server, Left);
        Set_Monitor(Server, Right);
        // The server's background, before any show.
        Background = Capture_Window(X, DefaultRootWindow(X));
        ASSERT_EQ(Background.Width, 2 * Monitor_Width);
    }

    fs::path Audio_File() const { return fs::path(Own_Home()) / "audio.raw"; }
    fs::path Settings_File() const { return fs::path(Install_Folder()) / "Config.navigator"; }

    // Starts a run of the calm show (curr_Skins_Pack=3) with `args`, its
    // sound going to Audio_File(); `xscreensaver_window` for -root.
    std::unique_ptr<Child_Process> Start_Show(const std::vector<std::string>& args,
                                              const std::string& xscreensaver_window = "",
                                              const std::string& scale = "1") {
        return Start(args, {{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", Audio_File().string()},
                            {"XSCREENSAVER_WINDOW", xscreensaver_window},
                            {"QT_SCALE_FACTOR", scale}});
    }

    void Write_Settings() {
        Use_Own_Install_Folder();
        std::ofstream(Settings_File(), std::ios::binary) << Still_Show_Settings;
    }

    // The value of curr_Skins_Pack in the settings file; -1 without one.
    int Skins_Pack() const {
        const std::string text = Read_File(Settings_File());
        const std::string key = "\r\ncurr_Skins_Pack=";
        const size_t at = text.find(key);
        if (at == std::string::npos) return -1;
        return std::atoi(text.c_str() + at + key.size());
    }

    // The processes of `pids` that have the sound output open.
    std::vector<int> Playing(const std::vector<int>& pids) const {
        std::vector<int> playing;
        for (int pid : pids)
            if (Has_Open(pid, Audio_File())) playing.push_back(pid);
        return playing;
    }

    // The render loop's window on `monitor` of a process of `group`, if it
    // is a top-level window that covers exactly that monitor.
    std::optional<Show> Show_On(const Monitor& monitor, int group) {
        const std::vector<int> members = Group_Members(group);
        for (Window window : Find_Windows_By_Name(X, Saver_Title, true)) {
            const int pid = Window_Pid(X, window);
            if (std::find(members.begin(), members.end(), pid) == members.end() || !Is_Full_Screen(X, window))
                continue;
            const Window_Rect where = Window_Geometry(X, window);
            if (where.X == monitor.X && where.Y == 0 && where.Width == Monitor_Width &&
                where.Height == Monitor_Height && Is_Top_Level(X, window))
                return Show{window, pid};
        }
        return std::nullopt;
    }

    // Every full-screen window of the program's processes, as "pid: x,y wxh".
    std::string Shows_Text(int group) {
        const std::vector<int> members = Group_Members(group);
        std::string text;
        for (Window window : Find_Windows_By_Name(X, Saver_Title, true)) {
            const int pid = Window_Pid(X, window);
            if (std::find(members.begin(), members.end(), pid) == members.end() || !Is_Full_Screen(X, window))
                continue;
            const Window_Rect r = Window_Geometry(X, window);
            text += std::to_string(pid) + ": " + std::to_string(r.X) + "," + std::to_string(r.Y) + " " +
                    std::to_string(r.Width) + "x" + std::to_string(r.Height) + "\n";
        }
        return text.empty() ? "none\n" : text;
    }

    // Waits until `monitor` has a show of `group` other than one of
    // `not_pid`'s; it then shows something other than the background, and
    // the picture moves. `failure` says what did not happen.
    std::optional<Show> Wait_Moving_Show(const Monitor& monitor, Child_Process& run, std::string& failure,
                                         int not_pid = 0) {
        std::optional<Show> show;
        Wait_Until(
            [&] {
                show = Show_On(monitor, run.Pid());
                if (show && show->Pid == not_pid) show.reset();
                return show || !run.Running();
            },
            Show_Ms);
        if (!show) {
            failure = std::string("no show covers the monitor ") + monitor.Name + "; the full-screen windows:\n" +
                      Shows_Text(run.Pid()) + Output(run);
            return std::nullopt;
        }
        auto picture = [&] { return Crop(Capture_Window(X, DefaultRootWindow(X)), monitor); };
        std::optional<Rgb_Image> first;
        Wait_Until(
            [&] {
                Rgb_Image shot = picture();
                if (Changed_Share(shot, Crop(Background, monitor), Lit_Tolerance) > Lit_Share) first = shot;
                return first || !run.Running();
            },
            Progress_Ms);
        if (!first) {
            failure = std::string("the monitor ") + monitor.Name + " shows the background\n" + Output(run);
            return std::nullopt;
        }
        const bool moved = Wait_Until(
            [&] {
                Rgb_Image shot = picture();
                return (Changed_Share(shot, Crop(Background, monitor), Lit_Tolerance) > Lit_Share &&
                        Changed_Share(shot, *first, 0) > Moving_Share) ||
                       !run.Running();
            },
            Progress_Ms);
        if (!moved || !run.Running()) {
            failure = std::string("the picture on the monitor ") + monitor.Name + " stands still\n" + Output(run);
            return std::nullopt;
        }
        return show;
    }

    // Once the run has ended with exit code 0 and nothing of it runs on.
    // A stand-alone run with a moving show on each monitor, the second one a
    // process of its own; nullopt, with `failure`, when that does not come.
    struct Both_Shows {
        std::unique_ptr<Child_Process> Run;
        Show Right_Show;
    };
    std::optional<Both_Shows> Start_Both_Shows(std::string& failure) {
        Write_Settings();
        auto run = Start_Show({});
        if (!Wait_Moving_Show(Left, *run, failure)) return std::nullopt;
        auto right = Wait_Moving_Show(Right, *run, failure);
        if (!right) return std::nullopt;
        if (right->Pid == run->Pid()) {
            failure = "the run draws the second monitor's show itself\n" + Output(*run);
            return std::nullopt;
        }
        return Both_Shows{std::move(run), *right};
    }

    void Expect_All_Ended(Child_Process& run, int within_ms, int exit_code = 0) {
        ASSERT_TRUE(run.Wait_Exit(within_ms)) << "the run goes on\n" << Output(run);
        EXPECT_EQ(run.Exit_Code(), exit_code) << Output(run);
        // The run reaps its shows before it ends; a show's own end may still
        // be under way in the kernel.
        EXPECT_TRUE(Wait_Until([&] { return Group_Members(run.Pid()).empty(); }, End_Ms))
            << "still running: " << Pids_Text(Group_Members(run.Pid()));
    }

    Rgb_Image Background;
};

// ---- The stand-alone run: one show per monitor, one sound, one counter.

TEST_F(Monitors, Each_Monitor_Shows_A_Show_Of_Its_Own_One_Plays_And_Esc_On_The_Second_Ends_All) {
    Write_Settings();
    ASSERT_EQ(Skins_Pack(), 3);
    auto run = Start_Show({});
    std::string failure;
    auto left = Wait_Moving_Show(Left, *run, failure);
    ASSERT_TRUE(left) << failure;
    auto right = Wait_Moving_Show(Right, *run, failure);
    ASSERT_TRUE(right) << failure;

    // Each window is a top-level window that is exactly its monitor (Show_On
    // found them so); the first monitor is the run's own, the second a show
    // the run started.
    EXPECT_EQ(left->Pid, run->Pid()) << "the show on the first monitor is not the run's own";
    const std::vector<int> shows = Children_Of(run->Pid());
    EXPECT_EQ(shows, std::vector<int>{right->Pid}) << "the run's children: " << Pids_Text(shows);

    // One process plays: the run, which took the lead before it started the
    // other show. Looked at again once both shows have run on a while: a
    // show opens the output while it loads, before its first frame.
    std::vector<int> all = {run->Pid()};
    all.insert(all.end(), shows.begin(), shows.end());
    EXPECT_TRUE(Wait_Until([&] { return !Playing(all).empty() || !run->Running(); }, Show_Ms))
        << "no show opened the sound output\n" << Output(*run);
    ASSERT_TRUE(Wait_Pid_Progress(right->Pid)) << Output(*run);
    ASSERT_TRUE(Wait_Pid_Progress(run->Pid())) << Output(*run);
    EXPECT_EQ(Playing(all), std::vector<int>{run->Pid()}) << "the shows with the sound output open";

    // Esc on the second monitor ends both shows; the run's end counts once.
    // Each show brings its window to the front now and then, which may take
    // the focus between the test's focus and its key: the press is repeated
    // into the second monitor's window while its show runs.
    Wait_Until(
        [&] {
            if (!Alive(right->Pid) || !run->Running()) return true;
            try {
                Focus_Window(Server, right->Window_Id);
                Send_Key(Server, "Escape");
            } catch (const std::runtime_error&) {
                // The window went meanwhile: the show is ending.
            }
            return Wait_Until([&] { return !Alive(right->Pid) || !run->Running(); }, 1000);
        },
        End_Ms);
    ASSERT_NO_FATAL_FAILURE(Expect_All_Ended(*run, End_Ms));
    EXPECT_EQ(Skins_Pack(), 4) << Read_File(Settings_File());
}

// Every window a show maps, its splash too, lies on the show's monitor: at
// the run's start, and when a monitor comes while the run's own show is on
// the screen.
TEST_F(Monitors, Every_Window_Of_A_Show_Lies_On_Its_Monitor_Its_Splash_Too) {
    // A scaled desktop (QT_SCALE_FACTOR=2) has larger logical pixels: the
    // windows still cover their monitors exactly, no more.
    for (const char* scale : {"1", "2"}) {
        SCOPED_TRACE(std::string("QT_SCALE_FACTOR=") + scale);
        Write_Settings();
        Map_Watch watch(X);
        auto run = Start_Show({}, "", scale);
        // The show of the second monitor once its render loop's window is there
        // (the splash has made way for it), the maps looked at meanwhile.
        std::vector<int> second_shows;
        auto wait_second_show = [&] {
            std::optional<Show> show;
            Wait_Until(
                [&] {
                    watch.Mapped();
                    show = Show_On(Right, run->Pid());
                    if (show && std::find(second_shows.begin(), second_shows.end(), show->Pid) != second_shows.end())
                        show.reset();
                    return show || !run->Running();
                },
                Show_Ms);
            if (show) second_shows.push_back(show->Pid);
            return show.has_value();
        };
        ASSERT_TRUE(wait_second_show()) << Shows_Text(run->Pid()) << Output(*run);
        std::string failure;
        ASSERT_TRUE(Wait_Moving_Show(Left, *run, failure)) << failure;
        Xrandr(Server, {"--delmonitor", Right.Name});
        ASSERT_TRUE(Wait_Until([&] { return !Alive(second_shows.front()) || !run->Running(); }, Show_Ms));
        Set_Monitor(Server, Right);
        ASSERT_TRUE(wait_second_show()) << "after the second monitor came back\n" << Shows_Text(run->Pid()) << Output(*run);

        auto inside = [](const Window_Rect& r, const Monitor& m) {
            return r.X >= m.X && r.Y >= 0 && r.X + r.Width <= m.X + Monitor_Width && r.Y + r.Height <= Monitor_Height;
        };
        for (const Map_Watch::Mapped_Window& w : watch.Mapped()) {
            const bool own = w.Pid == run->Pid();
            if (!own && std::find(second_shows.begin(), second_shows.end(), w.Pid) == second_shows.end()) continue;
            EXPECT_TRUE(inside(w.Where, own ? Left : Right))
                << "the " << (own ? "run's own show" : "show of the second monitor") << " (process " << w.Pid
                << ") mapped its window " << Hex(w.Id) << " \"" << w.Name << "\" at " << w.Where.X << ","
                << w.Where.Y << " " << w.Where.Width << "x" << w.Where.Height << ", outside its monitor "
                << (own ? Left.Name : Right.Name);
        }
        run->Signal(SIGTERM);
        ASSERT_NO_FATAL_FAILURE(Expect_All_Ended(*run, Sigterm_Ms));
    }
}

// ---- The shows end as one, whichever way the end comes.

TEST_F(Monitors, Sigterm_To_The_Run_Or_Sigkill_To_A_Show_It_Started_Ends_Every_Show) {
    struct Case {
        const char* Name;
        bool To_The_Run;  // else to the show on the second monitor
        int Signal;
        int End_Within_Ms;
        int Exit_Code;
    };
    const Case cases[] = {
        {"SIGTERM to the run", true, SIGTERM, Sigterm_Ms, 0},
        // The run looks at its shows every 250 ms, then ends the orderly way;
        // a show that failed makes the run a failure.
        {"SIGKILL to the show on the second monitor", false, SIGKILL, End_Ms, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string failure;
        auto shows = Start_Both_Shows(failure);
        ASSERT_TRUE(shows) << failure;
        auto& run = shows->Run;
        const Show* right = &shows->Right_Show;
        if (c.To_The_Run)
            run->Signal(c.Signal);
        else
            kill(right->Pid, c.Signal);
        ASSERT_NO_FATAL_FAILURE(Expect_All_Ended(*run, c.End_Within_Ms, c.Exit_Code));
        EXPECT_FALSE(Alive(right->Pid));
        if (c.Exit_Code != 0) {
            const std::string line = std::string("the show on monitor ") + Right.Name + " ended with exit code";
            EXPECT_NE(run->Stderr().find(line), std::string::npos) << Output(*run);
        }
    }
}

// ---- Monitors that come and go while the shows run.

TEST_F(Monitors, A_Monitor_That_Goes_Takes_Its_Show_Along_And_One_That_Comes_Gets_A_New_Show) {
    std::string failure;
    auto shows = Start_Both_Shows(failure);
    ASSERT_TRUE(shows) << failure;
    auto& run = shows->Run;
    const Show* right = &shows->Right_Show;

    // The second monitor goes: its show ends; the run and its own show go on.
    Xrandr(Server, {"--delmonitor", Right.Name});
    EXPECT_TRUE(Wait_Until([&] { return !Alive(right->Pid) || !run->Running(); }, Show_Ms))
        << "the show of the monitor that went still runs";
    ASSERT_TRUE(run->Running()) << "the run ended with the monitor\n" << Output(*run);
    EXPECT_EQ(Read_File(Settings_File()), Still_Show_Settings) << "the show that ended wrote the settings";
    EXPECT_TRUE(Children_Of(run->Pid()).empty()) << "shows: " << Pids_Text(Children_Of(run->Pid()));
    ASSERT_TRUE(Wait_Moving_Show(Left, *run, failure)) << "after the second monitor went: " << failure;
    EXPECT_FALSE(Show_On(Right, run->Pid())) << Shows_Text(run->Pid());

    // It comes back: a new show of the run covers it.
    Set_Monitor(Server, Right);
    auto again = Wait_Moving_Show(Right, *run, failure, right->Pid);
    ASSERT_TRUE(again) << "after the second monitor came back: " << failure;
    EXPECT_EQ(Children_Of(run->Pid()), std::vector<int>{again->Pid});
    ASSERT_TRUE(Wait_Moving_Show(Left, *run, failure)) << failure;

    run->Signal(SIGTERM);
    ASSERT_NO_FATAL_FAILURE(Expect_All_Ended(*run, Sigterm_Ms));
}

// ---- XScreenSaver's way: one -root run per monitor, each in its own window.

TEST_F(Monitors, Of_Two_Root_Runs_Started_At_Once_One_Plays_And_Counts_Each_Time) {
    Write_Settings();
    const Window windows[] = {
        Create_Test_Window(X, Left.X, 0, Monitor_Width, Monitor_Height, White, "e2e left xscreensaver window"),
        Create_Test_Window(X, Right.X, 0, Monitor_Width, Monitor_Height, White, "e2e right xscreensaver window"),
    };
    for (int pair = 1; pair <= 2; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        std::unique_ptr<Child_Process> runs[] = {Start_Show({"-root"}, Hex(windows[0])),
                                                 Start_Show({"-root"}, Hex(windows[1]))};
        const std::vector<int> pids = {runs[0]->Pid(), runs[1]->Pid()};
        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE(Wait_Drawn(windows[k], *runs[k])) << "no frames in window " << k << "\n" << Output(*runs[k]);
        EXPECT_TRUE(Wait_Until([&] { return !Playing(pids).empty(); }, Show_Ms))
            << "neither run opened the sound output";
        for (int k = 0; k < 2; ++k) ASSERT_TRUE(Wait_Pid_Progress(pids[k])) << Output(*runs[k]);
        const std::vector<int> playing = Playing(pids);
        ASSERT_EQ(playing.size(), 1u) << "the runs with the sound output open: " << Pids_Text(playing) << " of "
                                      << Pids_Text(pids);
        // The silent run ends first and writes nothing; then the lead's end
        // advances the counter.
        const int lead = playing.front() == pids[0] ? 0 : 1;
        const std::string settings = Read_File(Settings_File());
        for (int k : {1 - lead, lead}) {
            runs[k]->Signal(SIGTERM);
            ASSERT_TRUE(runs[k]->Wait_Exit(Sigterm_Ms)) << Output(*runs[k]);
            EXPECT_EQ(runs[k]->Exit_Code(), 0) << Output(*runs[k]);
            if (k != lead) {
                EXPECT_EQ(Read_File(Settings_File()), settings) << "the silent run wrote the settings";
            }
        }
        EXPECT_EQ(Skins_Pack(), 3 + pair) << Read_File(Settings_File());
    }
}

}  // namespace
