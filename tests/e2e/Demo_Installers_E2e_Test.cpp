// The demonstration catalogue server's web root that the build writes
// (Manager/demo-server/ in the install tree): served by nginx, its catalogue
// is the demonstration catalogue with each installer's digest; its
// installers, run as the manager runs them (the file with "/SILENT"), put
// their skin pack into the Plugins folder of the glowsaver install folder
// that the key store names (else glowsaver's per-user folder), and glowsaver
// then shows that pack; any other command line writes nothing and exits 2,
// and a damaged installer leaves the pack already there as it was.
#include "Curl_Fetch.h"
#include "E2e_Support.h"

#include <gtest/gtest.h>

#include "Glowsaver_Fixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using glowsaver_e2e::Changed_Share;
using glowsaver_e2e::Read_File;
using glowsaver_e2e::Resource_Library;

namespace {

// Longest wait for an installer, and for one run of the saver (loading the
// resource library under llvmpipe on a busy 2-core machine), in milliseconds.
constexpr int Installer_Ms = 20000;
constexpr int Saver_Run_Ms = 180000;
// The saver's runs: a fixed seed on the virtual clock, the frame compared
// (the tunnel has faded in by then), and its size.
constexpr const char* Saver_Seed = "5";
constexpr int Saver_Frame = 110;
constexpr int Saver_Width = 320;
constexpr int Saver_Height = 240;

const std::string Saver_Key = "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth]";
// The saver's settings: the first installed add-on pack is checked, so its
// pictures are the skins once it is there; no star-burst intro and no clock.
const std::string Use_First_Pack =
    "[Adjustment_Form_Section]\r\n"
    "CheckListBox_10Textures / This Checked Items [ 0 ] ordinal number=0\r\n"
    "CheckBox_Use_Extra_Layer / Cheked or Not=0\r\n"
    "RadioButton_DateTime / Cheked or Not=0\r\n"
    "RadioButton_None / Cheked or Not=1\r\n";

void Write_File(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

fs::path Server_Root() {
    return fs::path(Tree_Folder()) / "Manager" / "demo-server";
}

fs::path Tree_Plugins() {
    return fs::path(Tree_Folder()) / "Plugins";
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// An INI text's values by "section/key", names lower-cased, as the manager
// reads its catalogue (blanks around names, CR LF or LF lines).
std::map<std::string, std::string> Ini_Values(const std::string& text) {
    std::map<std::string, std::string> values;
    std::string section, line;
    std::istringstream lines(text);
    auto trim = [](std::string s) {
        s.erase(0, s.find_first_not_of(" \t\r"));
        s.erase(s.find_last_not_of(" \t\r") + 1);
        return s;
    };
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            section = Lower(trim(line.substr(1, line.size() - 2)));
        } else if (auto equals = line.find('='); equals != std::string::npos) {
            values.emplace(section + "/" + Lower(trim(line.substr(0, equals))), trim(line.substr(equals + 1)));
        }
    }
    return values;
}

struct Served_Entry {
    std::string Nn, Head, Installer, Sha256;
};

std::vector<Served_Entry> Served_Entries(const std::string& catalogue) {
    auto values = Ini_Values(catalogue);
    std::vector<Served_Entry> entries;
    int count = std::atoi(values["max_of_files/max_num"].c_str());
    for (int i = 1; i <= count; ++i) {
        std::string nn = (i < 10 ? "0" : "") + std::to_string(i);
        entries.push_back({nn, values["headers/head_" + nn], values["downloads/file_exe_" + nn],
                           values["downloads/sha256_" + nn]});
    }
    return entries;
}

// The lower-case hexadecimal SHA-256 digest of a file, by coreutils' sha256sum.
std::string Sha256_Of(const fs::path& path) {
    Child_Process sum("sha256sum", {path.string()}, {});
    if (!sum.Wait_Exit(Installer_Ms) || sum.Exit_Code() != 0)
        throw std::runtime_error("sha256sum " + path.string() + " failed: " + sum.Stderr());
    return sum.Stdout().substr(0, 64);
}

// Everything below `folder`: files with their bytes, links with their
// targets, folders marked; what a run that writes nothing leaves the same.
std::map<std::string, std::string> Folder_Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    if (!fs::exists(folder)) return contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink()) {
            contents[name] = "link to " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            contents[name] = "folder";
        } else {
            contents[name] = Read_File(entry.path());
        }
    }
    return contents;
}

// The environment of the installers and the saver: the home folder `home`
// with the per-user folders under it, and the key store `key_store`.
std::map<std::string, std::string> Environment(const fs::path& home, const fs::path& key_store) {
    return {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_CACHE_HOME", (home / "cache").string()},
        {"GLOWSAVER_KEY_STORE", key_store.string()},
    };
}

