#include "platform/Gl_Driver_Preload.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// Where Debian's Mesa keeps its DRI drivers, unless LIBGL_DRIVERS_PATH says
// otherwise (its first folder).
std::string Dri_Folder() {
  if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path && *path) {
    std::string folders = path;
    return folders.substr(0, folders.find(':'));
  }
  return GLOWSAVER_LIBRARY_FOLDER "/dri";
}

bool Mesa_Is_The_Vendor() {
  if (const char* vendor = std::getenv("__GLX_VENDOR_LIBRARY_NAME"); vendor && std::string(vendor) != "mesa")
    return false;
  return access(GLOWSAVER_LIBRARY_FOLDER "/libGLX_nvidia.so.0", F_OK) != 0;
}

} // namespace

std::thread Gl_Driver_Preload() {
  if (!Mesa_Is_The_Vendor()) return {};
  const std::string driver = Dri_Folder() + "/swrast_dri.so";
  if (access(driver.c_str(), R_OK) != 0 || access(GLOWSAVER_LIBRARY_FOLDER "/libGLX_mesa.so.0", R_OK) != 0) return {};
  return std::thread([driver] {
    // Never closed: the GL keeps them loaded for the life of the process anyway.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
    dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
  });
}
