// E2e_Support: what the end-to-end tests need to run the real programs the
// way a user meets them: an X server of their own (Xvfb on a free display),
// a Wayland compositor of their own (headless weston), child processes started from an argument list with captured output, test
// windows to draw into, screenshots read back as RGB, real key and mouse
// input through the xdotool command, temporary folders, and web servers on
// 127.0.0.1 (nginx, and a small one of the test's own that breaks its
// transfers off).
//
// The e2e test executables call it from the GoogleTest main thread only. Every
// wait is bounded: a wait that runs out returns false, or the call throws
// std::runtime_error with a message that says what did not happen. Nothing here
// sleeps for a fixed time to let something happen; it polls a condition.
//
// This header does not include Xlib, so a test is not given Xlib's macros
// (None, Bool, Status, True ...) unless it includes <X11/Xlib.h> itself. The two
// Xlib types below are declared exactly as Xlib declares them for clients. A
// test that needs Xlib includes it after <gtest/gtest.h>: Xlib's None and Bool
// macros break GoogleTest's headers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;
typedef unsigned long Window;

// A folder made under $TMPDIR (or /tmp) with a unique name; the destructor
// removes it with everything in it.
class Temp_Folder {
public:
    Temp_Folder();
    ~Temp_Folder();
    Temp_Folder(const Temp_Folder&) = delete;
    Temp_Folder& operator=(const Temp_Folder&) = delete;
    // Absolute path, no trailing separator.
    const std::string& Path() const;

private:
    std::string Path_;
};

// The D-Bus session bus address every program the tests start gets unless
// the test gives it another: one that reaches no bus and makes libdbus start
// none (no dbus-launch). So a program sees the same on a desktop with a
// session bus as on one without, and leaves no bus daemon behind.
inline constexpr const char* E2e_No_Session_Bus = "disabled:";

// A child process started with fork/execve from an argument list (never a
// shell). A program name without '/' is looked up in the PATH of the child's
// environment. The environment is a copy of ours with
// DBUS_SESSION_BUS_ADDRESS set to E2e_No_Session_Bus, then `env_overrides`
// applied: a value replaces or adds the variable, an empty value removes it
// (an empty DBUS_SESSION_BUS_ADDRESS: the program finds no address). stdin is
// /dev/null; stdout and stderr go to files in a temporary folder the object
// owns (a program's stdout is then fully buffered, its stderr is not).
//
// The child leads a process group of its own and is sent SIGKILL if the test
// process dies first (so a crashed or timed-out test leaves nothing running).
// The destructor sends SIGKILL to that group (the child if it still runs, and
// anything it started in the group and left running), then reaps the child.
// The child stays a zombie until then, so its id is never reused by another
// process while this object exists.
// Throws std::runtime_error when the program cannot be started.
class Child_Process {
public:
    Child_Process(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env_overrides);
    ~Child_Process();
    Child_Process(const Child_Process&) = delete;
    Child_Process& operator=(const Child_Process&) = delete;

    int Pid() const;
    // True when the process has ended within `timeout_ms` (checked every 5 ms).
    bool Wait_Exit(int timeout_ms);
    // True when the program has stopped within `timeout_ms`: its main thread
    // has exited (the kernel may still be taking its memory back, which a
    // thread a library runs at the lowest priority can make slow on a busy
    // machine), or the whole process has ended.
    bool Wait_Main_Thread_Exit(int timeout_ms);
    // The exit status once the process has ended (Wait_Exit returned true or
    // Running returned false); -N when signal N ended it. Throws
    // std::logic_error while it still runs.
    int Exit_Code() const;
    // False once the process has ended (the exit status is then kept).
    bool Running();
    // Sends `sig` to the process alone (not its group), as a screensaver
    // daemon stops a hack. Nothing happens once it has ended.
    void Signal(int sig);
    // The whole text the process has written so far.
    std::string Stdout();
    std::string Stderr();
    // True when the stderr text contains `text` within `timeout_ms`.
    bool Wait_Stderr_Contains(const std::string& text, int timeout_ms);
    // The largest peak resident memory (kB) seen while the process ran: it
    // is looked at every time Wait_Exit, Running or Signal checks on it.
    long long Peak_Memory_Kb() const;

private:
    bool Check_Ended(bool block);
    void Sample_Peak_Memory();
    long long Peak_Memory_Kb_ = 0;

