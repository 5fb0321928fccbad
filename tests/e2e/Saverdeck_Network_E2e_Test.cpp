// The manager against a real web server (nginx on loopback, configured by
// the test): the catalogue update fetches the catalogue and only the files
// that are missing, stops at a failed description, saves no body shorter
// than 6 bytes and nothing of a transfer that broke off; the installer
// download shows its speed and HALT on a slow transfer, writes and starts
// the installer with the one argument "/SILENT", and refuses one of 150
// bytes or with a wrong digest; a hostile catalogue writes nothing outside
// the data folders and asks for nothing outside the server's paths; on the
// demonstration server, "Get Update" and "Download selected" bring a skin
// pack into the saver's Plugins folder. Against a server whose bodies stall
// or drip, HALT and the close box work at once, and the update ends with a
// message saying which limit ended it.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Saverdeck_Fixture.h"
#include "Closed_Port.h"
#include "Trickle_Server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace {

using namespace saverdeck_e2e;

// Longest wait for an update or a download on loopback, milliseconds.
constexpr int Transfer_Ms = 20000;
const std::string Server_Folder = "/Tarvik-screensavers-manager/";

std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The SHA-256 digest of a file in lower-case hex, from sha256sum.
std::string Sha256_Hex(const fs::path& file) {
    FILE* pipe = popen(("sha256sum '" + file.string() + "'").c_str(), "r");
    if (!pipe) return {};
    char hex[65] = {};
    const size_t got = std::fread(hex, 1, 64, pipe);
    pclose(pipe);
    return std::string(hex, got);
}

// Every regular file under `folder`, relative to it (the links to the
// shipped movies that the manager offers in its stub folder left out).
std::set<std::string> Files_Under(const fs::path& folder) {
    std::set<std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_symlink() && entry.is_regular_file())
            files.insert(entry.path().lexically_relative(folder).string());
    return files;
}

// Asks `window` to close as a window manager's close box does
// (WM_DELETE_WINDOW).
void Close_Box(Display* x, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, window, False, NoEventMask, &event);
    XSync(x, False);
}

class Saverdeck_Network : public Saverdeck {
protected:
    // The web root: the demonstration catalogue at the server's paths.
    fs::path Web() const { return fs::path(Home.Path()) / "web"; }
    fs::path Served() const { return Web() / "Tarvik-screensavers-manager"; }
    fs::path Installers() const {
        return fs::path(Home.Path()) / "cache" / "Tarvik" / "RovoduRazoze ZIZEZIV" / "installers";
    }

    void SetUp() override {
        Copy_Tree(Tree_Folder() + "/Manager/demo-catalogue", Served().string());
        fs::create_directories(Web() / "files");
        fs::create_directories(Data());
    }

    // Starts the manager against the catalogue server `server` and waits for
    // its window; null (a failure recorded) when it never showed.
    std::unique_ptr<Child_Process> Start_Against(const std::string& server, Window_Rect& where) {
        Catalogue_Server = server;
        auto deck = Start({});
        Window window;
        if (Wait_For_Window(*deck, window, where)) return deck;
        ADD_FAILURE() << "the manager's window never showed\n" << Output(*deck);
        return nullptr;
    }

    // Presses "Get Update" and waits until the transfer window has come and gone.
    bool Update(Child_Process& deck, const Window_Rect& where) {
        // An update against a quick server can show its window and close it
        // again between two looks: the window's map is caught from the
        // server's events instead.
        Transfer_Map_Watch watch(X);
        // (The pointer may still be on the button from the last update: a
        // move to where it already is would never end.)
        Move_Mouse(Server, where.X + 10, where.Y + 200);
        Click(where, Get_Update_Button);
        const bool shown = Wait_Until([&] { return watch.Transfer_Mapped() || !deck.Running(); }, Show_Ms);
        return shown && Wait_Until([&] { return !Transfer_Window().has_value(); }, Transfer_Ms) && deck.Running();
    }

