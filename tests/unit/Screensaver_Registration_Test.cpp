// Glowsaver's entry in XScreenSaver's list of display modes: added once to
// every kind of ~/.xscreensaver (the settings program's layout, the
// app-defaults' layout, hand-written lines, CR LF, no list, no file) keeping
// every other byte, found again enabled or disabled under any prefix, taken
// out so that the original bytes come back; and the user's file replaced
// atomically, its mode kept, left as it was when anything fails.
#include "platform/Screensaver_Registration.h"

#include "Unit_Test_Support.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Absolute path, which Screensaver_Entry_Text accepts; a relative one is refused.
const std::string Program = "/usr/bin/glowsaver";
// Our entry's line as adding writes it (without its line end).
const std::string Ours_Line = "\t\t\t\t\"Glowsaver\"  /usr/bin/glowsaver --root\t    \\n";
// The parsed form of Ours_Line: enabled, no visual, pretty name Glowsaver. Plus_Ours appends it to
// build the expected list.
const Screensaver_Hack Ours{true, "", "Glowsaver", "/usr/bin/glowsaver --root"};

// A small app-defaults file in the layout of XScreenSaver's own.
const std::string App_Defaults =
    "! XScreenSaver's defaults\n"
    "*timeout:\t\t0:10:00\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\n"
    "\n"
    "*hacks.qix.name: Qix\n";

// The list adding makes for a user without one.
const std::string Made_List = std::string(Screensaver_Marker_Line) + "\n" +
                              "programs:\t\t\t\t\t\t\t\t      \\\n"
                              "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
                              "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
                              "-\t\t\t\tnoseguy --root\t\t\t\t    \\n\\\n"
                              "\t\t\t\tqix --root\t\t\t\t    \\n\\\n" +
                              Ours_Line + "\n";

// A list as XScreenSaver's settings program writes it, with enabled and
// disabled entries, a visual, pretty names, and lines before and after.
const std::string Settings_Head =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "-\t\t\t\t\"Nose Guy\"  noseguy --root\t\t\t    \\n\\\n"
    "  GL: \t\t\t\t\"Pipes\"  pipes --root\t\t\t    \\n\\\n"
    "\t\t\t\tqix --root\t\t\t\t    \\n\\\n";
// The tail starts with blank lines. Adding must put our line between the head's last continued
// entry and these lines.
const std::string Settings_Tail =
    "\n"
    "\n"
    "pointerHysteresis:  10\n"
    "! a comment after the list\n";

// True when `after` is `before` with one run of bytes inserted.
bool Inserted_Only(const std::string& before, const std::string& after) {
  // Returns false unless `after` is strictly longer. It then skips the common prefix and checks
  // that the rest of `before` ends `after`. Example: "ab" and "aXb" share a prefix of 1, and the
  // last 1 byte of each is "b", so the result is true.
  if (after.size() <= before.size()) return false;
  size_t prefix = 0;
  while (prefix < before.size() && before[prefix] == after[prefix]) ++prefix;
  return after.compare(after.size() - (before.size() - prefix), std::string::npos, before, prefix) == 0;
}

// Our entry is expected last in the list that XScreenSaver reads after adding.
std::vector<Screensaver_Hack> Plus_Ours(std::vector<Screensaver_Hack> list) {
  list.push_back(Ours);
  return list;
}

