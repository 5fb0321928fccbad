// Platform_System_Info: facts about the machine that the settings dialog and
// the manager show: the processor clock, the memory figures and the video
// memory of the GL renderer. Any thread, except Gl_Video_Memory_Bytes (the
// thread whose GL context is current).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The processor clock in MHz: the time-stamp counter counted over 500 ms of
// sleep, divided by the time that really passed (the sleep may run over). It
// runs at the process's own priority: a user process gets no real-time
// priority, and the counter does not care. Without a counter, the clock
// /proc/cpuinfo states; 0 when neither answers.
double Cpu_Speed_MHz();
// The MHz of the first "cpu MHz" line of a /proc/cpuinfo text; 0 without one.
double Cpu_MHz_From_Cpuinfo(std::string_view cpuinfo);

struct Memory_Figures {
  uint64_t Total_Bytes = 0;  // physical memory
  uint32_t Load_Percent = 0; // share of it in use (not available to programs), 0..100
};
// From sysinfo; "in use" leaves out what the kernel can give back at once
// (MemAvailable of /proc/meminfo where the kernel states it).
Memory_Figures Read_Memory_Figures();

// The dedicated video memory of the current GL context's renderer in bytes,
// from the renderer's own memory query (GLX_MESA_query_renderer, or the NVX
// or ATI memory-info extensions); 0 when none answers and when the renderer
// has no memory of its own: a software renderer, or a graphics unit that
// shares the machine's memory (Mesa then reports a share of the machine's
// memory, or all of it). `lookup` is the context's address lookup by name.
uint64_t Gl_Video_Memory_Bytes(const std::function<void*(const char*)>& lookup);
// What GLX_MESA_query_renderer's answers mean: `video_mb` of dedicated
// memory, or 0 when the renderer is not accelerated or its memory is the
// machine's own (unified).
uint64_t Mesa_Dedicated_Video_Memory_Bytes(unsigned int video_mb, bool accelerated, bool unified_memory);
// The figure the system pages show: "268 Mb" (whole millions of bytes) for
// dedicated memory, "shared" when there is none to tell.
std::string Video_Memory_Text(uint64_t dedicated_bytes);
