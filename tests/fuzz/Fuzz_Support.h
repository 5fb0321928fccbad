// Fuzz_Support: what the libFuzzer targets of this folder share.
//
// Some parsers read a file by its path (the settings file in the install
// folder, a resource module). Fuzz_Own_Folder gives the target a folder of
// its own for those files, made at the first input and removed with its
// content when the process ends the orderly way: under $TMPDIR when set
// (scripts/fuzz.sh points it at a folder of the run's own), else under
// /dev/shm, where the settings writer's fsync costs nothing, else /tmp.
// Fuzz_Write_File replaces a file with the input's bytes; a write that fails
// ends the run, since every later input would test nothing.
//
// One fuzzing thread; each input runs to its end before the next starts.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct Fuzz_Folder {
  std::string Path;  // without a trailing "/"

  Fuzz_Folder() {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string parent = tmpdir && *tmpdir ? tmpdir : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = parent + "/glowsaver-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror(("fuzz: cannot make a folder under " + parent).c_str());
      std::abort();
    }
    Path = pattern;
  }
  ~Fuzz_Folder() {
    std::error_code ec;
    std::filesystem::remove_all(Path, ec);
  }
  Fuzz_Folder(const Fuzz_Folder&) = delete;
  Fuzz_Folder& operator=(const Fuzz_Folder&) = delete;
};

// The target's own folder, alive until the process ends.
inline const Fuzz_Folder& Fuzz_Own_Folder() {
  static const Fuzz_Folder folder;
  return folder;
}

// Replaces the file at `path` with `size` bytes of `data`.
inline void Fuzz_Write_File(const std::string& path, const uint8_t* data, size_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(("fuzz: " + path).c_str());
    std::abort();
  }
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) {
      std::perror(("fuzz: " + path).c_str());
      std::abort();
    }
    done += static_cast<size_t>(n);
  }
  close(fd);
}

// Fails the input the way a sanitizer report does: libFuzzer keeps it as a
// crash. `what` says which property broke.
[[noreturn]] inline void Fuzz_Fail(const char* what) {
  std::fprintf(stderr, "fuzz: property broken: %s\n", what);
  std::abort();
}

inline void Fuzz_Check(bool ok, const char* what) {
  if (!ok) Fuzz_Fail(what);
}

// The input split into pieces at its NUL bytes (a command line's arguments).
inline std::vector<std::string> Fuzz_Split_At_Nul(const uint8_t* data, size_t size) {
  std::vector<std::string> pieces(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      pieces.emplace_back();
    else
      pieces.back().push_back(static_cast<char>(data[i]));
  }
  return pieces;
}