// A space is handled by quoting the path for sh. A single quote inside it becomes '\''. A relative
// path or a line feed gives no entry, only a reason.
TEST(Screensaver_Registration, Entry_Text_Quotes_The_Path_For_Sh_And_Refuses_What_Cannot_Be_One) {
  struct Case {
    const char* Name;
    std::string Program;
    std::optional<std::string> Entry;
  };
  const Case cases[] = {
      {"plain path", "/usr/bin/glowsaver", "\"Glowsaver\"  /usr/bin/glowsaver --root"},
      {"a space", "/opt/glow saver/glowsaver", "\"Glowsaver\"  '/opt/glow saver/glowsaver' --root"},
      {"a single quote", "/home/o'brien/glowsaver", "\"Glowsaver\"  '/home/o'\\''brien/glowsaver' --root"},
      {"relative", "build/glowsaver", std::nullopt},
      {"a line feed", "/tmp/a\nb/glowsaver", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string why;
    EXPECT_EQ(Screensaver_Entry_Text(c.Program, &why), c.Entry);
    // A reason is given exactly when no entry text is.
    EXPECT_EQ(why.empty(), c.Entry.has_value()) << why;
  }
}

TEST(Screensaver_Registration, Reads_Lists_As_XScreenSaver_Does) {
  const std::vector<Screensaver_Hack> defaults = {
      {true, "", "", "maze --root"},
      {false, "GL", "", "superquadrics --root"},
      {false, "", "", "noseguy --root"},
      {true, "", "", "qix --root"},
  };
  // "- " marks a disabled entry and "GL:" a visual, both in the app-defaults layout.
  EXPECT_EQ(Screensaver_App_Defaults_List(App_Defaults), defaults);
  EXPECT_EQ(Screensaver_Effective_List("", App_Defaults), defaults);
  // Without a programs key and without app-defaults, the list is empty.
  EXPECT_EQ(Screensaver_Effective_List("lock: True\n", std::nullopt), std::vector<Screensaver_Hack>{});
  const std::vector<Screensaver_Hack> settings = {
      {true, "", "", "maze --root"},
      {false, "GL", "", "superquadrics --root"},
      {false, "", "Nose Guy", "noseguy --root"},
      {true, "GL", "Pipes", "pipes --root"},
      {true, "", "", "qix --root"},
  };
  EXPECT_EQ(Screensaver_Effective_List(Settings_Head + Settings_Tail, App_Defaults), settings);
  // The key ignores case and leading blanks; a blank list is no list.
  EXPECT_EQ(Screensaver_Effective_List("  PROGRAMS: qix --root\n", std::nullopt),
            (std::vector<Screensaver_Hack>{{true, "", "", "qix --root"}}));
  // A programs value of only separators and blanks falls back to the app-defaults list.
  EXPECT_EQ(Screensaver_Effective_List("programs: \\n  \\n\n", App_Defaults), defaults);
}

TEST(Screensaver_Registration, Adds_Once_Keeping_Every_Other_Byte_And_Removal_Restores_Them) {
  struct Case {
    const char* Name;
    std::string Text;
    std::optional<std::string> Added;  // the exact result, where the case pins it
    bool With_App_Defaults = true;
  };
  // Where Added is nullopt, only the general properties below are checked. A backslash before CR
  // LF does not continue the line, so that file has no list and a new one is made after its first
  // line.
  const Case cases[] = {
      {"no file", "", Made_List},
      {"no file and no app-defaults", "",
       std::string(Screensaver_Marker_Line) + "\n" + "programs:\t\t\t\t\t\t\t\t      \\\n" + Ours_Line + "\n", false},
      {"settings without a list", "# XScreenSaver Preferences File\ntimeout:\t0:10:00\n",
       Made_List + "# XScreenSaver Preferences File\ntimeout:\t0:10:00\n"},
      {"the settings program's list", Settings_Head + Settings_Tail,
       Settings_Head + Ours_Line + "\\\n" + Settings_Tail},
      {"the app-defaults layout, the last line not joined",
       "programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n\t\t\t\tqix --root\t\\n\ntimeout: 0:05:00\n",
       "programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n\t\t\t\tqix --root\t\\n\\\n" + Ours_Line + "\ntimeout: 0:05:00\n"},
      {"one line without a final separator", "programs: maze --root\\n qix --root\nlock: False\n",
       "programs: maze --root\\n qix --root\\n\\\n\t\t\t\t\"Glowsaver\"  /usr/bin/glowsaver --root\nlock: False\n"},
      {"CR LF line ends, one line", "timeout: 0:10:00\r\nprograms: maze --root\\n qix --root\r\nlock: False\r\n",
       "timeout: 0:10:00\r\nprograms: maze --root\\n qix --root\\n\\\n\t\t\t\t\"Glowsaver\"  /usr/bin/glowsaver "
       "--root\r\nlock: False\r\n"},
      {"CR LF line ends XScreenSaver does not join: no list", "programs:\t\\\r\n\t\t\t\tmaze --root\t\\n\\\r\n\r\n",
       "programs:\t\\\r\n" + Made_List + "\t\t\t\tmaze --root\t\\n\\\r\n\r\n"},
      {"lone CR line ends", "programs: maze --root\rlock: False\r", std::nullopt},
      {"no final LF", "lock: False\nprograms: maze --root",
       "lock: False\nprograms: maze --root\\n\\\n\t\t\t\t\"Glowsaver\"  /usr/bin/glowsaver --root"},
      {"a blank list", "programs:\nlock: False\n", "programs:\n" + Made_List + "lock: False\n"},
      {"a blank list at the end without a final LF",
       "lock: False\nprograms:", "lock: False\nprograms:\n" + Made_List.substr(0, Made_List.size() - 1)},
      {"two lists: the last one counts", "programs: qix --root\nprograms: maze --root\\n\n",
       "programs: qix --root\nprograms: maze --root\\n\\\n" + Ours_Line + "\n"},
      {"ours only in a list that does not count", "programs: glowsaver --root\nprograms: maze --root\n", std::nullopt},
      {"similar commands are not ours", "programs: /usr/bin/glowsaver-old --root\\n sh -c glowsaver\\n\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::optional<std::string_view> defaults =
        c.With_App_Defaults ? std::optional<std::string_view>(App_Defaults) : std::nullopt;
    // Each case checks that adding changes the text, is one insertion, appends exactly our entry
    // to the effective list, is idempotent, and that removal gives back the original bytes.
    const auto added = Screensaver_Add_Entry(c.Text, defaults, Program);
    ASSERT_TRUE(added.Ok) << added.Error;
    ASSERT_TRUE(added.Changed);
    if (c.Added) {
      EXPECT_EQ(added.Text, *c.Added);
    }
    // Every other byte must survive, whatever the layout.
    EXPECT_TRUE(Inserted_Only(c.Text, added.Text));
    EXPECT_EQ(Screensaver_Effective_List(added.Text, defaults),
              Plus_Ours(Screensaver_Effective_List(c.Text, defaults)));

    const auto again = Screensaver_Add_Entry(added.Text, defaults, Program);
    EXPECT_TRUE(again.Ok && !again.Changed) << "a second add changed the text";

    const auto removed = Screensaver_Remove_Entry(added.Text, defaults, Program);
    ASSERT_TRUE(removed.Ok) << removed.Error;
    // Removal must restore the text byte for byte, including a trailing separator or line end the
    // add introduced.
    EXPECT_EQ(removed.Text, c.Text);
    const auto nothing = Screensaver_Remove_Entry(c.Text, defaults, Program);
    EXPECT_TRUE(nothing.Ok && !nothing.Changed) << "removing from a text without our entry changed it";
  }
}

TEST(Screensaver_Registration, Entry_Already_There_Changes_Nothing_And_Comes_Out_With_One_Separator) {
  struct Case {
    const char* Name;
    std::string Text;
    std::string Removed;
  };
  // Any entry that runs our program counts as ours: disabled, with a visual, another pretty name,
  // extra options, the bare name, or the path in quotes. Removing all of them leaves one separator
  // between the entries that remain.
  const Case cases[] = {
      {"enabled, between two others, the settings program's layout",
       "programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n" + Ours_Line + "\\\n\t\t\t\tqix --root\t\\n\\\n\n",
       "programs:\t\\\n\t\t\t\tmaze --root\t\\n\\\n\t\t\t\tqix --root\t\\n\\\n\n"},
      {"disabled, a visual, another name, options, first",
       "programs: -  GL: \"Glow\"  " + Program + " --root --seed 3\\n maze --root\n", "programs: maze --root\n"},
      {"the bare program name, last, no final separator", "programs: maze --root\\n glowsaver --root\n",
       "programs: maze --root\n"},
      {"the path in quotes, the only entry", "programs: '/usr/bin/glowsaver' --root\n", "programs:\n"},
      {"two entries of ours", "programs: glowsaver --root\\n maze --root\\n -/usr/bin/glowsaver\n",
       "programs: maze --root\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto added = Screensaver_Add_Entry(c.Text, App_Defaults, Program);
    EXPECT_TRUE(added.Ok && !added.Changed) << added.Error;
    const auto removed = Screensaver_Remove_Entry(c.Text, App_Defaults, Program);
    ASSERT_TRUE(removed.Ok) << removed.Error;
    EXPECT_EQ(removed.Text, c.Removed);
  }
  // In the system's list, with no list of the user's own: nothing to add,
  // and nothing of ours in the user's file to take out.
  const std::string system_has_ours = App_Defaults + "*programs: glowsaver --root\n";
  EXPECT_FALSE(Screensaver_Add_Entry("", system_has_ours, Program).Changed);
  EXPECT_FALSE(Screensaver_Remove_Entry("", system_has_ours, Program).Changed);
}

TEST(Screensaver_Registration, Refuses_A_NUL_Byte_A_Relative_Program_And_Endless_Entries_Of_Ours) {
  // The explicit length keeps the NUL bytes that the C-string constructor would stop at.
  const std::string with_nul("programs: maze --root\n\0\n", 25);
  for (const auto& edit : {Screensaver_Add_Entry(with_nul, App_Defaults, Program),
                           Screensaver_Remove_Entry(with_nul, App_Defaults, Program)}) {
    EXPECT_FALSE(edit.Ok);
    EXPECT_EQ(edit.Error, "the file holds a NUL byte");
    // On refusal the text is handed back unchanged.
    EXPECT_EQ(edit.Text, with_nul);
  }
  // A relative program is refused for adding, as with the entry text.
  EXPECT_FALSE(Screensaver_Add_Entry("", App_Defaults, "glowsaver").Ok);
  // A list no one writes by hand is not read again and again for each entry.
  std::string many = "programs: maze --root";
  // 17 entries of ours is one past the limit of 16 named in the error.
  for (int i = 0; i < 17; ++i) many += "\\n glowsaver --root";
  const auto removed = Screensaver_Remove_Entry(many + "\n", App_Defaults, Program);
  EXPECT_FALSE(removed.Ok);
  EXPECT_EQ(removed.Error, "more than 16 entries of Glowsaver");
}

// ---- The user's file.

// Runs `operation` in a child process, as the unprivileged user 65534 when
// this process is root (root may write anywhere, and a test of a refused
// write must be refused), as ourselves otherwise. A child that has not
// ended within Operation_Ms is killed and the result says so: a registration
// that blocks (a FIFO opened for reading) fails the case instead of hanging
// the test.
constexpr int Operation_Ms = 20000;

// The result crosses the pipe as "status reason", because the child's memory is not shared with
// the parent.
Screensaver_Registration_Result Unprivileged(const std::function<Screensaver_Registration_Result()>& operation) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {Screensaver_Registration_Status::Failed, "test: no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    // Groups are dropped first, then the gid, then the uid; once the uid is given up, the group
    // calls are no longer permitted. Exit code 2 marks this failure.
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0))
      _exit(2);
    const auto result = operation();
    const std::string message = std::to_string(static_cast<int>(result.Status)) + " " + result.Reason;
    if (write(pipe_ends[1], message.data(), message.size()) < 0) _exit(3);
    // _exit skips atexit handlers and gtest's teardown, which belong to the parent.
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string message;
  char buffer[512];
  bool ended = false;
  for (;;) {
    pollfd ready{pipe_ends[0], POLLIN, 0};
    // poll waits up to Operation_Ms for each chunk. A read of 0 means the child closed its end,
    // which counts as ended.
    const int n = poll(&ready, 1, Operation_Ms);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // no end within the bound
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ended = true;
      break;
    }
    message.append(buffer, static_cast<size_t>(got));
  }
  close(pipe_ends[0]);
  // A child that did not end is killed, then reaped either way, so no zombie remains.
  if (!ended) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!ended) return {Screensaver_Registration_Status::Failed, "test: the operation did not end"};
  // Exit codes 2 and 3, a crash, or an empty message all become a test failure, never a parsed
  // status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || message.empty())
    return {Screensaver_Registration_Status::Failed, "test: the unprivileged child failed"};
  const size_t space = message.find(' ');
  // The number before the first space is the status; everything after it is the reason, which may
  // be empty.
  return {static_cast<Screensaver_Registration_Status>(std::stoi(message.substr(0, space))), message.substr(space + 1)};
}