class Demo_Installer : public ::testing::Test {
protected:
    Temp_Folder Home_Folder;
    const fs::path Home = Home_Folder.Path();

    // An install folder of the saver's: its own Plugins/ folder holding a link
    // to the build's resource library and nothing else, and a key store
    // naming it. Returns the key store.
    fs::path Make_Install_Folder(const fs::path& install) const {
        fs::create_directories(install / "Plugins");
        fs::create_symlink(fs::path(Tree_Folder()) / Resource_Library, install / Resource_Library);
        const fs::path key_store = install.string() + "-keys.ini";
        Write_File(key_store, Saver_Key + "\nPath=" + install.string() + "\n");
        return key_store;
    }

    // Runs an installer with `args`, as the manager starts it.
    std::unique_ptr<Child_Process> Run_Installer(const fs::path& installer, const std::vector<std::string>& args,
                                                 const std::map<std::string, std::string>& env) const {
        auto setup = std::make_unique<Child_Process>(installer.string(), args, env);
        if (!setup->Wait_Exit(Installer_Ms)) throw std::runtime_error(installer.string() + " did not end");
        return setup;
    }

    // Frame Saver_Frame of a deterministic offscreen run of the saver in the
    // install folder `install` (no display: Mesa's surfaceless EGL), with the
    // settings Use_First_Pack written afresh (a run moves their pack counter on).
    Rgb_Image Saver_Picture(const fs::path& install, const fs::path& key_store, const std::string& label) const {
        Write_File(install / "Config.navigator", Use_First_Pack);
        const fs::path frames = Home / ("frames-" + label);
        fs::create_directories(frames);
        auto env = Environment(Home, key_store);
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XSCREENSAVER_WINDOW"}) env[name] = "";
        env["LIBGL_ALWAYS_SOFTWARE"] = "1";
        Child_Process saver(Tree_Folder() + "/glowsaver",
                            {"--seed", Saver_Seed, "--frame-ms", "40", "--frames", std::to_string(Saver_Frame),
                             "--offscreen", "--size", std::to_string(Saver_Width) + "x" + std::to_string(Saver_Height),
                             "--save-frames", std::to_string(Saver_Frame), "--save-dir", frames.string(), "/s"},
                            env);
        const std::string run = "the saver's run " + label;
        if (!saver.Wait_Exit(Saver_Run_Ms)) throw std::runtime_error(run + " did not end: " + saver.Stderr());
        if (saver.Exit_Code() != 0 || saver.Stderr().find("skin pack") != std::string::npos)
            throw std::runtime_error(run + " ended with exit code " + std::to_string(saver.Exit_Code()) + ": " +
                                     saver.Stderr());
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06d.png", Saver_Frame);
        Child_Process convert("convert", {(frames / name).string(), "-depth", "8", "rgb:-"}, {});
        if (!convert.Wait_Exit(Installer_Ms) || convert.Exit_Code() != 0)
            throw std::runtime_error(run + " left no readable frame: " + convert.Stderr() + saver.Stderr());
        Rgb_Image picture;
        picture.Width = Saver_Width;
        picture.Height = Saver_Height;
        const std::string rgb = convert.Stdout();
        picture.Rgb.assign(rgb.begin(), rgb.end());
        if (picture.Rgb.size() != static_cast<size_t>(Saver_Width * Saver_Height * 3))
            throw std::runtime_error(run + " saved a frame of another size");
        return picture;
    }

    // The first entry's installer, as the build wrote it.
    static fs::path First_Installer() {
        auto entries = Served_Entries(Read_File(Server_Root() / "Tarvik-screensavers-manager" / "global.xml"));
        if (entries.empty()) throw std::runtime_error("the demonstration catalogue has no entry");
        return Server_Root() / "files" / entries.front().Installer;
    }

    // The pack file an installer carries: its line "pack='NAME'".
    static std::string Pack_Of(const fs::path& installer) {
        std::istringstream lines(Read_File(installer));
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("pack='", 0) == 0 && line.size() > 7 && line.back() == '\'')
                return line.substr(6, line.size() - 7);
        }
        throw std::runtime_error(installer.string() + " names no pack");
    }
};

}  // namespace

