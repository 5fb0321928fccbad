// The utilities' logic without a screen: the gamma ramp tables, the file a
// run keeps while it has changed the screen's gamma (and what the next start
// does with the files of runs that were killed), the machine's probes, the
// screen metrics, the toggles.
#include "glowsaver/host/ALL_Variables.h"
#include "glowsaver/host/Keys_Unit.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Gamma.h"
#include "platform/Platform_System_Info.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// At gamma 1 entry i of a 256-entry table is exactly 256 times i, so the top entry is 65280 and
// not 65535. The loop then checks that gamma 0.3 raises and 1.95 lowers every entry above 0, and
// that the bright curve never falls.
TEST(Gamma_Ramp_Table, Linear_At_1_Brighter_Below_1_Darker_Above_For_Every_Size) {
  const std::vector<uint16_t> linear = Gamma_Ramp_Table(1.0, 256);
  for (size_t i = 0; i < 256; ++i) ASSERT_EQ(linear[i], 256 * i) << i;

  const std::vector<uint16_t> bright = Gamma_Ramp_Table(0.3, 256);
  const std::vector<uint16_t> dark = Gamma_Ramp_Table(1.95, 256);
  EXPECT_EQ(bright[0], 0);
  EXPECT_EQ(dark[0], 0);
  for (size_t i = 1; i < 256; ++i) {
    EXPECT_GT(bright[i], linear[i]) << i;
    EXPECT_LT(dark[i], linear[i]) << i;
    EXPECT_GE(bright[i], bright[i - 1]) << i;
  }
  // (1/256)^0.3 x 65536 = 12416.75..., (255/256)^0.3 x 65536 = 65459.09...
  EXPECT_EQ(bright[1], 12416);
  EXPECT_EQ(bright[255], 65459);

  // A monitor with a larger ramp gets the same curve at its own resolution.
  for (double g : {0.3, 1.0, 1.95}) {
    // Entry 4i of a 1024-entry table sits at the same fraction of the range as entry i of a
    // 256-entry one (i/256 equals 4i/1024), so both must hold the same value.
    const std::vector<uint16_t> small = Gamma_Ramp_Table(g, 256);
    const std::vector<uint16_t> large = Gamma_Ramp_Table(g, 1024);
    ASSERT_EQ(large.size(), 1024u);
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(large[4 * i], small[i]) << "g " << g << " entry " << i;
  }
}

// A display name no server answers to: the tests below must never change the
// ramps of a real screen (a developer's desktop runs on :0).
constexpr const char* No_Server = ":7777";

// Two CRTCs with different ramp sizes (256 and 1024) and a different curve on each channel, so a
// round trip must keep each size and each channel apart. The display is the one no server answers
// to.
Gamma_Ramps Two_Monitors() {
  Gamma_Ramps ramps;
  ramps.Display = No_Server;
  Crtc_Ramp first{59, Gamma_Ramp_Table(1.0, 256), Gamma_Ramp_Table(0.8, 256), Gamma_Ramp_Table(1.2, 256)};
  Crtc_Ramp second{63, Gamma_Ramp_Table(1.0, 1024), Gamma_Ramp_Table(1.0, 1024), Gamma_Ramp_Table(0.5, 1024)};
  ramps.Crtcs = {first, second};
  return ramps;
}

// Writing the text and parsing it back must give an equal set of ramps; on failure `why` holds the
// parser's reason.
TEST(Gamma_File, Keeps_Every_Ramp_Of_Every_Monitor) {
  const Gamma_Ramps ramps = Two_Monitors();
  std::string why;
  auto back = Gamma_File_Parse(Gamma_File_Text(ramps), &why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(*back, ramps);
}

TEST(Gamma_File, Refuses_Anything_But_A_Whole_File) {
  const std::string good = Gamma_File_Text(Two_Monitors());
  // `from` must occur in `good`, or find gives npos and replace throws out_of_range; each case
  // below names a piece of the first CRTC's header and its first values.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    const char* Name;
    std::string Text;
  };
  // The cases take the file to end with "end\n", as the last case's text does, so cutting four
  // characters drops the whole end line and cutting one drops only its line feed.
  const std::vector<Case> cases = {
      {"empty", ""},
      {"another file", "[Adjustment_Form_Section]\n"},
      {"cut before its end line", good.substr(0, good.size() - 4)},
      {"cut inside a table", good.substr(0, good.size() / 2)},
      {"no line feed after the end line", good.substr(0, good.size() - 1)},
      {"text after the end line", good + "crtc 1 1\n"},
      {"a value above 16 bits", replace("crtc 59 256\n0 256", "crtc 59 256\n0 65536")},
      {"a negative value", replace("crtc 59 256\n0 256", "crtc 59 256\n0 -256")},
      {"a word among the values", replace("crtc 59 256\n0 256", "crtc 59 256\n0 x256")},
      {"one value too few", replace("crtc 59 256\n0 256 ", "crtc 59 256\n0 ")},
      {"one value too many", replace("crtc 59 256\n0 256", "crtc 59 256\n0 0 256")},
      {"a ramp of size 0", replace("crtc 59 256", "crtc 59 0")},
      {"a ramp larger than any monitor's", replace("crtc 59 256", "crtc 59 70000")},
      {"a CRTC without its size", replace("crtc 59 256", "crtc 59")},
      {"a missing colour table", "gamma ramps 1\ndisplay :0\ncrtc 1 1\n5\n5\nend\n"},
  };
  // Every case must be refused, and each refusal must leave a non-empty reason.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(Gamma_File_Parse(c.Text, &why)) << c.Name;
    EXPECT_FALSE(why.empty()) << c.Name;
  }
}