class Screensaver_Registration_File : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reachable by the unprivileged user of Unprivileged().
    fs::permissions(Scratch.Path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    Home = Scratch.Path + "/home";
    fs::create_directory(Home);
    fs::create_directory(Scratch.Path + "/bin");
    Write_All(Scratch.Path + "/bin/xscreensaver", "#!/bin/sh\n");
    fs::permissions(Scratch.Path + "/bin/xscreensaver", fs::perms::owner_all);
    Write_All(Scratch.Path + "/app-defaults", App_Defaults);
    Places.User_File = Home + "/.xscreensaver";
    Places.App_Defaults = Scratch.Path + "/app-defaults";
    Places.Search_Path = "/nonexistent:" + Scratch.Path + "/bin";
  }
  void TearDown() override {
    std::error_code ec;
    // Restores owner access to Home, since some cases leave it read-only.
    fs::permissions(Home, fs::perms::owner_all, ec);
  }

  // The names in the home folder.
  std::vector<std::string> Home_Names() const {
    // Sorted names make the comparison independent of directory order and reveal any temporary
    // file left behind.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Home)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  Scratch_Folder Scratch;
  std::string Home;
  Screensaver_Registration_Places Places;
};

using Status = Screensaver_Registration_Status;

TEST_F(Screensaver_Registration_File, Register_Makes_The_File_And_Unregister_Takes_The_Entry_Out) {
  ASSERT_EQ(Screensaver_Register(Program, Places).Status, Status::Added);
  EXPECT_EQ(Read_All(Places.User_File), Made_List);
  struct stat st {};
  ASSERT_EQ(stat(Places.User_File.c_str(), &st), 0);
  // umask both sets and returns, so it is set once to learn the current mask and then restored.
  // With mask 022 the file must be 0666 & ~022 = 0644.
  const mode_t mask = umask(022);
  umask(mask);
  EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
  EXPECT_EQ(Screensaver_Register(Program, Places).Status, Status::Already_There);

  EXPECT_EQ(Screensaver_Unregister(Program, Places).Status, Status::Removed);
  // The whole list was added, so removing our entry leaves an empty file.
  EXPECT_EQ(Read_All(Places.User_File), "");
  EXPECT_EQ(Screensaver_Unregister(Program, Places).Status, Status::Not_There);
  EXPECT_EQ(Home_Names(), std::vector<std::string>{".xscreensaver"}) << "a temporary file was left";
}