TEST_F(Demo_Installer, Served_Catalogue_Is_The_Demonstration_One_With_Each_Installers_Digest) {
    Nginx_Server server(Server_Root().string());
    Temp_Folder downloads;
    const std::string folder = "/Tarvik-screensavers-manager/";
    Curl_Fetch catalogue = Fetch_With_Curl(server.Url() + folder + "global.xml", downloads.Path(), "global.xml");
    ASSERT_EQ(catalogue.Http_Status, 200) << catalogue.Error;

    // The demonstration catalogue, line for line, with the digest lines added.
    const fs::path demo = fs::path(Tree_Folder()) / "Manager" / "demo-catalogue";
    std::string without_digests;
    std::istringstream lines(catalogue.Body);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("sha256_", 0) != 0) without_digests += line + "\n";
    }
    EXPECT_EQ(without_digests, Read_File(demo / "global.xml"));

    const auto entries = Served_Entries(catalogue.Body);
    ASSERT_FALSE(entries.empty());
    std::vector<Nginx_Server::Request> expected{{folder + "global.xml", 200}};
    for (const Served_Entry& entry : entries) {
        SCOPED_TRACE(entry.Nn + " " + entry.Head);
        ASSERT_FALSE(entry.Installer.empty());
        Curl_Fetch installer = Fetch_With_Curl(server.Url() + "/files/" + entry.Installer, downloads.Path(), entry.Nn);
        EXPECT_EQ(installer.Http_Status, 200) << installer.Error;
        EXPECT_EQ(entry.Sha256.size(), 64u);
        EXPECT_EQ(Sha256_Of(installer.Body_File), entry.Sha256);
        EXPECT_EQ(installer.Body.rfind("#!/bin/sh\n", 0), 0u);
        expected.push_back({"/files/" + entry.Installer, 200});
        // The entry's description and screenshots are the catalogue's own.
        std::vector<std::string> files{"txt/" + entry.Head + ".txt"};
        for (int k = 1; k <= 3; ++k) files.push_back("screens/" + entry.Head + "-" + std::to_string(k) + ".jpg");
        for (const std::string& file : files) {
            Curl_Fetch fetched = Fetch_With_Curl(server.Url() + folder + file, downloads.Path(), "entry-file");
            EXPECT_EQ(fetched.Http_Status, 200) << file;
            EXPECT_EQ(fetched.Body, Read_File(demo / file)) << file;
            expected.push_back({folder + file, 200});
        }
    }
    EXPECT_TRUE(Wait_Until([&] { return server.Requests().size() >= expected.size(); }, 5000));
    EXPECT_EQ(server.Requests(), expected);
}

TEST_F(Demo_Installer, First_Installer_Puts_Its_Pack_Where_Glowsaver_Then_Shows_It) {
    const fs::path install = Home / "install";
    const fs::path key_store = Make_Install_Folder(install);
    const Rgb_Image without = Saver_Picture(install, key_store, "without-pack");
    const auto before = Folder_Contents(install / "Plugins");

    auto setup = Run_Installer(First_Installer(), {"/SILENT"}, Environment(Home, key_store));
    ASSERT_EQ(setup->Exit_Code(), 0) << setup->Stderr();

    // One file more in Plugins/, no temporary one left: one of the saver's
    // own packs, byte for byte the build's.
    auto after = Folder_Contents(install / "Plugins");
    std::vector<std::string> added;
    for (const auto& [name, bytes] : after) {
        if (!before.count(name)) added.push_back(name);
    }
    ASSERT_EQ(added.size(), 1u) << setup->Stdout();
    const std::string pack = added.front();
    EXPECT_TRUE(pack.ends_with(" 3D.dtexx")) << pack;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(install / "Plugins" / pack)));
    EXPECT_EQ(after[pack], Read_File(Tree_Plugins() / pack));
    EXPECT_EQ(setup->Stdout(), "installed " + (install / "Plugins" / pack).string() + "\n");

    // The saver shows it: its frame is that of a run given the build's pack
    // of that name by hand, and not that of the run without it.
    const Rgb_Image installed = Saver_Picture(install, key_store, "installed-pack");
    const fs::path by_hand = Home / "by-hand";
    const fs::path by_hand_keys = Make_Install_Folder(by_hand);
    fs::create_symlink(Tree_Plugins() / pack, by_hand / "Plugins" / pack);
    const Rgb_Image reference = Saver_Picture(by_hand, by_hand_keys, "pack-by-hand");
    // Tolerances: the runs are reproducible frame for frame, so the same
    // show differs nowhere; another skin changes most of the tunnel.
    EXPECT_LE(Changed_Share(installed, reference, 8), 0.001);
    EXPECT_GE(Changed_Share(installed, without, 24), 0.3);
}

