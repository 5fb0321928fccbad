// glowsaver and saverdeck on a Wayland compositor (a headless weston of the
// test's own, looked at through its screenshots): the full-screen show as a
// Wayland client, chosen by QT_QPA_PLATFORM or by a session with a Wayland
// display alone; the runs that draw into another program's X window, which
// stay on X11 whatever QT_QPA_PLATFORM says; the manager's and the settings
// dialog's skinned windows, see-through outside their outline; a compositor
// that accepts the connection and never answers, which ends every run with
// one line instead of a hang; a compositor of two outputs, each covered by
// a show of its own.
//
// Weston's headless backend has no input devices: the keys and the mouse are
// sent to a weston nested in the test's Xvfb (its X11 backend), which hands
// xdotool's input on to its Wayland clients.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "Glowsaver_Fixture.h"
#include "Saverdeck_Fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

// The manager's and the settings dialog's windows, in logical pixels.
constexpr int Skin_Width = 789;
constexpr int Skin_Height = 554;
// The dialog's preview panel, from its window's top-left corner.
constexpr int Panel_Left = 49, Panel_Top = 43, Panel_Width = 285, Panel_Height = 240;

// The show is on the screen once it covers all of it (no background shows),
// lights a tenth of it and has many colours.
bool Shows_The_Show(const Rgb_Image& shot) {
    if (shot.Width == 0 || shot.Fraction_Of_Color(Weston_Server::Background_Rgb, 2) > 0.001) return false;
    size_t lit = 0;
    std::vector<bool> seen(1 << 15);
    size_t colours = 0;
    for (size_t i = 0; i < shot.Rgb.size(); i += 3) {
        const int r = shot.Rgb[i], g = shot.Rgb[i + 1], b = shot.Rgb[i + 2];
        if (r + g + b > 3 * 40) ++lit;
        const size_t key = static_cast<size_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        if (!seen[key]) {
            seen[key] = true;
            ++colours;
        }
    }
    return lit * 10 >= shot.Rgb.size() / 3 && colours >= 1000;
}

// True once the show covers the compositor's screen and moves: two looks a
// moment apart differ in a third of their pixels (the splash before it
// changes a few).
bool Wait_Show_Moving(Weston_Server& weston, Child_Process& saver, int timeout_ms) {
    Rgb_Image before;
    return Wait_Until(
               [&] {
                   Rgb_Image now = weston.Screenshot();
                   const bool moving = Shows_The_Show(before) && Shows_The_Show(now) &&
                                       glowsaver_e2e::Changed_Share(before, now, 8) > 0.3;
                   before = std::move(now);
                   return moving || !saver.Running();
               },
               timeout_ms) &&
           saver.Running();
}

struct Box {
    int Left = 0, Top = 0, Width = 0, Height = 0;
};

// The smallest rectangle around the rows and columns that have at least 40
// pixels that are not the background: a window's edges are far longer, the
// pointer a compositor in an X window draws is smaller.
Box Drawn_Box(const Rgb_Image& shot) {
    std::vector<int> rows(static_cast<size_t>(shot.Height)), columns(static_cast<size_t>(shot.Width));
    for (int y = 0; y < shot.Height; ++y) {
        for (int x = 0; x < shot.Width; ++x) {
            if (shot.Pixel(x, y) == Weston_Server::Background_Rgb) continue;
            ++rows[static_cast<size_t>(y)];
            ++columns[static_cast<size_t>(x)];
        }
    }
    auto span = [](const std::vector<int>& counts, int& first, int& last) {
        first = -1;
        for (int i = 0; i < static_cast<int>(counts.size()); ++i) {
            if (counts[static_cast<size_t>(i)] < 40) continue;
            if (first < 0) first = i;
            last = i;
        }
        return first >= 0;
    };
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!span(columns, left, right) || !span(rows, top, bottom)) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// Share of the box's pixels where the background shows through.
double Background_Share_In(const Rgb_Image& shot, const Box& box) {
    size_t through = 0;
    for (int y = box.Top; y < box.Top + box.Height; ++y) {
        for (int x = box.Left; x < box.Left + box.Width; ++x) {
            if (shot.Pixel(x, y) == Weston_Server::Background_Rgb) ++through;
        }
    }
    return box.Width ? static_cast<double>(through) / (static_cast<double>(box.Width) * box.Height) : 0;
}

