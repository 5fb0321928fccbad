// E2e_Support: Xvfb, child processes, test windows, screenshots, xdotool
// input, temporary folders and web servers for the end-to-end tests (see the
// header).
#include "E2e_Support.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// First and last display number the servers of the tests may take.
constexpr int E2e_First_Display = 90;
constexpr int E2e_Last_Display = 199;
// Longest wait for a server to accept a connection, in milliseconds.
constexpr int E2e_Server_Start_Ms = 10000;
// Time a server has to end after SIGTERM before it gets SIGKILL, in milliseconds.
constexpr int E2e_Server_Stop_Ms = 2000;
// Longest wait for one xdotool command, in milliseconds.
constexpr int E2e_Xdotool_Ms = 10000;
// Longest wait for a created window to be mapped, in milliseconds.
constexpr int E2e_Map_Ms = 5000;

std::string Errno_Text(int error) {
    return std::strerror(error);
}

// Windows of the program under test come and go while a test lists and
// queries them; a query about a window that has just gone is answered with
// BadWindow or BadDrawable, and the caller sees it in the call's status.
// Other errors are printed, as they point at a fault in the test.
int E2e_X_Error_Handler(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        return 0;
    }
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "e2e: X error ignored: %s (request %d.%d, resource 0x%lx)\n", text,
                 error->request_code, error->minor_code, error->resourceid);
    return 0;
}

std::string Read_File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Join(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        if (!text.empty()) text += ' ';
        text += word;
    }
    return text;
}

// The program file to execute: `program` itself when it names a path, else
// the first executable of that name along `path_list` (a PATH value).
std::string Resolve_Program(const std::string& program, const std::string& path_list) {
    if (program.find('/') != std::string::npos) return program;
    std::stringstream folders(path_list);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0 && !fs::is_directory(candidate)) return candidate;
    }
    return {};
}

// ---- Display numbers.

std::string Lock_File(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// The process id in a display's lock file; 0 when the file holds none yet,
// -1 when there is no lock file.
long Lock_Pid(int number) {
    std::ifstream in(Lock_File(number));
    if (!in) return -1;
    long pid = 0;
    if (!(in >> pid)) return 0;
    return pid;
}

// The id of the process listening on a display's local socket, found the way
// Xlib connects (the abstract socket first, then the socket file); 0 when
// nothing listens. Only a plain socket is opened, no X connection, so asking
// about another test's server that is going away cannot end this process.
pid_t Display_Listener(int number) {
    std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    for (bool abstract : {true, false}) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        size_t offset = abstract ? 1 : 0;  // an abstract name starts with a NUL byte
        std::memcpy(address.sun_path + offset, path.data(), path.size());
        auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
        pid_t listener = 0;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            ucred peer{};
            socklen_t size = sizeof peer;
            if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) listener = peer.pid;
            if (listener == 0) listener = -1;  // someone listens; who is unknown
        }
        close(fd);
        if (listener != 0) return listener;
    }
    return 0;
}

// A display is free when no live process holds its lock and nothing listens
// on its sockets. A stale lock or socket file of a dead server does not count:
// Xvfb replaces both.
bool Display_Free(int number) {
    long pid = Lock_Pid(number);
    if (pid == 0) return false;  // being written by a server starting now
    if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM)) return false;
    return Display_Listener(number) == 0;
}

// ---- Pixels.

struct Channel_Mask {
    unsigned long Mask = 0;
    int Shift = 0;
    unsigned long Max = 0;
};

Channel_Mask Make_Channel_Mask(unsigned long mask) {
    Channel_Mask channel;
    channel.Mask = mask;
    if (mask == 0) return channel;
    while (((mask >> channel.Shift) & 1) == 0) ++channel.Shift;
    channel.Max = mask >> channel.Shift;
    return channel;
}

unsigned long To_Channel(const Channel_Mask& channel, unsigned value_0_255) {
    if (channel.Max == 0) return 0;
    return ((value_0_255 * channel.Max + 127) / 255) << channel.Shift;
}

uint8_t From_Channel(const Channel_Mask& channel, unsigned long pixel) {
    if (channel.Max == 0) return 0;
    unsigned long value = (pixel & channel.Mask) >> channel.Shift;
    return static_cast<uint8_t>((value * 255 + channel.Max / 2) / channel.Max);
}

// The pixel value of 0xRRGGBB in a TrueColor visual (the only class Xvfb's
// 24-bit screen offers).
unsigned long Rgb_To_Pixel(const Visual* visual, unsigned long rgb) {
    return To_Channel(Make_Channel_Mask(visual->red_mask), (rgb >> 16) & 0xFF) |
           To_Channel(Make_Channel_Mask(visual->green_mask), (rgb >> 8) & 0xFF) |
           To_Channel(Make_Channel_Mask(visual->blue_mask), rgb & 0xFF);
}

// ---- Window properties.

// The bytes of an 8-bit text property of any type (STRING, UTF8_STRING,
// COMPOUND_TEXT); "" when it is not set or the window is gone.
std::string Read_Text_Property(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, property, 0, 1 << 16, False,
                                    AnyPropertyType, &type, &format, &count, &after, &data);
    std::string text;
    if (status == Success && data && type != None && format == 8) {
        text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return text;
}

// ---- PNG.

