// Unit_Test_Support: small helpers the unit tests (and the benches that
// measure the same work) share: a scratch folder removed with everything in
// it, whole-file reads and writes, work run in a child process, and the
// process's peak memory.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

// A folder of its own under /tmp, removed (with its content, whatever its
// permissions) when the object goes.
struct Scratch_Folder {
  std::string Path;
  Scratch_Folder() {
    char name[] = "/tmp/glowsaver-unit-XXXXXX";
    Path = mkdtemp(name);
  }
  ~Scratch_Folder() {
    std::error_code ec;
    std::filesystem::permissions(Path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(Path, ec);
  }
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
};

inline std::string Read_All(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void Write_All(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs `work` in a forked child and returns its exit status (-1 when it
// did not exit normally).
template <typename Work>
int Run_In_Child(Work work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) _exit(work());
  if (pid < 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process's own peak resident size (kB), 0 when unknown.
inline long long Peak_Resident_Kb() {
  const std::string status = Read_All("/proc/self/status");
  const size_t at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + 6);
}

// Runs `work` on a thread of its own and waits at most `bound_ms` for it to
// return; true when it did. When it has not (a reader that waits in the open
// of the named pipe `fifo` for a writer), writers come and go until it
// returns, so that a failing test ends instead of hanging.
inline bool Returns_Within(const std::function<void()>& work, const std::string& fifo, int bound_ms = 10000) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const bool in_time = done;
  while (!done) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  return in_time;
}