    // Presses "Get Update" and waits for the transfer window, which stays
    // when the update cannot get the catalogue.
    std::optional<Window> Update_That_Stays(Child_Process& deck, const Window_Rect& where) {
        // (A move to where the pointer already is would never end.)
        Move_Mouse(Server, where.X + 10, where.Y + 200);
        Click(where, Get_Update_Button);
        std::optional<Window> transfer;
        Wait_Until([&] { return (transfer = Transfer_Window()).has_value() || !deck.Running(); }, Show_Ms);
        return transfer;
    }

    // Watches the top-level windows for the transfer window (449 x 165)
    // being mapped, from the server's structure events.
    class Transfer_Map_Watch {
    public:
        explicit Transfer_Map_Watch(Display* display) : X_(display) {
            XSelectInput(X_, DefaultRootWindow(X_), SubstructureNotifyMask);
            XSync(X_, False);
        }
        ~Transfer_Map_Watch() {
            XSelectInput(X_, DefaultRootWindow(X_), NoEventMask);
            XSync(X_, False);
        }
        Transfer_Map_Watch(const Transfer_Map_Watch&) = delete;
        Transfer_Map_Watch& operator=(const Transfer_Map_Watch&) = delete;

        // True once a window of the transfer window's size has been mapped.
        bool Transfer_Mapped() {
            XSync(X_, False);
            XEvent event;
            while (XCheckWindowEvent(X_, DefaultRootWindow(X_), SubstructureNotifyMask, &event)) {
                if (event.type == CreateNotify)
                    Sizes_[event.xcreatewindow.window] = {event.xcreatewindow.width, event.xcreatewindow.height};
                else if (event.type == ConfigureNotify)
                    Sizes_[event.xconfigure.window] = {event.xconfigure.width, event.xconfigure.height};
                else if (event.type == MapNotify && Is_Transfer(event.xmap.window))
                    Mapped_ = true;
            }
            return Mapped_;
        }

    private:
        bool Is_Transfer(Window window) {
            if (Sizes_.count(window)) return Sizes_[window] == std::pair<int, int>{449, 165};
            const Window_Rect r = Window_Geometry(X_, window);
            return r.Width == 449 && r.Height == 165;
        }
        Display* X_;
        std::map<Window, std::pair<int, int>> Sizes_;
        bool Mapped_ = false;
    };

    // The targets nginx was asked for, in order.
    static std::vector<std::string> Targets(Nginx_Server& nginx) {
        std::vector<std::string> targets;
        for (const auto& request : nginx.Requests()) targets.push_back(request.Target);
        return targets;
    }
};

