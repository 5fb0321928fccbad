#include "platform/Gl_Driver_Preload.h"

#include <X11/Xlib.h>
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

// The display's GLX set up as its first GL window would: asking for the
// frame-buffer configurations of its screen makes the GL connect the driver
// to the display and match the server's configurations with the driver's
// (on a virtual X server hundreds of each), once per connection. The
// connection is the program's own, made safe for threads by its toolkit; a
// window made meanwhile on the GUI thread finds it done, or does it itself.
void Set_Up_Glx(Display* display) {
  using Get_Configs = void* (*)(Display*, int, int*);
  auto get_configs = reinterpret_cast<Get_Configs>(dlsym(RTLD_DEFAULT, "glXGetFBConfigs"));
  if (!get_configs) return;
  int count = 0;
  if (void* configs = get_configs(display, DefaultScreen(display), &count)) XFree(configs);
}

} // namespace

std::thread Gl_Driver_Preload(void* x_display) {
  if (!Mesa_Is_The_Vendor()) return {};
  const std::string driver = Dri_Folder() + "/swrast_dri.so";
  if (access(driver.c_str(), R_OK) != 0 || access(GLOWSAVER_LIBRARY_FOLDER "/libGLX_mesa.so.0", R_OK) != 0) return {};
  return std::thread([driver, x_display] {
    // Never closed: the GL keeps them loaded for the life of the process anyway.
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL);
    dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (x_display) Set_Up_Glx(static_cast<Display*>(x_display));
  });
}
