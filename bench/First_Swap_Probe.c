// First_Swap_Probe: a library start_bench puts in front of a program with
// LD_PRELOAD to see when it shows its first frame. It defines glXSwapBuffers
// and eglSwapBuffers, which the dynamic linker then binds the program's calls
// to (Qt's GLX and EGL integrations and XScreenSaver's hacks call them through
// the PLT); each forwards to the real function, found with dlsym(RTLD_NEXT).
//
// On the first swap in the process, on whichever thread makes it, it writes
// one line to the file named by FIRST_SWAP_FILE:
//   <call ns> <return ns> <resident kB>
// the CLOCK_MONOTONIC times when the swap was called and when it returned
// (llvmpipe finishes drawing the frame inside the swap), and the resident
// memory when it returned (/proc/self/statm). The file is created exclusively
// and written with one write, so a reader that sees a whole line sees the
// first swap of the first process that swapped (a program the measured one
// starts inherits LD_PRELOAD, but cannot replace the line). Later swaps only
// forward. Without FIRST_SWAP_FILE it only forwards.
//
// Written in C so that a C program measured with it loads no C++ runtime.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "Swap_Probe_Common.h"

// Set by the first swap of the process, on any thread.
static atomic_flag Probe_First_Swap_Seen = ATOMIC_FLAG_INIT;

// Resident memory of this process, kB; 0 when /proc cannot be read.
static long long Probe_Resident_Kb(void) {
  char text[128];
  int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return 0;
  text[got] = '\0';
  long long size = 0, resident = 0;
  if (sscanf(text, "%lld %lld", &size, &resident) != 2) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static void Probe_Write(long long call_ns, long long return_ns) {
  const char* path = getenv("FIRST_SWAP_FILE");
  if (path == NULL || path[0] == '\0') return;
  char line[96];
  int length = snprintf(line, sizeof line, "%lld %lld %lld\n", call_ns, return_ns, Probe_Resident_Kb());
  if (length <= 0 || (size_t)length >= sizeof line) return;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = write(fd, line, (size_t)length);
  (void)written;
  close(fd);
}

void glXSwapBuffers(void* display, unsigned long drawable) {
  void* address = Probe_Real(&Probe_Real_Glx, "glXSwapBuffers");
  if (address == NULL) return;
  Probe_Glx_Swap real;
  memcpy(&real, &address, sizeof real);
  if (atomic_flag_test_and_set(&Probe_First_Swap_Seen)) {
    real(display, drawable);
    return;
  }
  long long call_ns = Probe_Monotonic_Ns();
  real(display, drawable);
  Probe_Write(call_ns, Probe_Monotonic_Ns());
}

unsigned eglSwapBuffers(void* display, void* surface) {
  void* address = Probe_Real(&Probe_Real_Egl, "eglSwapBuffers");
  if (address == NULL) return 0;  // EGL_FALSE
  Probe_Egl_Swap real;
  memcpy(&real, &address, sizeof real);
  if (atomic_flag_test_and_set(&Probe_First_Swap_Seen)) return real(display, surface);
  long long call_ns = Probe_Monotonic_Ns();
  unsigned result = real(display, surface);
  Probe_Write(call_ns, Probe_Monotonic_Ns());
  return result;
}