TEST_F(Saverdeck_Network, The_Update_Fetches_The_Catalogue_And_Only_The_Missing_Files) {
    // Entry 1 is complete on disk but for screenshot 3; entry 3's
    // description is missing on the server; entry 1's is 5 bytes there and
    // entry 2's 6 bytes.
    fs::create_directories(Data() / "txt");
    fs::create_directories(Data() / "screens");
    fs::copy_file(Served() / "txt" / "copper-vortex.txt", Data() / "txt" / "copper-vortex.txt");
    for (int k : {1, 2})
        fs::copy_file(Served() / "screens" / ("copper-vortex-" + std::to_string(k) + ".jpg"),
                      Data() / "screens" / ("copper-vortex-" + std::to_string(k) + ".jpg"));
    Write(Served() / "txt" / "velvet-nebula.txt", "6 byte");
    fs::remove(Served() / "txt" / "tide-spinner.txt");
    Nginx_Server nginx(Web().string());
    Window_Rect where;
    auto deck = Start_Against(nginx.Url(), where);
    ASSERT_TRUE(deck);
    ASSERT_TRUE(Update(*deck, where)) << Output(*deck);

    const std::vector<std::string> expected = {
        Server_Folder + "global.xml",
        Server_Folder + "screens/copper-vortex-3.jpg",
        Server_Folder + "txt/velvet-nebula.txt",
        Server_Folder + "screens/velvet-nebula-1.jpg",
        Server_Folder + "screens/velvet-nebula-2.jpg",
        Server_Folder + "screens/velvet-nebula-3.jpg",
        Server_Folder + "txt/tide-spinner.txt",
    };
    EXPECT_TRUE(Wait_Until([&] { return Targets(nginx).size() >= expected.size(); }, Show_Ms));
    EXPECT_EQ(Targets(nginx), expected) << "entries 4 to 8 are not visited after entry 3's description failed\n"
                                        << Output(*deck);
    EXPECT_EQ(Read(Data() / "global.xml"), Read(Served() / "global.xml"));
    EXPECT_EQ(Read(Data() / "screens" / "copper-vortex-3.jpg"), Read(Served() / "screens" / "copper-vortex-3.jpg"));
    EXPECT_EQ(Read(Data() / "txt" / "velvet-nebula.txt"), "6 byte");
    const std::set<std::string> files = Files_Under(Data());
    EXPECT_EQ(files.count("txt/tide-spinner.txt"), 0u);
    EXPECT_EQ(files.size(), 1u + 4 + 4) << "the catalogue, entry 1's four files and entry 2's four, no other";

    // A second update: the description of entry 1 is 5 bytes on the server
    // now and missing here: asked for, not saved.
    fs::remove(Data() / "txt" / "copper-vortex.txt");
    Write(Served() / "txt" / "copper-vortex.txt", "5 byt");
    ASSERT_TRUE(Update(*deck, where)) << Output(*deck);
    EXPECT_FALSE(fs::exists(Data() / "txt" / "copper-vortex.txt"));
    // The list is filled again with a random entry shown.
    EXPECT_TRUE(Wait_Until([&] { return Grab(where, TV_Left, TV_Top, TV_Width, TV_Height).Mean_Brightness() > 30; },
                           Show_Ms));
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
}