TEST_F(Screensaver_Registration_File, Keeps_The_Mode_And_Writes_Where_A_Link_Points) {
  const std::string real = Home + "/dotfiles-xscreensaver";
  Write_All(real, Settings_Head + Settings_Tail);
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("dotfiles-xscreensaver", Places.User_File);

  ASSERT_EQ(Screensaver_Register(Program, Places).Status, Status::Added);
  EXPECT_TRUE(fs::is_symlink(Places.User_File));
  // The text goes to the link's target, and the link itself stays a link.
  EXPECT_EQ(Read_All(real), Settings_Head + Ours_Line + "\\\n" + Settings_Tail);
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Home_Names(), (std::vector<std::string>{".xscreensaver", "dotfiles-xscreensaver"}));
}

TEST_F(Screensaver_Registration_File, Without_XScreenSaver_Says_So_And_Writes_Nothing) {
  // Home holds no xscreensaver, so Register reports its absence and creates no file.
  Places.Search_Path = "/nonexistent:" + Home;
  const auto result = Screensaver_Register(Program, Places);
  EXPECT_EQ(result.Status, Status::No_XScreenSaver);
  EXPECT_FALSE(fs::exists(Places.User_File));
  fs::permissions(Scratch.Path + "/bin/xscreensaver", fs::perms::owner_read | fs::perms::owner_write);
  Places.Search_Path = Scratch.Path + "/bin";
  // A file that exists but is not executable counts as missing.
  EXPECT_EQ(Screensaver_Register(Program, Places).Status, Status::No_XScreenSaver) << "not executable";
  EXPECT_FALSE(fs::exists(Places.User_File));
}