void Put_U32(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void Put_Chunk(std::string& out, const char type[4], const std::string& data) {
    Put_U32(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    Put_U32(out, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// ---- xdotool.

void Run_Xdotool(const Xvfb_Server& server, const std::vector<std::string>& args) {
    XSync(server.X(), False);
    Child_Process xdotool("xdotool", args, {{"DISPLAY", server.Display_Name()}});
    if (!xdotool.Wait_Exit(E2e_Xdotool_Ms)) {
        throw std::runtime_error("e2e: `xdotool " + Join(args) + "` did not finish within " +
                                 std::to_string(E2e_Xdotool_Ms / 1000) + " s");
    }
    if (xdotool.Exit_Code() != 0) {
        throw std::runtime_error("e2e: `xdotool " + Join(args) + "` failed with exit code " +
                                 std::to_string(xdotool.Exit_Code()) + ": " + xdotool.Stderr());
    }
}

}  // namespace

// ---------------------------------------------------------------- Temp_Folder

Temp_Folder::Temp_Folder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/e2e-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        throw std::runtime_error("e2e: cannot make a temporary folder " + pattern + ": " +
                                 Errno_Text(errno));
    }
    Path_ = fs::absolute(buffer.data()).string();
}

Temp_Folder::~Temp_Folder() {
    std::error_code error;
    fs::remove_all(Path_, error);
    if (error) {
        std::fprintf(stderr, "e2e: cannot remove the temporary folder %s: %s\n", Path_.c_str(),
                     error.message().c_str());
    }
}

const std::string& Temp_Folder::Path() const {
    return Path_;
}

// -------------------------------------------------------------- Child_Process

Child_Process::Child_Process(const std::string& program, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env_overrides) {
    std::map<std::string, std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // The desktop's session bus, if the tests run on one, is not the program's.
    environment["DBUS_SESSION_BUS_ADDRESS"] = E2e_No_Session_Bus;
    for (const auto& [name, value] : env_overrides) {
        if (value.empty()) {
            environment.erase(name);
        } else {
            environment[name] = value;
        }
    }
    auto path_entry = environment.find("PATH");
    std::string file = Resolve_Program(
        program, path_entry != environment.end() ? path_entry->second : "/usr/local/bin:/usr/bin:/bin");
    if (file.empty()) {
        throw std::runtime_error("e2e: cannot start `" + program + "`: no such program in PATH");
    }

    // Everything the child needs is made before fork: after it, the child
    // calls only async-signal-safe functions.
    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : argv_text) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text;
    for (const auto& [name, value] : environment) env_text.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);

    Folder_ = std::make_unique<Temp_Folder>();
    std::string out_path = Folder_->Path() + "/stdout";
    std::string err_path = Folder_->Path() + "/stderr";
    int in_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int report[2] = {-1, -1};
    auto close_all = [&] {
        for (int fd : {in_fd, out_fd, err_fd, report[0], report[1]}) {
            if (fd >= 0) close(fd);
        }
    };
    if (in_fd < 0 || out_fd < 0 || err_fd < 0 || pipe2(report, O_CLOEXEC) != 0) {
        int error = errno;
        close_all();
        throw std::runtime_error("e2e: cannot start `" + program + "`: " + Errno_Text(error));
    }

    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        int error = errno;
        close_all();
        throw std::runtime_error("e2e: cannot start `" + program + "`: fork: " + Errno_Text(error));
    }
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);  // the test ended before prctl
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        // No descriptor of the test (its X connection, its files) reaches the program.
        close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
        execve(file.c_str(), argv.data(), envp.data());
        int error = errno;
        ssize_t written = write(report[1], &error, sizeof error);
        (void)written;
        _exit(127);
    }
    setpgid(pid, pid);  // also here, so the group exists before any killpg below
    Pid_ = pid;
    close(report[1]);
    report[1] = -1;
    int exec_error = 0;
    ssize_t got;
    do {
        got = read(report[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
    close_all();
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        int status = 0;
        waitpid(pid, &status, 0);
        Pid_ = -1;
        throw std::runtime_error("e2e: cannot start `" + file + "`: " + Errno_Text(exec_error));
    }
}

Child_Process::~Child_Process() {
    if (Pid_ <= 0) return;
    // The child is not reaped yet, so its group id still belongs to it.
    killpg(Pid_, SIGKILL);
    int status = 0;
    while (waitpid(Pid_, &status, 0) < 0 && errno == EINTR) {
    }
}

bool Child_Process::Check_Ended(bool block) {
    if (Ended_) return true;
    Sample_Peak_Memory();
    siginfo_t info{};
    int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    if (waitid(P_PID, static_cast<id_t>(Pid_), &info, flags) != 0 || info.si_pid != Pid_) {
        return false;
    }
    Ended_ = true;
    Exit_Code_ = info.si_code == CLD_EXITED ? info.si_status : -info.si_status;
    return true;
}

void Child_Process::Sample_Peak_Memory() {
    // VmHWM is the process's own high-water mark; it is gone once the
    // process has ended, so every look while it runs keeps the largest.
    std::ifstream status("/proc/" + std::to_string(Pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            Peak_Memory_Kb_ = std::max(Peak_Memory_Kb_, std::atoll(line.c_str() + 6));
            break;
        }
    }
}

long long Child_Process::Peak_Memory_Kb() const {
    return Peak_Memory_Kb_;
}

int Child_Process::Pid() const {
    return Pid_;
}

bool Child_Process::Wait_Exit(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (Check_Ended(false)) return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(5), deadline - now));
    }
}

int Child_Process::Exit_Code() const {
    if (!Ended_) {
        throw std::logic_error("e2e: Exit_Code of process " + std::to_string(Pid_) +
                               " asked before it ended");
    }
    return Exit_Code_;
}

