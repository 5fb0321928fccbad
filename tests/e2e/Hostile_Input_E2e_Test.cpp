// The screensaver program against what users and the world hand it: settings
// files edited by hand (extreme, negative, huge and non-numeric values in
// every key, and random mixes from a fixed seed), add-on skin packs that are
// damaged or hostile (an entry that inflates far past any picture, one that
// lies about its size, garbage after a JPEG header, twenty thousand entries,
// pictures that claim 9000 x 9000, a file that is no archive), a resource
// library that lacks a picture, huge custom pictures, a window number of a
// hundred thousand digits, and the screensaver daemon stopping previews.
// Each run ends with exit code 0 or a clear message, within seconds, under
// 1 GB of memory; a run whose message box is open ends within a second of
// SIGTERM; a preview leaves the settings file as it found it.
#include "E2e_Support.h"

#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include "Glowsaver_Fixture.h"
#include "Plain_Jpeg.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <turbojpeg.h>
#include <zip.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <random>
#include <sstream>
#include <thread>

namespace {

using namespace glowsaver_e2e;

// A run whose message box is open ends within this time of SIGTERM, in ms.
constexpr int Sigterm_With_Box_Ms = 1000;
// Every hostile run stays under this much resident memory, in kB.
constexpr long long Memory_Limit_Kb = 1024 * 1024;
// A run of a few offscreen frames ends within this time, in ms (loading the
// largest hostile pack decodes nine pictures of 9000 x 9000).
constexpr int Short_Run_Ms = 60000;

const std::string Pack_File = "Ember Reef 3D.dtexx";
const std::string Pack_Section = "[Current StarBurst Blob Help Tentacle and SkinsPack image interleaving section]";
const std::string Form_Section = "[Adjustment_Form_Section]";
// The settings that take the first installed pack.
const std::string Use_First_Pack = "CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number=0\r\n";

// ---- zip archives written byte by byte, so they can lie.

struct Zip_Entry {
    std::string Name;
    std::string Data;       // as stored in the archive
    uint16_t Method = 0;    // 0 stored, 8 deflated
    uint32_t Crc = 0;
    uint32_t Size = 0;      // the uncompressed size the archive states
};

Zip_Entry Stored(const std::string& name, const std::string& bytes) {
    Zip_Entry e{name, bytes, 0, 0, static_cast<uint32_t>(bytes.size())};
    e.Crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return e;
}

// `megabytes` of zeros, deflated (a few hundred bytes per megabyte), stating
// `stated` bytes (the true size when 0).
Zip_Entry Deflated_Zeros(const std::string& name, int megabytes, uint32_t stated = 0) {
    const std::string chunk(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out;
    uLong crc = crc32(0, nullptr, 0);
    std::array<char, 1 << 16> buffer{};
    for (int i = 0; i <= megabytes; ++i) {
        const bool last = i == megabytes;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        z.avail_in = last ? 0 : static_cast<uInt>(chunk.size());
        if (!last) crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
        do {
            z.next_out = reinterpret_cast<Bytef*>(buffer.data());
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(buffer.data(), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    const uint32_t real = static_cast<uint32_t>(megabytes) << 20;
    return Zip_Entry{name, out, 8, static_cast<uint32_t>(crc), stated ? stated : real};
}

void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void Write_Zip(const fs::path& path, const std::vector<Zip_Entry>& entries) {
    std::string file, central;
    for (const auto& e : entries) {
        const auto offset = static_cast<uint32_t>(file.size());
        Put32(file, 0x04034b50);
        Put16(file, 20), Put16(file, 0), Put16(file, e.Method), Put16(file, 0), Put16(file, 0x21);
        Put32(file, e.Crc), Put32(file, static_cast<uint32_t>(e.Data.size())), Put32(file, e.Size);
        Put16(file, static_cast<uint32_t>(e.Name.size())), Put16(file, 0);
        file += e.Name + e.Data;
        Put32(central, 0x02014b50);
        Put16(central, 20), Put16(central, 20), Put16(central, 0), Put16(central, e.Method);
        Put16(central, 0), Put16(central, 0x21);
        Put32(central, e.Crc), Put32(central, static_cast<uint32_t>(e.Data.size())), Put32(central, e.Size);
        Put16(central, static_cast<uint32_t>(e.Name.size())), Put16(central, 0), Put16(central, 0);
        Put16(central, 0), Put16(central, 0), Put32(central, 0), Put32(central, offset);
        central += e.Name;
    }
    const auto central_at = static_cast<uint32_t>(file.size());
    file += central;
    Put32(file, 0x06054b50);
    Put16(file, 0), Put16(file, 0);
    Put16(file, static_cast<uint32_t>(entries.size())), Put16(file, static_cast<uint32_t>(entries.size()));
    Put32(file, static_cast<uint32_t>(central.size())), Put32(file, central_at), Put16(file, 0);
    std::ofstream(path, std::ios::binary) << file;
}

// The pictures of the build's own pack of that name, "JPEG/Texx_01" ...
std::vector<Zip_Entry> Real_Pack_Pictures() {
    std::vector<Zip_Entry> entries;
    const fs::path path = fs::path(Tree_Folder()) / "Plugins" / Pack_File;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, nullptr);
    if (!archive) throw std::runtime_error("cannot open " + path.string());
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        std::string bytes(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, bytes.data(), bytes.size());
        zip_fclose(f);
        entries.push_back(Stored(st.name, bytes));
    }
    zip_discard(archive);
    return entries;
}

// A 24-bit bottom-up bitmap file of `w` x `h` with a gentle pattern.
void Write_Bmp(const fs::path& path, int w, int h) {
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
    std::string head;
    head += "BM";
    Put32(head, 54 + stride * static_cast<uint32_t>(h)), Put32(head, 0), Put32(head, 54), Put32(head, 40);
    Put32(head, static_cast<uint32_t>(w)), Put32(head, static_cast<uint32_t>(h)), Put16(head, 1), Put16(head, 24);
    Put32(head, 0), Put32(head, stride * static_cast<uint32_t>(h));
    Put32(head, 2835), Put32(head, 2835), Put32(head, 0), Put32(head, 0);
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::string row(stride, '\0');
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            row[static_cast<size_t>(x) * 3] = static_cast<char>(x);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<char>(y);
            row[static_cast<size_t>(x) * 3 + 2] = static_cast<char>(x + y);
        }
        out << row;
    }
}

// Every key of the form section, as users' files spell them.
const std::vector<std::string> Form_Keys = {
    "CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number",
    "CheckListBox_10Textures / This Checked Items [ 9 ] ordinal number",
    "CheckBox_Show_Alien_Objects / Cheked or Not", "CheckBox_UsePresetsCycle / Cheked or Not",
    "CheckBox_UseSpecialEffects / Cheked or Not", "CheckBox_Use_Extra_Layer / Cheked or Not",
    "CheckBox_RandomVelo / Cheked or Not", "TrackBar_TunVelo / Position", "CheckBox_NoMusic / Cheked or Not",
    "TrackBar_Reverb / Position", "TrackBar_Volume / Position", "TrackBar_Equalizer1 / Position",
    "TrackBar_Equalizer2 / Position", "TrackBar_Equalizer3 / Position", "ComboBox_SelectMusic / ItemIndex",
    "Memo_of_Songs / Custom Song Path", "CheckBox_Rotate / Cheked or Not", "CheckBox_Echo / Cheked or Not",
    "CheckBox_Flanger / Cheked or Not", "CheckBox_Autoplay / Cheked or Not", "CheckBox_ExitMouse / Cheked or Not",
    "CheckBox_KeyBControl / Cheked or Not", "CheckBox_UseRandomSkins / Cheked or Not",
    "CheckBox_Wallpaper_on_exit / Cheked or Not", "CheckBox_Use_Custom_JPEG / Cheked or Not",
    "CheckBox_SelectALL / Cheked or Not", "TrackBar_Skins_Quanto / Position", "TrackBar_Skins_Quanto / MAX",
    "ComboBox_WatchSkins / ItemIndex", "CheckBox_Default_Gamma / Cheked or Not", "TrackBar_Gamma / Position",
    "RadioButton_Help / Cheked or Not", "RadioButton_FPS / Cheked or Not", "RadioButton_DateTime / Cheked or Not",
    "RadioButton_None / Cheked or Not", "RadioButton_24h .Checked", "RadioButton_RandomSkins / Cheked or Not",
    "RadioButton_OneSkin / Cheked or Not", "RadioButton_CycleSkin / Cheked or Not",
    "RadioButton_SkinsChanging / Cheked or Not", "TrackBar_SkinChanger / Position",
    "TrackBar_PresetsChanger / Position", "RadioButton_MIX / Cheked or Not", "RadioButton_WRAP / Cheked or Not",
    "RadioButton_Plasma / Cheked or Not",
};

const std::vector<std::string> Hostile_Values = {
    "-5", "0", "-1", "2147483647", "-2147483648", "99999999999999999999", "abc", "", "0x7FFFFFFF", "$FFFFFFFF",
    "1e9", "3.5", " 12 ", "\"7\"", "-0", "255", "256", "6", "7", "100",
};

class Hostile_Input : public Glowsaver {
protected:
    // An install folder of the test's own with its own Plugins/ (the build's
    // resource library linked in, or `library` instead), the settings file
    // `settings` when not empty, and the key store naming it.
    std::map<std::string, std::string> Own_Install(const std::string& settings,
                                                    const fs::path& library = {}) {
        fs::create_directories(Plugins());
        fs::create_symlink(library.empty() ? fs::path(Tree_Folder()) / Resource_Library : library,
                           fs::path(Install_Folder()) / Resource_Library);
        if (!settings.empty()) std::ofstream(Settings_File(), std::ios::binary) << settings;
        std::ofstream(Key_Store()) << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=" << Install_Folder() << "\n";
        return {{"GLOWSAVER_KEY_STORE", Key_Store()}};
    }
    fs::path Plugins() const { return fs::path(Install_Folder()) / "Plugins"; }
    fs::path Settings_File() const { return fs::path(Install_Folder()) / "Config.navigator"; }

