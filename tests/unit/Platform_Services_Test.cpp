// Platform services: key codes, the key store, crash-safe writes, and the
// local channel between processes.
#include "platform/File_Lock.h"
#include "platform/Gl_Driver_Preload.h"
#include "platform/Key_Store.h"
#include "platform/Platform_Files.h"
#include "platform/Platform_Keys.h"
#include "platform/Platform_Messages.h"
#include "platform/Platform_Process.h"
#include "platform/Session_Bus.h"

#include <gtest/gtest.h>

#include "Unit_Test_Support.h"

#include <dlfcn.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <Qt>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Each case pairs a Qt key and its keypad flag with the expected code. The flag matters where one
// Qt key has two codes: Key_Plus gives 107 on the keypad and 187 on the main keys. Shifted symbols
// such as Key_Exclam come back as the digit key that carries them, and a key with no mapping gives
// 0.
TEST(Virtual_Keys, Qt_Keys_Map_To_The_Codes_The_Commands_Use) {
  struct Case {
    const char* Name;
    int Qt_Key;
    bool Keypad;
    uint32_t Code;
  } cases[] = {
      {"Esc", Qt::Key_Escape, false, 27},
      {"space", Qt::Key_Space, false, 32},
      {"Enter", Qt::Key_Return, false, 13},
      {"keypad Enter", Qt::Key_Enter, true, 13},
      {"F1", Qt::Key_F1, false, 112},
      {"F4", Qt::Key_F4, false, 115},
      {"F5", Qt::Key_F5, false, 116},
      {"letter", Qt::Key_T, false, 'T'},
      {"digit", Qt::Key_4, false, '4'},
      {"shifted 1 is the 1 key", Qt::Key_Exclam, false, '1'},
      {"shifted 4 is the 4 key", Qt::Key_Dollar, false, '4'},
      {"Left", Qt::Key_Left, false, 37},
      {"Up", Qt::Key_Up, false, 38},
      {"Right", Qt::Key_Right, false, 39},
      {"Down", Qt::Key_Down, false, 40},
      {"Home", Qt::Key_Home, false, 36},
      {"End", Qt::Key_End, false, 35},
      {"PageUp", Qt::Key_PageUp, false, 33},
      {"Alt", Qt::Key_Alt, false, 18},
      {"Ctrl", Qt::Key_Control, false, 17},
      {"Shift", Qt::Key_Shift, false, 16},
      {"keypad 5", Qt::Key_5, true, 101},
      {"keypad plus", Qt::Key_Plus, true, 107},
      {"plus on the main keys", Qt::Key_Plus, false, 187},
      {"minus on the main keys", Qt::Key_Minus, false, 189},
      {"unknown key", Qt::Key_MediaPlay, false, 0},
  };
  // The case name is streamed into the failure message, so a mismatch names the key and not just
  // the two numbers.
  for (const auto& c : cases) EXPECT_EQ(Virtual_Key_From_Qt(c.Qt_Key, c.Keypad), c.Code) << c.Name;
}

// Points the key store at a file inside a fresh scratch folder through GLOWSAVER_KEY_STORE, so
// each test starts with no store file and never touches the user's real one.
class Key_Store_Test : public ::testing::Test {
 protected:
  Scratch_Folder Folder;
  // The overwrite flag 1 replaces any value of the variable inherited from the environment.
  void SetUp() override { setenv("GLOWSAVER_KEY_STORE", (Folder.Path + "/Registry.ini").c_str(), 1); }
  void TearDown() override { unsetenv("GLOWSAVER_KEY_STORE"); }
};

// Three ways a read finds nothing: no file yet, a file whose key lacks the name, and a key never
// written. Each gives an empty optional, not an empty string.
TEST_F(Key_Store_Test, Missing_File_Key_Or_Value_Reads_As_Nothing) {
  EXPECT_FALSE(Key_Store_Read("HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth", "Path"));
  ASSERT_TRUE(Key_Store_Write("HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth", "Other", "1"));
  EXPECT_FALSE(Key_Store_Read("HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth", "Path"));
  EXPECT_FALSE(Key_Store_Read("HKEY_CURRENT_USER\\SOFTWARE\\Elsewhere", "Other"));
}