bool Child_Process::Wait_Main_Thread_Exit(int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (Ended_) return true;
        // The state follows the command name's closing parenthesis; a
        // process whose main thread has exited is a zombie ('Z') until the
        // last of its threads has gone and it is reaped.
        const std::string stat = Read_File("/proc/" + std::to_string(Pid_) + "/stat");
        const size_t close = stat.rfind(')');
        if (stat.empty() || (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z'))
            return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(5), deadline - now));
    }
}

bool Child_Process::Running() {
    return !Check_Ended(false);
}

void Child_Process::Signal(int sig) {
    if (!Check_Ended(false)) kill(Pid_, sig);
}

std::string Child_Process::Stdout() {
    return Read_File(Folder_->Path() + "/stdout");
}

std::string Child_Process::Stderr() {
    return Read_File(Folder_->Path() + "/stderr");
}

bool Child_Process::Wait_Stderr_Contains(const std::string& text, int timeout_ms) {
    return Wait_Until([&] { return Stderr().find(text) != std::string::npos; }, timeout_ms);
}

// ---------------------------------------------------------------- Xvfb_Server

// Asks a server of the test's to end (SIGTERM) and waits for it; one that
// is still there after `stop_ms` is named on stderr, and the Child_Process
// destructor then sends SIGKILL (to its group) and reaps it.
static void End_Server(Child_Process& server, const std::string& what, int stop_ms) {
    server.Signal(SIGTERM);
    if (!server.Wait_Exit(stop_ms)) {
        std::fprintf(stderr, "e2e: %s did not end on SIGTERM within %d s; sending SIGKILL\n", what.c_str(),
                     stop_ms / 1000);
    }
}