// Every refusal leaves the file byte for byte, and its message (what the
// settings dialog shows) names the file, says why, and says how to add the
// entry by hand.
TEST_F(Screensaver_Registration_File, Failures_Leave_The_File_As_It_Was_And_Say_Why_And_What_To_Do) {
  struct Case {
    const char* Name;
    std::function<void(Screensaver_Registration_Places&)> Prepare;
    const char* Reason;                                  // a part of the reason
    std::vector<std::string> Names = {".xscreensaver"};  // the home folder's names afterwards
    // The limit applies only inside the child, so the test process itself can still write.
    off_t File_Size_Limit = 0;  // RLIMIT_FSIZE of the registration when not 0: writes fail as on a full disk
  };
  const std::string original = "timeout:\t0:10:00\nprograms: maze --root\n";
  const Case cases[] = {
      {"the folder is read-only",
       [&](Screensaver_Registration_Places&) { fs::permissions(Home, fs::perms::owner_read | fs::perms::owner_exec); },
       "Permission denied"},
      {"the file is unreadable",
       [&](Screensaver_Registration_Places& p) { fs::permissions(p.User_File, fs::perms::none); }, "Permission denied"},
      {"the file holds a NUL byte",
       [&](Screensaver_Registration_Places& p) { Write_All(p.User_File, original + std::string(1, '\0')); },
       "NUL byte"},
      {"the file is too large",
       [&](Screensaver_Registration_Places& p) { Write_All(p.User_File, original + std::string(1 << 20, '#')); },
       "larger than 1048576 bytes"},
      {"the app-defaults file is unreadable",
       [&](Screensaver_Registration_Places& p) { fs::permissions(p.App_Defaults, fs::perms::none); },
       "app-defaults: Permission denied"},
      {"the file is a folder",
       [&](Screensaver_Registration_Places& p) {
         fs::remove(p.User_File);
         fs::create_directory(p.User_File);
       },
       "not a regular file"},
      {"the file is a FIFO",
       [&](Screensaver_Registration_Places& p) {
         fs::remove(p.User_File);
         ASSERT_EQ(mkfifo(p.User_File.c_str(), 0600), 0);
       },
       "not a regular file"},
      {"the file is read-only",
       [&](Screensaver_Registration_Places& p) {
         fs::permissions(p.User_File, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "read-only"},
      {"the file links to a read-only file in the home folder",
       [&](Screensaver_Registration_Places& p) {
         const std::string real = Home + "/dotfiles-xscreensaver";
         fs::rename(p.User_File, real);
         fs::permissions(real, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         fs::create_symlink("dotfiles-xscreensaver", p.User_File);
       },
       "read-only",
       {".xscreensaver", "dotfiles-xscreensaver"}},
      {"the new text cannot be written",
       [&](Screensaver_Registration_Places&) {},
       ".xscreensaver: its new text cannot be written beside it: File too large",
       {".xscreensaver"},
       16},
  };
  // Each case starts from a home folder holding only the original file, with app-defaults readable
  // again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::permissions(Home, fs::perms::owner_all);
    for (const auto& entry : fs::directory_iterator(Home)) fs::remove_all(entry.path());
    Write_All(Places.User_File, original);
    fs::permissions(Places.App_Defaults, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    c.Prepare(Places);
    // As root, everything is handed to user 65534, so the child meets the files as their owner
    // would.
    if (geteuid() == 0) {
      for (const auto& path : {Home, Places.App_Defaults, Scratch.Path + "/bin/xscreensaver"})
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
      // lchown changes the link itself, not its target, which was already chowned as an entry of
      // Home.
      for (const auto& entry : fs::directory_iterator(Home))
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
    }
    const std::string before = fs::is_regular_file(Places.User_File) ? Read_All(Places.User_File) : "";
    // A copy, so the lambda run in the child does not depend on the fixture's member.
    const auto places = Places;
    const auto result = Unprivileged([&] {
      if (c.File_Size_Limit) {
        // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error ("File too large")
        // instead of killing the child. 16 bytes is less than the original text, so the new file
        // cannot be written.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(c.File_Size_Limit), static_cast<rlim_t>(c.File_Size_Limit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      return Screensaver_Register(Program, places);
    });
    EXPECT_EQ(result.Status, Status::Failed) << Screensaver_Registration_Status_Name(result.Status);
    EXPECT_NE(result.Reason.find(c.Reason), std::string::npos) << result.Reason;
    // The message must quote the reason and give the hand-editing instructions for this file.
    const std::string message = Screensaver_Register_Message(result, Program, Places.User_File);
    EXPECT_NE(message.find(result.Reason), std::string::npos) << message;
    EXPECT_NE(message.find("Add Glowsaver to XScreenSaver's list by hand: put the line \"Glowsaver\"  "
                           "/usr/bin/glowsaver --root into the programs: list of " +
                           Places.User_File + "."),
              std::string::npos)
        << message;
    fs::permissions(Home, fs::perms::owner_all);
    if (fs::is_regular_file(Places.User_File)) {
      // Read access is restored so the bytes can be compared, including the case that made the
      // file unreadable.
      fs::permissions(Places.User_File, fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_EQ(Read_All(Places.User_File), before);
    }
    EXPECT_EQ(Home_Names(), c.Names) << "a temporary file was left";
  }
}

// Only a refusal and a missing XScreenSaver have something to tell the user.
TEST(Screensaver_Register_Message, Says_Nothing_When_The_List_Has_The_Entry) {
  // Added and Already_There give an empty message; No_XScreenSaver gives the fixed hint.
  for (const auto status : {Status::Added, Status::Already_There})
    EXPECT_EQ(Screensaver_Register_Message({status, ""}, Program, "/home/u/.xscreensaver"), "")
        << Screensaver_Registration_Status_Name(status);
  EXPECT_EQ(Screensaver_Register_Message({Status::No_XScreenSaver, ""}, Program, "/home/u/.xscreensaver"),
            Screensaver_Not_Installed_Hint);
}

}  // namespace