// A skinned window of full size on the compositor's screen: the box around
// its outline, once one shows within `timeout_ms` (`shot` is then the
// screenshot it shows in); `scale` is the window's device pixel ratio.
std::optional<Box> Wait_Skinned_Window(Weston_Server& weston, Child_Process& program, Rgb_Image& shot,
                                       int timeout_ms, int scale = 1) {
    std::optional<Box> found;
    Wait_Until(
        [&] {
            shot = weston.Screenshot();
            const Box box = Drawn_Box(shot);
            // The outline may leave the window's last rows or columns out.
            const int slack = 2 * scale;
            if (std::abs(box.Width - Skin_Width * scale) <= slack && std::abs(box.Height - Skin_Height * scale) <= slack)
                found = box;
            return found || !program.Running();
        },
        timeout_ms);
    return found;
}

// A Wayland socket that accepts every connection and never writes a byte: a
// compositor hung before its first answer. It lies in a runtime folder of
// its own (Runtime(), for XDG_RUNTIME_DIR), under the name Name() (for
// WAYLAND_DISPLAY). A thread of its own accepts and keeps the connections.
class Silent_Wayland_Socket {
 public:
  Silent_Wayland_Socket() {
    Listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Path();
    if (path.size() >= sizeof address.sun_path) throw std::runtime_error("too long for a socket: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (Listener_ < 0 || bind(Listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(Listener_, 16) != 0 || pipe2(Stop_, O_CLOEXEC) != 0)
      throw std::runtime_error("no silent Wayland socket at " + path + ": " + std::strerror(errno));
    Thread_ = std::thread([this] { Serve(); });
  }
  ~Silent_Wayland_Socket() {
    const char stop = 1;
    if (write(Stop_[1], &stop, 1) == 1)
      Thread_.join();
    else
      Thread_.detach();
    for (const int connection : Accepted_) close(connection);
    for (const int fd : {Listener_, Stop_[0], Stop_[1]}) close(fd);
  }
  Silent_Wayland_Socket(const Silent_Wayland_Socket&) = delete;
  Silent_Wayland_Socket& operator=(const Silent_Wayland_Socket&) = delete;

  const std::string& Runtime() const { return Folder_.Path(); }
  static std::string Name() { return "wayland-silent"; }
  std::string Path() const { return Runtime() + "/" + Name(); }

 private:
  void Serve() {
    for (;;) {
      pollfd wait[2] = {{Listener_, POLLIN, 0}, {Stop_[0], POLLIN, 0}};
      if (poll(wait, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (wait[1].revents) return;
      if (wait[0].revents & POLLIN) {
        const int connection = accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) Accepted_.push_back(connection);
      }
    }
  }

  Temp_Folder Folder_;
  int Listener_ = -1;
  int Stop_[2] = {-1, -1};
  std::vector<int> Accepted_;  // the serving thread's until it has ended
  std::thread Thread_;
};

// The one line a run on a silent compositor ends with.
std::string Silent_Compositor_Line(const std::string& program, const Silent_Wayland_Socket& socket) {
  return program + ": no display: the Wayland compositor at " + socket.Path() + " did not answer within 2 s\n";
}

}  // namespace

namespace glowsaver_e2e {
namespace {

// A process as /proc shows it: enough to tell it from a later one that
// is given the same id.
struct Process_Entry {
    int Pid = 0;
    unsigned long long Start_Ticks = 0;  // when it started, clock ticks after boot
    std::vector<std::string> Args;       // its command line, the program first
};

// The state letter (field 3) and the fields after it of /proc/PID/stat;
// false when there is no such process.
bool Read_Stat(int pid, char& state, std::vector<std::string>& fields) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return false;
    std::istringstream words(text.substr(name_end + 1));
    std::string state_word;
    if (!(words >> state_word)) return false;
    state = state_word[0];
    fields.clear();
    for (std::string field; words >> field;) fields.push_back(field);
    return fields.size() >= 19;
}

// The live processes of process group `group` whose program is named
// `program` (zombies, which have ended, left out).
std::vector<Process_Entry> Group_Processes(int group, const std::string& program) {
    std::vector<Process_Entry> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const int pid = std::stoi(name);
        char state = 0;
        std::vector<std::string> fields;
        // After the state: ppid, pgrp ... starttime, field 22 of the line.
        if (!Read_Stat(pid, state, fields) || state == 'Z' || std::stoi(fields[1]) != group) continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        Process_Entry process{pid, std::stoull(fields[18]), {}};
        for (std::string arg; std::getline(in, arg, '\0');) process.Args.push_back(arg);
        if (!process.Args.empty() && fs::path(process.Args[0]).filename() == program) found.push_back(process);
    }
    return found;
}

// True while the process runs: not ended, not a zombie, not replaced by a
// later process of the same id.
bool Still_Runs(const Process_Entry& process) {
    char state = 0;
    std::vector<std::string> fields;
    return Read_Stat(process.Pid, state, fields) && state != 'Z' && std::stoull(fields[18]) == process.Start_Ticks;
}

class Wayland : public Glowsaver {
protected:
    Wayland() : Glowsaver(640, 480) {}