    std::unique_ptr<Temp_Folder> Folder_;
    int Pid_ = -1;
    bool Ended_ = false;
    int Exit_Code_ = 0;
};

// An Xvfb server of the test's own on a free display (":90" .. ":199"),
// started as `Xvfb :N -screen 0 WxHx24 -nolisten tcp -noreset`. A display is
// free when no live server holds its lock file /tmp/.X<N>-lock; when two tests
// race for the same number, the loser's server exits and the next number is
// tried. The constructor returns once the server accepts a connection (at most
// 10 s) and throws std::runtime_error, with the server's own output, when none
// starts. It also installs an X error handler that does not end the process:
// windows of the program under test may vanish between a listing and a query,
// and every function here checks the status of its own calls.
// The destructor closes the connection, sends SIGTERM, and SIGKILL after 2 s.
class Xvfb_Server {
public:
    explicit Xvfb_Server(int width = 1024, int height = 768);
    ~Xvfb_Server();
    Xvfb_Server(const Xvfb_Server&) = delete;
    Xvfb_Server& operator=(const Xvfb_Server&) = delete;

    // ":93": the value for DISPLAY of the programs under test.
    const std::string& Display_Name() const;
    // The test's own Xlib connection to the server, open for the server's life.
    Display* X() const;
    int Width() const;
    int Height() const;
    // The server process (its output is the server's log).
    Child_Process& Process();
    // Ends the server now, as a logout does (SIGTERM), and waits for it to
    // go. The test's connection is closed first; X() is null afterwards.
    void Stop();

private:
    std::unique_ptr<Child_Process> Process_;
    std::string Display_Name_;
    Display* X_ = nullptr;
    int Width_ = 0;
    int Height_ = 0;
};

// Calls `cond` until it returns true or `timeout_ms` has passed, every 20 ms;
// returns the last value it returned (it is always called at least once, and
// once more after the time has run out).
bool Wait_Until(const std::function<bool()>& cond, int timeout_ms);

// ---- Windows. Every function takes the test's connection (Xvfb_Server::X()).

// A mapped top-level window filled with `background_rgb` (0xRRGGBB), its title
// in WM_NAME and _NET_WM_NAME. Returns once it is viewable (at most 5 s, else
// throws std::runtime_error). There is no window manager: it stays where it is.
Window Create_Test_Window(Display* display, int x, int y, int w, int h,
                          unsigned long background_rgb, const std::string& title);
// A mapped child of `parent` at (x, y) in the parent's coordinates, filled with
// `background_rgb`. Returns once it is mapped (viewable when the parent is).
Window Create_Child_Window(Display* display, Window parent, int x, int y, int w, int h,
                           unsigned long background_rgb);
// Destroys the window and waits until the server has done it. A window that is
// already gone is not an error.
void Destroy_Window(Display* display, Window window);
// The children of the root window, mapped or not, bottom of the stack first.
std::vector<Window> Top_Level_Windows(Display* display);
// Every window in the whole tree whose WM_NAME or _NET_WM_NAME is exactly
// `name`, in depth-first order; with `only_viewable` only those that are viewable.
std::vector<Window> Find_Windows_By_Name(Display* display, const std::string& name,
                                         bool only_viewable);
// The children of `window`, bottom of the stack first; empty when it is gone.
std::vector<Window> Children(Display* display, Window window);
// True when the window and all its ancestors are mapped; false when it is gone.
bool Is_Viewable(Display* display, Window window);
// _NET_WM_NAME when set, else WM_NAME, as bytes; "" when neither is set.
std::string Window_Name(Display* display, Window window);

