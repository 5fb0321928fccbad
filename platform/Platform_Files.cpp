/*
 * Finds the user's folders (home, XDG config, data and cache, runtime), reads files under a size
 * cap, writes files atomically and keeps one temporary folder per process named run-<pid>. That
 * folder's path lives in a single mutex-guarded static state: it is made lazily by
 * Process_Temp_Folder or up front by Prepare_Process_Temp_Folder, and emptied by
 * Remove_Process_Temp_Folder using system calls only. Ended_Run_Folders finds run folders whose
 * process is gone. Read_Only_File::Open is the gate for reading, sorting refusals into Missing,
 * Not_Regular and Unreadable, and Read_File_Capped adds Too_Large on top of it.
 */
#include "platform/Platform_Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// Adds a slash unless the text is empty or already ends in one: "/home/u" becomes "/home/u/", and
// "" stays "" so callers can still test for no folder.
std::string With_Slash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// Only an absolute value counts; an unset, empty or relative variable is treated as naming no
// folder.
bool Variable_Names_Folder(const char* variable) {
  const char* v = std::getenv(variable);
  return v && *v == '/';
}

// The home the password database gives the user running the process.
std::string Password_Database_Home() {
  struct passwd entry {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // The entry must fit the 4096-byte stack buffer; any failure, a missing entry or a relative home
  // gives an empty string.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir[0] == '/' ? std::string(found->pw_dir) : std::string();
}

// Uses the variable when it is absolute, otherwise the fallback under home: with XDG_CACHE_HOME
// unset and HOME=/home/u this gives "/home/u/.cache/". It is empty when there is no home.
std::string Xdg_Folder(const char* variable, const char* fallback_under_home) {
  if (Variable_Names_Folder(variable)) return With_Slash(std::getenv(variable));
  const std::string home = User_Home_Folder();
  return home.empty() ? std::string() : home + fallback_under_home + "/";
}

// Names the source of Xdg_Folder's answer for messages, checking in the same order as Xdg_Folder
// and User_Home_Folder.
std::string Xdg_Folder_Source(const char* variable) {
  if (Variable_Names_Folder(variable)) return variable;
  return Variable_Names_Folder("HOME") ? "HOME" : "the password database's home";
}

constexpr std::string_view Run_Prefix = "run-";

// Path stays empty until Make_Process_Folder sets it. Even on failure it is set, to the cache
// path, so it is not tried again.
struct Process_Folder_State {
  std::mutex Lock;
  std::string Path;  // empty until first use
};

// A function-local static, built on first call.
Process_Folder_State& Process_Folder() {
  static Process_Folder_State state;
  return state;
}

// Removes everything inside the open folder `folder` (closed at the end),
// with system calls and stack buffers only: the process's emergency exit
// runs this, and it must work even when the heap can no longer be trusted.
void Empty_Folder_At(int folder, int depth) {
  // Reads raw entries with getdents64 into a stack buffer, because readdir would allocate memory.
  alignas(dirent64) char entries[4096];
  for (;;) {
    const ssize_t n = getdents64(folder, entries, sizeof entries);
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const dirent64*>(entries + at);
      at += e->d_reclen;
      const char* name = e->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      // Unlinking without flags removes files and links but fails on a folder. A folder is
      // descended into only above depth 8; deeper ones are left, so the rmdir that follows fails.
      if (unlinkat(folder, name, 0) == 0 || depth >= 8) continue;
      // O_NOFOLLOW keeps the descent from passing through a link. The recursive call closes inner.
      int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (inner < 0) continue;
      Empty_Folder_At(inner, depth + 1);
      unlinkat(folder, name, AT_REMOVEDIR);
    }
  }
  close(folder);
}

}  // namespace

// Every run's folder is Runs_Parent() + "run-<pid>/", or, when the cache
// folder cannot be used, Runtime_Runs_Parent() + "run-<pid>/".
std::string Runs_Parent() { return User_Cache_Folder() + "glowsaver/"; }
// Empty when XDG_RUNTIME_DIR is not absolute; callers treat empty as no runtime folder.
std::string Runtime_Runs_Parent() {
  return Variable_Names_Folder("XDG_RUNTIME_DIR") ? With_Slash(std::getenv("XDG_RUNTIME_DIR")) + "glowsaver/"
                                                  : std::string();
}

