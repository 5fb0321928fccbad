/* Swap_Probe_Common: what the swap probes (LD_PRELOAD libraries that wrap
 * glXSwapBuffers and eglSwapBuffers) share: the real functions' types, their
 * lookup on first use, and the monotonic clock. Included by one probe
 * source each; everything here is static to it. */
#pragma once

#include <dlfcn.h>
#include <stdatomic.h>
#include <time.h>

typedef void (*Probe_Glx_Swap)(void* display, unsigned long drawable);
typedef unsigned (*Probe_Egl_Swap)(void* display, void* surface);

/* The real functions, looked up on first use (a void* as dlsym returns it). */
static _Atomic(void*) Probe_Real_Glx;
static _Atomic(void*) Probe_Real_Egl;

static long long Probe_Monotonic_Ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void* Probe_Real(_Atomic(void*)* slot, const char* name) {
  void* real = atomic_load(slot);
  if (real == NULL) {
    real = dlsym(RTLD_NEXT, name);
    atomic_store(slot, real);
  }
  return real;
}
