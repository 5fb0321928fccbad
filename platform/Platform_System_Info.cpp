/*
 * Gathers the machine figures the system pages show: the processor clock, physical memory with its
 * share in use, and the GL renderer's dedicated video memory. The clock comes from counting the
 * time-stamp counter across a timed sleep, or from the first usable "cpu MHz" line of
 * /proc/cpuinfo. Memory comes from sysinfo, with MemAvailable from /proc/meminfo where present.
 * Video memory is asked of the Mesa renderer query through the caller's lookup first, then of the
 * NVX or ATI extensions named in the GL extension string. The small helpers share no state, but
 * Gl_Video_Memory_Bytes calls Gl, so a GL context must be current.
 */
#include "platform/Platform_System_Info.h"

#include "platform/Platform_GL.h"

#include <sys/sysinfo.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define GLOWSAVER_HAS_TSC 1
#endif

namespace {

double Seconds_Now() {
  timespec t{};
  // The raw monotonic clock is not slewed by time adjustment, so the measured interval matches the
  // counter's ticks.
  clock_gettime(CLOCK_MONOTONIC_RAW, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void Sleep_Ms(long ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  // On a signal, nanosleep writes the time still left back into t and the loop sleeps that
  // remainder; 1500 ms becomes {1 s, 500000000 ns}.
  while (nanosleep(&t, &t) != 0) {
  }
}

std::string Read_Small_File(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  // Reading up to a NUL byte takes the whole text of a /proc file in one call; a file that cannot
  // be opened gives an empty string.
  std::getline(in, text, '\0');
  return text;
}

// The kB value of a /proc/meminfo line "Name:   1234 kB"; 0 without one.
uint64_t Meminfo_Kb(std::string_view meminfo, std::string_view name) {
  for (size_t at = 0; at < meminfo.size();) {
    size_t end = meminfo.find('\n', at);
    std::string_view line = meminfo.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // Requiring the colon right after the name keeps a longer name with the same prefix from
    // matching; strtoull skips the spaces and stops at " kB".
    if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
      return std::strtoull(std::string(line.substr(name.size() + 1)).c_str(), nullptr, 10);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return 0;
}

// GLX_MESA_query_renderer's attributes: hardware acceleration, the video
// memory in MB, and whether that memory is the machine's own.
constexpr int Glx_Renderer_Accelerated_Mesa = 0x8186;
constexpr int Glx_Renderer_Video_Memory_Mesa = 0x8187;
constexpr int Glx_Renderer_Unified_Memory_Architecture_Mesa = 0x8188;
// NVX_gpu_memory_info: dedicated video memory in kB.
constexpr GLenum Gpu_Memory_Info_Dedicated_Nvx = 0x9047;
// ATI_meminfo: free texture memory in kB (four values, the first is the total free).
constexpr GLenum Texture_Free_Memory_Ati = 0x87FC;

bool Has_Extension(const char* extensions, const char* name) {
  if (!extensions) return false;
  const size_t n = std::strlen(name);
  // Each later occurrence is tried from p + 1, and a hit counts only between spaces or the
  // string's ends, so a name that merely prefixes a longer extension name is not taken.
  for (const char* p = std::strstr(extensions, name); p; p = std::strstr(p + 1, name))
    if ((p == extensions || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

} // namespace

double Cpu_MHz_From_Cpuinfo(std::string_view cpuinfo) {
  for (size_t at = 0; at < cpuinfo.size();) {
    size_t end = cpuinfo.find('\n', at);
    std::string_view line = cpuinfo.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    // A line that yields 0 or no number is passed over, so the next core's "cpu MHz" line is
    // tried.
    if (line.starts_with("cpu MHz")) {
      size_t colon = line.find(':');
      if (colon != std::string_view::npos) {
        double mhz = std::strtod(std::string(line.substr(colon + 1)).c_str(), nullptr);
        if (mhz > 0) return mhz;
      }
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return 0;
}

double Cpu_Speed_MHz() {
#ifdef GLOWSAVER_HAS_TSC
  // The short sleep first puts the timed stretch right after the thread runs again.
  Sleep_Ms(1);
  const double start = Seconds_Now();
  const uint64_t counted_from = __rdtsc();
  Sleep_Ms(500);
  const uint64_t counted_to = __rdtsc();
  const double seconds = Seconds_Now() - start;
  // Ticks over elapsed seconds in millions: 1,500,000,000 ticks over 0.5 s gives 3000 MHz. A
  // counter that did not advance falls back to /proc/cpuinfo.
  if (counted_to > counted_from && seconds > 0)
    return static_cast<double>(counted_to - counted_from) / (seconds * 1e6);
#endif
  return Cpu_MHz_From_Cpuinfo(Read_Small_File("/proc/cpuinfo"));
}

Memory_Figures Read_Memory_Figures() {
  Memory_Figures f;
  struct sysinfo info {};
  if (sysinfo(&info) != 0 || info.totalram == 0) return f;
  // sysinfo counts in units of mem_unit bytes; a unit of 0 is read as 1.
  const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  f.Total_Bytes = static_cast<uint64_t>(info.totalram) * unit;
  uint64_t available = Meminfo_Kb(Read_Small_File("/proc/meminfo"), "MemAvailable") * 1024;
  // Without MemAvailable, free plus buffer memory stands in.
  if (available == 0) available = (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit;
  if (available > f.Total_Bytes) available = f.Total_Bytes;
  // Total 8 GiB with 2 GiB available gives (6 GiB × 100) / 8 GiB = 75.
  f.Load_Percent = static_cast<uint32_t>((f.Total_Bytes - available) * 100 / f.Total_Bytes);
  return f;
}

uint64_t Gl_Video_Memory_Bytes(const std::function<void*(const char*)>& lookup) {
  using Query_Renderer = int (*)(int, unsigned int*);
  // A missing lookup or an unknown function name skips the Mesa query and goes to the extensions.
  if (auto query = reinterpret_cast<Query_Renderer>(lookup ? lookup("glXQueryCurrentRendererIntegerMESA") : nullptr)) {
    unsigned int mb = 0, accelerated = 0, unified = 0;
    // A zero answer or a failed query falls through to the extension path as well.
    if (query(Glx_Renderer_Video_Memory_Mesa, &mb) && mb > 0) {
      // An attribute the driver does not answer counts against dedicated memory.
      const bool told_accelerated = query(Glx_Renderer_Accelerated_Mesa, &accelerated);
      const bool told_unified = query(Glx_Renderer_Unified_Memory_Architecture_Mesa, &unified);
      // An unanswered unified-memory query counts as unified, giving 0.
      return Mesa_Dedicated_Video_Memory_Bytes(mb, told_accelerated && accelerated != 0, !told_unified || unified != 0);
    }
  }
  const char* extensions = reinterpret_cast<const char*>(Gl.GetString(GL_EXTENSIONS));
  // Four slots because the ATI query writes four values.
  GLint kb[4] = {0, 0, 0, 0};
  if (Has_Extension(extensions, "GL_NVX_gpu_memory_info"))
    Gl.GetIntegerv(Gpu_Memory_Info_Dedicated_Nvx, kb);
  else if (Has_Extension(extensions, "GL_ATI_meminfo"))
    Gl.GetIntegerv(Texture_Free_Memory_Ati, kb);
  // 2097152 kB gives 2 GiB; a zero or negative answer, or no extension, gives 0.
  return kb[0] > 0 ? static_cast<uint64_t>(kb[0]) * 1024 : 0;
}

uint64_t Mesa_Dedicated_Video_Memory_Bytes(unsigned int video_mb, bool accelerated, bool unified_memory) {
  if (!accelerated || unified_memory) return 0;
  // 4096 MB accelerated and not unified gives 4294967296 bytes.
  return static_cast<uint64_t>(video_mb) * 1024 * 1024;
}

std::string Video_Memory_Text(uint64_t dedicated_bytes) {
  // Decimal millions: 268435456 bytes gives "268 Mb"; anything under 1,000,000 bytes, 0 included,
  // shows "shared".
  const uint64_t mb = dedicated_bytes / 1000000;
  return mb > 0 ? std::to_string(mb) + " Mb" : "shared";
}