// Empty only when HOME is not absolute and the password database gives no absolute home.
std::string User_Home_Folder() {
  if (Variable_Names_Folder("HOME")) return With_Slash(std::getenv("HOME"));
  return With_Slash(Password_Database_Home());
}

std::string User_Config_Folder() { return Xdg_Folder("XDG_CONFIG_HOME", ".config"); }
std::string User_Data_Folder() { return Xdg_Folder("XDG_DATA_HOME", ".local/share"); }
std::string User_Cache_Folder() { return Xdg_Folder("XDG_CACHE_HOME", ".cache"); }
std::string User_Data_Folder_Source() { return Xdg_Folder_Source("XDG_DATA_HOME"); }
std::string User_Cache_Folder_Source() { return Xdg_Folder_Source("XDG_CACHE_HOME"); }

// A missing home is only a problem when at least one XDG variable is not absolute. When all three
// are absolute, no folder is derived from home.
std::string User_Places_Problem() {
  if (!User_Home_Folder().empty()) return {};
  for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    if (!Variable_Names_Folder(variable)) {
      return "no home folder: HOME is not set and the password database has no home for the user id " +
             std::to_string(getuid());
    }
  }
  return {};
}

// Creates the folder and its parents, then requires a folder that can be written to and entered.
// It returns an empty string when it is usable, otherwise the reason. When stat fails, the
// creation error is preferred.
std::string Folder_Use_Problem(const std::string& folder) {
  if (folder.empty() || folder.front() != '/') return "not an absolute path";
  std::error_code ec;
  fs::create_directories(folder, ec);
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return ec ? ec.message() : std::string(std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
  if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
  return {};
}

std::string Executable_Folder() {
  std::error_code ec;
  // /proc/self/exe links to the running program. If it cannot be read, the current folder stands
  // in.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return With_Slash(fs::current_path(ec).string());
  return With_Slash(exe.parent_path().string());
}

std::string Executable_Name() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("glowsaver") : exe.filename().string();
}

std::string Installed_Data_Folder(const std::string& name) {
  std::error_code ec;
  // The path is normalised, so ".." parts are folded away. The result is empty unless it names an
  // existing folder.
  const fs::path folder = (fs::path(Executable_Folder()) / GLOWSAVER_DATA_FROM_PROGRAM / name).lexically_normal();
  if (!fs::is_directory(folder, ec)) return {};
  return With_Slash(folder.string());
}

// Making files in a folder needs both write and search permission.
bool Folder_Is_Writable(const std::string& folder) {
  return !folder.empty() && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool Make_Folders(const std::string& folder) {
  std::error_code ec;
  // A folder that already exists also gives true; the creation error itself is not consulted.
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec);
}

bool File_Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

namespace {

// What a file that is not a regular file is, for messages.
const char* File_Kind_Text(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe, not a regular file";
  if (S_ISCHR(mode)) return "a character device, not a regular file";
  if (S_ISBLK(mode)) return "a block device, not a regular file";
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

std::string Too_Large_Text(size_t max_bytes) { return "larger than " + std::to_string(max_bytes) + " bytes"; }

}  // namespace

Read_Only_File::~Read_Only_File() {
  if (Fd_ >= 0) close(Fd_);
}

std::optional<Read_Only_File> Read_Only_File::Open(const std::string& path, std::string* error, File_Refusal* refusal) {
  auto fail = [&](File_Refusal kind, const std::string& why) -> std::optional<Read_Only_File> {
    if (error) *error = path + ": " + why;
    if (refusal) *refusal = kind;
    return std::nullopt;
  };
  if (refusal) *refusal = File_Refusal::None;
  // O_NONBLOCK stops the open of a named pipe from waiting for a writer. O_NOCTTY stops a terminal
  // from becoming the controlling one.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    if (why == ENOENT || why == ENOTDIR) return fail(File_Refusal::Missing, std::strerror(why));
    // A socket cannot be opened at all (ENXIO): say what it is.
    struct stat info {};
    // Classifies the path after the open failed, so the message says what it is rather than giving
    // a bare errno text.
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
      return fail(File_Refusal::Not_Regular, File_Kind_Text(info.st_mode));
    return fail(File_Refusal::Unreadable, std::strerror(why));
  }
  struct stat info {};
  // Checks the object actually opened, not the path a second time.
  if (fstat(fd, &info) != 0) {
    const int why = errno;
    close(fd);
    return fail(File_Refusal::Unreadable, std::strerror(why));
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return fail(File_Refusal::Not_Regular, File_Kind_Text(info.st_mode));
  }
  // A regular file never blocks; reads go on in the ordinary mode.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The size is the one fstat saw at open time.
  return Read_Only_File(fd, static_cast<uint64_t>(info.st_size));
}

