// Swap_Count_Probe: a library monitors_bench puts in front of a program with
// LD_PRELOAD to count the frames it shows while it runs. It defines
// glXSwapBuffers and eglSwapBuffers, which the dynamic linker then binds the
// program's calls to (XScreenSaver's hacks call them through the PLT); each
// forwards to the real function, found with dlsym(RTLD_NEXT).
//
// The count lives in the file named by SWAP_COUNT_FILE, which the bench has
// made (at least 24 bytes) and maps too; the probe maps it shared on the
// first swap. It holds three 64-bit integers, in this order:
//   sequence   odd while a swap's figures are being written, even otherwise
//   swaps      buffer swaps that have returned so far
//   last ns    CLOCK_MONOTONIC time when the last of them returned
// A reader takes the sequence, the two figures, and the sequence again, and
// keeps the figures when both sequences are the same even number. So the
// bench reads the frames shown over a window of its choosing while the
// program runs, and a program ended by a signal (as a screensaver daemon
// ends a hack) loses nothing. One thread of a program swaps (the hacks'
// render loops); should two swap at once, the count stays right and the time
// read beside it may be that of the swap before.
//
// Without SWAP_COUNT_FILE, or when the file cannot be mapped, it only
// forwards. Written in C so that a C program measured with it loads no C++
// runtime.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include "Swap_Probe_Common.h"

// The shared record, as the file holds it.
struct Probe_Swap_Record {
  _Atomic long long Sequence;
  _Atomic long long Swaps;
  _Atomic long long Last_Ns;
};

// The record once mapped; Probe_Record_Tried is set once the probe has
// looked for it, whether it found it or not.
static _Atomic(struct Probe_Swap_Record*) Probe_Record;
static atomic_flag Probe_Record_Tried = ATOMIC_FLAG_INIT;

static struct Probe_Swap_Record* Probe_Map_Record(void) {
  const char* path = getenv("SWAP_COUNT_FILE");
  if (path == NULL || path[0] == '\0') return NULL;
  int fd = open(path, O_RDWR | O_CLOEXEC);
  if (fd < 0) return NULL;
  void* memory = mmap(NULL, sizeof(struct Probe_Swap_Record), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  return memory == MAP_FAILED ? NULL : (struct Probe_Swap_Record*)memory;
}

// Counts one swap that returned at `return_ns`.
static void Probe_Count(long long return_ns) {
  if (!atomic_flag_test_and_set(&Probe_Record_Tried)) atomic_store(&Probe_Record, Probe_Map_Record());
  struct Probe_Swap_Record* record = atomic_load(&Probe_Record);
  if (record == NULL) return;
  atomic_fetch_add(&record->Sequence, 1);
  atomic_fetch_add(&record->Swaps, 1);
  atomic_store(&record->Last_Ns, return_ns);
  atomic_fetch_add(&record->Sequence, 1);
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  void* address = Probe_Real(&Probe_Real_Glx, "glXSwapBuffers");
  if (address == NULL) return;
  Probe_Glx_Swap real;
  memcpy(&real, &address, sizeof real);
  real(display, drawable);
  Probe_Count(Probe_Monotonic_Ns());
}

unsigned eglSwapBuffers(void* display, void* surface) {
  void* address = Probe_Real(&Probe_Real_Egl, "eglSwapBuffers");
  if (address == NULL) return 0;  // EGL_FALSE
  Probe_Egl_Swap real;
  memcpy(&real, &address, sizeof real);
  unsigned result = real(display, surface);
  Probe_Count(Probe_Monotonic_Ns());
  return result;
}