TEST_F(Demo_Installer, Finds_The_Install_Folder_As_Glowsaver_Does) {
    const fs::path installer = First_Installer();
    struct Case {
        const char* Name;
        std::string Key_Store_Text;  // written to keys.ini; "" leaves no file
        std::map<std::string, std::string> Env;  // over Environment(home/keys.ini); "" unsets
        std::string Expected;  // the install folder, under the case's home
    };
    const std::string own = "OWN";  // stands for the case's home + "/own"
    const Case cases[] = {
        {"the key store names the folder", Saver_Key + "\nPath=OWN\n", {}, "own"},
        {"names in another case, blanks around them, CR LF lines",
         "[hkey_current_user\\software\\tarvik\\QUENLOTH]\r\nOther=1\r\n  path  =OWN\r\n", {}, "own"},
        {"the first of two values counts", Saver_Key + "\nPath=OWN\nPath=OWN-2\n", {}, "own"},
        {"only the manager's key", "[HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\RovoduRazoze ZIZEZIV]\nPath=OWN\n", {},
         "data/glowsaver"},
        {"an empty path", Saver_Key + "\nPath=\n", {}, "data/glowsaver"},
        {"no key store file", "", {}, "data/glowsaver"},
        {"a relative XDG data home is not used", "", {{"XDG_DATA_HOME", "data"}}, ".local/share/glowsaver"},
        {"the key store under the XDG config home", "", {{"GLOWSAVER_KEY_STORE", ""}}, "own"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Temp_Folder case_home;
        const fs::path home = case_home.Path();
        auto replace_own = [&](std::string text) {
            for (size_t at = text.find(own); at != std::string::npos; at = text.find(own, at + 1))
                text.replace(at, own.size(), (home / "own").string());
            return text;
        };
        auto env = Environment(home, home / "keys.ini");
        for (const auto& [name, value] : c.Env) env[name] = value;
        if (!c.Key_Store_Text.empty()) Write_File(home / "keys.ini", replace_own(c.Key_Store_Text));
        if (env["GLOWSAVER_KEY_STORE"].empty())
            Write_File(home / "config" / "Tarvik" / "Registry.ini", Saver_Key + "\nPath=" + (home / "own").string() + "\n");

        auto setup = Run_Installer(installer, {"/SILENT"}, env);
        EXPECT_EQ(setup->Exit_Code(), 0) << setup->Stderr();
        const fs::path plugins = home / c.Expected / "Plugins";
        auto installed = Folder_Contents(plugins);
        ASSERT_EQ(installed.size(), 1u) << setup->Stdout() << setup->Stderr();
        EXPECT_EQ(installed.begin()->second, Read_File(Tree_Plugins() / installed.begin()->first));
        EXPECT_EQ(setup->Stdout(), "installed " + (plugins / installed.begin()->first).string() + "\n");
    }
}

TEST_F(Demo_Installer, Any_Other_Command_Line_Writes_Nothing_And_Exits_2) {
    const fs::path installer = First_Installer();
    const fs::path install = Home / "install";
    const fs::path key_store = Make_Install_Folder(install);
    const auto home_before = Folder_Contents(Home);
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
    };
    const Case cases[] = {
        {"no argument", {}},
        {"another switch and a word", {"/VERYSILENT", "x"}},
        {"the switch in lower case", {"/silent"}},
        {"the switch twice", {"/SILENT", "/SILENT"}},
        {"the switch and a word", {"/SILENT", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto setup = Run_Installer(installer, c.Args, Environment(Home, key_store));
        const std::string said = setup->Stderr();
        EXPECT_EQ(setup->Exit_Code(), 2);
        EXPECT_EQ(said.rfind("usage: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(setup->Stdout(), "");
        EXPECT_EQ(Folder_Contents(Home), home_before);
    }
}

TEST_F(Demo_Installer, Damaged_Installer_Installs_Nothing_And_Keeps_The_Pack_There) {
    const std::string text = Read_File(First_Installer());
    const std::string pack = Pack_Of(First_Installer());
    const size_t payload = text.find("\n__SKIN_PACK_BASE64__\n");
    ASSERT_NE(payload, std::string::npos);
    struct Case {
        const char* Name;
        std::string Installer;
    };
    std::string changed = text;
    const size_t middle = payload + (text.size() - payload) / 2;
    changed[middle] = changed[middle] == 'A' ? 'B' : 'A';
    const Case cases[] = {
        {"cut short", text.substr(0, middle)},
        {"one character changed", changed},
        {"no pack at all", text.substr(0, payload + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Temp_Folder case_home;
        const fs::path home = case_home.Path();
        const fs::path install = home / "install";
        const fs::path key_store = Make_Install_Folder(install);
        Write_File(install / "Plugins" / pack, "the pack installed before");
        const fs::path installer = home / "setup.sh";
        Write_File(installer, c.Installer);
        fs::permissions(installer, fs::perms::owner_all);
        const auto before = Folder_Contents(install);

        auto setup = Run_Installer(installer, {"/SILENT"}, Environment(home, key_store));
        EXPECT_EQ(setup->Exit_Code(), 1);
        EXPECT_NE(setup->Stderr().find("damaged"), std::string::npos) << setup->Stderr();
        EXPECT_EQ(Folder_Contents(install), before);
    }
}