// Opening a named pipe for reading blocks until a writer appears. Returns_Within reports whether
// the read came back, so a store that waited on the pipe fails the test instead of hanging it.
TEST_F(Key_Store_Test, A_Pipe_In_The_Stores_Place_Reads_As_Nothing_At_Once) {
  const std::string path = Folder.Path + "/Registry.ini";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Starting from "unread" proves the read ran and stored an empty optional, rather than the value
  // staying empty because it was never assigned.
  std::optional<std::string> value = "unread";
  EXPECT_TRUE(Returns_Within([&] { value = Key_Store_Read("HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth", "Path"); },
                             path));
  EXPECT_FALSE(value);
}

TEST_F(Key_Store_Test, Values_Round_Trip_With_Case_Insensitive_Keys_And_Names) {
  ASSERT_TRUE(Key_Store_Write("HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth", "Path", "/opt/q"));
  ASSERT_TRUE(Key_Store_Write("HKEY_CURRENT_USER\\Control Panel\\Desktop", "Wallpaper", "/w.bmp"));
  // This write differs from the first only in letter case, so it must land on the same key and
  // name; the read of "path" then sees the new value.
  ASSERT_TRUE(Key_Store_Write("hkey_current_user\\software\\tarvik\\quenloth", "PATH", "/opt/new path"));
  EXPECT_EQ(Key_Store_Read("HKEY_CURRENT_USER\\SOFTWARE\\Tarvik\\Quenloth", "path"), "/opt/new path");
  EXPECT_EQ(Key_Store_Read("HKEY_CURRENT_USER\\Control Panel\\Desktop", "Wallpaper"), "/w.bmp");
  // Rewritten in place: the file holds the key and the value once.
  std::string text = Read_All(Key_Store_Path());
  // Counts occurrences by restarting the search one past each hit, so overlapping matches would
  // also count.
  auto count = [&](const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  };
  // One section header and one "/opt/" value show the old entry was replaced, not followed by a
  // second one.
  EXPECT_EQ(count("Tarvik\\Quenloth]"), 1u) << text;
  EXPECT_EQ(count("/opt/"), 1u) << text;
}

// Writes with the file size limited to `limit` bytes: the write fails part-way,
// as on a full disk.
bool Write_With_Size_Limit(const std::string& path, const std::string& bytes, rlim_t limit) {
  // Only the soft file-size limit is lowered, leaving the hard limit, so the old limit can be put
  // back afterwards. SIGXFSZ is ignored meanwhile because its default action ends the process;
  // ignored, the oversized write fails with EFBIG instead.
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = limit;
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string error;
  bool ok = Write_File_Atomically(path, bytes, &error);
  // The limit and the handler are restored before returning, so later tests write with the normal
  // limit.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  return ok;
}