Xvfb_Server::Xvfb_Server(int width, int height) : Width_(width), Height_(height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("e2e: Xvfb screen size must be positive, not " +
                                    std::to_string(width) + "x" + std::to_string(height));
    }
    XSetErrorHandler(E2e_X_Error_Handler);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    auto deadline = Clock::now() + std::chrono::milliseconds(E2e_Server_Start_Ms);
    std::string last_log = "no free display number in :" + std::to_string(E2e_First_Display) +
                           " .. :" + std::to_string(E2e_Last_Display);

    for (int number = E2e_First_Display; number <= E2e_Last_Display && Clock::now() < deadline;
         ++number) {
        if (!Display_Free(number)) continue;
        std::string name = ":" + std::to_string(number);
        auto server = std::make_unique<Child_Process>(
            "Xvfb", std::vector<std::string>{name, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
            std::map<std::string, std::string>{});
        // Either our server listens on the display, or it exits because another
        // test took the number a moment before us. Xlib connects only once
        // our server is the one listening: a connection to another test's
        // server that then ends would end this process in Xlib's I/O error handler.
        for (;;) {
            if (!server->Running()) {
                last_log = "Xvfb " + name + " exited with code " + std::to_string(server->Exit_Code()) +
                           ": " + server->Stderr();
                break;
            }
            if (Display_Listener(number) == server->Pid()) {
                Display* display = XOpenDisplay(name.c_str());
                if (!display) {
                    throw std::runtime_error("e2e: Xvfb " + name + " listens but refuses a connection: " +
                                             server->Stderr());
                }
                Process_ = std::move(server);
                Display_Name_ = name;
                X_ = display;
                return;
            }
            auto now = Clock::now();
            if (now >= deadline) {
                last_log = "Xvfb " + name + " accepted no connection within " +
                           std::to_string(E2e_Server_Start_Ms / 1000) + " s: " + server->Stderr();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    throw std::runtime_error("e2e: cannot start an X server: " + last_log);
}

Xvfb_Server::~Xvfb_Server() {
    // The connection goes first: closing it after the server has gone would
    // end the test process in Xlib's I/O error handler.
    if (X_) XCloseDisplay(X_);
    End_Server(*Process_, "Xvfb " + Display_Name_, E2e_Server_Stop_Ms);
}

void Xvfb_Server::Stop() {
    if (X_) XCloseDisplay(X_);
    X_ = nullptr;
    End_Server(*Process_, "Xvfb " + Display_Name_, E2e_Server_Stop_Ms);
}

const std::string& Xvfb_Server::Display_Name() const {
    return Display_Name_;
}

Display* Xvfb_Server::X() const {
    return X_;
}

int Xvfb_Server::Width() const {
    return Width_;
}

int Xvfb_Server::Height() const {
    return Height_;
}

Child_Process& Xvfb_Server::Process() {
    return *Process_;
}

// ---- Weston_Server

Weston_Server::Weston_Server(int width, int height, const std::string& nested_in_display, int outputs)
    : Width_(width), Height_(height), Outputs_(outputs) {
    const bool nested = !nested_in_display.empty();
    if (outputs < 1 || (outputs > 1 && !nested)) {
        throw std::invalid_argument("e2e: weston's headless backend has one output and its X11 backend at least one, "
                                    "not " + std::to_string(outputs));
    }
    Folder_ = std::make_unique<Temp_Folder>();
    Runtime_ = Folder_->Path() + "/runtime";
    std::filesystem::create_directories(Runtime_);
    std::filesystem::permissions(Runtime_, std::filesystem::perms::owner_all);
    Socket_ = Runtime_ + "/wayland-test";
    const std::string config = Folder_->Path() + "/weston.ini";
    char background[16];
    std::snprintf(background, sizeof background, "0xff%06x", static_cast<unsigned>(Background_Rgb));
    std::ofstream(config) << "[core]\nidle-time=0\n"
                          << "[shell]\nbackground-color=" << background << "\npanel-position=none\nlocking=false\n"
                          << "animation=none\nstartup-animation=none\nclose-animation=none\nfocus-animation=none\n";
    std::vector<std::string> args{nested ? "--backend=x11-backend.so" : "--backend=headless-backend.so",
                                  "--use-pixman", "--socket=wayland-test", "--width=" + std::to_string(width),
                                  "--height=" + std::to_string(height), "--idle-time=0", "--debug",
                                  "--config=" + config};
    if (nested) args.push_back("--output-count=" + std::to_string(outputs));
    Process_ = std::make_unique<Child_Process>(
        "weston", args,
        std::map<std::string, std::string>{
            {"XDG_RUNTIME_DIR", Runtime_}, {"WAYLAND_DISPLAY", ""}, {"DISPLAY", nested_in_display}});
    // Ready once the shell has drawn its background on every output.
    const bool ready = Wait_Until(
        [&] {
            if (!Process_->Running()) return true;
            if (!std::filesystem::exists(Socket_)) return false;
            Rgb_Image shot = Screenshot();
            if (shot.Width == 0) return false;
            for (int output = 0; output < Outputs_; ++output) {
                if (Output_Area(shot, output).Fraction_Of_Color(Background_Rgb, 2) <= 0.9) return false;
            }
            return true;
        },
        E2e_Server_Start_Ms);
    if (!ready || !Process_->Running()) {
        throw std::runtime_error("e2e: weston shows no desktop within " + std::to_string(E2e_Server_Start_Ms / 1000) +
                                 " s: " + Process_->Stderr());
    }
}

Weston_Server::~Weston_Server() {
    End_Server(*Process_, "weston", E2e_Server_Stop_Ms);
    // The Child_Process destructor ends the shell's clients with it (its group).
}

const std::string& Weston_Server::Socket() const {
    return Socket_;
}

int Weston_Server::Width() const {
    return Width_;
}

int Weston_Server::Height() const {
    return Height_;
}

int Weston_Server::Outputs() const {
    return Outputs_;
}

Child_Process& Weston_Server::Process() {
    return *Process_;
}

Rgb_Image Weston_Server::Screenshot(std::vector<uint8_t>* alpha) {
    // The screenshooter writes a PNG file into its working folder; ImageMagick
    // turns it into raw RGB.
    Temp_Folder shots;
    Child_Process shooter("env", {"-C", shots.Path(), "weston-screenshooter"},
                          {{"XDG_RUNTIME_DIR", Runtime_}, {"WAYLAND_DISPLAY", Socket_}, {"DISPLAY", ""}});
    if (!shooter.Wait_Exit(E2e_Server_Start_Ms) || shooter.Exit_Code() != 0) return {};
    std::string png;
    for (const auto& entry : std::filesystem::directory_iterator(shots.Path())) {
        if (entry.path().extension() == ".png") png = entry.path().string();
    }
    if (png.empty()) return {};
    // RGBA whether or not the file has alpha (none: 255 everywhere).
    const std::string raw = shots.Path() + "/shot.rgba";
    Child_Process convert("convert", {png, "-depth", "8", "rgba:" + raw}, {});
    if (!convert.Wait_Exit(E2e_Server_Start_Ms) || convert.Exit_Code() != 0) return {};
    std::ifstream in(raw, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // One picture of all outputs: their bounding box in the compositor's
    // space, where they lie side by side.
    const int shot_width = Width_ * Outputs_;
    const size_t pixels = static_cast<size_t>(shot_width) * static_cast<size_t>(Height_);
    if (bytes.size() != pixels * 4) return {};
    Rgb_Image image;
    image.Width = shot_width;
    image.Height = Height_;
    image.Rgb.resize(pixels * 3);
    if (alpha) alpha->resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        std::copy_n(&bytes[i * 4], 3, &image.Rgb[i * 3]);
        if (alpha) (*alpha)[i] = bytes[i * 4 + 3];
    }
    return image;
}

Rgb_Image Weston_Server::Output_Area(const Rgb_Image& shot, int output) const {
    if (output < 0 || output >= Outputs_) {
        throw std::out_of_range("e2e: weston has no output " + std::to_string(output) + ", only " +
                                std::to_string(Outputs_));
    }
    if (shot.Width != Width_ * Outputs_ || shot.Height != Height_) return {};
    Rgb_Image area;
    area.Width = Width_;
    area.Height = Height_;
    area.Rgb.reserve(static_cast<size_t>(Width_) * static_cast<size_t>(Height_) * 3);
    for (int y = 0; y < Height_; ++y) {
        auto row = shot.Rgb.begin() +
                   static_cast<std::ptrdiff_t>((static_cast<size_t>(y) * static_cast<size_t>(shot.Width) +
                                                static_cast<size_t>(output) * static_cast<size_t>(Width_)) * 3);
        area.Rgb.insert(area.Rgb.end(), row, row + static_cast<std::ptrdiff_t>(Width_) * 3);
    }
    return area;
}

// ------------------------------------------------------------ Dbus_Session_Bus

Dbus_Session_Bus::Dbus_Session_Bus(const std::string& socket_path) {
    Folder_ = std::make_unique<Temp_Folder>();
    const std::string socket = socket_path.empty() ? Folder_->Path() + "/bus" : socket_path;
    Process_ = std::make_unique<Child_Process>(
        "dbus-daemon",
        std::vector<std::string>{"--session", "--nofork", "--nopidfile", "--print-address=1",
                                 "--address=unix:path=" + socket},
        std::map<std::string, std::string>{});
    const bool said = Wait_Until(
        [&] { return Process_->Stdout().find('\n') != std::string::npos || !Process_->Running(); },
        E2e_Server_Start_Ms);
    const std::string out = Process_->Stdout();
    if (!said || !Process_->Running() || out.find('\n') == std::string::npos) {
        throw std::runtime_error("e2e: dbus-daemon gave no address within " +
                                 std::to_string(E2e_Server_Start_Ms / 1000) + " s: " + Process_->Stderr());
    }
    Address_ = out.substr(0, out.find('\n'));
}

Dbus_Session_Bus::~Dbus_Session_Bus() { End_Server(*Process_, "dbus-daemon", E2e_Server_Stop_Ms); }

const std::string& Dbus_Session_Bus::Address() const {
    return Address_;
}

std::vector<int> Dbus_Session_Bus::Client_Pids() {
    // One question to the bus: the reply as dbus-send prints it, "" when none came.
    auto ask = [&](const std::vector<std::string>& question) {
        std::vector<std::string> args{"--bus=" + Address_, "--print-reply", "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus"};
        args.insert(args.end(), question.begin(), question.end());
        Child_Process send("dbus-send", args, {});
        if (!send.Wait_Exit(E2e_Server_Start_Ms) || send.Exit_Code() != 0) return std::string();
        return send.Stdout();
    };
    std::vector<int> pids;
    std::istringstream names(ask({"org.freedesktop.DBus.ListNames"}));
    for (std::string word; names >> word;) {
        // A client's unique name: "string ":1.4"".
        if (word.size() < 3 || word.compare(0, 2, "\":") != 0) continue;
        const std::string name = word.substr(1, word.size() - 2);
        std::istringstream reply(ask({"org.freedesktop.DBus.GetConnectionUnixProcessID", "string:" + name}));
        long pid = 0;
        // "method return time=... sender=... -> destination=... serial=... reply_serial=...", then "uint32 PID".
        for (std::string field; reply >> field;) {
            if (field == "uint32" && reply >> pid) pids.push_back(static_cast<int>(pid));
        }
    }
    return pids;
}

// ------------------------------------------------------------------ Wait_Until

bool Wait_Until(const std::function<bool()>& cond, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (cond()) return true;
        auto now = Clock::now();
        if (now >= deadline) return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(std::chrono::milliseconds(20), deadline - now));
    }
}

// --------------------------------------------------------------------- Windows

static Window Create_Filled_Window(Display* display, Window parent, int x, int y, int w, int h,
                                   unsigned long background_rgb) {
    if (w <= 0 || h <= 0) {
        throw std::invalid_argument("e2e: window size must be positive, not " + std::to_string(w) + "x" +
                                    std::to_string(h));
    }
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    unsigned long pixel = Rgb_To_Pixel(visual, background_rgb);
    return XCreateSimpleWindow(display, parent, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                               pixel, pixel);
}

Window Create_Test_Window(Display* display, int x, int y, int w, int h, unsigned long background_rgb,
                          const std::string& title) {
    Window window = Create_Filled_Window(display, DefaultRootWindow(display), x, y, w, h, background_rgb);
    XStoreName(display, window, title.c_str());
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window, net_wm_name, utf8_string, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XMapWindow(display, window);
    XSync(display, False);
    if (!Wait_Until([&] { return Is_Viewable(display, window); }, E2e_Map_Ms)) {
        throw std::runtime_error("e2e: test window \"" + title + "\" was not viewable within " +
                                 std::to_string(E2e_Map_Ms / 1000) + " s");
    }
    return window;
}

Window Create_Child_Window(Display* display, Window parent, int x, int y, int w, int h,
                           unsigned long background_rgb) {
    Window window = Create_Filled_Window(display, parent, x, y, w, h, background_rgb);
    XMapWindow(display, window);
    XSync(display, False);
    bool mapped = Wait_Until(
        [&] {
            XWindowAttributes attributes;
            return XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped;
        },
        E2e_Map_Ms);
    if (!mapped) {
        throw std::runtime_error("e2e: child window of window " + std::to_string(parent) +
                                 " was not mapped within " + std::to_string(E2e_Map_Ms / 1000) + " s");
    }
    return window;
}

void Destroy_Window(Display* display, Window window) {
    XDestroyWindow(display, window);
    XSync(display, False);
}

std::vector<Window> Children(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> children;
    if (XQueryTree(display, window, &root, &parent, &list, &count)) {
        children.assign(list, list + count);
    }
    if (list) XFree(list);
    return children;
}

std::vector<Window> Top_Level_Windows(Display* display) {
    return Children(display, DefaultRootWindow(display));
}

std::vector<Window> Find_Windows_By_Name(Display* display, const std::string& name, bool only_viewable) {
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    std::vector<Window> found;
    // Depth first, parents before their children, bottom of each stack first.
    std::vector<Window> pending{DefaultRootWindow(display)};
    while (!pending.empty()) {
        Window window = pending.back();
        pending.pop_back();
        bool named = Read_Text_Property(display, window, XA_WM_NAME) == name ||
                     Read_Text_Property(display, window, net_wm_name) == name;
        if (named && (!only_viewable || Is_Viewable(display, window))) found.push_back(window);
        auto children = Children(display, window);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    return found;
}

bool Is_Viewable(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

std::string Window_Name(Display* display, Window window) {
    std::string name = Read_Text_Property(display, window, XInternAtom(display, "_NET_WM_NAME", False));
    return name.empty() ? Read_Text_Property(display, window, XA_WM_NAME) : name;
}

std::vector<Window_Icon> Window_Icons(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Up to 16 Mi values: every size a window manager takes.
    const int status = XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0,
                                          1L << 24, False, XA_CARDINAL, &type, &format, &count, &after, &data);
    std::vector<Window_Icon> icons;
    if (status == Success && data && type == XA_CARDINAL && format == 32) {
        // Xlib hands 32-bit values over as longs: width, height, then
        // width x height ARGB pixels, picture after picture.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long at = 0; at + 2 <= count;) {
            const unsigned long width = values[at], height = values[at + 1];
            if (width == 0 || height == 0 || width > 4096 || height > 4096 || count - at - 2 < width * height) break;
            Window_Icon icon;
            icon.Width = static_cast<int>(width);
            icon.Height = static_cast<int>(height);
            unsigned long opaque = 0;
            for (unsigned long k = 0; k < width * height; ++k) opaque += ((values[at + 2 + k] >> 24) & 0xFF) == 0xFF;
            icon.Opaque_Share = static_cast<double>(opaque) / static_cast<double>(width * height);
            icons.push_back(icon);
            at += 2 + width * height;
        }
    }
    if (data) XFree(data);
    return icons;
}

Window_Rect Window_Geometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) return {};
    return {x, y, attributes.width, attributes.height};
}