TEST_F(Saverdeck_Network, A_Transfer_That_Breaks_Off_Saves_Nothing) {
    Cutting_Server cutting(10000, 4000);
    Window_Rect where;
    auto deck = Start_Against(cutting.Url(), where);
    ASSERT_TRUE(deck);
    const std::optional<Window> transfer = Update_That_Stays(*deck, where);
    ASSERT_TRUE(transfer) << Output(*deck);
    // Once the update is over the window stays, saying why there is no catalogue.
    EXPECT_TRUE(deck->Wait_Stderr_Contains("saverdeck: Cannot get the catalogue from " + cutting.Url() +
                                               ": the body broke off after 4000 of 10000 bytes. ",
                                           Transfer_Ms))
        << Output(*deck);
    EXPECT_TRUE(Transfer_Window().has_value()) << Output(*deck);
    // The catalogue broke off and there is none on disk: nothing more is
    // asked for (no files of a placeholder entry).
    EXPECT_EQ(cutting.Targets(), std::vector<std::string>{Server_Folder + "global.xml"}) << Output(*deck);
    EXPECT_EQ(Files_Under(Data()), std::set<std::string>{}) << "no file and no temporary file is left";
    Close_Box(X, *transfer);
    EXPECT_TRUE(Wait_Until([&] { return !Transfer_Window().has_value(); }, End_Ms)) << Output(*deck);
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
}

    TEST_F(Saverdeck_Network, An_Unreachable_Server_Is_Said_In_The_Window_And_The_Local_List_Stays) {
    struct Case {
        const char* Name;
        bool Local;  // the demonstration catalogue is on disk
        const char* Then;
    } cases[] = {
        {"a catalogue on disk", true, "The list shows the catalogue already on this computer."},
        {"no catalogue yet", false, "There is no catalogue on this computer yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(Data());
        fs::create_directories(Data());
        if (c.Local) Use_Demo_Catalogue();
        Closed_Port closed;
        ASSERT_TRUE(closed.Bound());
        Window_Rect where;
        auto deck = Start_Against(closed.Url(), where);
        ASSERT_TRUE(deck);
        const std::optional<Window> transfer = Update_That_Stays(*deck, where);
        ASSERT_TRUE(transfer) << Output(*deck);
        const std::string said = "Cannot reach the catalogue server " + closed.Url() + ": connection refused. " + c.Then;
        EXPECT_TRUE(deck->Wait_Stderr_Contains("saverdeck: " + said + "\n", Transfer_Ms)) << Output(*deck);
        EXPECT_TRUE(Transfer_Window().has_value()) << "the window stays once the update is over\n" << Output(*deck);
        // The reason is the window's status line, wrapped over two lines
        // (no other status line is that long), with no bar under it.
        const Window_Rect box = Window_Geometry(X, *transfer);
        EXPECT_TRUE(Wait_Until(
            [&] { return Text_Share(Grab(box, 10, 43, 430, 12)) > 0.03 && Text_Share(Grab(box, 10, 57, 430, 12)) > 0.03; },
            Show_Ms))
            << Output(*deck);
        EXPECT_LT(Text_Share(Grab(box, 4, 84, 441, 17)), 0.01) << "no bar";
        // Behind it the list was filled again from the disk: a description,
        // or the line that says how to get a catalogue.
        EXPECT_TRUE(Wait_Until([&] { return Text_Share(Grab(where, Memo_Left, Memo_Top, Memo_Width, Memo_Height)) > 0.01; },
                               Show_Ms))
            << Output(*deck);
        if (c.Local) {
            // The user closes the window with Esc; the manager goes on with its list.
            Send_Key(Server, "Escape");
            EXPECT_TRUE(Wait_Until([&] { return !Transfer_Window().has_value(); }, End_Ms)) << Output(*deck);
            EXPECT_TRUE(
                Wait_Until([&] { return Grab(where, TV_Left, TV_Top, TV_Width, TV_Height).Mean_Brightness() > 30; },
                           Show_Ms))
                << "an entry of the list is shown\n"
                << Output(*deck);
            EXPECT_TRUE(deck->Running()) << Output(*deck);
        }
        // SIGTERM ends the manager, with the window open or not.
        deck->Signal(SIGTERM);
        ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    }
}

// An installer that writes its argument count and arguments to `record`,
// padded past `size` bytes with a comment.
std::string Recording_Installer(const fs::path& record, size_t size) {
    std::string script = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record.string() + "'\n";
    if (script.size() + 2 < size) script += "#" + std::string(size - script.size() - 2, 'x') + "\n";
    return script;
}

TEST_F(Saverdeck_Network, The_Installer_Is_Written_And_Started_With_SILENT_Unless_It_Is_Refused) {
    const fs::path record = fs::path(Home.Path()) / "installer-arguments.txt";
    struct Case {
        const char* Name;
        size_t Size;
        bool Right_Digest;  // the catalogue's sha256_01 is the installer's
        bool Started;
    } cases[] = {
        {"151 bytes and its digest", 151, true, true},
        {"150 bytes", 150, true, false},
        {"a wrong digest", 4000, false, false},
    };
    Nginx_Server nginx(Web().string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(record);
        fs::remove_all(Installers());
        const std::string installer = Recording_Installer(record, c.Size);
        ASSERT_EQ(installer.size(), c.Size);
        Write(Web() / "files" / "copper-vortex-setup.sh", installer);
        const std::string digest = c.Right_Digest ? Sha256_Hex(Web() / "files" / "copper-vortex-setup.sh") : std::string(64, '0');
        fs::remove_all(Data());
        Copy_Tree(Served().string(), Data().string());
        std::string catalogue = Read(Data() / "global.xml");
        const size_t downloads = catalogue.find('\n', catalogue.find("[downloads]")) + 1;
        catalogue.insert(downloads, "sha256_01=" + digest + "\r\n");
        Write(Data() / "global.xml", catalogue);
        Window_Rect where;
        auto deck = Start_Against(nginx.Url(), where);
        ASSERT_TRUE(deck);
        Select_First_Entry(where);
        Click(where, Download_Button);
        if (c.Started) {
            EXPECT_TRUE(Wait_Until([&] { return Read(record) == "1\n/SILENT\n"; }, Transfer_Ms))
                << Read(record) << Output(*deck);
            EXPECT_EQ(Read(Installers() / "copper-vortex-setup.sh"), installer);
            EXPECT_TRUE(Wait_Until([&] { return !Transfer_Window().has_value(); }, Show_Ms));
        } else {
            // The window stays (a wrong digest says so) or closes (too short); nothing is kept or run.
            EXPECT_TRUE(deck->Wait_Stderr_Contains(c.Size == 150 ? "too few to be one" : "does not match its checksum",
                                                   Transfer_Ms))
                << Output(*deck);
            EXPECT_FALSE(fs::exists(record));
            EXPECT_EQ(Files_Under(Installers()), std::set<std::string>{});
        }
        EXPECT_TRUE(deck->Running()) << Output(*deck);
        deck->Signal(SIGTERM);
        ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    }
}

TEST_F(Saverdeck_Network, A_Slow_Download_Shows_Its_Speed_And_HALT_Ends_The_Manager) {
    const fs::path record = fs::path(Home.Path()) / "installer-arguments.txt";
    Write(Web() / "files" / "copper-vortex-setup.sh", Recording_Installer(record, 200000));
    Copy_Tree(Served().string(), Data().string());
    Nginx_Server nginx(Web().string(), {{"/files/", 20000}});
    Window_Rect where;
    auto deck = Start_Against(nginx.Url(), where);
    ASSERT_TRUE(deck);
    Select_First_Entry(where);
    Click(where, Download_Button);
    std::optional<Window> transfer;
    ASSERT_TRUE(Wait_Until([&] { return (transfer = Transfer_Window()).has_value(); }, Show_Ms)) << Output(*deck);
    const Window_Rect box = Window_Geometry(X, *transfer);
    auto part = [&](int x, int y, int w, int h) { return Grab(box, x, y, w, h); };
    // The speed line changes as the body arrives, and HALT shows past 7 %.
    const Rgb_Image speed_before = part(10, 61, 300, 16);
    EXPECT_TRUE(Wait_Until([&] { return part(10, 61, 300, 16).Rgb != speed_before.Rgb; }, Transfer_Ms));
    EXPECT_TRUE(Wait_Until([&] { return part(350, 109, 95, 30).Fraction_Of_Color(0xFFFFFF, 10) < 0.5; }, Transfer_Ms))
        << "HALT never showed";
    const Rgb_Image speed_later = part(10, 61, 300, 16);
    EXPECT_TRUE(Wait_Until([&] { return part(10, 61, 300, 16).Rgb != speed_later.Rgb; }, Transfer_Ms));
    Move_Mouse(Server, box.X + 397, box.Y + 124);
    Click_Mouse(Server, 1);
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << "HALT ends the manager\n" << Output(*deck);
    EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
    EXPECT_FALSE(fs::exists(record));
    EXPECT_EQ(Files_Under(Installers()), std::set<std::string>{}) << "no installer and no part of one";
}

TEST_F(Saverdeck_Network, A_Hostile_Catalogue_Writes_Nothing_Outside_The_Data_Folders) {
    Write(Served() / "global.xml",
          "[max_of_files]\nmax_num=4\n[headers]\nhead_01=../../../escaped\nhead_02=/tmp/absolute\n"
          "head_03=ok-entry\nhead_04=..\n[downloads]\nfile_exe_03=../../escaped-installer\n");
    Write(Served() / "txt" / "ok-entry.txt", "a fine description");
    Nginx_Server nginx(Web().string());
    Window_Rect where;
    auto deck = Start_Against(nginx.Url(), where);
    ASSERT_TRUE(deck);
    ASSERT_TRUE(Update(*deck, where)) << Output(*deck);
    for (const std::string& target : Targets(nginx)) {
        EXPECT_TRUE(target.starts_with(Server_Folder)) << target;
        EXPECT_EQ(target.find(".."), std::string::npos) << target;
    }
    // The one usable entry is listed; downloading it asks for nothing.
    Select_First_Entry(where);
    Click(where, Download_Button);
    EXPECT_TRUE(deck->Wait_Stderr_Contains("its name in the catalogue is refused", Transfer_Ms)) << Output(*deck);
    for (const std::string& target : Targets(nginx)) EXPECT_FALSE(target.starts_with("/files/")) << target;
    // Nothing appeared beside the data folders.
    for (const std::string& file : Files_Under(Home.Path()))
        EXPECT_TRUE(file.starts_with("install/data/") || file.starts_with("web/") || file.starts_with("cache/") ||
                    file.starts_with("config/") || file.starts_with("runtime/") || file.starts_with("bin/") ||
                    file == "keys.ini")
            << file;
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt"));
    EXPECT_EQ(Files_Under(Installers()), std::set<std::string>{});
    deck->Signal(SIGTERM);
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
}

TEST_F(Saverdeck_Network, Get_Update_Then_Download_Brings_A_Skin_Pack_To_The_Saver) {
    // The saver's install folder, with a Plugins folder of its own.
    const fs::path saver = fs::path(Home.Path()) / "saver";
    fs::create_directories(saver / "Plugins");
    Extra_Keys = "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=" + saver.string() + "\n";
    Nginx_Server nginx(Tree_Folder() + "/Manager/demo-server");
    Window_Rect where;
    auto deck = Start_Against(nginx.Url(), where);
    ASSERT_TRUE(deck);
    ASSERT_TRUE(Update(*deck, where)) << Output(*deck);
    EXPECT_EQ(Files_Under(Data()).size(), 1u + 8 * 4) << "the catalogue and every entry's four files";
    Select_First_Entry(where);
    Click(where, Download_Button);
    std::set<std::string> packs;
    EXPECT_TRUE(Wait_Until(
        [&] {
            packs = Files_Under(saver / "Plugins");
            return packs.size() == 1 && packs.begin()->ends_with(".dtexx");
        },
        Transfer_Ms))
        << Output(*deck);
    for (const std::string& pack : packs)
        EXPECT_EQ(Read(saver / "Plugins" / pack), Read(fs::path(Tree_Folder()) / "Plugins" / pack)) << pack;
    Send_Key(Server, "Escape");
    ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
}

class Saverdeck_Stalls : public Saverdeck_Network {
protected:
    // Presses "Get Update" and waits until the server has the catalogue's
    // request and the transfer window, which stays while the body stalls, shows.
    std::optional<Window> Update_Against(Trickle_Server& server, Child_Process& deck, const Window_Rect& where) {
        // (A move to where the pointer already is would never end.)
        Move_Mouse(Server, where.X + 10, where.Y + 200);
        Click(where, Get_Update_Button);
        std::optional<Window> transfer;
        if (!Wait_Until([&] { return !server.Targets().empty() || !deck.Running(); }, Show_Ms)) return {};
        Wait_Until([&] { return (transfer = Transfer_Window()).has_value() || !deck.Running(); }, Show_Ms);
        return transfer;
    }
};

TEST_F(Saverdeck_Stalls, HALT_And_The_Close_Box_Work_While_A_Body_Stalls) {
    // The default limits: nothing but the user ends the stall here.
    for (const bool halt : {true, false}) {
        SCOPED_TRACE(halt ? "HALT" : "the close box");
        Trickle_Server server(100000, 0);
        Window_Rect where;
        auto deck = Start_Against(server.Url(), where);
        ASSERT_TRUE(deck);
        const std::optional<Window> transfer = Update_Against(server, *deck, where);
        ASSERT_TRUE(transfer) << Output(*deck);
        const Window_Rect box = Window_Geometry(X, *transfer);
        if (halt) {
            // The dark button over the window's light face.
            EXPECT_TRUE(Wait_Until([&] { return Grab(box, 356, 114, 83, 20).Mean_Brightness() < 120; }, Show_Ms))
                << "HALT shows while the body stalls";
            Move_Mouse(Server, box.X + 397, box.Y + 124);
            Click_Mouse(Server, 1);
            ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << "HALT ends the manager\n" << Output(*deck);
            EXPECT_EQ(deck->Exit_Code(), 0) << Output(*deck);
        } else {
            Close_Box(X, *transfer);
            EXPECT_TRUE(Wait_Until([&] { return server.Hung_Up() == 1; }, End_Ms)) << "the transfer is stopped";
            EXPECT_TRUE(deck->Wait_Stderr_Contains("global.xml: the transfer was stopped", End_Ms)) << Output(*deck);
            EXPECT_TRUE(Wait_Until([&] { return !Transfer_Window().has_value(); }, End_Ms)) << "the window closes";
            EXPECT_TRUE(deck->Running()) << "the manager goes on\n" << Output(*deck);
            EXPECT_EQ(server.Targets(), std::vector<std::string>{Server_Folder + "global.xml"})
                << "nothing more is asked for";
        }
    }
}

TEST_F(Saverdeck_Stalls, A_Stalled_Or_Dripping_Update_Ends_With_The_Limit_That_Ended_It) {
    struct Case {
        const char* Name;
        int Drip_Ms;
        const char* Limits;
        const char* Said;   // on stderr for the catalogue's request
        bool Update_Ended;  // the whole update's limit ended it, not the catalogue's own
    } cases[] = {
        {"silence", 0, "silence_ms=1500", "global.xml: nothing arrived for 1.5 s", false},
        {"a drip of a byte every 300 ms", 300, "window_ms=1500,min_speed=1024", "global.xml: too slow: ", false},
        {"the whole update's limit", 0, "update_ms=2500",
         "global.xml: the update took longer than the 2.5 s allowed for it", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Trickle_Server server(100000, c.Drip_Ms);
        Extra_Env["SAVERDECK_TRANSFER_LIMITS"] = c.Limits;
        Window_Rect where;
        auto deck = Start_Against(server.Url(), where);
        ASSERT_TRUE(deck);
        const std::optional<Window> transfer = Update_Against(server, *deck, where);
        ASSERT_TRUE(transfer) << Output(*deck);
        EXPECT_TRUE(deck->Wait_Stderr_Contains(c.Said, Transfer_Ms)) << Output(*deck);
        EXPECT_TRUE(Wait_Until([&] { return server.Hung_Up() == 1; }, Transfer_Ms)) << Output(*deck);
        // Once the update is over, the window stays and says what ended it.
        // The catalogue's failure is what the window says, unless the whole
        // update ended.
        EXPECT_TRUE(deck->Wait_Stderr_Contains(
                        c.Update_Ended ? "saverdeck: Update ended: "
                                       : "saverdeck: Cannot get the catalogue from " + server.Url() + ": " +
                                             std::string(c.Said).substr(std::string("global.xml: ").size()),
                        Transfer_Ms))
            << Output(*deck);
        EXPECT_TRUE(Transfer_Window().has_value()) << Output(*deck);
        EXPECT_EQ(deck->Stderr().find("the transfer was stopped"), std::string::npos)
            << "a limit is not the user's stop\n"
            << Output(*deck);
        // The catalogue's request alone: none for a placeholder entry after it.
        EXPECT_EQ(server.Targets(), std::vector<std::string>{Server_Folder + "global.xml"});
        Close_Box(X, *transfer);
        EXPECT_TRUE(Wait_Until([&] { return !Transfer_Window().has_value(); }, End_Ms)) << Output(*deck);
        EXPECT_TRUE(deck->Running()) << Output(*deck);
        deck->Signal(SIGTERM);
        ASSERT_TRUE(deck->Wait_Exit(End_Ms)) << Output(*deck);
    }
}

}  // namespace