    // Waits for the message box that tells `text` (on stderr as well), sends
    // SIGTERM while it is open, and checks the run ends within a second.
    void Expect_Box_Then_Sigterm_Ends_It(Child_Process& saver, const std::string& text) {
        ASSERT_TRUE(saver.Wait_Stderr_Contains(text, Short_Run_Ms)) << Output(saver);
        ASSERT_TRUE(Wait_Until(
            [&] {
                for (const std::string& caption : {std::string("Confirm"), Saver_Title, std::string("Error")})
                    for (Window w : Find_Windows_By_Name(X, caption, true))
                        if (Window_Geometry(X, w).Width < Server.Width()) return true;
                return !saver.Running();
            },
            Show_Ms))
            << Output(saver);
        ASSERT_TRUE(saver.Running()) << "the run ended before its box could be answered\n" << Output(saver);
        saver.Signal(SIGTERM);
        ASSERT_TRUE(saver.Wait_Main_Thread_Exit(Sigterm_With_Box_Ms)) << "still running 1 s after SIGTERM\n" << Output(saver);
        ASSERT_TRUE(saver.Wait_Exit(Sigterm_Ms)) << Output(saver);
        EXPECT_EQ(saver.Exit_Code(), 0) << Output(saver);
        EXPECT_LT(saver.Peak_Memory_Kb(), Memory_Limit_Kb);
    }

