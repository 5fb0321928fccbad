// The screen's gamma when two runs of the program cover the same CRTC (two
// monitors made from one output, one run per monitor), under an Xvfb of the
// test's own: this process is one run, a forked child the other. Each reads
// the ramp to set back from the screen when it changes the gamma, as a start
// does, so the run that changes second reads the first one's ramp. While one
// run still shows, the screen keeps a run's ramp; once both have ended, it
// has the desktop's ramp again, whichever order they changed and ended in.
#include <gtest/gtest.h>

#include "E2e_Support.h"
#include "glowsaver/scene/GL_Utilities.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Gamma.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// How long the test waits for the other run to answer, milliseconds.
constexpr int Answer_Ms = 20000;

// Another run of the program on the same display: a child process that, on
// the test's word, changes the CRTC's ramp to its own (remembering what the
// screen shows then as the ramp to set back), and later sets it back and ends.
class Other_Run {
 public:
  explicit Other_Run(const Crtc_Ramp& ramp) {
    if (pipe2(To_, O_CLOEXEC) != 0 || pipe2(From_, O_CLOEXEC) != 0) return;
    Pid_ = fork();
    if (Pid_ != 0) return;
    // The child: a run of its own, with a run folder of its own.
    char word = 0;
    while (read(To_[0], &word, 1) == 1) {
      bool done = false;
      if (word == 'c') {
        std::string why;
        done = Gamma_Change({ramp}, Gamma_Read_All().Crtcs, &why);
      } else if (word == 'e') {
        Gamma_Set_Back();
        Remove_Process_Temp_Folder();
        done = true;
      }
      const char answer = done ? 'y' : 'n';
      if (write(From_[1], &answer, 1) != 1 || word == 'e') break;
    }
    _exit(0);
  }
  ~Other_Run() {
    if (Pid_ > 0) {
      kill(Pid_, SIGKILL);
      waitpid(Pid_, nullptr, 0);
    }
    for (int fd : {To_[0], To_[1], From_[0], From_[1]})
      if (fd >= 0) close(fd);
  }
  Other_Run(const Other_Run&) = delete;
  Other_Run& operator=(const Other_Run&) = delete;

  bool Change() { return Ask('c'); }
  // Sets back and waits until the process has ended.
  bool End() {
    if (!Ask('e')) return false;
    int status = 0;
    const bool ended = waitpid(Pid_, &status, 0) == Pid_;
    Pid_ = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  bool Ask(char word) {
    if (Pid_ <= 0 || write(To_[1], &word, 1) != 1) return false;
    pollfd answer_ready{From_[0], POLLIN, 0};
    char answer = 0;
    return poll(&answer_ready, 1, Answer_Ms) == 1 && read(From_[0], &answer, 1) == 1 && answer == 'y';
  }
  int To_[2] = {-1, -1}, From_[2] = {-1, -1};
  pid_t Pid_ = -1;
};

class Gamma_Shared_Crtc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { Server = std::make_unique<Xvfb_Server>(320, 240); }
  static void TearDownTestSuite() { Server.reset(); }
  void SetUp() override {
    if (const char* d = std::getenv("DISPLAY")) Saved_Display = d;
    setenv("DISPLAY", Server->Display_Name().c_str(), 1);
    setenv("XDG_CACHE_HOME", Cache.Path().c_str(), 1);
    const Gamma_Ramps all = Gamma_Read_All();
    ASSERT_EQ(all.Crtcs.size(), 1u) << "Xvfb has one CRTC with gamma";
    Crtc = all.Crtcs.front().Crtc;
    Size = all.Crtcs.front().Red.size();
  }
  void TearDown() override {
    Remove_Process_Temp_Folder();
    unsetenv("XDG_CACHE_HOME");
    if (Saved_Display.empty())
      unsetenv("DISPLAY");
    else
      setenv("DISPLAY", Saved_Display.c_str(), 1);
  }

  Crtc_Ramp Ramp_Of(double g) const {
    const std::vector<uint16_t> table = Gamma_Ramp_Table(g, Size);
    return {Crtc, table, table, table};
  }
  // Xvfb's ramp is garbage until somebody sets one: the test sets the desktop's.
  void Set_Screen_Ramp(const Crtc_Ramp& r) const {
    xcb_connection_t* c = xcb_connect(Server->Display_Name().c_str(), nullptr);
    xcb_randr_set_crtc_gamma(c, r.Crtc, static_cast<uint16_t>(r.Red.size()), r.Red.data(), r.Green.data(),
                             r.Blue.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
  }
  static std::vector<uint16_t> Screen_Ramp() {
    const Gamma_Ramps all = Gamma_Read_All();
    return all.Crtcs.empty() ? std::vector<uint16_t>{} : all.Crtcs.front().Red;
  }

  static inline std::unique_ptr<Xvfb_Server> Server;
  Temp_Folder Cache;
  std::string Saved_Display;
  uint32_t Crtc = 0;
  size_t Size = 0;
};

TEST_F(Gamma_Shared_Crtc, The_Last_Run_To_End_Sets_The_Desktops_Ramp_Back_Whatever_The_Order) {
  const Crtc_Ramp desktop = Ramp_Of(1.3), this_run = Ramp_Of(0.5), other_run = Ramp_Of(1.8);
  struct Case {
    const char* Name;
    bool This_Changes_First, This_Ends_First;
  };
  for (const Case& c : {Case{"this run changes first and ends first", true, true},
                        Case{"this run changes first and ends last", true, false},
                        Case{"the other run changes first, this run ends first", false, true},
                        Case{"the other run changes first, this run ends last", false, false}}) {
    SCOPED_TRACE(c.Name);
    Set_Screen_Ramp(desktop);
    ASSERT_EQ(Screen_Ramp(), desktop.Red) << "the server does not keep a ramp it was given";
    Remove_Process_Temp_Folder();  // the child's run folder is then its own
    Other_Run other(other_run);
    std::string why;
    auto change_this = [&] { return Gamma_Change({this_run}, Gamma_Read_All().Crtcs, &why); };
    if (c.This_Changes_First) {
      ASSERT_TRUE(change_this()) << why;
      ASSERT_TRUE(other.Change());
      EXPECT_EQ(Screen_Ramp(), other_run.Red);
    } else {
      ASSERT_TRUE(other.Change());
      ASSERT_TRUE(change_this()) << why;
      EXPECT_EQ(Screen_Ramp(), this_run.Red);
    }

    if (c.This_Ends_First) {
      Gamma_Set_Back();
      EXPECT_FALSE(std::filesystem::exists(Process_Temp_Folder() + Gamma_File_Name));
    } else {
      ASSERT_TRUE(other.End());
    }
    const std::vector<uint16_t> while_one_shows = Screen_Ramp();
    EXPECT_TRUE(while_one_shows == this_run.Red || while_one_shows == other_run.Red)
        << "the run that still shows lost its ramp";

    if (c.This_Ends_First)
      ASSERT_TRUE(other.End());
    else
      Gamma_Set_Back();
    EXPECT_EQ(Screen_Ramp(), desktop.Red) << "the desktop's ramp is not back after both runs ended";
  }
}

}  // namespace