// One picture of a window's icon as the window manager reads it from the
// window's _NET_WM_ICON: its size, and the share (0 .. 1) of its pixels
// that are fully opaque.
struct Window_Icon {
    int Width = 0, Height = 0;
    double Opaque_Share = 0;
};
// The pictures of the window's _NET_WM_ICON in their order; empty when the
// window has none (or is gone). A picture whose size runs past the data ends
// the list.
std::vector<Window_Icon> Window_Icons(Display* display, Window window);

// Position on the root window (root coordinates) and size in pixels.
struct Window_Rect {
    int X = 0, Y = 0, Width = 0, Height = 0;
};
// The window's rectangle; all zero when the window is gone.
Window_Rect Window_Geometry(Display* display, Window window);

// ---- Screenshots.

// An RGB picture, 3 bytes per pixel (R, G, B), rows top to bottom.
struct Rgb_Image {
    int Width = 0, Height = 0;
    std::vector<uint8_t> Rgb;

    // 0xRRGGBB of the pixel; throws std::out_of_range outside the picture.
    uint32_t Pixel(int x, int y) const;
    // Mean of (R + G + B) / 3 over all pixels, 0 .. 255; 0 for an empty picture.
    double Mean_Brightness() const;
    // Share (0 .. 1) of the pixels whose R, G and B each differ from those of
    // `rgb` by at most `tolerance`; 0 for an empty picture.
    double Fraction_Of_Color(uint32_t rgb, int tolerance) const;
    // Writes an 8-bit RGB PNG file; false (and a line on stderr) when the
    // picture is empty or the file cannot be written.
    bool Save_Png(const std::string& path) const;
};
// What the server shows of the window's whole area, the windows drawn inside
// it included (another program's GL child window too). Parts off the screen are
// black. An empty picture (Width 0) when the window is gone or not viewable, so
// a test can wait for a window to show something with Wait_Until.
Rgb_Image Capture_Window(Display* display, Window window);

// A Wayland compositor of the test's own: Debian's weston with its headless
// backend and the pixman renderer, the desktop shell on a plain background
// of Background_Rgb (no panel, no animations), its socket in a runtime
// folder of the object's own. Given an X display, it runs in a window of
// that display instead (its X11 backend, at the display's top-left corner):
// what xdotool sends to that window reaches the Wayland clients as real
// key and pointer input, which the headless backend has none of. Started
// with --debug, which lets weston-screenshooter take screenshots. The
// constructor returns once a screenshot shows the background (at most
// 10 s) and throws std::runtime_error, with weston's own output, when none
// comes. The destructor ends weston and the clients it started.
//
// Nested in an X display it can have several outputs (`outputs`, each
// width x height, one X window each, all at the display's top-left corner,
// named "screen0", "screen1" ...; the first is the primary one). They lie
// side by side, left to right in that order, in the compositor's space and
// in its screenshots. The headless backend has one output; asking it for
// more throws std::invalid_argument.
class Weston_Server {
public:
    static constexpr uint32_t Background_Rgb = 0x305070;

    explicit Weston_Server(int width = 800, int height = 600, const std::string& nested_in_display = "",
                           int outputs = 1);
    ~Weston_Server();
    Weston_Server(const Weston_Server&) = delete;
    Weston_Server& operator=(const Weston_Server&) = delete;