    // A short deterministic full-screen run drawn offscreen.
    std::unique_ptr<Child_Process> Start_Short_Run(std::map<std::string, std::string> env) {
        return Start({"--seed", "3", "--frames", "8", "--offscreen", "--size", "160x120", "--print-frame-rate"},
                     std::move(env));
    }

    // A short full-screen show on the test's screen: a run whose end is
    // stored, as a deterministic run's is not.
    std::unique_ptr<Child_Process> Start_Short_Show(std::map<std::string, std::string> env) {
        return Start({"--frames", "8", "--print-frame-rate"}, std::move(env));
    }

    void Expect_Short_Run_Ends_Well(Child_Process& saver) {
        ASSERT_TRUE(saver.Wait_Exit(Short_Run_Ms)) << Output(saver);
        EXPECT_EQ(saver.Exit_Code(), 0) << Output(saver);
        EXPECT_NE(saver.Stdout().find("frames 8 "), std::string::npos) << Output(saver);
        EXPECT_LT(saver.Peak_Memory_Kb(), Memory_Limit_Kb);
    }
};

// ---- Settings files edited by hand.

TEST_F(Hostile_Input, Settings_With_Any_Values_In_Every_Key_Run_And_End_Well) {
    std::vector<std::pair<std::string, std::string>> files;  // name, text
    auto file_of = [](const std::string& pack, const std::function<std::string(size_t)>& value) {
        std::string text = Pack_Section + "\r\ncurr_Skins_Pack=" + pack + "\r\n" + Form_Section + "\r\n";
        for (size_t k = 0; k < Form_Keys.size(); ++k) text += Form_Keys[k] + "=" + value(k) + "\r\n";
        return text;
    };
    for (const char* v : {"-5", "2147483647", "-2147483648", "abc", "99999999999999999999", "0"})
        files.emplace_back(std::string("every key ") + v, file_of(v, [&](size_t) { return std::string(v); }));
    // The faults users met: a negative quantity with random skins (packs 1
    // and 3), and a quantity of 0 with one fixed skin.
    for (const char* pack : {"1", "3"})
        files.emplace_back(std::string("negative quantity, pack ") + pack,
                           Pack_Section + "\r\ncurr_Skins_Pack=" + pack + "\r\n" + Form_Section +
                               "\r\nTrackBar_Skins_Quanto / Position=-5\r\n");
    files.emplace_back("quantity 0, one skin", Pack_Section + "\r\ncurr_Skins_Pack=2\r\n" + Form_Section +
                                                   "\r\nTrackBar_Skins_Quanto / Position=0\r\n"
                                                   "CheckBox_UseRandomSkins / Cheked or Not=0\r\n");
    std::mt19937 random(20261212);
    for (int mix = 0; mix < 6; ++mix) {
        auto pick = [&] { return Hostile_Values[random() % Hostile_Values.size()]; };
        files.emplace_back("random mix " + std::to_string(mix), file_of(pick(), [&](size_t) { return pick(); }));
    }
    int n = 0;
    for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        Temp_Folder install;
        fs::create_directories(fs::path(install.Path()) / "Plugins");
        fs::create_symlink(fs::path(Tree_Folder()) / Resource_Library, fs::path(install.Path()) / Resource_Library);
        // Custom skins may be switched on: two small pictures wait for them.
        fs::create_directories(fs::path(install.Path()) / "Custom");
        Write_Bmp(fs::path(install.Path()) / "Custom" / "texx_01.bmp", 64, 48);
        Write_Bmp(fs::path(install.Path()) / "Custom" / "texx_02.bmp", 80, 64);
        std::ofstream(fs::path(install.Path()) / "Config.navigator", std::ios::binary) << text;
        std::string keys = install.Path() + "/keys.ini";
        std::ofstream(keys) << "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]\nPath=" << install.Path() << "\n";
        auto saver = Start_Short_Show({{"GLOWSAVER_KEY_STORE", keys}});
        Expect_Short_Run_Ends_Well(*saver);
        EXPECT_EQ(saver->Stderr().find("message box"), std::string::npos) << Output(*saver);
        // The show's end moved the counter on to a pack that exists.
        std::string after = Read_File(fs::path(install.Path()) / "Config.navigator");
        auto at = after.find("curr_Skins_Pack=");
        ASSERT_NE(at, std::string::npos);
        int pack = std::atoi(after.c_str() + at + 16);
        EXPECT_TRUE(pack >= 1 && pack <= 6) << after.substr(at, 24);
        ++n;
    }
    EXPECT_EQ(n, static_cast<int>(files.size()));
}

