/*
 * Serialises writers of a file through an flock on a sibling ".lock" file, and holds locks for a
 * whole process the same way. File_Lock retries every 10 ms until its deadline, and once it holds
 * the lock it removes leftover "<name>.new-<pid>" copies whose process has ended. A lock file that
 * cannot be opened, or a file system without flock, leaves the object holding nothing and
 * reporting no error.
 */
#include "platform/File_Lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace {

// How often a waiting File_Lock tries again, milliseconds.
constexpr int Lock_Retry_Ms = 10;

// True only when the process is known not to exist: kill with signal 0 fails with ESRCH. A process
// owned by another user fails with EPERM and counts as alive.
bool Process_Gone(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

File_Lock::File_Lock(const std::string& path, int deadline_ms) {
  const std::string lock_path = path + ".lock";
  Fd_ = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (Fd_ < 0) return;  // nothing to lock: the write will meet the same refusal
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    if (flock(Fd_, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      // A file system without locks: nothing to lock, as without a lock file.
      close(Fd_);
      Fd_ = -1;
      return;
    }
    // On timeout Fd_ stays open but unlocked, and Error_ carries the reason.
    if (std::chrono::steady_clock::now() >= give_up) {
      Error_ = lock_path + " is held by another program (waited " + std::to_string(deadline_ms) + " ms)";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(Lock_Retry_Ms));
  }
  Remove_Stale_Temporary_Copies(path);
}

File_Lock::~File_Lock() {
  if (Fd_ >= 0) close(Fd_);  // closing lets go of the lock
}

Process_Lock Hold_Process_Lock(const std::string& path, std::string* error) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return Process_Lock::Unusable;
  }
  int result;
  do result = flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) return Process_Lock::Held;  // the descriptor stays open until the process ends
  const int why = errno;
  close(fd);
  // A lock that another process holds is told apart from a failure and leaves *error untouched.
  if (why == EWOULDBLOCK) return Process_Lock::Taken_By_Another;
  if (error) *error = path + ": " + std::strerror(why);
  return Process_Lock::Unusable;
}

void Remove_Stale_Temporary_Copies(const std::string& path) {
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + ".new-";
  std::error_code error;
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = name.substr(prefix.size());
    // Allowing at most 9 digits keeps std::stol in range. For example, "songs.txt.new-4321" is
    // removed only if process 4321 is gone.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    if (!Process_Gone(std::stol(digits))) continue;
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}
