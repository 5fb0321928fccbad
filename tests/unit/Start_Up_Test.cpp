// Start-up: the command-line table, our own switches, folders and page names,
// and the missing-files text.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/WinMainUnit.h"

#include <gtest/gtest.h>

namespace {

// All is shared state that Parse_Command_Line writes into (Run_Mode, Preview_Parent_Window), so
// each test starts from the reset values.
class Command_Line : public ::testing::Test {
 protected:
  void SetUp() override { Reset_All_Variables(); }
};

TEST_F(Command_Line, Words_Map_To_Run_Modes) {
  // Each row gives the two words as the screensaver host passes them and the mode and parent
  // handle they must give. Slash, dash, no prefix and letter case all read the same. Full screen
  // is the empty mode. A colon and digits after the letter ("/c:1234") are dropped, not taken as a
  // handle. The second word is the parent handle in decimal, 0x hexadecimal, or $ hexadecimal as
  // the component library writes it, so "$10" gives 16.
  struct Case {
    const char* Name;
    const char* Argument1;
    const char* Argument2;
    const char* Run_Mode;
    Window_Handle Parent;
  } cases[] = {
      {"no arguments: full screen", "", "", "", 0},
      {"/s: full screen", "/s", "", "", 0},
      {"/S: full screen", "/S", "", "", 0},
      {"-s: full screen", "-s", "", "", 0},
      {"s: full screen", "s", "", "", 0},
      {"x: full screen", "x", "", "", 0},
      {"/c:1234: settings, colon and digits ignored", "/c:1234", "", "c", 0},
      {"/p with a handle: preview", "/p", "1234", "p", 1234},
      {"-P: preview", "-P", "77", "p", 77},
      {"r: settings", "r", "", "c", 0},
      {"/R: settings", "/R", "", "c", 0},
      {"U and a handle: full screen from the dialog", "U", "5678", "FullScreen_from_SettingsPreview", 5678},
      {"/f: first launch", "/f", "", "First_Launch", 0},
      {"9: first launch", "9", "", "First_Launch", 0},
      {"/9: first launch", "/9", "", "First_Launch", 0},
      {"a: password", "a", "", "a", 0},
      {"/A with a handle: password", "/A", "42", "a", 42},
      {"ab: the word becomes b, full screen", "ab", "", "", 0},
      {"hexadecimal handle", "/p", "0x1a00005", "p", 0x1a00005},
      {"component-library hexadecimal handle", "/p", "$10", "p", 16},
  };
  for (const auto& c : cases) {
    // SetUp runs once for the whole table, so the reset inside the loop keeps one row's mode or
    // handle from showing up in the next row's checks.
    Reset_All_Variables();
    std::string error;
    // ASSERT stops at the first row that will not parse and prints that row's name with the
    // parser's own message.
    ASSERT_TRUE(Parse_Command_Line(c.Argument1, c.Argument2, &error)) << c.Name << ": " << error;
    EXPECT_EQ(All.Run_Mode, c.Run_Mode) << c.Name;
    EXPECT_EQ(All.Preview_Parent_Window, c.Parent) << c.Name;
  }
}

TEST_F(Command_Line, A_Handle_That_Is_Not_A_Number_Is_Refused_With_A_Clear_Message) {
  // Letters, trailing junk, a bare "0x" or "$", a lone minus and an eleven-digit value must all be
  // refused, each with the same "is not a number" wording in the message.
  for (const char* bad : {"abc", "12x", "0x", "$", "-", "99999999999"}) {
    std::string error;
    EXPECT_FALSE(Parse_Command_Line("/p", bad, &error)) << bad;
    EXPECT_NE(error.find("is not a number"), std::string::npos) << error;
  }
}

TEST(Run_Options_Parser, Reads_Our_Switches_And_Leaves_The_Rest_In_Order) {
  Run_Options o;
  std::vector<std::string> rest;
  std::string error;
  // Parse_Run_Options takes the program's own switches in both the "--name value" and
  // "--name=value" forms and hands every other word on through rest.
  ASSERT_TRUE(Parse_Run_Options({"--seed", "7", "/p", "--frames=20", "--frame-ms", "8.5", "1234", "--save-frames",
                                 "1,20", "--save-dir", "/tmp/x", "--offscreen", "--size", "320x240",
                                 "--print-frame-rate", "--press", "300:13,300:107,40:35"},
                                nullptr, o, rest, &error))
      << error;
  // "/p" and "1234" come back in their first order even though switches sat between them.
  EXPECT_EQ(rest, (std::vector<std::string>{"/p", "1234"}));
  // No switch here names determinism directly, yet with this set of switches Deterministic is
  // expected on.
  EXPECT_TRUE(o.Deterministic);
  EXPECT_EQ(o.Seed, 7u);
  EXPECT_EQ(o.Frames, 20);
  EXPECT_DOUBLE_EQ(o.Frame_Ms, 8.5);
  // "1,20" is split at commas into a set of frame numbers.
  EXPECT_EQ(o.Save_Frames, (std::set<int64_t>{1, 20}));
  EXPECT_EQ(o.Save_Folder, "/tmp/x");
  EXPECT_TRUE(o.Offscreen);
  // "320x240" is split at the x into width and height.
  EXPECT_EQ(o.Offscreen_Width, 320);
  EXPECT_EQ(o.Offscreen_Height, 240);
  EXPECT_TRUE(o.Print_Frame_Rate);
  // Each "frame:key" pair becomes an entry keyed by frame. Because this is a multimap, both
  // presses at frame 300 are kept, and the press at frame 40 sorts first.
  EXPECT_EQ(o.Presses, (std::multimap<int64_t, uint8_t>{{40, 35}, {300, 13}, {300, 107}}));
}

TEST(Run_Options_Parser, XScreenSaver_Window_Choice) {
  // Variable plays the part of XSCREENSAVER_WINDOW. -root takes the target from it, in hex or
  // decimal, and fails when it is absent or not a number. --window-id takes its number from the
  // next word or after "=", and it alone sets Window_Id, even when -root is also given.
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Variable;
    bool Ok;
    bool Window_Id;
    Window_Handle Target;
  } cases[] = {
      {"-root with a hexadecimal variable", {"-root"}, "0x2c00007", true, false, 0x2c00007},
      {"--root with a decimal variable", {"--root"}, "4194311", true, false, 4194311},
      {"-root without the variable", {"-root"}, nullptr, false, false, 0},
      {"-root with a variable that is not a number", {"-root"}, "window", false, false, 0},
      {"the settings program's preview", {"--root", "--window-id", "0x400002"}, "0x400002", true, true, 0x400002},
      {"-window-id alone", {"-window-id", "77"}, nullptr, true, true, 77},
      {"--window-id=ID", {"--window-id=0x10"}, nullptr, true, true, 16},
      {"--window-id without a number", {"--window-id"}, nullptr, false, false, 0},
  };
  for (const auto& c : cases) {
    Run_Options o;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_EQ(Parse_Run_Options(c.Arguments, c.Variable, o, rest, &error), c.Ok) << c.Name;
    // Only a non-empty message is required on failure. rest and the target are left unchecked.
    if (!c.Ok) {
      EXPECT_FALSE(error.empty()) << c.Name;
      continue;
    }
    // Every word in these rows is a switch or its value, so nothing is left over.
    EXPECT_TRUE(rest.empty()) << c.Name;
    EXPECT_EQ(o.Window_Id, c.Window_Id) << c.Name;
    EXPECT_EQ(o.Target_Window, c.Target) << c.Name;
  }
}