// A folder of its own as the user's cache folder, no display: what a start
// finds of the runs before it.
class Ended_Runs : public ::testing::Test {
 protected:
  // mkdtemp replaces the six X's with a unique name. With XDG_CACHE_HOME pointing into that
  // folder, the tests look for run folders under Folder/glowsaver/.
  void SetUp() override {
    char pattern[] = "/tmp/gl_utilities_test.XXXXXX";
    Folder = mkdtemp(pattern);
    Runs = Folder + "/glowsaver/";
    // DISPLAY is saved before it is overwritten so TearDown can put back the caller's value.
    if (const char* d = std::getenv("DISPLAY")) Saved_Display = d;
    setenv("XDG_CACHE_HOME", Folder.c_str(), 1);
    setenv("DISPLAY", No_Server, 1); // a display name, but no server: nothing is set
    // No_Server + 1 skips the colon, giving the socket path /tmp/.X11-unix/X7777; if that socket
    // exists a server might answer, so the test is skipped.
    if (fs::exists(std::string("/tmp/.X11-unix/X") + (No_Server + 1)))
      GTEST_SKIP() << "a server listens on " << No_Server;
  }
  // An empty saved value means DISPLAY was unset at the start, so it is unset again rather than
  // set to an empty string.
  void TearDown() override {
    unsetenv("XDG_CACHE_HOME");
    if (Saved_Display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", Saved_Display.c_str(), 1);
    fs::remove_all(Folder);
  }
  // A pid no process has now: a child that has ended and been reaped.
  static pid_t Gone_Pid() {
    // The child exits at once and waitpid reaps it, so the returned pid belongs to no process
    // until the system hands it out again.
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    return pid;
  }
  // Each run folder holds a frame.tmp so it is never empty, and a gamma file only when text is
  // given; the trailing slash lets callers append Gamma_File_Name directly.
  std::string Run_Folder(pid_t pid, const std::string& gamma_file = "") {
    std::string folder = Runs + "run-" + std::to_string(pid) + "/";
    fs::create_directories(folder);
    std::ofstream(folder + "frame.tmp") << "x";
    if (!gamma_file.empty()) std::ofstream(folder + Gamma_File_Name) << gamma_file;
    return folder;
  }
  std::string Folder, Runs, Saved_Display;
};

// getppid names the process that started the test, which is still running; "run-abc" has no pid
// and "other" lacks the prefix, so only the reaped child's folder is listed, and only that folder
// is removed.
TEST_F(Ended_Runs, Only_Folders_Of_Gone_Processes_Are_Taken_And_Removed) {
  const std::string gone = Run_Folder(Gone_Pid());
  const std::string alive = Run_Folder(getppid());
  fs::create_directories(Runs + "run-abc");
  fs::create_directories(Runs + "other");
  EXPECT_EQ(Ended_Run_Folders(), std::vector<std::string>{gone});

  Gamma_Set_Back_Left_By_Ended_Runs();
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(Runs + "run-abc"));
  EXPECT_TRUE(fs::exists(Runs + "other"));
}

// The file for ":7" names another display and the one for No_Server names a display with no
// server, so neither can be set now and both stay; the damaged file stops after "crtc 59" and
// fails to parse, so its folder goes.
TEST_F(Ended_Runs, Ramps_Left_For_Another_Display_Or_An_Unreachable_One_Wait_For_A_Start_That_Can_Set_Them) {
  Gamma_Ramps other = Two_Monitors();
  other.Display = ":7";
  Gamma_Ramps here = Two_Monitors(); // for the display of this start, which has no server
  const std::string for_other = Run_Folder(Gone_Pid(), Gamma_File_Text(other));
  const std::string for_here = Run_Folder(Gone_Pid(), Gamma_File_Text(here));
  const std::string damaged = Run_Folder(Gone_Pid(), std::string("gamma ramps 1\ndisplay ") + No_Server + "\ncrtc 59");
  Gamma_Set_Back_Left_By_Ended_Runs();
  EXPECT_TRUE(fs::exists(for_other + Gamma_File_Name));
  EXPECT_TRUE(fs::exists(for_here + Gamma_File_Name));
  EXPECT_FALSE(fs::exists(damaged)) << "a damaged file cannot be used and is not kept";
}

