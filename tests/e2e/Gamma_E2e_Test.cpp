// The screen's gamma under a full-screen run with custom gamma: the run sets
// its own ramp, and the desktop's ramp is back whenever the run ends: after
// Esc, Alt+F4, SIGTERM and SIGINT, and, when the run was killed with SIGKILL,
// at the next start of the program.
//
// The program talks to the test's Xvfb through xtrace, which logs every
// request: the ramps it sets are read from its RandR SetCrtcGamma requests.
// Xvfb's own ramp is garbage until somebody sets one, so the test first sets
// a known desktop ramp itself; after that the server reads back what was set,
// and the test reads it too.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "Glowsaver_Fixture.h"

#include <cmath>
#include <csignal>
#include <fstream>
#include <sstream>

namespace glowsaver_e2e {
namespace {

using Ramp = std::vector<uint16_t>;

// (i / 256)^g x 65536 within 16 bits: the ramp a custom gamma of g asks for.
Ramp Ramp_Of(double g) {
    Ramp ramp(256);
    for (int i = 0; i < 256; ++i)
        ramp[static_cast<size_t>(i)] =
            static_cast<uint16_t>(std::min(65535.0, std::pow(i / 256.0, g) * 65536.0));
    return ramp;
}

// The desktop's ramp the test sets before each run: not linear, not the run's.
const Ramp Desktop_Ramp = Ramp_Of(1.3);
// "TrackBar_Gamma / Position" 50: gamma factor 0.5.
const Ramp Run_Ramp = Ramp_Of(0.5);

bool Socket_Listens(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    bool listens = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return listens;
}

// xtrace between the program and the test's server, on a display of its
// own (":300" .. ":399"), logging into a file.
class Xtrace_Proxy {
public:
    Xtrace_Proxy(const std::string& real_display, const std::string& log) : Log_(log) {
        for (int k = 0; k < 100 && !Process_; ++k) {
            const int number = 300 + (getpid() + k) % 100;
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") || Socket_Listens(socket)) continue;
            std::error_code ec;
            fs::remove(socket, ec); // left by a proxy that was killed
            auto proxy = std::make_unique<Child_Process>(
                "xtrace", std::vector<std::string>{"-n", "-k", "-m", "100000", "-d", real_display, "-D",
                                                   ":" + std::to_string(number), "-o", log},
                std::map<std::string, std::string>{});
            if (Wait_Until([&] { return Socket_Listens(socket) || !proxy->Running(); }, 5000) &&
                proxy->Running()) {
                Process_ = std::move(proxy);
                Display_ = ":" + std::to_string(number);
                Socket_ = socket;
            }
        }
        if (!Process_) throw std::runtime_error("e2e: xtrace found no free display in :300 .. :399");
    }
    ~Xtrace_Proxy() {
        Process_.reset();
        std::error_code ec;
        fs::remove(Socket_, ec);
    }
    const std::string& Display_Name() const { return Display_; }

    // The red tables of the SetCrtcGamma requests logged so far, in order
    // (the run sets the same table for the three colours).
    std::vector<Ramp> Ramps_Set() const {
        std::vector<Ramp> ramps;
        std::ifstream in(Log_);
        std::string line;
        while (std::getline(in, line)) {
            if (line.find("SetCrtcGamma") == std::string::npos) continue;
            size_t at = line.find("red=");
            size_t end = line.find(';', at);
            if (at == std::string::npos || end == std::string::npos) continue;
            Ramp ramp;
            std::stringstream values(line.substr(at + 4, end - at - 4));
            std::string value;
            while (std::getline(values, value, ','))
                ramp.push_back(static_cast<uint16_t>(std::stoul(value, nullptr, 16)));
            ramps.push_back(ramp);
        }
        return ramps;
    }

private:
    std::string Log_, Display_, Socket_;
    std::unique_ptr<Child_Process> Process_;
};

class Glowsaver_Gamma : public Glowsaver {
protected:
    void SetUp() override {
        int event_base = 0, error_base = 0;
        ASSERT_TRUE(XRRQueryExtension(X, &event_base, &error_base)) << "the test's server has no RandR";
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(X, DefaultRootWindow(X));
        ASSERT_TRUE(resources && resources->ncrtc > 0);
        Crtc = resources->crtcs[0];
        XRRFreeScreenResources(resources);
        Set_Server_Ramp(Desktop_Ramp);
        ASSERT_EQ(Server_Ramp(), Desktop_Ramp) << "the server does not keep a ramp it was given";
    }

    void Set_Server_Ramp(const Ramp& ramp) {
        XRRCrtcGamma* gamma = XRRAllocGamma(static_cast<int>(ramp.size()));
        for (size_t i = 0; i < ramp.size(); ++i) gamma->red[i] = gamma->green[i] = gamma->blue[i] = ramp[i];
        XRRSetCrtcGamma(X, Crtc, gamma);
        XRRFreeGamma(gamma);
        XSync(X, False);
    }
    Ramp Server_Ramp() {
        XRRCrtcGamma* gamma = XRRGetCrtcGamma(X, Crtc);
        Ramp ramp = gamma ? Ramp(gamma->red, gamma->red + gamma->size) : Ramp{};
        if (gamma) XRRFreeGamma(gamma);
        return ramp;
    }