// ---- Add-on skin packs from anywhere.

TEST_F(Hostile_Input, Damaged_Or_Hostile_Packs_Get_A_Clear_Message_And_Sigterm_Ends_The_Box) {
    const std::string pack_message = " Current Error = From \"Load_ALL_Jpegs_fromDLL and AssignIt_to_Bitmaps\"";
    struct Case {
        const char* Name;
        std::function<void(const fs::path&)> Make;
        std::string Text;  // the message's text on stderr
    };
    const Case cases[] = {
        {"an entry that inflates far past any picture",
         [](const fs::path& p) { Write_Zip(p, {Deflated_Zeros("JPEG/Texx_01", 200)}); }, pack_message},
        {"an entry that lies about its size",
         [](const fs::path& p) { Write_Zip(p, {Deflated_Zeros("JPEG/Texx_01", 200, 1000)}); }, pack_message},
        {"a file that is no archive", [](const fs::path& p) { std::ofstream(p) << "not a pack at all"; },
         pack_message},
        {"garbage after a JPEG header",
         [](const fs::path& p) {
             auto pictures = Real_Pack_Pictures();
             std::string spoiled = pictures[0].Data.substr(0, 300) + std::string(4000, '\x5A');
             pictures[0] = Stored("JPEG/Texx_01", spoiled);
             Write_Zip(p, pictures);
         },
         "JPEG image is not valid: Texx_01 in " + Pack_File},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Temp_Folder home;
        Home_Override = home.Path();
        auto env = Own_Install(Form_Section + "\r\n" + Use_First_Pack);
        c.Make(Plugins() / Pack_File);
        auto saver = Start({}, env);
        Expect_Box_Then_Sigterm_Ends_It(*saver, c.Text);
        Home_Override.clear();
    }
}