    Weston_Server Weston{640, 480};

    // What a run on the compositor is given: its socket, and whatever `more` sets.
    std::map<std::string, std::string> Wayland_Env(std::map<std::string, std::string> more) const {
        more.emplace("WAYLAND_DISPLAY", Weston.Socket());
        return more;
    }

    // Gives the next run a home, an install folder and a key store of its
    // own under `name`; its settings file holds the Adjustment_Form_Section
    // lines `settings`, when there are any.
    void Use_Case_Home(const std::string& name, const std::string& settings = "") {
        Home_Override = Home.Path() + "/" + name;
        fs::create_directories(Home_Override);
        Use_Own_Install_Folder();
        if (!settings.empty()) {
            std::ofstream(Install_Folder() + "/Config.navigator", std::ios::binary)
                << "[Adjustment_Form_Section]\r\n" << settings;
        }
    }

    // The ramp of the test's X server's first CRTC.
    std::vector<unsigned short> Server_Ramp() {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(X, DefaultRootWindow(X));
        std::vector<unsigned short> ramp;
        if (resources && resources->ncrtc > 0) {
            if (XRRCrtcGamma* gamma = XRRGetCrtcGamma(X, resources->crtcs[0])) {
                ramp.assign(gamma->red, gamma->red + gamma->size);
                XRRFreeGamma(gamma);
            }
        }
        if (resources) XRRFreeScreenResources(resources);
        return ramp;
    }
};

TEST_F(Wayland, Full_Screen_Run_Shows_The_Show_On_The_Compositor_And_Ends_On_Sigterm) {
    struct Case {
        const char* Name;
        std::map<std::string, std::string> Env;
    } cases[] = {
        // A Sway user's session: the variable set for every program, and
        // XWayland's display there as well.
        {"QT_QPA_PLATFORM=wayland beside an X display", {{"QT_QPA_PLATFORM", "wayland"}}},
        // A compositor without XWayland.
        {"WAYLAND_DISPLAY alone", {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}},
    };
    const std::vector<unsigned short> desktop_ramp = Server_Ramp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Custom gamma, which no Wayland client can set: left alone, silently.
        Use_Case_Home(std::to_string(&c - cases),
                      "CheckBox_Default_Gamma / Cheked or Not=0\r\nTrackBar_Gamma / Position=50\r\n");
        auto saver = Start({}, Wayland_Env(c.Env));

        ASSERT_TRUE(Wait_Show_Moving(Weston, *saver, Show_Ms))
            << "no moving show covered the compositor's screen\n" << Output(*saver);
        EXPECT_TRUE(Find_Windows_By_Name(X, Saver_Title, false).empty()) << "the run made windows on X11";
        EXPECT_EQ(Server_Ramp(), desktop_ramp) << "the run changed the X display's gamma";

        saver->Signal(SIGTERM);
        ASSERT_TRUE(saver->Wait_Main_Thread_Exit(1000)) << "still running 1 s after SIGTERM\n" << Output(*saver);
        ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
        EXPECT_NE(Read_File(fs::path(Install_Folder()) / "Config.navigator").find("curr_Skins_Pack="),
                  std::string::npos)
            << "the run's end wrote no settings";
        const std::string errors = saver->Stderr();
        EXPECT_EQ(errors.find("gamma"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("rotocol error"), std::string::npos) << errors;
    }
}

TEST_F(Wayland, Full_Screen_Show_Reaches_The_Compositor_Opaque) {
    // The show's blending leaves alpha below 1 in its buffer; Qt's Wayland
    // window hands the compositor an ARGB buffer, which the compositor
    // copies into its screenshots as it is (washed out where shown over
    // white) and would blend with what lies below.
    Use_Case_Home("opaque");
    auto saver = Start({}, Wayland_Env({{"QT_QPA_PLATFORM", "wayland"}}));
    ASSERT_TRUE(Wait_Show_Moving(Weston, *saver, Show_Ms))
        << "no moving show covered the compositor's screen\n" << Output(*saver);
    // Several pictures of the moving show, each opaque all over.
    for (int look = 0; look < 3; ++look) {
        SCOPED_TRACE("look " + std::to_string(look));
        std::vector<uint8_t> alpha;
        const Rgb_Image shot = Weston.Screenshot(&alpha);
        ASSERT_TRUE(Shows_The_Show(shot)) << Output(*saver);
        const size_t see_through =
            static_cast<size_t>(std::count_if(alpha.begin(), alpha.end(), [](uint8_t a) { return a != 255; }));
        const uint8_t least = alpha.empty() ? 0 : *std::min_element(alpha.begin(), alpha.end());
        EXPECT_EQ(see_through, 0u) << "pixels of the screenshot with alpha below 1 (the least " << int{least}
                                   << " of 255)";
        ASSERT_TRUE(Wait_Run_Progress(*saver)) << Output(*saver);
    }
    saver->Signal(SIGTERM);
    ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
}

TEST_F(Wayland, Keys_And_The_Mouse_End_The_Show_On_The_Compositor) {
    // The compositor in a window of the test's X server: xdotool's input
    // there reaches the show as a Wayland client's key and pointer events.
    Weston_Server nested(Server.Width(), Server.Height(), Server.Display_Name());
    struct Case {
        const char* Name;
        bool Exit_On_Mouse;  // the setting "CheckBox_ExitMouse"
        std::function<void()> Input;
    } cases[] = {
        {"Escape", false, [&] { Send_Key(Server, "Escape"); }},
        {"the mouse moving, with exit on mouse move", true,
         [&] {
             for (int step = 0; step < 60; ++step) Move_Mouse(Server, 100 + step * 5, 100 + step * 3);
         }},
        {"a click, with exit on mouse move", true, [&] { Click_Mouse(Server, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Use_Case_Home("input-" + std::to_string(&c - cases),
                      std::string("CheckBox_ExitMouse / Cheked or Not=") + (c.Exit_On_Mouse ? "1" : "0") + "\r\n");
        // The pointer waits in the compositor's window, where the show will
        // be (not in the middle, where it starts: xdotool would wait for a
        // move it never sees).
        Move_Mouse(Server, Server.Width() / 3 + static_cast<int>(&c - cases), Server.Height() / 3);
        auto saver = Start({}, {{"WAYLAND_DISPLAY", nested.Socket()}, {"QT_QPA_PLATFORM", "wayland"}});
        ASSERT_TRUE(Wait_Show_Moving(nested, *saver, Show_Ms))
            << "no moving show covered the compositor's screen\n" << Output(*saver);
        c.Input();
        ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << "the input did not end the show\n" << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
        EXPECT_NE(Read_File(fs::path(Install_Folder()) / "Config.navigator").find("curr_Skins_Pack="),
                  std::string::npos)
            << "the run's end wrote no settings";
    }
}

TEST_F(Wayland, Full_Screen_Run_Shows_One_Show_Per_Output_And_Both_End_On_Sigterm) {
    // Two outputs side by side, screen0 the primary one: the run draws its
    // show on screen0 and starts one more of its own program for screen1.
    Weston_Server two(Server.Width(), Server.Height(), Server.Display_Name(), 2);
    // Two shows start at once and share the machine's two cores.
    constexpr int Two_Shows_Ms = 2 * Show_Ms;
    auto saver = Start({}, {{"WAYLAND_DISPLAY", two.Socket()}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});

    // Each output, on its own, covered by a show that moves: two looks a
    // moment apart differ in a third of its pixels.
    bool moving[2] = {false, false};
    Rgb_Image before;
    Wait_Until(
        [&] {
            Rgb_Image now = two.Screenshot();
            for (int output = 0; output < 2; ++output) {
                const Rgb_Image was = two.Output_Area(before, output), is = two.Output_Area(now, output);
                if (Shows_The_Show(was) && Shows_The_Show(is) && Changed_Share(was, is, 8) > 0.3)
                    moving[output] = true;
            }
            before = std::move(now);
            return (moving[0] && moving[1]) || !saver->Running();
        },
        Two_Shows_Ms);
    ASSERT_TRUE(saver->Running()) << Output(*saver);
    EXPECT_TRUE(moving[0]) << "no moving show covered output screen0\n" << Output(*saver);
    EXPECT_TRUE(moving[1]) << "no moving show covered output screen1\n" << Output(*saver);

    // The run and the one show it started, for screen1, in full screen.
    const std::vector<Process_Entry> shows = Group_Processes(saver->Pid(), "glowsaver");
    std::vector<Process_Entry> started;
    for (const Process_Entry& show : shows)
        if (show.Pid != saver->Pid()) started.push_back(show);
    ASSERT_EQ(shows.size(), 2u) << "not the run and one show of its own";
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(std::vector<std::string>(started[0].Args.begin() + 1, started[0].Args.end()),
              (std::vector<std::string>{"--monitor=screen1", "/s"}));

    saver->Signal(SIGTERM);
    EXPECT_TRUE(Wait_Until([&] { return !saver->Running() && !Still_Runs(started[0]); }, Sigterm_Ms))
        << (saver->Running() ? "the run" : "the show on screen1") << " still runs after SIGTERM\n" << Output(*saver);
    ASSERT_FALSE(saver->Running()) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
    // Both ended the orderly way (their stderr is one): no show was killed
    // or ended with an error.
    const std::string errors = saver->Stderr();
    EXPECT_EQ(errors.find("the show on monitor"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("rotocol error"), std::string::npos) << errors;
}

TEST_F(Wayland, Preview_Draws_Into_Its_X_Window_Whatever_QT_QPA_PLATFORM_Says) {
    Window host = Create_Test_Window(X, 10, 10, 320, 240, White, "preview host");
    auto saver = Start({"/p", std::to_string(host)}, Wayland_Env({{"QT_QPA_PLATFORM", "wayland"}}));
    EXPECT_TRUE(Wait_Drawn(host, *saver)) << "the preview drew nothing into its window\n" << Output(*saver);
    saver->Signal(SIGTERM);
    ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
}

TEST_F(Wayland, Runs_Into_An_X_Window_End_With_One_Line_Without_An_X_Display) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::map<std::string, std::string> Env;
    } cases[] = {
        {"a preview", {"/p", "4194305"}, {}},
        {"XScreenSaver's settings preview", {"--root", "--window-id", "0x400001"}, {}},
        {"XScreenSaver's -root", {"-root"}, {{"XSCREENSAVER_WINDOW", "0x400001"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::map<std::string, std::string> env = c.Env;
        env["DISPLAY"] = "";
        env["QT_QPA_PLATFORM"] = "wayland";
        auto saver = Start(c.Args, Wayland_Env(env));
        ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), 1) << Output(*saver);
        const std::string errors = saver->Stderr();
        EXPECT_NE(errors.find("glowsaver: no X display to draw on"), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST_F(Wayland, Settings_Dialog_Is_See_Through_Outside_Its_Outline_And_Shows_Its_Preview) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("QT_SCALE_FACTOR=" + std::to_string(scale));
        Use_Case_Home("dialog-" + std::to_string(scale));
        Weston_Server big(scale == 1 ? 1024 : 1700, scale == 1 ? 700 : 1200);
        auto dialog = Start({"/c"}, {{"WAYLAND_DISPLAY", big.Socket()},
                                     {"DISPLAY", ""},
                                     {"QT_SCALE_FACTOR", std::to_string(scale)}});
        Rgb_Image shot;
        auto box = Wait_Skinned_Window(big, *dialog, shot, Show_Ms, scale);
        ASSERT_TRUE(box) << "no dialog of 789 x 554 (times " << scale << ") on the compositor's screen\n"
                         << Output(*dialog);
        EXPECT_GT(Background_Share_In(shot, *box), 0.005) << "the window's corners are not see-through";

        // The preview runs inside its panel, all of it: each cell of a 6 x 6
        // grid over the panel (but the corners, which the rounded outline
        // leaves to the frame) is seen to change (a cell that stays is a
        // repaint that did not reach the compositor).
        constexpr int Cells = 6;
        auto cell = [&](const Rgb_Image& from, int cx, int cy) {
            Rgb_Image part;
            part.Width = Panel_Width / Cells * scale;
            part.Height = Panel_Height / Cells * scale;
            const int left = box->Left + Panel_Left * scale + cx * part.Width;
            const int top = box->Top + Panel_Top * scale + cy * part.Height;
            for (int y = 0; y < part.Height; ++y) {
                for (int x = 0; x < part.Width; ++x) {
                    const uint32_t rgb = from.Pixel(left + x, top + y);
                    part.Rgb.insert(part.Rgb.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
                }
            }
            return part;
        };
        auto corner = [](int cx, int cy) { return (cx == 0 || cx == Cells - 1) && (cy == 0 || cy == Cells - 1); };
        std::set<std::pair<int, int>> still;
        for (int cy = 0; cy < Cells; ++cy)
            for (int cx = 0; cx < Cells; ++cx)
                if (!corner(cx, cy)) still.insert({cx, cy});
        Rgb_Image before = shot;
        Wait_Until(
            [&] {
                const Rgb_Image now = big.Screenshot();
                std::erase_if(still, [&](const std::pair<int, int>& c) {
                    return Changed_Share(cell(before, c.first, c.second), cell(now, c.first, c.second), 8) > 0.3;
                });
                before = now;
                return still.empty() || !dialog->Running();
            },
            Show_Ms);
        ASSERT_TRUE(dialog->Running()) << Output(*dialog);
        EXPECT_TRUE(still.empty()) << still.size() << " cells of the preview panel never changed, the first at column "
                                   << still.begin()->first << ", row " << still.begin()->second;

        dialog->Signal(SIGTERM);
        ASSERT_TRUE(dialog->Wait_Exit(Sigterm_Ms)) << Output(*dialog);
        EXPECT_EQ(dialog->Exit_Code(), 0) << Output(*dialog);
    }
}

class Silent_Wayland : public Glowsaver {
 protected:
  Silent_Wayland() : Glowsaver(640, 480) {}
  Silent_Wayland_Socket Silent;
};

TEST_F(Silent_Wayland, Runs_End_With_One_Line_And_Exit_Code_1_Instead_Of_Hanging) {
  struct Case {
    const char* Name;
    std::vector<std::string> Args;
    const char* Platform;  // QT_QPA_PLATFORM
  } cases[] = {
      {"the full-screen show", {}, ""},
      {"the settings dialog", {"/c"}, ""},
      {"the full-screen show with QT_QPA_PLATFORM=wayland", {}, "wayland"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto run = Start(c.Args, {{"DISPLAY", ""},
                              {"QT_QPA_PLATFORM", c.Platform},
                              {"WAYLAND_DISPLAY", Silent.Name()},
                              {"XDG_RUNTIME_DIR", Silent.Runtime()}});
    ASSERT_TRUE(run->Wait_Exit(End_Ms)) << "still waiting for the compositor\n" << Output(*run);
    EXPECT_EQ(run->Exit_Code(), 1) << Output(*run);
    EXPECT_EQ(run->Stderr(), Silent_Compositor_Line("glowsaver", Silent)) << Output(*run);
  }
}

TEST_F(Silent_Wayland, Offscreen_Run_Goes_On_Without_The_Compositor) {
  auto run = Start({"--seed", "3", "--frames", "4", "--offscreen", "--size", "160x120", "--print-frame-rate"},
                   {{"DISPLAY", ""},
                    {"QT_QPA_PLATFORM", ""},
                    {"WAYLAND_DISPLAY", Silent.Name()},
                    {"XDG_RUNTIME_DIR", Silent.Runtime()}});
  ASSERT_TRUE(run->Wait_Exit(Show_Ms)) << Output(*run);
  EXPECT_EQ(run->Exit_Code(), 0) << Output(*run);
  EXPECT_NE(run->Stderr().find("did not answer within 2 s); going on without it"), std::string::npos) << Output(*run);
  EXPECT_NE(run->Stdout().find("frames 4 "), std::string::npos) << Output(*run);
}

}  // namespace
}  // namespace glowsaver_e2e

namespace saverdeck_e2e {
namespace {

// Longest wait for the manager's window on the compositor, milliseconds:
// the compositor's screenshots take a while on a busy machine.
constexpr int Wayland_Show_Ms = 30000;

class Saverdeck_On_Wayland : public Saverdeck {
protected:
    Weston_Server Weston{1024, 700};
};

TEST_F(Saverdeck_On_Wayland, Opens_Its_Window_See_Through_Outside_Its_Outline_And_Ends_On_Sigterm) {
    // A compositor without XWayland.
    Extra_Env = {{"WAYLAND_DISPLAY", Weston.Socket()}, {"DISPLAY", ""}};
    auto deck = Start({});
    Rgb_Image shot;
    auto box = Wait_Skinned_Window(Weston, *deck, shot, Wayland_Show_Ms);
    ASSERT_TRUE(box) << "no window of 789 x 554 on the compositor's screen\n" << deck->Stderr();
    EXPECT_GT(Background_Share_In(shot, *box), 0.005) << "the window's corners are not see-through";
    // The frame's pieces and the pages are drawn: far from one colour.
    EXPECT_LT(Background_Share_In(shot, *box), 0.2);
    deck->Signal(SIGTERM);
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << deck->Stderr();
    EXPECT_EQ(deck->Exit_Code(), 0) << deck->Stderr();
}

TEST_F(Saverdeck_On_Wayland, Preview_Ends_With_One_Line_Without_An_X_Display) {
    // The preview plays inside another program's X window.
    Extra_Env = {{"WAYLAND_DISPLAY", Weston.Socket()}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "wayland"}};
    auto preview = Start({"/p", "4194305"});
    ASSERT_TRUE(preview->Wait_Exit(End_Ms)) << preview->Stderr();
    EXPECT_EQ(preview->Exit_Code(), 1);
    const std::string errors = preview->Stderr();
    EXPECT_NE(errors.find("saverdeck: no X display to draw on"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

class Saverdeck_On_Silent_Wayland : public Saverdeck {
 protected:
  Silent_Wayland_Socket Silent;
};

TEST_F(Saverdeck_On_Silent_Wayland, Ends_With_One_Line_And_Exit_Code_1_Instead_Of_Hanging) {
  Extra_Env = {{"WAYLAND_DISPLAY", Silent.Name()},
               {"XDG_RUNTIME_DIR", Silent.Runtime()},
               {"DISPLAY", ""},
               {"QT_QPA_PLATFORM", ""}};
  auto deck = Start({});
  ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << "still waiting for the compositor\n" << deck->Stderr();
  EXPECT_EQ(deck->Exit_Code(), 1) << deck->Stderr();
  EXPECT_EQ(deck->Stderr(), Silent_Compositor_Line("saverdeck", Silent));
}

TEST_F(Saverdeck_On_Wayland, Dragging_A_Passive_Part_Moves_The_Window_Through_The_Compositor) {
    // The compositor in a window of an X server: xdotool's pointer there is
    // the compositor's pointer.
    Xvfb_Server x(1024, 700);
    Weston_Server nested(1024, 700, x.Display_Name());
    Extra_Env = {{"WAYLAND_DISPLAY", nested.Socket()}, {"DISPLAY", ""}};
    auto deck = Start({});
    Rgb_Image shot;
    auto box = Wait_Skinned_Window(nested, *deck, shot, Wayland_Show_Ms);
    ASSERT_TRUE(box) << "no window of 789 x 554 on the compositor's screen\n" << deck->Stderr();
    // The left frame piece, a passive part; dragged 150 pixels right and 80
    // down. The compositor moves its pointer by the X pointer's motion, from
    // its own top-left corner: both pointers meet in that corner first.
    const int from_x = box->Left + 25, from_y = box->Top + 200;
    Move_Mouse(x, 0, 0);
    Move_Mouse(x, from_x, from_y);
    Press_Mouse(x, 1);
    for (int step = 1; step <= 10; ++step) Move_Mouse(x, from_x + step * 15, from_y + step * 8);
    Release_Mouse(x, 1);
    std::optional<Box> moved;
    EXPECT_TRUE(Wait_Until(
        [&] {
            const Box now = Drawn_Box(nested.Screenshot());
            if (std::abs(now.Left - (box->Left + 150)) <= 2 && std::abs(now.Top - (box->Top + 80)) <= 2) moved = now;
            return moved || !deck->Running();
        },
        Wayland_Show_Ms))
        << "the window did not follow the drag from (" << box->Left << ", " << box->Top << ")";
    EXPECT_TRUE(deck->Running()) << deck->Stderr();
}

}  // namespace
}  // namespace saverdeck_e2e