// ----------------------------------------------------------------- Rgb_Image

uint32_t Rgb_Image::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) {
        throw std::out_of_range("e2e: pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") is outside the " + std::to_string(Width) + "x" + std::to_string(Height) +
                                " picture");
    }
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(Width) + static_cast<size_t>(x)) * 3;
    return (uint32_t{Rgb[at]} << 16) | (uint32_t{Rgb[at + 1]} << 8) | uint32_t{Rgb[at + 2]};
}

double Rgb_Image::Mean_Brightness() const {
    if (Rgb.empty()) return 0.0;
    double sum = 0.0;
    for (uint8_t value : Rgb) sum += value;
    return sum / static_cast<double>(Rgb.size());
}

double Rgb_Image::Fraction_Of_Color(uint32_t rgb, int tolerance) const {
    size_t pixels = Rgb.size() / 3;
    if (pixels == 0) return 0.0;
    int want[3] = {static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                   static_cast<int>(rgb & 0xFF)};
    size_t matching = 0;
    for (size_t at = 0; at < pixels * 3; at += 3) {
        if (std::abs(Rgb[at] - want[0]) <= tolerance && std::abs(Rgb[at + 1] - want[1]) <= tolerance &&
            std::abs(Rgb[at + 2] - want[2]) <= tolerance) {
            ++matching;
        }
    }
    return static_cast<double>(matching) / static_cast<double>(pixels);
}