TEST_F(Hostile_Input, Huge_And_Crowded_Packs_Load_Within_Bounds) {
    struct Case {
        const char* Name;
        std::function<std::vector<Zip_Entry>()> Entries;
    };
    const Case cases[] = {
        {"twenty thousand entries",
         [] {
             auto entries = Real_Pack_Pictures();
             for (int i = 0; i < 20000; ++i) entries.push_back(Stored("JUNK/entry_" + std::to_string(i), "x"));
             return entries;
         }},
        {"nine pictures of 9000 x 9000",
         [] {
             const std::string big = Plain_Jpeg(9000, 9000);
             std::vector<Zip_Entry> entries;
             for (int i = 1; i <= 9; ++i) entries.push_back(Stored("JPEG/Texx_0" + std::to_string(i), big));
             return entries;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Temp_Folder home;
        Home_Override = home.Path();
        auto env = Own_Install(Form_Section + "\r\n" + Use_First_Pack);
        Write_Zip(Plugins() / Pack_File, c.Entries());
        auto saver = Start_Short_Run(env);
        Expect_Short_Run_Ends_Well(*saver);
        Home_Override.clear();
    }
}

// ---- The resource library and the custom folder.

// The missing picture is reported; then the run ends, whether the box is
// answered or SIGTERM comes while it is open, instead of leaving the splash.
TEST_F(Hostile_Input, A_Library_Without_A_Picture_Reports_It_And_The_Run_Ends) {
    // A copy of the library without the background picture.
    const fs::path library = fs::path(Home.Path()) / "ServiceFullSet.bioTarvik";
    fs::copy_file(fs::path(Tree_Folder()) / Resource_Library, library);
    zip_t* archive = zip_open(library.c_str(), 0, nullptr);
    ASSERT_NE(archive, nullptr);
    zip_int64_t index = zip_name_locate(archive, "JPEG/BCKGRND", ZIP_FL_NOCASE);
    ASSERT_GE(index, 0);
    zip_delete(archive, static_cast<zip_uint64_t>(index));
    ASSERT_EQ(zip_close(archive), 0);
    for (bool answer : {true, false}) {
        SCOPED_TRACE(answer ? "the box answered" : "SIGTERM while the box is open");
        Temp_Folder home;
        Home_Override = home.Path();
        auto saver = Start({}, Own_Install("", library));
        if (!answer) {
            Expect_Box_Then_Sigterm_Ends_It(*saver, "Resource BCKGRND not found");
        } else {
            ASSERT_TRUE(saver->Wait_Stderr_Contains("Resource BCKGRND not found", Show_Ms)) << Output(*saver);
            std::optional<Window> box;
            ASSERT_TRUE(Wait_Until(
                [&] {
                    for (Window w : Find_Windows_By_Name(X, Saver_Title, true))
                        if (Window_Geometry(X, w).Width < Server.Width()) box = w;
                    return box.has_value();
                },
                Show_Ms));
            Focus_Window(Server, *box);
            Send_Key(Server, "Return");
            ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << "the answered box left the run waiting\n" << Output(*saver);
            EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
        }
        EXPECT_FALSE(fs::exists(Settings_File())) << "a run that never showed wrote its settings";
        Home_Override.clear();
    }
}

TEST_F(Hostile_Input, Huge_Custom_Pictures_Are_Reduced_And_The_Run_Stays_Small) {
    auto env = Own_Install(Form_Section + "\r\nCheckBox_Use_Custom_JPEG / Cheked or Not=1\r\n");
    fs::create_directories(fs::path(Install_Folder()) / "Custom");
    for (int i = 1; i <= 4; ++i)
        Write_Bmp(fs::path(Install_Folder()) / "Custom" / ("texx_0" + std::to_string(i) + ".bmp"), 6000, 4000);
    auto saver = Start_Short_Run(env);
    ASSERT_TRUE(saver->Wait_Exit(Short_Run_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
    // The run's own report of its peak, and what the test saw.
    std::istringstream report(saver->Stdout().substr(std::min(saver->Stdout().find("peak-memory-kb"), saver->Stdout().size())));
    std::string word;
    long long peak_kb = 0;
    report >> word >> peak_kb;
    EXPECT_GT(peak_kb, 0) << Output(*saver);
    EXPECT_LT(peak_kb, 400 * 1024) << Output(*saver);
    EXPECT_LT(saver->Peak_Memory_Kb(), 400 * 1024);
}

// ---- SIGTERM, whatever the run is doing.

TEST_F(Hostile_Input, Sigterm_Ends_A_Run_Within_A_Second_In_Every_State) {
    struct Case {
        const char* Name;
        bool Big_Pack;  // nine pictures of 9000 x 9000 make the loading long
        // The end writes the settings at once: while the pictures are being
        // decoded the main thread only waits, so nothing can delay it.
        bool Writes_Settings;
        std::function<bool(Child_Process&)> Reached;  // true once the run is in that state
    };
    const Case cases[] = {
        {"start-up", false, false, [](Child_Process&) { return true; }},
        {"splash", false, false,
         [&](Child_Process& saver) {
             return Wait_Until([&] { return !Find_Windows_By_Name(X, Saver_Title, true).empty(); }, Show_Ms) &&
                    saver.Running();
         }},
        // Decoding one of the pictures takes well over 100 MB more than the
        // splash: the run is then deep in its loading, its decoding busy.
        {"loading", true, true,
         [&](Child_Process& saver) {
             return Wait_Until([&] { return !saver.Running() || saver.Peak_Memory_Kb() > 250 * 1024; }, Show_Ms) &&
                    saver.Running();
         }},
        {"render loop", false, false, [&](Child_Process& saver) { return Wait_Fullscreen_Window(saver).has_value(); }},
    };
    const std::string big = Plain_Jpeg(9000, 9000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Temp_Folder home;
        Home_Override = home.Path();
        auto env = Own_Install(c.Big_Pack ? Form_Section + "\r\n" + Use_First_Pack : "");
        if (c.Big_Pack) {
            std::vector<Zip_Entry> entries;
            for (int i = 1; i <= 9; ++i) entries.push_back(Stored("JPEG/Texx_0" + std::to_string(i), big));
            Write_Zip(Plugins() / Pack_File, entries);
        }
        auto saver = Start({}, env);
        ASSERT_TRUE(c.Reached(*saver)) << Output(*saver);
        saver->Signal(SIGTERM);
        EXPECT_TRUE(saver->Wait_Main_Thread_Exit(Sigterm_With_Box_Ms)) << "still running 1 s after SIGTERM\n" << Output(*saver);
        EXPECT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
        if (c.Writes_Settings) {
            EXPECT_NE(Read_File(Settings_File()).find("curr_Skins_Pack="), std::string::npos) << Output(*saver);
        }
        Home_Override.clear();
    }
}

// ---- The command line and the screensaver daemon.

TEST_F(Hostile_Input, A_Window_Number_Of_A_Hundred_Thousand_Digits_Gets_One_Short_Line) {
    auto saver = Start({"/p", std::string(100000, '7')});
    ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
    EXPECT_EQ(saver->Exit_Code(), 2);
    const std::string err = saver->Stderr();
    EXPECT_NE(err.find("is not a number that fits a window handle"), std::string::npos) << err;
    EXPECT_LT(err.size(), 200u) << err;
    EXPECT_EQ(err.find("message box"), std::string::npos) << err;
}

// ---- An X server that lets one client in and refuses the next.

// A display of its own in front of the test's Xvfb: the first connection is
// relayed to the real server (the program's own check that a display
// exists), every later one is closed at once, as a server that resets when
// its last client leaves refuses clients while it resets.
class One_Client_Display {
public:
    explicit One_Client_Display(const std::string& real_display) {
        const std::string real_number = real_display.substr(real_display.find(':') + 1);
        Real_Path_ = "/tmp/.X11-unix/X" + real_number.substr(0, real_number.find('.'));
        for (int number = 700 + getpid() % 200; number < 1000 && Listener_ < 0; ++number) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address = Address(path);
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
                Listener_ = fd;
                Path_ = path;
                Name_ = ":" + std::to_string(number);
            } else {
                close(fd);
            }
        }
        if (Listener_ < 0) throw std::runtime_error("e2e: no free display number for the refusing display");
        Thread_ = std::thread([this] { Serve(); });
    }
    ~One_Client_Display() {
        Stop_ = true;
        shutdown(Listener_, SHUT_RDWR);
        Thread_.join();
        close(Listener_);
        unlink(Path_.c_str());
    }
    const std::string& Name() const { return Name_; }

private:
    static sockaddr_un Address(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        return address;
    }
    void Serve() {
        bool first = true;
        std::vector<std::thread> relays;
        while (!Stop_) {
            int client = accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) break;
            if (!first) {
                close(client);
                continue;
            }
            first = false;
            relays.emplace_back([this, client] { Relay(client); });
        }
        for (auto& relay : relays) relay.join();
    }
    void Relay(int client) {
        int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = Address(Real_Path_);
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[1 << 14];
            while (!Stop_ && poll(fds, 2, 100) >= 0) {
                bool ended = false;
                for (int i = 0; i < 2 && !ended; ++i) {
                    if (!fds[i].revents) continue;
                    ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                    ended = n <= 0 || write(fds[1 - i].fd, buffer, static_cast<size_t>(n)) != n;
                }
                if (ended) break;
            }
        }
        close(server);
        close(client);
    }

    std::string Real_Path_, Path_, Name_;
    int Listener_ = -1;
    std::atomic<bool> Stop_{false};
    std::thread Thread_;
};

