// Platform_Egl_Display: the headless back-end of Platform_Display, for the
// deterministic offscreen runs on a machine without a display (no X server).
//
// It owns one EGL display on Mesa's surfaceless platform and, per offscreen
// target, a desktop-GL compatibility-profile context made current with
// EGL_NO_SURFACE that draws into a framebuffer object of the target's size
// (an RGBA8 colour buffer and a packed 24/8 depth-stencil buffer, as the Qt
// back-end's offscreen targets have). The renderer's fixed-function calls and
// GLU's (libGLU calls gl* through GLVND's libOpenGL, whose dispatch is the
// one libEGL makes current) reach that context, so the frames are the ones
// the Qt back-end draws under Xvfb with llvmpipe.
//
// Glowsaver_Main makes it (Make_Egl_Display) when Make_Qt_Display finds no
// display and the run is --offscreen. There are no windows, no message boxes
// (Show_Message_Box has written the text to stderr; the answer is No or Ok),
// no cursor, browser, movies, screen capture or text drawing: those calls do
// nothing and report failure where they have a result. GUI thread only.
#include "platform/Platform_Display.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <poll.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// What the desktop reports: there is none, so a fixed screen. The offscreen
// run takes its size from --size, not from here.
constexpr int Screen_Width = 1024;
constexpr int Screen_Height = 768;
constexpr int Screen_Bits_Per_Pixel = 32;

std::string Egl_Error_Text(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04X", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " (EGL error " + code + ")";
}

bool Has_Extension(const char* list, const char* name) {
  if (!list) return false;
  const size_t length = std::strlen(name);
  for (const char* at = list; (at = std::strstr(at, name)) != nullptr; at += length)
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0')) return true;
  return false;
}

// The GL entry points this back-end calls itself (framebuffer objects, the
// read-back), looked up by name from the context; the renderer has its own
// table (Platform_GL).
struct Egl_Gl_Calls {
  PFNGLGENFRAMEBUFFERSPROC Gen_Framebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC Delete_Framebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC Bind_Framebuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC Check_Framebuffer_Status = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC Framebuffer_Renderbuffer = nullptr;
  PFNGLGENRENDERBUFFERSPROC Gen_Renderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC Delete_Renderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC Bind_Renderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC Renderbuffer_Storage = nullptr;
  void (*Viewport)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void (*Scissor)(GLint, GLint, GLsizei, GLsizei) = nullptr;
  void (*Pixel_Storei)(GLenum, GLint) = nullptr;
  void (*Read_Pixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, GLvoid*) = nullptr;
  void (*Flush)() = nullptr;
  const GLubyte* (*Get_String)(GLenum) = nullptr;

  // Fills every entry; the name of the first one missing goes to *missing.
  bool Bind(std::string* missing) {
    auto get = [&](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(eglGetProcAddress(name));
      if (!entry && missing->empty()) *missing = name;
    };
    missing->clear();
    get(Gen_Framebuffers, "glGenFramebuffers");
    get(Delete_Framebuffers, "glDeleteFramebuffers");
    get(Bind_Framebuffer, "glBindFramebuffer");
    get(Check_Framebuffer_Status, "glCheckFramebufferStatus");
    get(Framebuffer_Renderbuffer, "glFramebufferRenderbuffer");
    get(Gen_Renderbuffers, "glGenRenderbuffers");
    get(Delete_Renderbuffers, "glDeleteRenderbuffers");
    get(Bind_Renderbuffer, "glBindRenderbuffer");
    get(Renderbuffer_Storage, "glRenderbufferStorage");
    get(Viewport, "glViewport");
    get(Scissor, "glScissor");
    get(Pixel_Storei, "glPixelStorei");
    get(Read_Pixels, "glReadPixels");
    get(Flush, "glFlush");
    get(Get_String, "glGetString");
    return missing->empty();
  }
};