// The 3000-byte file is written first under the normal limit; the 100000-byte rewrite passes the
// 4096-byte limit and must fail while the old content still reads back intact.
TEST(Atomic_Write, A_Write_That_Fails_Part_Way_Leaves_The_Old_File_Whole) {
  Scratch_Folder folder;
  std::string path = folder.Path + "/Config.navigator";
  std::string old_text(3000, 'o');
  ASSERT_TRUE(Write_File_Atomically(path, old_text, nullptr));
  EXPECT_FALSE(Write_With_Size_Limit(path, std::string(100000, 'n'), 4096));
  EXPECT_EQ(Read_All(path), old_text);
  // No half-written temporary file is left beside it.
  int files = 0;
  // Only regular files are counted, so a count of one means no temporary file survived the failed
  // write.
  for (auto& e : std::filesystem::directory_iterator(folder.Path)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// Folders a and b do not exist yet. The shorter second write must leave no tail of the longer
// first content.
TEST(Atomic_Write, Makes_Parent_Folders_And_Replaces_The_Whole_File) {
  Scratch_Folder folder;
  std::string path = folder.Path + "/a/b/file.txt";
  ASSERT_TRUE(Write_File_Atomically(path, "long old content", nullptr));
  ASSERT_TRUE(Write_File_Atomically(path, "new", nullptr));
  EXPECT_EQ(Read_All(path), "new");
}

// A regular file stands where a folder is needed, so creating a file under it fails, and the error
// must name that part of the path.
TEST(Atomic_Write, An_Unwritable_Place_Reports_Why) {
  Scratch_Folder folder;
  std::string blocker = folder.Path + "/not-a-folder";
  ASSERT_TRUE(Write_File_Atomically(blocker, "x", nullptr));
  std::string error;
  EXPECT_FALSE(Write_File_Atomically(blocker + "/file.txt", "y", &error));
  EXPECT_NE(error.find("not-a-folder"), std::string::npos) << error;
}

// A cap of 10 on a 10-byte file reads it all, so the cap is inclusive; the cap-9 case below is
// refused as too large.
TEST(Capped_Read, Reads_A_File_Up_To_Its_Cap_And_Says_Why_It_Reads_Nothing) {
  Scratch_Folder folder;
  const std::string path = folder.Path + "/ten.txt";
  ASSERT_TRUE(Write_File_Atomically(path, "0123456789", nullptr));
  std::string error;
  EXPECT_EQ(Read_File_Capped(path, 10, &error), "0123456789");
  // Files that are no regular files: refused at once, never waited for.
  const std::string pipe = folder.Path + "/pipe", socket_path = folder.Path + "/socket";
  // A FIFO and a bound Unix socket, with the scratch folder itself and /dev/zero, give the reader
  // one file of each non-regular kind.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // snprintf cuts the path to sun_path's size and always ends it with a terminator.
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  struct Case {
    std::string Path;
    size_t Cap;
    const char* Why;
    File_Refusal Kind;
  } cases[] = {
      {path, 9, "larger than 9 bytes", File_Refusal::Too_Large},
      {folder.Path + "/missing.txt", 100, "No such file", File_Refusal::Missing},
      {folder.Path, 100, "a folder, not a regular file", File_Refusal::Not_Regular},
      {pipe, 100, "a named pipe, not a regular file", File_Refusal::Not_Regular},
      {"/dev/zero", 100, "a character device, not a regular file", File_Refusal::Not_Regular},
      {socket_path, 100, "a socket, not a regular file", File_Refusal::Not_Regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    error.clear();
    File_Refusal kind = File_Refusal::None;
    std::optional<std::string> bytes;
    // Returns_Within is given the pipe's path; if the reader opened the pipe and waited, the
    // assertion fails with the message instead of the test hanging.
    ASSERT_TRUE(Returns_Within([&] { bytes = Read_File_Capped(c.Path, c.Cap, &error, &kind); }, pipe))
        << "the reader waited for a writer";
    EXPECT_FALSE(bytes);
    // A missing file's error carries the system's text for ENOENT after "path: ", while the other
    // refusals use the reader's own wording.
    EXPECT_EQ(error, c.Path + ": " + (c.Kind == File_Refusal::Missing ? "No such file or directory" : c.Why));
    EXPECT_EQ(kind, c.Kind);
  }
  close(listener);
}

TEST(Write_Target, A_Link_Leads_To_The_File_It_Names_And_A_Circle_Of_Links_Is_Refused) {
  namespace fs = std::filesystem;
  Scratch_Folder folder;
  const std::string f = folder.Path;
  fs::create_directories(f + "/sub");
  // The relative link resolves against its own folder, giving sub/real.ini even though no such
  // file exists. chain.ini adds a second hop, and round-a and round-b point at each other, so
  // their resolution must end in nullopt.
  fs::create_symlink("sub/real.ini", f + "/relative.ini");
  fs::create_symlink(f + "/relative.ini", f + "/chain.ini");
  fs::create_symlink(f + "/round-b", f + "/round-a");
  fs::create_symlink(f + "/round-a", f + "/round-b");
  struct Case {
    std::string Path;
    std::optional<std::string> Target;
  } cases[] = {
      {f + "/plain.ini", f + "/plain.ini"},
      {f + "/relative.ini", f + "/sub/real.ini"},
      {f + "/chain.ini", f + "/sub/real.ini"},
      {f + "/round-a", std::nullopt},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Write_Target_Path(c.Path, &error), c.Target) << c.Path;
    // The error is empty exactly when a target was found.
    EXPECT_EQ(error.empty(), c.Target.has_value()) << error;
  }
}

// The user already owns a Song theme1.dmt, so only the other installed file should appear. The
// second call checks that entries already present, including those the first call made, are left
// as they are.
TEST(Offered_Files, The_User_Folder_Links_Installed_Files_And_Keeps_Its_Own) {
  Scratch_Folder installed, user;
  ASSERT_TRUE(Write_File_Atomically(installed.Path + "/ServiceFullSet.bioTarvik", "lib", nullptr));
  ASSERT_TRUE(Write_File_Atomically(installed.Path + "/Song theme1.dmt", "song", nullptr));
  ASSERT_TRUE(Write_File_Atomically(user.Path + "/Plugins/Song theme1.dmt", "mine", nullptr));
  Offer_Installed_Files(installed.Path + "/", user.Path + "/Plugins/");
  Offer_Installed_Files(installed.Path + "/", user.Path + "/Plugins/");  // again: nothing changes
  EXPECT_EQ(Read_All(user.Path + "/Plugins/ServiceFullSet.bioTarvik"), "lib");
  EXPECT_EQ(Read_All(user.Path + "/Plugins/Song theme1.dmt"), "mine");
}

TEST(Local_Channel, A_Message_Reaches_The_Listening_Window_Once) {
  Messages_Reset();
  Window_Handle dialog = Window_New_Handle();
  std::vector<Window_Message> got;
  // The handler records every message it gets, so the size of got shows how many deliveries
  // happened.
  Window_Set_Proc(dialog, [&](const Window_Message& m) {
    got.push_back(m);
    return intptr_t{0};
  });
  ASSERT_TRUE(Channel_Listen(dialog));
  EXPECT_TRUE(Channel_Send(dialog, WM_FULLSCREEN_PREVIEW_ENDED, 0, 0));
  Window_Message m;
  ASSERT_TRUE(Peek_Message(m));  // the datagram is in the socket at once
  Dispatch_Message(m);
  // After one dispatch nothing is left to peek, so the message was neither queued twice nor put
  // back.
  EXPECT_FALSE(Peek_Message(m));
  ASSERT_EQ(got.size(), 1u);
  // The message arrives with its number and both parameters as they were sent.
  EXPECT_EQ(got[0].Message, 984u);
  EXPECT_EQ(got[0].WParam, 0u);
  EXPECT_EQ(got[0].LParam, 0);
  Channel_Stop_Listening(dialog);
  // Once listening stops, a send to the same window reports failure.
  EXPECT_FALSE(Channel_Send(dialog, WM_FULLSCREEN_PREVIEW_ENDED, 0, 0)) << "nobody listens any more";
  Window_Remove(dialog);
}

// Waits up to ten seconds for `done`; true once it holds.
template <typename Done>
bool Within_Ten_Seconds(Done done) {
  // Polls up to 1000 times, 10 ms apart, and checks once more after the last sleep, so a condition
  // that turns true during the final wait still counts.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    usleep(10'000);
  }
  return done();
}

TEST(Child_Process, Ends_With_The_Process_That_Started_It_However_That_Ends) {
  // A middle process starts a long child, reports its pid, then is killed
  // or ends once the test lets it (closing `go`).
  for (int how : {SIGKILL, 0}) {
    int report[2], go[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t middle = fork();
    if (middle == 0) {
      // The middle process closes its copy of go's write end; otherwise its own read on go[0]
      // could never see end-of-file.
      close(go[1]);
      const int64_t child = Process_Start_Child("/bin/sleep", {"60"});
      (void)!write(report[1], &child, sizeof child);
      char byte;
      (void)!read(go[0], &byte, 1);
      // _exit skips atexit handlers and the test framework's teardown in the forked copy.
      _exit(0);
    }
    close(go[0]);
    // With its copy of report's write end closed, the read below returns 0 instead of blocking if
    // the middle process dies before writing.
    close(report[1]);
    int64_t child = -1;
    ASSERT_EQ(read(report[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
    close(report[0]);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(Process_Running(child));
    if (how) kill(middle, how);
    // Closing go[1] releases the middle process in the normal-exit case; after SIGKILL it has no
    // effect.
    close(go[1]);
    // The middle process is reaped first, so the ten-second wait measures only how long the child
    // outlives it.
    waitpid(middle, nullptr, 0);
    EXPECT_TRUE(Within_Ten_Seconds([&] { return !Process_Running(child); })) << "ended by " << how;
  }
}

TEST(Child_Process, Tells_How_It_Ended_And_Why_It_Did_Not_Start) {
  struct Case {
    std::vector<std::string> Arguments;
    int Signal;
    int Ended;
  } cases[] = {{{"-c", "exit 3"}, 0, 3}, {{"-c", "exit 0"}, 0, 0}, {{"-c", "exec sleep 60"}, SIGTERM, 128 + SIGTERM}};
  for (const Case& c : cases) {
    const int64_t pid = Process_Start_Child("/bin/sh", c.Arguments);
    ASSERT_GT(pid, 0);
    if (c.Signal) {
      usleep(50'000);
      Process_Signal(pid, c.Signal);
    }
    int ended = -1;
    // The lambda stores each polled value, so the status seen when the wait ended is the one
    // checked below.
    EXPECT_TRUE(Within_Ten_Seconds([&] { return (ended = Process_Child_Ended(pid)) >= 0; }));
    EXPECT_EQ(ended, c.Ended) << c.Arguments.back();
    // A second query returns -1 because the ended child was already reaped.
    EXPECT_EQ(Process_Child_Ended(pid), -1);  // reaped once
  }
  std::string error;
  // A program that cannot start gives -1 and an error naming its path.
  EXPECT_EQ(Process_Start_Child("/no/such/program", {}, &error), -1);
  EXPECT_NE(error.find("/no/such/program"), std::string::npos) << error;
}

TEST(Process_Lock, One_Process_Holds_It_Until_It_Ends) {
  const Scratch_Folder dir;
  const std::string path = dir.Path + "/lead.lock";
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t holder = fork();
  // The holder takes the lock, reports y or n through the pipe, then pause() keeps it alive and
  // holding until it is killed.
  if (holder == 0) {
    const char held = Hold_Process_Lock(path, nullptr) == Process_Lock::Held ? 'y' : 'n';
    (void)!write(report[1], &held, 1);
    pause();
    _exit(0);
  }
  close(report[1]);
  char held = 0;
  ASSERT_EQ(read(report[0], &held, 1), 1);
  close(report[0]);
  EXPECT_EQ(held, 'y');
  // The parent is another process, so it sees the lock taken while the holder lives.
  EXPECT_EQ(Hold_Process_Lock(path, nullptr), Process_Lock::Taken_By_Another);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  // The lock is free again as soon as the holder is killed and reaped, with no unlock call, so the
  // lock lasts only as long as its holding process.
  EXPECT_EQ(Hold_Process_Lock(path, nullptr), Process_Lock::Held);
  std::string error;
  // Missing parent folders make the lock unusable, and the error names the path.
  EXPECT_EQ(Hold_Process_Lock(dir.Path + "/no/folder/lead.lock", &error), Process_Lock::Unusable);
  EXPECT_NE(error.find("no/folder"), std::string::npos) << error;
}

TEST(Process_Folder, Is_This_Process_Own_And_Goes_Whole_With_What_It_Holds) {
  namespace fs = std::filesystem;
  Scratch_Folder cache;
  Remove_Process_Temp_Folder();  // a folder an earlier test made
  setenv("XDG_CACHE_HOME", cache.Path.c_str(), 1);
  const std::string folder = Process_Temp_Folder();
  // The folder sits under XDG_CACHE_HOME and carries this process's pid in its name.
  EXPECT_EQ(folder, cache.Path + "/glowsaver/run-" + std::to_string(getpid()) + "/");
  ASSERT_TRUE(fs::is_directory(folder));
  // Flat files as the run writes them, plus a folder inside, with more
  // entries than one directory read returns.
  for (int n = 0; n < 300; ++n) std::ofstream(folder + "file-with-a-longer-name-" + std::to_string(n) + ".txt") << n;
  fs::create_directories(folder + "inner/deeper");
  std::ofstream(folder + "inner/deeper/shape.txt") << "x";
  Remove_Process_Temp_Folder();
  EXPECT_FALSE(fs::exists(folder));
  // Removal takes only the run folder; its parent glowsaver folder stays.
  EXPECT_TRUE(fs::is_directory(cache.Path + "/glowsaver")) << "only the run's own folder goes";
  unsetenv("XDG_CACHE_HOME");
}
// The user's folders without HOME (or with one that is no absolute path)
// are under the home the password database gives, never a shared folder.
TEST(User_Folders, Without_Home_Come_From_The_Password_Database) {
  const passwd* entry = getpwuid(getuid());
  ASSERT_NE(entry, nullptr);
  // The password database's home gets a trailing slash unless it already has one, to match the
  // form User_Data_Folder returns.
  const std::string passwd_home = std::string(entry->pw_dir) + (std::string(entry->pw_dir).ends_with('/') ? "" : "/");
  const std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* saved_data = std::getenv("XDG_DATA_HOME");
  const std::string saved_data_text = saved_data ? saved_data : "";
  // With XDG_DATA_HOME unset, the data folder must be derived from a home folder.
  unsetenv("XDG_DATA_HOME");
  struct Case {
    const char* Name;
    const char* Home;  // nullptr: unset
    std::string Data_Folder;
    std::string Source;
  } cases[] = {
      {"unset", nullptr, passwd_home + ".local/share/", "the password database's home"},
      {"empty", "", passwd_home + ".local/share/", "the password database's home"},
      {"relative", "some/where", passwd_home + ".local/share/", "the password database's home"},
      {"set", "/home/given", "/home/given/.local/share/", "HOME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A null Home unsets HOME; the empty and relative values are set as they are.
    if (c.Home)
      setenv("HOME", c.Home, 1);
    else
      unsetenv("HOME");
    EXPECT_EQ(User_Data_Folder(), c.Data_Folder);
    EXPECT_EQ(User_Data_Folder_Source(), c.Source);
    // No case reports a problem with the user's places.
    EXPECT_EQ(User_Places_Problem(), "");
  }
  setenv("HOME", saved_home.c_str(), 1);
  if (saved_data) setenv("XDG_DATA_HOME", saved_data_text.c_str(), 1);
}

// Where libdbus would find a bus without starting one: an address, or a
// socket of this user at $XDG_RUNTIME_DIR/bus. An empty address makes it
// autolaunch as an unset one does.
TEST(Session_Bus, Is_Found_Where_Libdbus_Would_Connect_Without_Autolaunching) {
  // Three runtime folders: one with a socket named bus, one with a regular file named bus, one
  // with neither.
  Scratch_Folder with_socket, with_file, without;
  const std::string socket_path = with_socket.Path + "/bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // No one listens on the socket, so Session_Bus_Found can only go by the file being a socket.
  close(listener);  // the socket file stays
  std::ofstream(with_file.Path + "/bus") << "";
  const struct {
    const char* Name;
    const char* Address;
    const char* Runtime;
    bool Found;
  } cases[] = {
      {"nothing", nullptr, nullptr, false},
      {"empty address, no runtime folder", "", nullptr, false},
      {"an address", "unix:path=/run/user/1000/bus", nullptr, true},
      {"the address that reaches none, given", "disabled:", nullptr, true},
      {"user bus socket", nullptr, with_socket.Path.c_str(), true},
      {"empty address beside a user bus socket", "", with_socket.Path.c_str(), true},
      {"a file named bus", nullptr, with_file.Path.c_str(), false},
      {"runtime folder without bus", nullptr, without.Path.c_str(), false},
      {"empty runtime folder name", nullptr, "", false},
  };
  // A null address or runtime folder stands for an unset variable. Any non-empty address counts,
  // even "disabled:", while an empty one falls back to the runtime folder.
  for (const auto& c : cases) EXPECT_EQ(Session_Bus_Found(c.Address, c.Runtime), c.Found) << c.Name;
}

TEST(Gl_Driver_Preload, Loads_Mesa_In_The_Background_Unless_Another_Vendor_Is_Chosen) {
  setenv("__GLX_VENDOR_LIBRARY_NAME", "nvidia", 1);
  // With another vendor chosen, no thread is started, so the returned thread is not joinable.
  EXPECT_FALSE(Gl_Driver_Preload().joinable()) << "another vendor's GL: nothing is loaded";
  unsetenv("__GLX_VENDOR_LIBRARY_NAME");
  std::thread loading = Gl_Driver_Preload();
  // A thread that is not joinable here means Mesa's GL could not be found, so the rest is skipped.
  if (!loading.joinable()) GTEST_SKIP() << "Mesa's GL is not installed here";
  loading.join();
  // RTLD_NOLOAD only looks for a library already in the process without loading it, so a handle
  // shows the background thread loaded it.
  EXPECT_NE(dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr) << "loaded, for the GL to find";
}

}  // namespace