// With no server, the change fails with a reason and leaves no gamma file in the process's temp
// folder; both set-back calls must then return without anything to restore.
TEST_F(Ended_Runs, Without_Gamma_On_The_Display_A_Change_Writes_Nothing_And_Says_Why) {
  std::string why;
  const Gamma_Ramps ramps = Two_Monitors();
  EXPECT_FALSE(Gamma_Change(ramps.Crtcs, ramps.Crtcs, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(fs::exists(Process_Temp_Folder() + Gamma_File_Name));
  Gamma_Set_Back(); // nothing to set back
  Gamma_Emergency_Set_Back();
  Remove_Process_Temp_Folder();
}

// Bytes are divided by a million and the fraction dropped: 67108864 gives 67, 999999 gives 0, and
// 8 GiB (8589934592) gives 8589.
TEST(Probes, Video_Memory_Counts_Whole_Millions_Of_Bytes) {
  EXPECT_EQ(Video_Memory_MB_Of(67108864), 67.0f);
  EXPECT_EQ(Video_Memory_MB_Of(999999), 0.0f);
  EXPECT_EQ(Video_Memory_MB_Of(8ull * 1024 * 1024 * 1024), 8589.0f);
}

// The first "cpu MHz" line wins (1000, not 3000); text without such a line, a value that is not a
// number, or empty text gives 0.
TEST(Probes, Processor_Clock_From_Cpuinfo_Text) {
  struct Case {
    const char* Text;
    double Mhz;
  };
  for (const Case& c : {Case{"processor\t: 0\ncpu MHz\t\t: 2894.562\ncache size\t: 512 KB\n", 2894.562},
                        Case{"cpu MHz : 1000\ncpu MHz : 3000\n", 1000}, Case{"processor : 0\nBogoMIPS : 50.00\n", 0},
                        Case{"cpu MHz : fast\n", 0}, Case{"", 0}})
    EXPECT_DOUBLE_EQ(Cpu_MHz_From_Cpuinfo(c.Text), c.Mhz) << c.Text;
}

// Reads the real machine, so only loose bounds are checked.
TEST(Probes, The_Machine_Answers_With_Plausible_Figures) {
  const double mhz = CPU_Speed_MHz();
  EXPECT_GT(mhz, 100.0);
  EXPECT_LT(mhz, 20000.0);
  const Memory_Figures memory = Read_Memory_Figures();
  EXPECT_GT(memory.Total_Bytes, 64ull * 1024 * 1024);
  EXPECT_LE(memory.Load_Percent, 100u);
}

// All is reset first so the values come only from the display given here. 24 bits give 3 bytes per
// pixel; 1366/2 is 683 and 767/2 rounds up to 383. Desktop_Use(nullptr) drops the Null_Display
// again at the end.
TEST(Probes, Screen_Metrics_Give_Depth_Bytes_And_The_Launch_Forms_Halves) {
  Reset_All_Variables();
  auto display = std::make_unique<Null_Display>();
  display->Screen_Width = 1366;
  display->Screen_Height = 767;
  display->Screen_Bpp = 24;
  Desktop_Use(std::move(display));
  EXPECT_TRUE(Read_Screen_Metrics());
  EXPECT_EQ(All.Desktop_Width, 1366);
  EXPECT_EQ(All.Desktop_Height, 767);
  EXPECT_EQ(All.Desktop_Bpp, 24);
  EXPECT_EQ(All.Desktop_Bytes_Per_Pixel, 3);
  EXPECT_EQ(All.Half_Screen_Width, 683);
  EXPECT_EQ(All.Half_Work_Height, 383);
  Desktop_Use(nullptr);
}

// Flip_Toggle returns the flag's new value, so two calls bring it back to False32.
TEST(Toggles, Called_Twice_Return_True_Then_False_And_Leave_The_Flag_Off) {
  bool32 flag = False32;
  EXPECT_TRUE(Flip_Toggle(flag));
  EXPECT_FALSE(Flip_Toggle(flag));
  EXPECT_EQ(flag, False32);
}

// -1 and 2 separate the two readings: both count as true for Int_To_Bool but not for
// Bool_From_One.
TEST(Flags, A_Stored_Integer_Read_As_Any_Non_Zero_Or_As_Exactly_One) {
  for (int64_t n : {-1, 0, 1, 2}) {
    EXPECT_EQ(Int_To_Bool(n), n != 0) << n;
    EXPECT_EQ(Bool_From_One(n), n == 1) << n;
  }
}

} // namespace