    // The socket's absolute path: the value for WAYLAND_DISPLAY of the
    // programs under test (no XDG_RUNTIME_DIR needed to find it).
    const std::string& Socket() const;
    // The size of one output.
    int Width() const;
    int Height() const;
    int Outputs() const;
    // What the compositor shows on all its outputs, taken by
    // weston-screenshooter (at most 10 s): Outputs() * Width() x Height();
    // an empty picture (Width 0) when it could not take one. With `alpha`,
    // the screenshot's alpha too, one byte per pixel in the same order (255:
    // opaque; a client's buffer that carries alpha shows through there, and
    // the picture looks washed out wherever it is shown over white).
    Rgb_Image Screenshot(std::vector<uint8_t>* alpha = nullptr);
    // What output `output` (0 .. Outputs() - 1) shows in `shot`, a
    // Screenshot(): its Width() x Height() part; an empty picture when `shot`
    // is empty. Throws std::out_of_range for an output that is not there.
    Rgb_Image Output_Area(const Rgb_Image& shot, int output) const;
    // The compositor process (its output is weston's log).
    Child_Process& Process();

private:
    std::unique_ptr<Temp_Folder> Folder_;
    std::unique_ptr<Child_Process> Process_;
    std::string Runtime_;
    std::string Socket_;
    int Width_ = 0;
    int Height_ = 0;
    int Outputs_ = 1;
};

// A D-Bus session bus of the test's own: Debian's dbus-daemon with the
// session bus configuration, listening on the socket `socket_path` (made in
// a folder of the object's own when empty), so a test can hand it to a
// program as DBUS_SESSION_BUS_ADDRESS or as the user bus at
// $XDG_RUNTIME_DIR/bus. The constructor returns once the daemon has said
// its address (at most 10 s) and throws std::runtime_error with the
// daemon's output when it does not start. The destructor ends it.
class Dbus_Session_Bus {
public:
    explicit Dbus_Session_Bus(const std::string& socket_path = "");
    ~Dbus_Session_Bus();
    Dbus_Session_Bus(const Dbus_Session_Bus&) = delete;
    Dbus_Session_Bus& operator=(const Dbus_Session_Bus&) = delete;

    // "unix:path=...,guid=...": the value for DBUS_SESSION_BUS_ADDRESS.
    const std::string& Address() const;
    // The process ids of the programs connected to the bus now, asked of
    // the bus with dbus-send (at most 10 s); empty when it did not answer.
    std::vector<int> Client_Pids();

private:
    std::unique_ptr<Temp_Folder> Folder_;
    std::unique_ptr<Child_Process> Process_;
    std::string Address_;
};

// ---- Real input: the xdotool command with DISPLAY set to the server (XTEST
// events, as from a real keyboard and mouse; they go to the focused window, or
// the one under the pointer). Each call waits for xdotool to finish (at most
// 10 s) and throws std::runtime_error with its stderr when it fails. The test's
// connection is synced first, so what it has asked for (XSelectInput) is in
// force before the input arrives.

// `xdotool key KEYS`: key names as xdotool takes them ("Escape", "alt+F4",
// "space", "Return"); several separated by spaces are pressed in turn.
void Send_Key(const Xvfb_Server& server, const std::string& keys);
// `xdotool keydown KEY` / `xdotool keyup KEY`.
void Send_Key_Down(const Xvfb_Server& server, const std::string& key);
void Send_Key_Up(const Xvfb_Server& server, const std::string& key);
// `xdotool mousemove --sync X Y` in root coordinates.
void Move_Mouse(const Xvfb_Server& server, int x, int y);
// `xdotool click BUTTON` (1 left, 2 middle, 3 right, 4/5 wheel) where the pointer is.
void Click_Mouse(const Xvfb_Server& server, int button);
// `xdotool mousedown BUTTON` / `xdotool mouseup BUTTON` where the pointer is
// (a drag: press, Move_Mouse, release).
void Press_Mouse(const Xvfb_Server& server, int button);
void Release_Mouse(const Xvfb_Server& server, int button);
// `xdotool windowfocus --sync WINDOW`: returns once the window has the focus.
void Focus_Window(const Xvfb_Server& server, Window window);

// ---- Paths.

// The install tree the build writes (the program `glowsaver`, Plugins/, Info/),
// from the GLOWSAVER_TREE variable CTest sets. Throws std::runtime_error when
// the variable is not set or names no folder.
std::string Tree_Folder();
// Copies everything in folder `from` into folder `to` (made when missing),
// recursively, replacing files of the same name, symbolic links copied as
// links. Throws std::filesystem::filesystem_error on failure.
void Copy_Tree(const std::string& from, const std::string& to);
// Gives the runs that use the key store `key_store` an install folder of their
// own, `install` (made when missing), whose Plugins/ is the build's: the
// settings file a run writes is then theirs alone. The key store file is
// written, naming the folder.
void Make_Own_Install_Folder(const std::string& install, const std::string& key_store);