// An offscreen target: its size in pixels and, once it has a context, the
// context and its framebuffer object (GL names, 0 when none).
struct Egl_Target {
  int Width = 0, Height = 0;
  EGLContext Context = EGL_NO_CONTEXT;
  GLuint Frame_Buffer = 0;
  GLuint Color_Buffer = 0;
  GLuint Depth_Stencil_Buffer = 0;
};

class Egl_Display : public Display_Backend {
 public:
  ~Egl_Display() override {
    Messages_Set_Native_Pump(Native_Pump{});
    for (auto& [handle, target] : Targets_) Release_Context(handle, target);
    if (Spare_Context_ != EGL_NO_CONTEXT) eglDestroyContext(Display_, Spare_Context_);
    if (Display_ != EGL_NO_DISPLAY) {
      eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglTerminate(Display_);
    }
    eglReleaseThread();
  }

  // Opens the surfaceless display and proves that a desktop-GL context with
  // framebuffer objects can be made there; that first context is kept for
  // the first target. False with the reason in *error.
  bool Open(std::string* error) {
    const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!Has_Extension(client_extensions, "EGL_MESA_platform_surfaceless")) {
      *error = "the EGL library offers no surfaceless platform (EGL_MESA_platform_surfaceless)";
      return false;
    }
    Display_ = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (Display_ == EGL_NO_DISPLAY) {
      *error = Egl_Error_Text("no surfaceless EGL display");
      return false;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(Display_, &major, &minor)) {
      *error = Egl_Error_Text("the surfaceless EGL display cannot be initialised");
      eglTerminate(Display_);
      Display_ = EGL_NO_DISPLAY;
      return false;
    }
    const char* extensions = eglQueryString(Display_, EGL_EXTENSIONS);
    for (const char* needed : {"EGL_KHR_surfaceless_context", "EGL_KHR_create_context"})
      if (!Has_Extension(extensions, needed)) {
        *error = std::string("the surfaceless EGL display lacks ") + needed;
        return false;
      }
    if (!eglBindAPI(EGL_OPENGL_API)) {
      *error = Egl_Error_Text("desktop OpenGL is not offered through EGL");
      return false;
    }
    // No surface is ever made: any surface type will do.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,    0,
                             EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                             EGL_RED_SIZE,        8,
                             EGL_GREEN_SIZE,      8,
                             EGL_BLUE_SIZE,       8,
                             EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(Display_, wanted, &Config_, 1, &count) || count < 1) {
      *error = Egl_Error_Text("no EGL configuration for desktop OpenGL");
      return false;
    }
    Spare_Context_ = New_Context(error);
    if (Spare_Context_ == EGL_NO_CONTEXT) return false;
    std::string missing;
    bool bound = eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, Spare_Context_) && Calls_.Bind(&missing);
    const auto* version = bound ? reinterpret_cast<const char*>(Calls_.Get_String(GL_VERSION)) : nullptr;
    eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!bound) {
      *error = missing.empty() ? Egl_Error_Text("the OpenGL context cannot be made current without a surface")
                               : "the OpenGL context has no " + missing;
      return false;
    }
    std::fprintf(stderr, "glowsaver: no display; drawing with OpenGL %s on surfaceless EGL %d.%d\n",
                 version ? version : "(unknown version)", major, minor);
    // Nothing native arrives without a display: a wait only passes the time
    // (a signal cuts it short) so the message queue's pollers run again.
    Messages_Set_Native_Pump(Native_Pump{[] {}, [](int timeout_ms) { poll(nullptr, 0, timeout_ms); }});
    return true;
  }

  bool Screen_Metrics(int& width, int& height, int& bits_per_pixel) override {
    width = Screen_Width;
    height = Screen_Height;
    bits_per_pixel = Screen_Bits_Per_Pixel;
    return true;
  }

  Window_Handle Create_Top_Level_Window(const std::string&, int, int, int, int, bool, bool, Window_Proc) override {
    return 0;
  }
  Window_Handle Create_Child_Window(Window_Handle, const std::string&, int, int, Window_Proc) override { return 0; }

  Window_Handle Create_Offscreen_Target(int w, int h, Window_Proc proc) override {
    if (w <= 0 || h <= 0) return 0;
    Window_Handle handle = Window_New_Handle();
    Egl_Target target;
    target.Width = w;
    target.Height = h;
    Targets_[handle] = target;
    Window_Set_Proc(handle, std::move(proc));
    return handle;
  }

  void Show_Window(Window_Handle, bool) override {}

  void Destroy_Window(Window_Handle handle) override {
    auto it = Targets_.find(handle);
    if (it == Targets_.end()) return;
    Release_Context(handle, it->second);
    Targets_.erase(it);
    Window_Remove(handle);
  }

  void Force_Foreground(Window_Handle) override {}

  bool Window_Size(Window_Handle handle, int& width, int& height) override {
    auto it = Targets_.find(handle);
    if (it == Targets_.end()) return false;
    width = it->second.Width;
    height = it->second.Height;
    return true;
  }

  // The format is the framebuffer object's, whatever is asked: 8 bits per
  // colour channel with alpha, 24 depth bits, 8 stencil bits.
  bool Gl_Create_Context(Window_Handle handle, const Gl_Format_Request&) override {
    auto it = Targets_.find(handle);
    if (it == Targets_.end()) return false;
    Egl_Target& t = it->second;
    Release_Context(handle, t);
    std::string error;
    t.Context = Spare_Context_ != EGL_NO_CONTEXT ? std::exchange(Spare_Context_, EGL_NO_CONTEXT) : New_Context(&error);
    if (t.Context == EGL_NO_CONTEXT) {
      std::fprintf(stderr, "glowsaver: %s\n", error.c_str());
      return false;
    }
    if (!eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, t.Context)) {
      std::fprintf(stderr, "glowsaver: %s\n", Egl_Error_Text("the OpenGL context cannot be made current").c_str());
      Release_Context(handle, t);
      return false;
    }
    Current_ = handle;
    const Egl_Gl_Calls& gl = Calls_;
    gl.Gen_Renderbuffers(1, &t.Color_Buffer);
    gl.Bind_Renderbuffer(GL_RENDERBUFFER, t.Color_Buffer);
    gl.Renderbuffer_Storage(GL_RENDERBUFFER, GL_RGBA8, t.Width, t.Height);
    gl.Gen_Renderbuffers(1, &t.Depth_Stencil_Buffer);
    gl.Bind_Renderbuffer(GL_RENDERBUFFER, t.Depth_Stencil_Buffer);
    gl.Renderbuffer_Storage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.Width, t.Height);
    gl.Bind_Renderbuffer(GL_RENDERBUFFER, 0);
    gl.Gen_Framebuffers(1, &t.Frame_Buffer);
    gl.Bind_Framebuffer(GL_FRAMEBUFFER, t.Frame_Buffer);
    gl.Framebuffer_Renderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.Color_Buffer);
    gl.Framebuffer_Renderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.Depth_Stencil_Buffer);
    GLenum status = gl.Check_Framebuffer_Status(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      std::fprintf(stderr, "glowsaver: the %dx%d framebuffer object is incomplete (status 0x%04X)\n", t.Width,
                   t.Height, static_cast<unsigned>(status));
      Release_Context(handle, t);
      return false;
    }
    // A context made current on a surface starts with a viewport and scissor
    // box of the surface's size; without one they start empty. Start them
    // as a surface of the target's size would.
    gl.Viewport(0, 0, t.Width, t.Height);
    gl.Scissor(0, 0, t.Width, t.Height);
    return true;
  }

  bool Gl_Make_Current(Window_Handle handle) override {
    auto it = Targets_.find(handle);
    if (it == Targets_.end() || it->second.Context == EGL_NO_CONTEXT) return false;
    if (!eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, it->second.Context)) return false;
    Calls_.Bind_Framebuffer(GL_FRAMEBUFFER, it->second.Frame_Buffer);
    Current_ = handle;
    return true;
  }

  void Gl_Done_Current() override {
    if (Current_ == 0) return;
    eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    Current_ = 0;
  }

  void Gl_Delete_Context(Window_Handle handle) override {
    if (auto it = Targets_.find(handle); it != Targets_.end()) Release_Context(handle, it->second);
  }

  void Gl_Swap_Buffers(Window_Handle handle) override {
    if (handle == Current_ && Current_ != 0) Calls_.Flush();
  }

  void* Gl_Proc_Address(const char* name) override {
    return Current_ != 0 ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
  }

  // Rows top down, bytes B, G, R, A: the picture the Qt back-end reads.
  bool Gl_Read_Back_Buffer(Window_Handle handle, Pixel_Picture& picture) override {
    auto it = Targets_.find(handle);
    if (it == Targets_.end() || handle != Current_) return false;
    const int w = it->second.Width, h = it->second.Height;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    Calls_.Pixel_Storei(GL_PACK_ALIGNMENT, 1);
    Calls_.Read_Pixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture_From_Gl_Pixels(rgba, w, h, picture);
    return true;
  }

  int Show_Cursor(bool show) override { return Cursor_Count_ += show ? 1 : -1; }

  Box_Answer Message_Box(const std::string&, const std::string&, Box_Icon, Box_Buttons buttons) override {
    return buttons == Box_Buttons::Ok ? Box_Answer::Ok : Box_Answer::No;
  }

  bool Open_Url(const std::string&) override { return false; }
  bool Play_Movie(Window_Handle, const std::vector<uint8_t>&, int, int, int, int) override { return false; }
  bool Capture_Screen(Pixel_Picture&) override { return false; }
  void Draw_Text(Window_Handle, int, int, const std::string&, const Text_Style&) override {}
  // No foreign parent can be watched, so none is ever lost.
  void Set_Parent_Lost_Fallback(std::function<void()>) override {}

 private:
  // A desktop-GL compatibility-profile context (the renderer draws with the
  // fixed-function pipeline). EGL_NO_CONTEXT with the reason in *error.
  EGLContext New_Context(std::string* error) {
    const EGLint attributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(Display_, Config_, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) *error = Egl_Error_Text("no desktop OpenGL compatibility-profile context");
    return context;
  }

  // Deletes the target's framebuffer object and its context, in reverse
  // order of their making; the target itself stays. Another target's
  // context that was current is current again afterwards.
  void Release_Context(Window_Handle handle, Egl_Target& t) {
    if (t.Context == EGL_NO_CONTEXT) return;
    if (eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, t.Context)) {
      Calls_.Bind_Framebuffer(GL_FRAMEBUFFER, 0);
      if (t.Frame_Buffer) Calls_.Delete_Framebuffers(1, &t.Frame_Buffer);
      if (t.Depth_Stencil_Buffer) Calls_.Delete_Renderbuffers(1, &t.Depth_Stencil_Buffer);
      if (t.Color_Buffer) Calls_.Delete_Renderbuffers(1, &t.Color_Buffer);
    }
    eglMakeCurrent(Display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(Display_, t.Context);
    t = Egl_Target{t.Width, t.Height};
    Window_Handle was_current = std::exchange(Current_, 0);
    if (was_current != 0 && was_current != handle) Gl_Make_Current(was_current);
  }

  EGLDisplay Display_ = EGL_NO_DISPLAY;
  EGLConfig Config_ = nullptr;
  // The context Open made to prove one can be had, until a target takes it.
  EGLContext Spare_Context_ = EGL_NO_CONTEXT;
  // Entry points as looked up in the first context; GLVND's are the same
  // dispatching entries for every context of the process.
  Egl_Gl_Calls Calls_;
  std::map<Window_Handle, Egl_Target> Targets_;
  Window_Handle Current_ = 0; // the target whose context is current, 0 for none
  int Cursor_Count_ = 0;
};

} // namespace

std::unique_ptr<Display_Backend> Make_Egl_Display(std::string* error) {
  std::string reason;
  auto display = std::make_unique<Egl_Display>();
  if (!display->Open(&reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  return display;
}