bool Rgb_Image::Save_Png(const std::string& path) const {
    size_t row_bytes = static_cast<size_t>(Width) * 3;
    if (Width <= 0 || Height <= 0 || Rgb.size() != row_bytes * static_cast<size_t>(Height)) {
        std::fprintf(stderr, "e2e: cannot save %s: the picture is empty or its size is wrong (%dx%d, %zu bytes)\n",
                     path.c_str(), Width, Height, Rgb.size());
        return false;
    }
    // Every row with filter type 0 (none), then deflated.
    std::string raw;
    raw.reserve((row_bytes + 1) * static_cast<size_t>(Height));
    for (int y = 0; y < Height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(Rgb.data()) + static_cast<size_t>(y) * row_bytes, row_bytes);
    }
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packed_size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        std::fprintf(stderr, "e2e: cannot save %s: deflate failed\n", path.c_str());
        return false;
    }
    packed.resize(packed_size);

    std::string header;
    Put_U32(header, static_cast<uint32_t>(Width));
    Put_U32(header, static_cast<uint32_t>(Height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    Put_Chunk(file, "IHDR", header);
    Put_Chunk(file, "IDAT", packed);
    Put_Chunk(file, "IEND", {});

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "e2e: cannot write %s: %s\n", path.c_str(), Errno_Text(errno).c_str());
        return false;
    }
    return true;
}

Rgb_Image Capture_Window(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return {};
    XWindowAttributes root;
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(display, attributes.root, &root) ||
        !XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) {
        return {};
    }
    Rgb_Image image;
    image.Width = attributes.width;
    image.Height = attributes.height;
    image.Rgb.assign(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 3, 0);

    // The server answers only for the part of the window that is on the screen.
    int x0 = std::max(0, -x), y0 = std::max(0, -y);
    int x1 = std::min(attributes.width, root.width - x), y1 = std::min(attributes.height, root.height - y);
    if (x1 <= x0 || y1 <= y0) return image;
    XImage* shot = XGetImage(display, window, x0, y0, static_cast<unsigned>(x1 - x0),
                             static_cast<unsigned>(y1 - y0), AllPlanes, ZPixmap);
    if (!shot) return {};  // unmapped or gone since the query above
    const Visual* visual = attributes.visual;
    Channel_Mask red = Make_Channel_Mask(shot->red_mask ? shot->red_mask : visual->red_mask);
    Channel_Mask green = Make_Channel_Mask(shot->green_mask ? shot->green_mask : visual->green_mask);
    Channel_Mask blue = Make_Channel_Mask(shot->blue_mask ? shot->blue_mask : visual->blue_mask);
    for (int row = 0; row < y1 - y0; ++row) {
        uint8_t* out = image.Rgb.data() +
                       (static_cast<size_t>(row + y0) * static_cast<size_t>(image.Width) + static_cast<size_t>(x0)) * 3;
        for (int column = 0; column < x1 - x0; ++column) {
            unsigned long pixel = XGetPixel(shot, column, row);
            *out++ = From_Channel(red, pixel);
            *out++ = From_Channel(green, pixel);
            *out++ = From_Channel(blue, pixel);
        }
    }
    XDestroyImage(shot);
    return image;
}

// ---------------------------------------------------------------------- Input