    // A full-screen run through the proxy; with custom gamma at 50 unless
    // `default_gamma`.
    std::unique_ptr<Child_Process> Start_Through(const Xtrace_Proxy& proxy, bool default_gamma = false) {
        Use_Own_Install_Folder();
        std::ofstream(Install_Folder() + "/Config.navigator", std::ios::binary)
            << "[Adjustment_Form_Section]\r\n"
            << "CheckBox_Default_Gamma / Cheked or Not=" << (default_gamma ? 1 : 0) << "\r\n"
            << "TrackBar_Gamma / Position=50\r\n";
        return Start({}, {{"DISPLAY", proxy.Display_Name()}});
    }

    // Once the run's ramp is on the screen.
    bool Wait_Run_Ramp(const Xtrace_Proxy& proxy, Child_Process& saver) {
        return Wait_Until([&] { return Server_Ramp() == Run_Ramp || !saver.Running(); }, Show_Ms) &&
               saver.Running() && !proxy.Ramps_Set().empty();
    }

    std::vector<fs::path> Run_Folders() const {
        std::vector<fs::path> folders;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Cache_Folder() / "glowsaver", ec))
            if (entry.path().filename().string().starts_with("run-")) folders.push_back(entry.path());
        return folders;
    }

    RRCrtc Crtc = 0;
};

TEST_F(Glowsaver_Gamma, The_Run_Sets_Its_Ramp_And_Sets_The_Desktops_Back_After_Esc_Alt_F4_Sigterm_And_Sigint) {
    for (const std::string way : {"Escape", "alt+F4", "SIGTERM", "SIGINT"}) {
        SCOPED_TRACE(way);
        Set_Server_Ramp(Desktop_Ramp);
        Xtrace_Proxy proxy(Server.Display_Name(), Home.Path() + "/xtrace-" + way + ".log");
        auto saver = Start_Through(proxy);
        ASSERT_TRUE(Wait_Run_Ramp(proxy, *saver)) << "the run's ramp never reached the screen\n" << Output(*saver);
        EXPECT_EQ(proxy.Ramps_Set().front(), Run_Ramp) << "the first ramp the run sets is not its own";

        if (way.starts_with("SIG")) {
            saver->Signal(way == "SIGTERM" ? SIGTERM : SIGINT);
        } else {
            auto window = Wait_Fullscreen_Window(*saver);
            ASSERT_TRUE(window) << Output(*saver);
            Focus_Window(Server, *window);
            Send_Key(Server, way);
        }
        ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
        const std::vector<Ramp> set = proxy.Ramps_Set();
        ASSERT_EQ(set.size(), 2u) << "the run's ramp, then the desktop's";
        EXPECT_EQ(set.back(), Desktop_Ramp) << "the ramp set at the end is not the one read at the start";
        EXPECT_EQ(Server_Ramp(), Desktop_Ramp);
        EXPECT_TRUE(Run_Folders().empty()) << "the run left its folder behind";
    }
}

TEST_F(Glowsaver_Gamma, A_Killed_Run_Leaves_Its_Ramp_Which_The_Next_Start_Sets_Back) {
    Xtrace_Proxy proxy(Server.Display_Name(), Home.Path() + "/xtrace.log");
    auto killed = Start_Through(proxy);
    ASSERT_TRUE(Wait_Run_Ramp(proxy, *killed)) << Output(*killed);
    killed->Signal(SIGKILL);
    ASSERT_TRUE(killed->Wait_Exit(End_Ms));
    EXPECT_EQ(Server_Ramp(), Run_Ramp) << "nothing can set the ramp back after SIGKILL";
    ASSERT_EQ(Run_Folders().size(), 1u);
    EXPECT_TRUE(fs::exists(Run_Folders().front() / "gamma-ramps"));
    const size_t set_by_killed = proxy.Ramps_Set().size();
    killed.reset(); // reaped, as the program that started it would: its process is gone

    // The next start uses the desktop's gamma: the only ramp it sets is the
    // one the killed run left.
    auto next = Start_Through(proxy, true);
    ASSERT_TRUE(Wait_Fullscreen_Window(*next)) << Output(*next);
    EXPECT_EQ(Server_Ramp(), Desktop_Ramp);
    const std::vector<Ramp> set = proxy.Ramps_Set();
    ASSERT_EQ(set.size(), set_by_killed + 1);
    EXPECT_EQ(set.back(), Desktop_Ramp);
    next->Signal(SIGTERM);
    ASSERT_TRUE(next->Wait_Exit(Sigterm_Ms)) << Output(*next);
    EXPECT_TRUE(Run_Folders().empty()) << "the killed run's folder is still there";
}

}  // namespace
}  // namespace glowsaver_e2e