TEST(Run_Options_Parser, Bad_Values_Are_Refused) {
  // Each list must fail with a message. The lists hold a frame count of zero or not a number, a
  // negative or missing frame time, a bad seed, an empty item in a frame list, a size with no
  // height or a zero width, and a press with no key, at frame 0, with key 256 (past uint8_t) or
  // with a trailing comma.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{
           {"--frames", "0"}, {"--frames", "many"}, {"--frame-ms", "-1"}, {"--frame-ms"}, {"--seed", "x"},
           {"--save-frames", "1,,3"}, {"--size", "640"}, {"--size", "0x480"},
           {"--press", "300"}, {"--press", "0:13"}, {"--press", "5:256"}, {"--press", "5:13,"}}) {
    Run_Options o;
    std::vector<std::string> rest;
    std::string error;
    EXPECT_FALSE(Parse_Run_Options(bad, nullptr, o, rest, &error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(Run_Options_Parser, Help_Version_Frame_Rate_And_Unknown_Switches) {
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    bool Ok;
    bool Help;
    bool Version;
    bool Fps;
    std::vector<std::string> Rest;
  } cases[] = {
      {"--help", {"--help"}, true, true, false, false, {}},
      {"-h", {"-h"}, true, true, false, false, {}},
      {"--version", {"--version"}, true, false, true, false, {}},
      {"XScreenSaver's -fps with -root", {"-root", "-fps"}, true, false, false, true, {}},
      {"--fps", {"--fps"}, true, false, false, true, {}},
      {"the mode words stay", {"-s", "/p", "77"}, true, false, false, false, {"-s", "/p", "77"}},
      {"an unknown switch", {"--bogus-option"}, false, false, false, false, {}},
      {"an unknown switch after a mode", {"/s", "--fullscreen"}, false, false, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Run_Options o;
    std::vector<std::string> rest;
    std::string error;
    // "0x10" is passed as the window variable so that the -root rows can succeed.
    ASSERT_EQ(Parse_Run_Options(c.Arguments, "0x10", o, rest, &error), c.Ok) << error;
    if (!c.Ok) {
      // An unknown switch is refused even after a mode word, and the message must quote it.
      EXPECT_NE(error.find(c.Arguments.back()), std::string::npos) << "the message names the switch: " << error;
      continue;
    }
    EXPECT_EQ(o.Help, c.Help);
    EXPECT_EQ(o.Version, c.Version);
    // The frame rate shows from the first frame: F pressed after it.
    using Presses = std::multimap<int64_t, uint8_t>;
    // -fps and --fps are not flags of their own. They become a press of key 70 (ASCII 'F') at
    // frame 1.
    const Presses expected = c.Fps ? Presses{{1, 70}} : Presses{};
    EXPECT_EQ(o.Presses, expected);
    EXPECT_EQ(rest, c.Rest);
  }
  // Usage_Text must list --window-id.
  EXPECT_NE(Usage_Text().find("--window-id"), std::string::npos);
}

TEST(Run_Options_Parser, Runs_Into_Another_Programs_Window_Need_X11) {
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    const char* Variable;  // XSCREENSAVER_WINDOW
    bool X11;
  } cases[] = {
      {"full screen", {}, nullptr, false},
      {"/s", {"/s"}, nullptr, false},
      {"the settings", {"/c"}, nullptr, false},
      {"the first launch", {"f"}, nullptr, false},
      {"a preview", {"/p", "77"}, nullptr, true},
      {"a preview, upper case", {"-P", "77"}, nullptr, true},
      {"-root", {"-root"}, "0x10", true},
      {"--window-id", {"--window-id", "0x10"}, nullptr, true},
      {"started by XScreenSaver", {}, "0x10", true},
      {"an empty XSCREENSAVER_WINDOW", {}, "", false},
      {"a preview drawn offscreen", {"--offscreen", "/p", "77"}, nullptr, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Run_Options o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(Parse_Run_Options(c.Arguments, c.Variable, o, rest, &error)) << error;
    // X11 is needed only when drawing into someone else's window: a preview in either case, -root,
    // --window-id, or a non-empty XSCREENSAVER_WINDOW with no words at all. An empty variable
    // counts as absent, and --offscreen turns a preview back into no-X11.
    EXPECT_EQ(Run_Needs_X11(o, rest, c.Variable), c.X11);
  }
}

TEST(Folders, Install_Folder_And_Its_Sub_Folders) {
  struct Case {
    const char* Name;
    const char* From_Store;
    bool Program_Writable;
    const char* Install;
    const char* Installed_Data;
  } cases[] = {
      {"the key store's path wins", "/opt/quenloth/", true, "/opt/quenloth/", ""},
      {"a path with a doubled separator", "/opt/quenloth//", false, "/opt/quenloth/", ""},
      {"no key: the program's folder when writable", "", true, "/home/u/saver/", ""},
      {"no key, read-only program folder: the per-user folder", "", false, "/home/u/.local/share/glowsaver/",
       "/home/u/saver/"},
  };
  for (const auto& c : cases) {
    // The arguments are the stored path, the program's folder, whether that folder is writable,
    // and the per-user data root. The stored path wins and a doubled trailing separator is folded.
    // Without a stored path, the program's folder is used if writable. Otherwise the path is the
    // per-user root plus "glowsaver/", and only then is Installed_Data set, to the program's
    // folder.
    Folder_Set f = Derive_Folders(c.From_Store, "/home/u/saver/", c.Program_Writable, "/home/u/.local/share/");
    EXPECT_EQ(f.Install, c.Install) << c.Name;
    // Info, Plugins and Custom are always the install folder plus their name and a separator.
    EXPECT_EQ(f.Info, std::string(c.Install) + "Info/") << c.Name;
    EXPECT_EQ(f.Plugins, std::string(c.Install) + "Plugins/") << c.Name;
    EXPECT_EQ(f.Custom, std::string(c.Install) + "Custom/") << c.Name;
    EXPECT_EQ(f.Installed_Data, c.Installed_Data) << c.Name;
  }
}

TEST(Page_Names, Blanks_Become_Dashes_And_Letters_Lower_Case) {
  EXPECT_EQ(Make_Page_Name("Quenloth ScreenSaver"), "quenloth-screensaver");
  // Each space becomes its own dash; runs of spaces are not folded.
  EXPECT_EQ(Make_Page_Name("A  B"), "a--b");
  EXPECT_EQ(Make_Page_Name(""), "");
}

TEST(Missing_Files, The_Text_Holds_Resource_String_65230_And_The_Library_Detail) {
  std::string text = Missing_Files_Text(Missing_Library_Detail());
  // The text is compared whole, carriage returns and the \x60 backquote included, so any change in
  // wording or spacing fails here.
  EXPECT_EQ(text,
            "Running Screensaver process has STOPED!  Reason :\r"
            "Some Files, Registry data, Libraries and Directories - IS  MISSING  or CORRUPT !!!\r"
            "Please Reinstall (download) Program - this is most light way to Restore!  \r\r"
            "     Can\x60t LoadLibrary :: \"ServiceFullSet.bioTarvik\"");
}

} // namespace