TEST_F(Hostile_Input, An_X_Server_That_Refuses_The_Program_Gets_No_Display_Not_An_Abort) {
    struct Case {
        const char* Name;
        std::vector<std::string> Arguments;
        int Exit_Code;
        const char* Said;
    };
    const Case cases[] = {
        {"full screen", {}, 1, "no display"},
        {"offscreen goes on without the display",
         {"--seed", "3", "--frames", "4", "--offscreen", "--size", "160x120", "--print-frame-rate"}, 0,
         "going on without it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        One_Client_Display refusing(Server.Display_Name());
        auto saver = Start(c.Arguments, {{"DISPLAY", refusing.Name()}});
        ASSERT_TRUE(saver->Wait_Exit(Short_Run_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), c.Exit_Code) << Output(*saver);
        EXPECT_NE(saver->Stderr().find(c.Said), std::string::npos) << Output(*saver);
    }
}

TEST_F(Hostile_Input, A_Window_That_Does_Not_Exist_Is_Named_As_Given) {
    // The largest handle reads back as itself, not as a negative number.
    struct Case {
        std::vector<std::string> Arguments;
        const char* Shown;
    };
    const Case cases[] = {
        {{"/p", "4294967295"}, "4294967295 (0xffffffff)"},
        {{"--root", "--window-id", "0xfffffffe"}, "4294967294 (0xfffffffe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Shown);
        auto saver = Start(c.Arguments);
        ASSERT_TRUE(saver->Wait_Exit(End_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), 2);
        EXPECT_NE(saver->Stderr().find(std::string("there is no window ") + c.Shown + " to draw into."),
                  std::string::npos)
            << saver->Stderr();
    }
}

TEST_F(Hostile_Input, A_Preview_Stopped_By_Sigterm_Leaves_The_Settings_As_They_Were) {
    const std::string stored = Pack_Section + "\ncurr_Skins_Pack=4\n" + Form_Section + "\nTrackBar_Volume / Position=7\n";
    struct Case {
        const char* Name;
        bool Has_File;
        bool Window_Id;  // XScreenSaver's settings program, else the /p switch
    };
    const Case cases[] = {
        {"/p with a settings file", true, false},
        {"--root --window-id with a settings file", true, true},
        {"/p without a settings file", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Temp_Folder home;
        Home_Override = home.Path();
        auto env = Own_Install(c.Has_File ? stored : "");
        Window host = Create_Test_Window(X, 100, 100, 320, 240, White, "e2e preview host");
        auto saver = c.Window_Id ? Start({"--root", "--window-id", Hex(host)}, env)
                                 : Start({"/p", std::to_string(host)}, env);
        ASSERT_TRUE(Wait_Drawn(host, *saver)) << Output(*saver);
        saver->Signal(SIGTERM);
        ASSERT_TRUE(saver->Wait_Exit(Sigterm_Ms)) << Output(*saver);
        EXPECT_EQ(saver->Exit_Code(), 0) << Output(*saver);
        if (c.Has_File)
            EXPECT_EQ(Read_File(Settings_File()), stored);
        else
            EXPECT_FALSE(fs::exists(Settings_File()));
        Destroy_Window(X, host);
        Home_Override.clear();
    }
}

}  // namespace