void Send_Key(const Xvfb_Server& server, const std::string& keys) {
    std::vector<std::string> args{"key"};
    std::istringstream words(keys);
    std::string word;
    while (words >> word) args.push_back(word);
    if (args.size() == 1) throw std::invalid_argument("e2e: Send_Key needs at least one key name");
    Run_Xdotool(server, args);
}

void Send_Key_Down(const Xvfb_Server& server, const std::string& key) {
    Run_Xdotool(server, {"keydown", key});
}

void Send_Key_Up(const Xvfb_Server& server, const std::string& key) {
    Run_Xdotool(server, {"keyup", key});
}

void Move_Mouse(const Xvfb_Server& server, int x, int y) {
    Run_Xdotool(server, {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

void Click_Mouse(const Xvfb_Server& server, int button) {
    Run_Xdotool(server, {"click", std::to_string(button)});
}

void Press_Mouse(const Xvfb_Server& server, int button) {
    Run_Xdotool(server, {"mousedown", std::to_string(button)});
}

void Release_Mouse(const Xvfb_Server& server, int button) {
    Run_Xdotool(server, {"mouseup", std::to_string(button)});
}

void Focus_Window(const Xvfb_Server& server, Window window) {
    Run_Xdotool(server, {"windowfocus", "--sync", std::to_string(window)});
}

// ---------------------------------------------------------------------- Paths

std::string Tree_Folder() {
    const char* tree = std::getenv("GLOWSAVER_TREE");
    if (!tree || !*tree) {
        throw std::runtime_error(
            "e2e: GLOWSAVER_TREE is not set; run the e2e tests through CTest, which sets it to the install tree");
    }
    if (!fs::is_directory(tree)) {
        throw std::runtime_error(std::string("e2e: GLOWSAVER_TREE names no folder: ") + tree);
    }
    return tree;
}

void Copy_Tree(const std::string& from, const std::string& to) {
    if (!fs::is_directory(from)) {
        throw fs::filesystem_error("e2e: Copy_Tree needs a folder to copy from", from,
                                   std::make_error_code(std::errc::not_a_directory));
    }
    fs::create_directories(to);
    fs::copy(from, to,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks);
}

void Make_Own_Install_Folder(const std::string& install, const std::string& key_store) {
    if (fs::exists(install)) return;
    fs::create_directories(install);
    fs::create_directory_symlink(fs::path(Tree_Folder()) / "Plugins", fs::path(install) / "Plugins");
    std::ofstream store(key_store);
    store << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=" << install << "\n";
}

// ---------------------------------------------------------------- Web servers

namespace {

// Longest wait for nginx to bind its port, in milliseconds.
constexpr int E2e_Nginx_Start_Ms = 10000;
// Time nginx has to end after SIGTERM before it gets SIGKILL, in milliseconds.
constexpr int E2e_Nginx_Stop_Ms = 5000;
// Free ports tried when another program takes the one chosen before nginx binds it.
constexpr int E2e_Nginx_Port_Tries = 5;
// Longest wait of the cutting server for a request's head, and for a client
// to take the body or to close after it, in milliseconds.
constexpr int E2e_Client_Ms = 5000;
// How often the cutting server's thread looks whether it is to stop, in milliseconds.
constexpr int E2e_Stop_Poll_Ms = 50;
// Longest request head the cutting server reads, in bytes.
constexpr size_t E2e_Request_Head_Max = 65536;

sockaddr_in Loopback_Address(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    return address;
}

// A socket listening on 127.0.0.1 at a port the kernel chooses; *port is
// set to it. Throws std::runtime_error when none can be had.
int Listen_On_Loopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("e2e: cannot make a socket: " + Errno_Text(errno));
    sockaddr_in address = Loopback_Address(0);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        int error = errno;
        close(fd);
        throw std::runtime_error("e2e: cannot listen on 127.0.0.1: " + Errno_Text(error));
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// A port of 127.0.0.1 that no socket holds at this moment.
int Free_Loopback_Port() {
    int port = 0;
    close(Listen_On_Loopback(&port));
    return port;
}

// The process id in a pid file; 0 when there is none (yet).
long Pid_In_File(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    if (!(in >> pid)) return 0;
    return pid;
}

// Waits until `fd` is ready for `events`: true when it is; false when
// `deadline` has passed or `stopping` was set first.
bool Wait_Socket(int fd, short events, Clock::time_point deadline, const std::atomic<bool>& stopping) {
    while (!stopping && Clock::now() < deadline) {
        pollfd ready{fd, events, 0};
        int count = poll(&ready, 1, E2e_Stop_Poll_Ms);
        if (count > 0) return true;
        if (count < 0 && errno != EINTR) return false;
    }
    return false;
}

}  // namespace

// --------------------------------------------------------------- Nginx_Server

Nginx_Server::Nginx_Server(const std::string& root, std::vector<Slow_Path> slow) {
    for (const Slow_Path& path : slow) {
        if (path.Prefix.empty() || path.Prefix[0] != '/' || path.Bytes_Per_Second <= 0) {
            throw std::invalid_argument("e2e: a slow path needs a prefix that starts with / and a positive rate, not \"" +
                                        path.Prefix + "\" at " + std::to_string(path.Bytes_Per_Second) + " B/s");
        }
    }
    Folder_ = std::make_unique<Temp_Folder>();
    const std::string pid_file = Folder_->Path() + "/nginx.pid";
    std::string why;
    for (int attempt = 0; attempt < E2e_Nginx_Port_Tries; ++attempt) {
        const int port = Free_Loopback_Port();
        std::vector<std::string> args{E2E_NGINX_SERVE_SCRIPT, Folder_->Path(), root, std::to_string(port)};
        for (const Slow_Path& path : slow) {
            args.push_back(path.Prefix);
            args.push_back(std::to_string(path.Bytes_Per_Second));
        }
        // The script becomes nginx, which writes its pid file once its port is bound.
        auto nginx = std::make_unique<Child_Process>("bash", args, std::map<std::string, std::string>{});
        Wait_Until([&] { return Pid_In_File(pid_file) == nginx->Pid() || !nginx->Running(); }, E2e_Nginx_Start_Ms);
        if (nginx->Running() && Pid_In_File(pid_file) == nginx->Pid()) {
            Process_ = std::move(nginx);
            Port_ = port;
            return;
        }
        const std::string log = Read_File(Folder_->Path() + "/error.log") + nginx->Stderr();
        if (nginx->Running()) {
            why = "it did not bind port " + std::to_string(port) + " within " +
                  std::to_string(E2e_Nginx_Start_Ms / 1000) + " s: " + log;
            break;
        }
        why = "it exited with code " + std::to_string(nginx->Exit_Code()) + ": " + log;
        if (log.find("Address already in use") == std::string::npos) break;
    }
    throw std::runtime_error("e2e: nginx cannot serve " + root + ": " + why);
}

Nginx_Server::~Nginx_Server() {
    if (!Process_) return;
    End_Server(*Process_, "nginx on port " + std::to_string(Port_), E2e_Nginx_Stop_Ms);
}

int Nginx_Server::Port() const {
    return Port_;
}

std::string Nginx_Server::Url() const {
    return "http://127.0.0.1:" + std::to_string(Port_);
}

std::vector<Nginx_Server::Request> Nginx_Server::Requests() {
    // One line per request, "STATUS TARGET" (the log format of nginx-serve.sh).
    std::vector<Request> requests;
    std::ifstream in(Folder_->Path() + "/access.log");
    std::string line;
    while (std::getline(in, line)) {
        if (in.eof()) break;  // a line still being written has no line end yet
        size_t blank = line.find(' ');
        if (blank == std::string::npos) continue;
        requests.push_back({line.substr(blank + 1), std::atoi(line.substr(0, blank).c_str())});
    }
    return requests;
}

std::ostream& operator<<(std::ostream& out, const Nginx_Server::Request& request) {
    // By position: Xlib, included here, makes the name Status a macro.
    const auto& [target, status] = request;
    return out << "{\"" << target << "\", " << status << "}";
}

// ------------------------------------------------------------- Cutting_Server

Cutting_Server::Cutting_Server(size_t announced, size_t sent) : Announced_(announced), Sent_(sent) {
    if (sent > announced) {
        throw std::invalid_argument("e2e: a cutting server sends less than it announces, not " + std::to_string(sent) +
                                    " of " + std::to_string(announced) + " bytes");
    }
    Listener_ = Listen_On_Loopback(&Port_);
    Thread_ = std::thread([this] { Serve(); });
}

Cutting_Server::~Cutting_Server() {
    Stopping_ = true;
    Thread_.join();
    close(Listener_);
}

int Cutting_Server::Port() const {
    return Port_;
}

std::string Cutting_Server::Url() const {
    return "http://127.0.0.1:" + std::to_string(Port_);
}

std::vector<std::string> Cutting_Server::Targets() {
    std::lock_guard<std::mutex> lock(Targets_Lock_);
    return Targets_;
}

void Cutting_Server::Serve() {
    while (!Stopping_) {
        if (!Wait_Socket(Listener_, POLLIN, Clock::now() + std::chrono::milliseconds(E2e_Stop_Poll_Ms), Stopping_)) {
            continue;
        }
        int connection = accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        Answer(connection);
        close(connection);
    }
}

void Cutting_Server::Answer(int connection) {
    // The request's head, up to its blank line.
    std::string head;
    auto deadline = Clock::now() + std::chrono::milliseconds(E2e_Client_Ms);
    while (head.find("\r\n\r\n") == std::string::npos) {
        if (head.size() > E2e_Request_Head_Max || !Wait_Socket(connection, POLLIN, deadline, Stopping_)) return;
        char buffer[4096];
        ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        head.append(buffer, static_cast<size_t>(got));
    }
    // "GET /target HTTP/1.1"
    const std::string line = head.substr(0, head.find("\r\n"));
    const size_t method_end = line.find(' ');
    const size_t target_end = method_end == std::string::npos ? std::string::npos : line.find(' ', method_end + 1);
    {
        std::lock_guard<std::mutex> lock(Targets_Lock_);
        Targets_.push_back(target_end == std::string::npos ? std::string()
                                                           : line.substr(method_end + 1, target_end - method_end - 1));
    }

    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                         std::to_string(Announced_) + "\r\nConnection: close\r\n\r\n";
    for (size_t i = 0; i < Sent_; ++i) answer += static_cast<char>('a' + i % 26);
    deadline = Clock::now() + std::chrono::milliseconds(E2e_Client_Ms);
    for (size_t done = 0; done < answer.size();) {
        if (!Wait_Socket(connection, POLLOUT, deadline, Stopping_)) return;
        ssize_t put = send(connection, answer.data() + done, answer.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (put <= 0) return;
        done += static_cast<size_t>(put);
    }
    // The end of our side; then what the client still sends is read until it
    // closes, so our close sends no reset that could cost it the last bytes.
    shutdown(connection, SHUT_WR);
    deadline = Clock::now() + std::chrono::milliseconds(E2e_Client_Ms);
    while (Wait_Socket(connection, POLLIN, deadline, Stopping_)) {
        char buffer[4096];
        ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
    }
}
