// File_Lock: an exclusive lock that several processes take before they read,
// change and replace one file, so that no write is made from a copy another
// process has replaced meanwhile.
//
// The lock is an flock() on a lock file beside the file (its name + ".lock",
// made when missing), not on the file itself: the file is replaced by an
// atomic rename, which a lock on it would not survive. The lock is waited
// for up to a deadline (real time: it waits on other processes) and released
// when the object goes, or when its process ends, however it ends. Where no
// lock file can be made (a folder the user cannot write), there is nothing to
// lock: Held() is false with Error() empty, and the write that follows meets
// the same refusal and reports it itself.
//
// Also removes what a writer cut off between writing its temporary copy and
// renaming it left behind (the file's name + ".new-" + its process id, of a
// process that no longer runs).
//
// Any thread; one object per lock taken.
#pragma once

#include <string>

class File_Lock {
 public:
  // Takes the lock of `path` (the lock file is path + ".lock"), waiting at
  // most `deadline_ms` for another holder to let go.
  File_Lock(const std::string& path, int deadline_ms);
  ~File_Lock();
  File_Lock(const File_Lock&) = delete;
  File_Lock& operator=(const File_Lock&) = delete;

  bool Held() const { return Fd_ >= 0 && Error_.empty(); }
  // Why the lock was not had within the deadline; empty when it was, or when
  // there was nothing to lock.
  const std::string& Error() const { return Error_; }

 private:
  int Fd_ = -1;
  std::string Error_;
};

// The outcome of Hold_Process_Lock.
enum class Process_Lock { Held, Taken_By_Another, Unusable };
// Takes the lock file `path` itself (made when missing) without waiting,
// for the rest of this process's life: the system lets go when the process
// ends, however it ends, so the next process may take it. Unusable (with
// *error) when no lock file can be made there or the file system has no
// locks. Children started later do not inherit it.
Process_Lock Hold_Process_Lock(const std::string& path, std::string* error);

// Removes path + ".new-PID" files whose process no longer runs.
void Remove_Stale_Temporary_Copies(const std::string& path);