std::optional<std::string> Read_File_Capped(const std::string& path, size_t max_bytes, std::string* error,
                                            File_Refusal* refusal) {
  auto fail = [&](File_Refusal kind, const std::string& why) -> std::optional<std::string> {
    if (error) *error = path + ": " + why;
    if (refusal) *refusal = kind;
    return std::nullopt;
  };
  // Open has already filled error and refusal on its failures. A size check up front means a
  // 150-byte file with a cap of 100 is refused before any read.
  auto file = Read_Only_File::Open(path, error, refusal);
  if (!file) return std::nullopt;
  if (file->Size() > max_bytes) return fail(File_Refusal::Too_Large, Too_Large_Text(max_bytes));
  std::string bytes;
  // Size is at most max_bytes here, so the reservation is bounded by the cap.
  bytes.reserve(static_cast<size_t>(file->Size()));
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(file->Fd(), buffer, sizeof buffer);
    // A read cut short by a signal is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(File_Refusal::Unreadable, std::strerror(errno));
    if (n == 0) break;
    // A file that grows while it is read is held to the cap all the same.
    if (bytes.size() + static_cast<size_t>(n) > max_bytes)
      return fail(File_Refusal::Too_Large, Too_Large_Text(max_bytes));
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

// Follows links from path to the file they end at, so a write replaces the link's target instead
// of the link. It returns the first path that is not a link, or one lstat cannot see, such as a
// dangling link's missing target. After 40 hops it fails with ELOOP.
std::optional<std::string> Write_Target_Path(const std::string& path, std::string* error) {
  fs::path at(path);
  // As many links as the system itself follows in one path.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at.string();
    std::error_code ec;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) {
      if (error) *error = path + ": " + ec.message();
      return std::nullopt;
    }
    // A relative link is taken from the link's own folder: "/a/b/cfg" linking to "../c/cfg" gives
    // "/a/b/../c/cfg".
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  if (error) *error = path + ": " + std::strerror(ELOOP);
  return std::nullopt;
}

namespace {

// Makes the process's folder under the cache folder, else under the runtime
// folder (see Prepare_Process_Temp_Folder). The caller holds the lock.
bool Make_Process_Folder(Process_Folder_State& s, std::string* notice) {
  // Tries the cache folder, then the runtime folder. It returns true when one is usable; on false,
  // Path is still set to the cache path and *notice says why.
  const std::string own = std::string(Run_Prefix) + std::to_string(getpid()) + "/";
  const std::string cache = Runs_Parent();
  const std::string cache_problem = Folder_Use_Problem(cache + own);
  if (cache_problem.empty()) {
    s.Path = cache + own;
    return true;
  }
  const std::string cannot =
      "the cache folder " + cache + " cannot be used: " + cache_problem + " (" + User_Cache_Folder_Source() + ")";
  const std::string runtime = Runtime_Runs_Parent();
  if (runtime.empty()) {
    s.Path = cache + own;
    if (notice) *notice = cannot + ", and XDG_RUNTIME_DIR names no folder to use instead";
    return false;
  }
  if (const std::string problem = Folder_Use_Problem(runtime + own); !problem.empty()) {
    s.Path = cache + own;
    if (notice) *notice = cannot + ", nor the runtime folder " + runtime + ": " + problem + " (XDG_RUNTIME_DIR)";
    return false;
  }
  s.Path = runtime + own;
  if (notice) *notice = cannot + "; the run's files go to " + s.Path + " instead";
  return true;
}

}  // namespace