// ---- Web servers on 127.0.0.1.

// nginx serving `root` (a folder) on 127.0.0.1 at a free port, with a
// configuration written into a folder of the object's own (pid, logs,
// temporary paths all there; daemon off; one process that keeps the user
// it was started as, so it works when the tests run as root and as a normal
// user), through scripts/nginx-serve.sh, which writes the configuration
// scripts/serve-demo-catalogue.sh uses too. It runs as a Child_Process.
// Paths under a prefix of `slow` (which must start with "/") are sent at
// that many bytes per second (nginx's limit_rate). The constructor returns
// once nginx has bound its port (at most 10 s; a port another program took
// meanwhile is replaced by another); it throws std::runtime_error when nginx
// cannot start (its error log in the message) and std::invalid_argument
// for a slow path it cannot configure. The destructor stops nginx with
// SIGTERM (transfers under way are cut) and waits for it.
class Nginx_Server {
public:
    struct Slow_Path {
        std::string Prefix;
        int Bytes_Per_Second;
    };
    explicit Nginx_Server(const std::string& root, std::vector<Slow_Path> slow = {});
    ~Nginx_Server();
    Nginx_Server(const Nginx_Server&) = delete;
    Nginx_Server& operator=(const Nginx_Server&) = delete;

    int Port() const;
    std::string Url() const;  // "http://127.0.0.1:PORT"
    // The request targets as the client sent them (nginx's $request_uri, not
    // decoded), in the order they were logged, each with its status:
    // {"/Tarvik-screensavers-manager/global.xml", 200}. nginx logs a request
    // once it has finished it, which may be a moment after the client has its
    // last byte: wait for an entry with Wait_Until. Where <X11/Xlib.h> is
    // included, Status is Xlib's macro (int): read the field by position
    // there (auto [target, status] = request), or compare whole Requests.
#pragma push_macro("Status")
#undef Status
    struct Request {
        std::string Target;
        int Status;
        bool operator==(const Request&) const = default;
    };
#pragma pop_macro("Status")
    std::vector<Request> Requests();

private:
    std::unique_ptr<Temp_Folder> Folder_;
    std::unique_ptr<Child_Process> Process_;
    int Port_ = 0;
};

std::ostream& operator<<(std::ostream& out, const Nginx_Server::Request& request);

// A tiny HTTP/1.1 server of the test's own on a thread, on 127.0.0.1 at a
// free port: to every GET it answers 200 with "Content-Length: announced"
// and then sends only `sent` bytes of body (pattern bytes: byte i is
// 'a' + i % 26) and closes the connection (a transfer that breaks off).
// Connections are answered one after the other. Records the request
// targets as sent. Throws std::invalid_argument when `sent` > `announced`
// and std::runtime_error when it cannot listen. The destructor stops the
// thread (a connection under way is closed) and waits for it.
class Cutting_Server {
public:
    Cutting_Server(size_t announced, size_t sent);
    ~Cutting_Server();
    Cutting_Server(const Cutting_Server&) = delete;
    Cutting_Server& operator=(const Cutting_Server&) = delete;

    int Port() const;
    std::string Url() const;  // "http://127.0.0.1:PORT"
    // The targets of the requests answered so far, in their order.
    std::vector<std::string> Targets();

private:
    void Serve();
    void Answer(int connection);

    size_t Announced_ = 0;
    size_t Sent_ = 0;
    int Listener_ = -1;
    int Port_ = 0;
    std::atomic<bool> Stopping_{false};
    std::mutex Targets_Lock_;
    std::vector<std::string> Targets_;
    std::thread Thread_;
};