std::string Process_Temp_Folder() {
  auto& s = Process_Folder();
  std::lock_guard<std::mutex> lock(s.Lock);
  // Any notice is dropped here, and the path is returned whether or not the folder could be made.
  if (s.Path.empty()) Make_Process_Folder(s, nullptr);
  return s.Path;
}

bool Prepare_Process_Temp_Folder(std::string* notice) {
  if (notice) notice->clear();
  auto& s = Process_Folder();
  std::lock_guard<std::mutex> lock(s.Lock);
  // Once Path is set, by either function, this returns true without trying again.
  if (!s.Path.empty()) return true;  // made already
  return Make_Process_Folder(s, notice);
}

void Remove_Process_Temp_Folder() {
  auto& s = Process_Folder();
  std::lock_guard<std::mutex> lock(s.Lock);
  if (s.Path.empty()) return;
  // The folder is removed even if opening it fails, as long as it is already empty.
  int folder = open(s.Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) Empty_Folder_At(folder, 0);
  rmdir(s.Path.c_str());
  // After this, the next Process_Temp_Folder call makes the folder anew.
  s.Path.clear();  // keeps its buffer: nothing is freed
}

// Scans both parents for "run-" plus 1 to 9 digits, a length that keeps stol within pid_t's range.
// Results end in a slash.
std::vector<std::string> Ended_Run_Folders() {
  std::vector<std::string> ended;
  std::error_code ec;
  for (const std::string& parent : {Runs_Parent(), Runtime_Runs_Parent()}) {
    if (parent.empty() || parent.front() != '/') continue;
    // With ec, a missing parent ends the loop at once instead of throwing.
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
      std::string name = entry.path().filename().string();
      if (!name.starts_with(Run_Prefix) || !entry.is_directory(ec)) continue;
      std::string digits = name.substr(Run_Prefix.size());
      if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
      const pid_t pid = static_cast<pid_t>(std::stol(digits));
      // A process that exists (ours or another user's) keeps its folder; a pid
      // taken again by another program only delays the clean-up.
      if (pid == getpid() || kill(pid, 0) == 0 || errno == EPERM) continue;
      ended.push_back(entry.path().string() + "/");
    }
  }
  return ended;
}

void Remove_Folder(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
}

// Writes path.new-<pid>, syncs it and renames it over path, so readers see either the old content
// or the new in full. It then syncs the folder so the rename lasts. The temporary file is unlinked
// on every failure.
bool Write_File_Atomically(const std::string& path, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  fs::path target(path);
  std::error_code ec;
  // A failure to create the parent is not checked here; the open below reports it.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // The pid suffix keeps two processes from writing the same temporary file.
  std::string temp = path + ".new-" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(temp + ": " + std::strerror(errno));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes also counts as failure, so the loop cannot spin.
    if (n <= 0) {
      std::string why = std::strerror(errno);
      close(fd);
      unlink(temp.c_str());
      return fail(temp + ": " + why);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    std::string why = std::strerror(errno);
    unlink(temp.c_str());
    return fail(temp + ": " + why);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    std::string why = std::strerror(errno);
    unlink(temp.c_str());
    return fail(path + ": " + why);
  }
  // A bare file name lives in the current folder.
  std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  if (int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Links each regular file of the installed folder into the user folder unless that name is already
// taken. Failures are skipped silently.
void Offer_Installed_Files(const std::string& installed_folder, const std::string& user_folder) {
  std::error_code ec;
  if (!Make_Folders(user_folder)) return;
  for (const auto& entry : fs::directory_iterator(installed_folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    fs::path link = fs::path(user_folder) / entry.path().filename();
    // symlink_status also counts a dangling link as present, so a link the user left in place is
    // never replaced.
    if (fs::exists(fs::symlink_status(link, ec))) continue;
    fs::create_symlink(entry.path(), link, ec);
  }
}
