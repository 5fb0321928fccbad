// The Qt back-end of Platform_Display: Qt 6 windows on X11 or Wayland with an
// OpenGL context each, a watcher for foreign parent windows (X11), and the
// desktop services (message boxes, cursor, browser, movie control, text
// drawing).
#include "platform/Platform_Display.h"
#include "platform/Desktop_Open.h"
#include "platform/Movie_Widget.h"
#include "platform/Platform_Keys.h"
#include "platform/Platform_Process.h"
#include "platform/X11_Frame_Present.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMovie>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRasterWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
// Xlib's event-name macros clash with Qt's event names.
#undef KeyPress
#undef KeyRelease
#undef FocusIn
#undef FocusOut
#undef Expose
#undef None

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

namespace {

// Posted by the parent watcher to a child window when its foreign parent got a
// new size: lParam holds height << 16 | width. The child follows, then its
// procedure gets WM_SIZE.
constexpr uint32_t Msg_Parent_Resized = 0x8001;
// Posted by the parent watcher to a child window when its foreign parent was
// destroyed; the child's procedure then gets WM_DESTROY directly (sent, not
// queued, as the system sends it to a window being destroyed).
constexpr uint32_t Msg_Parent_Destroyed = 0x8002;

// How often an open message box looks for a termination signal, in ms.
constexpr int Box_Signal_Poll_Ms = 50;
// How long the loop rests after a frame a Wayland window could not show
// (not configured yet, or hidden), in ms.
constexpr int Unexposed_Frame_Ms = 10;

intptr_t Size_LParam(int w, int h) { return static_cast<intptr_t>((h & 0xFFFF) << 16 | (w & 0xFFFF)); }

int Ignore_X_Error(::Display*, XErrorEvent*) { return 0; }

// A window of ours: it turns Qt's native events into window messages.
class Message_Window : public QWindow {
 public:
  Message_Window(QWindow* parent) : QWindow(parent) {}
  Window_Handle Handle = 0;

 protected:
  bool event(QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: Post_Key(static_cast<QKeyEvent*>(e)); return true;
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint p = m->position().toPoint();
        Post_Message(Handle, WM_MOUSEMOVE, 0, Size_LParam(p.x(), p.y()));
        return true;
      }
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        QPoint p = m->position().toPoint();
        uint32_t msg = m->button() == Qt::RightButton ? WM_RBUTTONDOWN
                       : m->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                         : WM_LBUTTONDOWN;
        Post_Message(Handle, msg, 0, Size_LParam(p.x(), p.y()));
        return true;
      }
      case QEvent::Wheel: {
        auto* w = static_cast<QWheelEvent*>(e);
        auto delta = static_cast<int16_t>(w->angleDelta().y());
        Post_Message(Handle, WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16, 0);
        return true;
      }
      case QEvent::Resize: {
        QSize s = size() * devicePixelRatio();
        Post_Message(Handle, WM_SIZE, 0, Size_LParam(s.width(), s.height()));
        return QWindow::event(e);
      }
      case QEvent::Close:
        // The loop decides what a close request means.
        e->ignore();
        Post_Message(Handle, WM_CLOSE, 0, 0);
        return true;
      default: return QWindow::event(e);
    }
  }

 private:
  // Alt and Alt combinations arrive as system keys; auto-repeat arrives as
  // repeated key-downs and one key-up at release.
  void Post_Key(QKeyEvent* k) {
    bool down = k->type() == QEvent::KeyPress;
    if (!down && k->isAutoRepeat()) return;
    uint32_t vk = Virtual_Key_From_Qt(k->key(), k->modifiers() & Qt::KeypadModifier);
    if (vk == 0) return;
    bool system = vk == VK_MENU || (k->modifiers() & Qt::AltModifier);
    uint32_t msg = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    intptr_t lparam = 1 | (k->isAutoRepeat() ? 1 << 30 : 0) | (down ? 0 : 3 << 30);
    Post_Message(Handle, msg, vk, lparam);
  }
};

// The movie control: loops an animated picture, scaled to fit, on black.
class Movie_Window : public QRasterWindow {
 public:
  Movie_Window(QWindow* parent, const std::vector<uint8_t>& movie) : Bytes_(reinterpret_cast<const char*>(movie.data()), static_cast<qsizetype>(movie.size())) {
    setParent(parent);
    Buffer_.setData(Bytes_);
    Buffer_.open(QIODevice::ReadOnly);
    Movie_.setDevice(&Buffer_);
    QObject::connect(&Movie_, &QMovie::frameChanged, this, [this](int) { update(); });
  }
  // A still picture is a movie of one frame: it shows and stays.
  bool Start() {
    if (!Movie_.isValid()) return false;
    Movie_.start();
    return Movie_.state() == QMovie::Running || !Movie_.currentImage().isNull();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    Paint_Movie_Frame(p, size(), Movie_.currentImage(), Movie_Scale::Show_All);
  }

 private:
  QByteArray Bytes_;
  QBuffer Buffer_;
  QMovie Movie_;
};

// Shows the frames of a GL child window inside a widget of ours on Wayland:
// a native child window there is a subsurface, which the compositor shows
// only when its parent surface has a buffer of its own, and a widget's
// native window never gets one (the widgets draw into their top-level's
// buffer; what changes inside a native child widget even reaches the
// compositor at the wrong place). So the frames are drawn offscreen and
// painted as a picture by a plain widget of the host's top-level that takes
// the host's place: its position, outline and tooltip (the host is hidden).
// The outline cuts the painting, not the widget: what a masked child widget
// repaints reaches the compositor at the wrong place when Qt scales the
// window (QT_SCALE_FACTOR).
class Frame_Picture_Widget : public QWidget {
 public:
  explicit Frame_Picture_Widget(QWidget* host) : QWidget(host->window()), Outline_(host->mask()) {
    const QPoint at = host == host->window() ? QPoint() : host->mapTo(host->window(), QPoint());
    move(at);
    setToolTip(host->toolTip());
    if (host != host->window()) host->hide();
  }
  // The picture as the frame buffer holds it (device pixels), shown at once.
  void Show_Frame(QImage frame) {
    Frame_ = std::move(frame);
    update();
  }
  // Draws `line` over the picture shown (a text the program writes into its
  // preview before the first frame), the picture black until then.
  void Draw_Line(int x, int y, const QString& line, const QFont& font, QColor colour, QColor background) {
    const qreal ratio = devicePixelRatioF();
    if (Frame_.isNull()) {
      Frame_ = QImage(size() * ratio, QImage::Format_RGB32);
      Frame_.fill(Qt::black);
    }
    QPainter p(&Frame_);
    p.scale(ratio, ratio);
    QFontMetrics metrics(font);
    p.fillRect(QRect(x, y, metrics.horizontalAdvance(line) + 2, metrics.height()), background);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QPoint(x + 1, y + metrics.ascent()), line);
    update();
  }

 protected:
  // A press on the picture is the child window's, as on X11 (it does not
  // drag the window it lies in); outside its outline it is the window's.
  void mousePressEvent(QMouseEvent* event) override {
    if (Outline_.isEmpty() || Outline_.contains(event->position().toPoint()))
      event->accept();
    else
      event->ignore();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (!Outline_.isEmpty()) p.setClipRegion(Outline_);
    if (Frame_.isNull())
      p.fillRect(rect(), Qt::black);
    else
      p.drawImage(rect(), Frame_);
  }

 private:
  QRegion Outline_;  // the host's mask, in this widget's pixels; empty: all of it
  QImage Frame_;
};

struct Window_Entry {
  QWindow* Window = nullptr; // owned (deleted on destroy)
  bool Foreign_Parent = false;
  std::unique_ptr<QOpenGLContext> Context;
  std::unique_ptr<QOffscreenSurface> Offscreen;
  std::unique_ptr<QOpenGLFramebufferObject> Frame_Buffer;
  QSize Offscreen_Size;
  // A child window inside a widget on Wayland: its frames are drawn into
  // Frame_Buffer (Offscreen_Size, device pixels) and shown by this widget
  // (owned by its host widget, deleted on destroy).
  QPointer<Frame_Picture_Widget> Picture;
};

// ---- the display server going away ------------------------------------------

// When the X server ends (a logout) or the Wayland compositor quits, every
// connection to it fails at once: Xlib's on whichever thread calls it next
// (the parent watcher's, the GUI thread's buffer swap), Qt's on the GUI
// thread, whose event processing then ends the process with exit(), running
// the program's global destructors while its other threads still work.
// Instead, the first thread that meets the loss ends the run here, once: the
// GUI thread does it itself; another thread wakes the GUI thread and leaves
// it a second to, then ends the run from where it is.
struct Display_Loss_State {
  std::function<void(bool gui_thread)> End_Run;  // Display_Set_Loss_Handler's
  std::thread::id Gui_Thread;
  QAbstractEventDispatcher* Gui_Dispatcher = nullptr;
  std::atomic<const char*> Noticed{nullptr};  // what another thread met, for the GUI thread
  std::atomic<bool> Ending{false};   // the run's end has begun
  std::atomic<std::thread::id> Ending_Thread;  // set by the thread that began it
  QtMessageHandler Previous_Handler = nullptr;
};

Display_Loss_State& Display_Loss() {
  static Display_Loss_State state;
  return state;
}

// How long a thread other than the GUI thread leaves the GUI thread to end
// the run, in ms.
constexpr int Display_Loss_Gui_Ms = 1000;

[[noreturn]] void Display_Lost(const char* why) {
  Display_Loss_State& loss = Display_Loss();
  const bool gui = std::this_thread::get_id() == loss.Gui_Thread;
  if (!gui && !loss.Ending.load()) {
    loss.Noticed = why;
    if (loss.Gui_Dispatcher) loss.Gui_Dispatcher->wakeUp();
    for (int waited = 0; waited < Display_Loss_Gui_Ms && !loss.Ending.load(); waited += 10)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (loss.Ending.exchange(true)) {
    // The end is under way: on this thread (its clean-up met the lost
    // connection again) it ends at once; another thread waits for it.
    if (loss.Ending_Thread == std::this_thread::get_id()) _exit(1);
    for (;;) pause();
  }
  loss.Ending_Thread = std::this_thread::get_id();
  std::fprintf(stderr, "%s: the display went away (%s); the run ends\n", program_invocation_short_name, why);
  std::fflush(stderr);
  if (loss.End_Run) loss.End_Run(gui);
  _exit(1);
}

// Xlib's handler for a connection that failed (any connection of the
// process); it must not return, or Xlib ends the process itself.
int On_X_Connection_Lost(::Display*) { Display_Lost("the connection to the X server broke"); }

// Qt's messages: those that tell of a lost connection come just before Qt
// ends the process; the run ends here instead. Every other message goes on
// to the handler that was there before.
void On_Qt_Message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("The X11 connection broke"))) Display_Lost("the connection to the X server broke");
  if (text.startsWith(QLatin1String("The Wayland connection")))
    Display_Lost("the connection to the Wayland compositor broke");
  if (QtMessageHandler previous = Display_Loss().Previous_Handler) previous(type, context, text);
}

// On the GUI thread after each pass of Qt's events: a loss another thread
// met is ended here.
void Display_Loss_Check() {
  if (const char* why = Display_Loss().Noticed.load()) Display_Lost(why);
}

// Watches foreign parent windows on an X connection of its own, on a thread
// of its own, so a parent destroyed while the GUI thread hangs in a swap is
// still noticed.
class Parent_Watcher {
 public:
  // Watches nothing without a display name (Wayland has no foreign windows).
  explicit Parent_Watcher(const char* display_name) {
    if (display_name) X_ = XOpenDisplay(display_name);
    if (X_) Thread_ = std::thread([this] { Run(); });
  }
  ~Parent_Watcher() {
    {
      std::lock_guard<std::mutex> lock(Lock_);
      Stop_ = true;
    }
    Wake_.notify_all();
    if (Thread_.joinable()) Thread_.join();
    if (X_) XCloseDisplay(X_);
  }
  // Watches `parent` for the child `child`; false when the parent is gone already.
  bool Watch(::Window parent, Window_Handle child) {
    if (!X_) return false;
    std::lock_guard<std::mutex> lock(Lock_);
    XSelectInput(X_, parent, StructureNotifyMask);
    XWindowAttributes a;
    bool alive = XGetWindowAttributes(X_, parent, &a) != 0;
    XFlush(X_);
    if (alive) Children_[parent] = child;
    return alive;
  }
  void Set_Fallback(std::function<void()> f) {
    std::lock_guard<std::mutex> lock(Lock_);
    Fallback_ = std::move(f);
  }
  QAbstractEventDispatcher* Gui_Dispatcher = nullptr;

 private:
  void Run() {
    int fd = ConnectionNumber(X_);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(Lock_);
        if (Stop_) return;
      }
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, 100);
      std::unique_lock<std::mutex> lock(Lock_);
      while (XPending(X_)) {
        XEvent e;
        XNextEvent(X_, &e);
        if (e.type == DestroyNotify && Children_.count(e.xdestroywindow.window)) {
          Window_Handle child = Children_[e.xdestroywindow.window];
          Children_.erase(e.xdestroywindow.window);
          Post_Message(child, Msg_Parent_Destroyed, 0, 0);
          if (Gui_Dispatcher) Gui_Dispatcher->wakeUp();
          // The GUI thread ends the process on WM_DESTROY; if it has not
          // done so in time it is stuck, and the fallback ends it.
          if (Wake_.wait_for(lock, std::chrono::milliseconds(700), [this] { return Stop_; })) return;
          if (Fallback_) Fallback_();
        } else if (e.type == ConfigureNotify && Children_.count(e.xconfigure.window)) {
          Post_Message(Children_[e.xconfigure.window], Msg_Parent_Resized, 0,
                       Size_LParam(e.xconfigure.width, e.xconfigure.height));
          if (Gui_Dispatcher) Gui_Dispatcher->wakeUp();
        }
      }
    }
  }

  ::Display* X_ = nullptr;
  std::thread Thread_;
  std::mutex Lock_;
  std::condition_variable Wake_;
  bool Stop_ = false;
  std::map<::Window, Window_Handle> Children_;
  std::function<void()> Fallback_;
};

class Qt_Display : public Display_Backend {
 public:
  Qt_Display(std::unique_ptr<QApplication> app) : App_(std::move(app)) {
    XSetErrorHandler(Ignore_X_Error);
    Display_Loss().Gui_Thread = std::this_thread::get_id();
    Display_Loss().Gui_Dispatcher = QAbstractEventDispatcher::instance();
    XSetIOErrorHandler(On_X_Connection_Lost);
    Display_Loss().Previous_Handler = qInstallMessageHandler(On_Qt_Message);
    if (auto* x11 = App_->nativeInterface<QNativeInterface::QX11Application>()) X_ = x11->display();
    Watcher_ = std::make_unique<Parent_Watcher>(X_ ? DisplayString(X_) : nullptr);
    Watcher_->Gui_Dispatcher = QAbstractEventDispatcher::instance();
    Wake_Timer_.setSingleShot(true);
    // A paced frame waits for it: to the millisecond, not Qt's 5 %.
    Wake_Timer_.setTimerType(Qt::PreciseTimer);
    auto pump = [] {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      Display_Loss_Check();
    };
    auto wait = [this](int timeout_ms) {
      if (timeout_ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
      } else {
        Wake_Timer_.start(timeout_ms);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        Wake_Timer_.stop();
      }
      Display_Loss_Check();
    };
    Messages_Set_Native_Pump(Native_Pump{pump, wait});
  }

  ~Qt_Display() override {
    qInstallMessageHandler(Display_Loss().Previous_Handler);
    Messages_Set_Native_Pump(Native_Pump{});
    Watcher_.reset();
    for (auto& [handle, entry] : Windows_) Release(entry);
    Windows_.clear();
  }

  bool Screen_Metrics(int& width, int& height, int& bits_per_pixel) override {
    QScreen* screen = Run_Screen();
    if (!screen) return false;
    QSize s = screen->geometry().size() * screen->devicePixelRatio();
    width = s.width();
    height = s.height();
    bits_per_pixel = screen->depth();
    return true;
  }

  Window_Handle Create_Top_Level_Window(const std::string& title, int x, int y, int w, int h, bool topmost,
                                        bool full_screen, Window_Proc proc) override {
    auto* window = new Message_Window(nullptr);
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (topmost) flags |= Qt::WindowStaysOnTopHint;
    window->setFlags(flags);
    // A full-screen window is its monitor, in the toolkit's logical pixels
    // (the size asked for is the monitor's in device pixels, which a scaled
    // desktop would make larger than the monitor). Other windows on a
    // monitor the run was given are placed relative to it.
    QScreen* screen = full_screen ? Run_Screen() : Chosen_Screen_.data();
    if (screen) window->setScreen(screen);
    if (full_screen && screen) {
      window->setGeometry(screen->geometry());
    } else {
      if (screen) {
        x += screen->geometry().x();
        y += screen->geometry().y();
      }
      window->setGeometry(x, y, w, h);
    }
    Full_Screen_[window] = full_screen;
    return Adopt(window, title, false, std::move(proc));
  }

  Window_Handle Create_Child_Window(Window_Handle parent, const std::string& title, int w, int h,
                                    Window_Proc proc) override {
    bool foreign = !Windows_.count(parent);
    QWindow* parent_window = !foreign ? Windows_[parent].Window : Parent_Window_Of(parent);
    if (!parent_window) return 0;
    if (!X_ && foreign)
      if (QWidget* host = QWidget::find(parent_window->winId())) return Create_Picture_Child(host, w, h, std::move(proc));
    auto* window = new Message_Window(parent_window);
    window->setGeometry(0, 0, w, h);
    Window_Handle handle = Adopt(window, title, foreign, std::move(proc));
    if (foreign && handle) Watcher_->Watch(static_cast<::Window>(static_cast<uint32_t>(parent)), handle);
    return handle;
  }

  // A parent that is not a window of ours: on X11 any window by its id; on
  // Wayland, which has no foreign windows, a native window of this process
  // (a widget's) named by the handle its winId() gives.
  QWindow* Parent_Window_Of(Window_Handle parent) {
    if (X_) return QWindow::fromWinId(static_cast<WId>(static_cast<uint32_t>(parent)));
    for (QWindow* w : QGuiApplication::allWindows())
      if (w->handle() && static_cast<Window_Handle>(w->winId()) == parent) return w;
    return nullptr;
  }

  // A child window of `host` (a widget of ours) on Wayland: drawn offscreen,
  // shown as a picture; w x h in the host's logical pixels.
  Window_Handle Create_Picture_Child(QWidget* host, int w, int h, Window_Proc proc) {
    Window_Handle handle = Window_New_Handle();
    Window_Entry entry;
    entry.Picture = new Frame_Picture_Widget(host);
    entry.Picture->resize(w, h);
    entry.Picture->hide();
    entry.Offscreen = std::make_unique<QOffscreenSurface>();
    entry.Offscreen_Size = QSize(w, h) * host->devicePixelRatioF();
    Windows_[handle] = std::move(entry);
    Window_Set_Proc(handle, std::move(proc));
    return handle;
  }

  Window_Handle Create_Offscreen_Target(int w, int h, Window_Proc proc) override {
    Window_Handle handle = Window_New_Handle();
    Window_Entry entry;
    entry.Offscreen = std::make_unique<QOffscreenSurface>();
    entry.Offscreen_Size = QSize(w, h);
    Windows_[handle] = std::move(entry);
    Window_Set_Proc(handle, std::move(proc));
    return handle;
  }

  void Show_Window(Window_Handle handle, bool show) override {
    if (auto it = Windows_.find(handle); it != Windows_.end() && it->second.Picture) {
      it->second.Picture->setVisible(show);
      if (show) it->second.Picture->raise();
      // As a native window reports its size when it first shows.
      const QSize s = it->second.Offscreen_Size;
      if (show) Post_Message(handle, WM_SIZE, 0, Size_LParam(s.width(), s.height()));
      return;
    }
    QWindow* w = Qt_Window(handle);
    if (!w) return;
    if (!show)
      w->hide();
    else if (Full_Screen_[w])
      w->showFullScreen();
    else
      w->show();
  }

  void Destroy_Window(Window_Handle handle) override {
    auto it = Windows_.find(handle);
    if (it == Windows_.end()) return;
    Release(it->second);
    Windows_.erase(it);
    Window_Remove(handle);
  }

  void Force_Foreground(Window_Handle handle) override {
    if (QWindow* w = Qt_Window(handle)) {
      w->raise();
      // A Wayland client cannot take the focus: the compositor gives it to
      // the window it has just shown.
      if (X_) w->requestActivate();
    }
  }

  bool Window_Size(Window_Handle handle, int& width, int& height) override {
    auto it = Windows_.find(handle);
    if (it != Windows_.end()) {
      QSize s = it->second.Window ? it->second.Window->size() * it->second.Window->devicePixelRatio()
                                  : it->second.Offscreen_Size;
      width = s.width();
      height = s.height();
      return true;
    }
    if (!X_ || handle == 0) return false;
    XWindowAttributes a;
    if (!XGetWindowAttributes(X_, static_cast<::Window>(static_cast<uint32_t>(handle)), &a)) return false;
    width = a.width;
    height = a.height;
    return true;
  }

  void Gl_Window_Format(const Gl_Format_Request& request) override { Window_Format_ = To_Surface_Format(request); }

  bool Gl_Create_Context(Window_Handle handle, const Gl_Format_Request& request) override {
    auto it = Windows_.find(handle);
    if (it == Windows_.end()) return false;
    Window_Entry& e = it->second;
    QSurfaceFormat format = To_Surface_Format(request);
    if (e.Window) {
      // The visual of a native window is fixed when it is made: make it anew
      // with the requested format (the handle stays the same).
      if (e.Window->requestedFormat() != format) {
        e.Window->destroy();
        e.Window->setFormat(format);
        e.Window->create();
      }
    } else {
      e.Offscreen->setFormat(format);
      e.Offscreen->create();
    }
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    if (!context->create()) return false;
    e.Context = std::move(context);
    if (e.Offscreen) {
      if (!e.Context->makeCurrent(e.Offscreen.get())) return false;
      QOpenGLFramebufferObjectFormat fbo_format;
      fbo_format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
      e.Frame_Buffer = std::make_unique<QOpenGLFramebufferObject>(e.Offscreen_Size, fbo_format);
      if (!e.Frame_Buffer->isValid()) return false;
    }
    return true;
  }

  bool Gl_Make_Current(Window_Handle handle) override {
    auto it = Windows_.find(handle);
    if (it == Windows_.end() || !it->second.Context) return false;
    Window_Entry& e = it->second;
    QSurface* surface = e.Window ? static_cast<QSurface*>(e.Window) : e.Offscreen.get();
    if (!e.Context->makeCurrent(surface)) return false;
    if (e.Frame_Buffer) e.Frame_Buffer->bind();
    Current_ = e.Context.get();
    return true;
  }

  void Gl_Done_Current() override {
    if (Current_) Current_->doneCurrent();
    Current_ = nullptr;
  }

  void Gl_Delete_Context(Window_Handle handle) override {
    auto it = Windows_.find(handle);
    if (it == Windows_.end()) return;
    if (it->second.Context && it->second.Context.get() == Current_) Gl_Done_Current();
    if (it->second.Frame_Buffer && it->second.Context) {
      it->second.Context->makeCurrent(it->second.Offscreen.get());
      it->second.Frame_Buffer.reset();
      it->second.Context->doneCurrent();
    }
    it->second.Context.reset();
  }

  void Gl_Swap_Buffers(Window_Handle handle) override {
    auto it = Windows_.find(handle);
    if (it == Windows_.end() || !it->second.Context) return;
    QWindow* window = it->second.Window;
    if (it->second.Picture && it->second.Frame_Buffer && it->second.Context.get() == Current_) {
      // The frame buffer is bound: its pixels, alpha left out (the show
      // does not keep it opaque), rows from the bottom up.
      const QSize size = it->second.Offscreen_Size;
      QImage frame(size, QImage::Format_RGBA8888);
      QOpenGLFunctions* f = Current_->functions();
      f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
      f->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, frame.bits());
      for (int y = 0; y < size.height(); ++y) {
        auto* line = frame.scanLine(y);
        for (int x = 0; x < size.width(); ++x) line[x * 4 + 3] = 0xFF;
      }
      frame = std::move(frame).mirrored();
      frame.setDevicePixelRatio(it->second.Picture->devicePixelRatioF());
      it->second.Picture->Show_Frame(std::move(frame));
      return;
    }
    if (!window) {
      it->second.Context->functions()->glFlush();
      return;
    }
    // A Wayland surface may show a buffer only once the compositor has
    // configured it (a buffer before that is a protocol error that ends the
    // connection), and one it has hidden is not drawn: the frame is dropped,
    // and the loop waits a little instead of drawing frames no one sees.
    if (!X_ && !window->isExposed()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(Unexposed_Frame_Ms));
      return;
    }
    it->second.Context->swapBuffers(window);
  }

  bool Gl_Present_Scaled(Window_Handle handle, int width, int height) override {
    auto it = Windows_.find(handle);
    if (!X_ || it == Windows_.end() || !it->second.Window || !it->second.Context ||
        it->second.Context.get() != Current_ || !Software_Renderer())
      return false;
    QWindow* window = it->second.Window;
    const QSize size = window->size() * window->devicePixelRatio();
    if (width > size.width() || height > size.height()) return false;
    QOpenGLFunctions* f = Current_->functions();
    f->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const auto read = [f, width](int first, int rows, uint8_t* out) {
      f->glReadPixels(0, first, width, rows, GL_BGRA, GL_UNSIGNED_BYTE, out);
    };
    return Frame_Present_.Present(X_, static_cast<unsigned long>(window->winId()), read, width, height, size.width(),
                                  size.height());
  }

  void* Gl_Proc_Address(const char* name) override {
    QOpenGLContext* context = Current_ ? Current_ : QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
  }

  uint32_t X11_Window_Id(Window_Handle handle) override {
    QWindow* window = X_ ? Qt_Window(handle) : nullptr;
    return window ? static_cast<uint32_t>(window->winId()) : 0;
  }

  bool Gl_Context_Is_Glx() override {
    QOpenGLContext* context = Current_ ? Current_ : QOpenGLContext::currentContext();
    return context && context->nativeInterface<QNativeInterface::QGLXContext>() != nullptr;
  }

  bool Work_Area(int& width, int& height) override {
    QScreen* screen = Run_Screen();
    if (!screen) return false;
    QSize s = screen->availableGeometry().size() * screen->devicePixelRatio();
    width = s.width();
    height = s.height();
    return true;
  }

  bool Gl_Read_Back_Buffer(Window_Handle handle, Pixel_Picture& picture) override {
    auto it = Windows_.find(handle);
    if (it == Windows_.end() || !it->second.Context || it->second.Context.get() != Current_) return false;
    int w = 0, h = 0;
    Window_Size(handle, w, h);
    if (w <= 0 || h <= 0) return false;
    QOpenGLFunctions* f = Current_->functions();
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!it->second.Frame_Buffer) {
      // Fixed-function 1.1 entry: the back buffer is the one being drawn.
      using Read_Buffer_Fn = void (*)(GLenum);
      if (auto read_buffer = reinterpret_cast<Read_Buffer_Fn>(Current_->getProcAddress("glReadBuffer")))
        read_buffer(GL_BACK);
    }
    f->glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Picture_From_Gl_Pixels(rgba, w, h, picture);
    return true;
  }

  int Show_Cursor(bool show) override {
    int before = Cursor_Count_;
    Cursor_Count_ += show ? 1 : -1;
    if (before >= 0 && Cursor_Count_ < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    if (before < 0 && Cursor_Count_ >= 0) QGuiApplication::restoreOverrideCursor();
    return Cursor_Count_;
  }

  Box_Answer Message_Box(const std::string& text, const std::string& caption, Box_Icon icon,
                         Box_Buttons buttons) override {
    QMessageBox::Icon qt_icon = icon == Box_Icon::Error         ? QMessageBox::Critical
                                : icon == Box_Icon::Question    ? QMessageBox::Question
                                : icon == Box_Icon::Information ? QMessageBox::Information
                                                                : QMessageBox::NoIcon;
    QMessageBox box(qt_icon, QString::fromStdString(caption), QString::fromStdString(Box_Display_Text(text)),
                    buttons == Box_Buttons::Yes_No ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Every text is plain: one that names a file the user made ("<b>.jpg")
    // is shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    // The box runs Qt's own loop, which never reads our queue: it looks for
    // SIGTERM and SIGINT itself and closes as answered No when one came.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &box, [&box] {
      if (Signals_Termination_Pending()) box.done(QMessageBox::No);
    });
    watch.start(Box_Signal_Poll_Ms);
    int answer = box.exec();
    watch.stop();
    if (buttons == Box_Buttons::Ok) return Box_Answer::Ok;
    return answer == QMessageBox::Yes ? Box_Answer::Yes : Box_Answer::No;
  }

  bool Open_Url(const std::string& url) override { return Desktop_Open_Url(url); }

  bool Play_Movie(Window_Handle parent, const std::vector<uint8_t>& movie, int x, int y, int w, int h) override {
    QWindow* parent_window = Windows_.count(parent) ? Windows_[parent].Window : Parent_Window_Of(parent);
    if (!parent_window) return false;
    auto* player = new Movie_Window(parent_window, movie);
    player->setGeometry(x, y, w, h);
    // A movie that fills its parent keeps filling it when the parent's size
    // changes (a preview's host window being resized).
    if (x == 0 && y == 0 && w == parent_window->width() && h == parent_window->height()) {
      auto follow = [player, parent_window] { player->setGeometry(0, 0, parent_window->width(), parent_window->height()); };
      QObject::connect(parent_window, &QWindow::widthChanged, player, follow);
      QObject::connect(parent_window, &QWindow::heightChanged, player, follow);
    }
    if (!player->Start()) {
      delete player;
      return false;
    }
    player->show();
    return true;
  }

  bool Capture_Screen(Pixel_Picture& picture) override {
    QScreen* screen = Run_Screen();
    if (!screen) return false;
    QImage shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_BGR888);
    if (shot.isNull()) return false;
    picture.Width = shot.width();
    picture.Height = shot.height();
    picture.Bits_Per_Pixel = 24;
    picture.Pixels.resize(static_cast<size_t>(picture.Row_Bytes()) * picture.Height);
    for (int y = 0; y < picture.Height; ++y)
      std::memcpy(&picture.Pixels[static_cast<size_t>(y) * picture.Row_Bytes()], shot.constScanLine(y),
                  static_cast<size_t>(picture.Row_Bytes()));
    return true;
  }

  void Draw_Text(Window_Handle handle, int x, int y, const std::string& text, const Text_Style& style) override {
    QFont font(QString::fromStdString(style.Family));
    font.setPointSize(style.Point_Size);
    font.setBold(style.Bold);
    if (auto it = Windows_.find(handle); it != Windows_.end() && it->second.Picture) {
      it->second.Picture->Draw_Line(x, y, QString::fromStdString(text), font, QColor::fromRgb(style.Color_Rgb),
                                    QColor::fromRgb(style.Background_Rgb));
      return;
    }
    if (!X_) return;
    QFontMetrics metrics(font);
    QString line = QString::fromStdString(text);
    QSize size(metrics.horizontalAdvance(line) + 2, metrics.height());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(style.Background_Rgb));
    {
      QPainter p(&image);
      p.setFont(font);
      p.setPen(QColor::fromRgb(style.Color_Rgb));
      p.drawText(QPoint(1, metrics.ascent()), line);
    }
    ::Window target = static_cast<::Window>(static_cast<uint32_t>(handle));
    if (auto it = Windows_.find(handle); it != Windows_.end() && it->second.Window) target = it->second.Window->winId();
    XWindowAttributes a;
    if (!XGetWindowAttributes(X_, target, &a) || a.depth < 24) return;
    XImage* ximage = XCreateImage(X_, a.visual, static_cast<unsigned>(a.depth), ZPixmap, 0,
                                  reinterpret_cast<char*>(image.bits()), static_cast<unsigned>(size.width()),
                                  static_cast<unsigned>(size.height()), 32, static_cast<int>(image.bytesPerLine()));
    if (!ximage) return;
    GC gc = XCreateGC(X_, target, 0, nullptr);
    XPutImage(X_, target, gc, ximage, 0, 0, x, y, static_cast<unsigned>(size.width()),
              static_cast<unsigned>(size.height()));
    XFreeGC(X_, gc);
    ximage->data = nullptr; // owned by the QImage
    XDestroyImage(ximage);
    XFlush(X_);
  }

  void Set_Parent_Lost_Fallback(std::function<void()> fallback) override { Watcher_->Set_Fallback(std::move(fallback)); }

 private:
  static QSurfaceFormat To_Surface_Format(const Gl_Format_Request& r) {
    QSurfaceFormat f;
    f.setRenderableType(QSurfaceFormat::OpenGL);
    f.setProfile(QSurfaceFormat::CompatibilityProfile);
    if (r.Color_Bits > 0) {
      f.setRedBufferSize(8);
      f.setGreenBufferSize(8);
      f.setBlueBufferSize(8);
    }
    f.setAlphaBufferSize(0);
    // More than 24 depth bits is not offered by the X servers we run on;
    // 24 is the closest. 0 leaves the choice to the system.
    if (r.Depth_Bits > 0) f.setDepthBufferSize(std::min(r.Depth_Bits, 24));
    f.setStencilBufferSize(r.Stencil_Bits);
    f.setSwapBehavior(r.Double_Buffer ? QSurfaceFormat::DoubleBuffer : QSurfaceFormat::SingleBuffer);
    // A swap waits for the monitor's vertical blank where the driver can.
    f.setSwapInterval(1);
    return f;
  }

  QWindow* Qt_Window(Window_Handle handle) {
    auto it = Windows_.find(handle);
    return it == Windows_.end() ? nullptr : it->second.Window;
  }

  // Makes the native window and files it under its X11 id (or a fresh handle
  // when the server hands out an id we still know, and always on Wayland).
  Window_Handle Adopt(Message_Window* window, const std::string& title, bool foreign_parent, Window_Proc proc) {
    window->setSurfaceType(QSurface::OpenGLSurface);
    if (Window_Format_) window->setFormat(*Window_Format_);
    window->setTitle(QString::fromStdString(title));
    window->create();
    auto handle = X_ ? static_cast<Window_Handle>(window->winId()) : 0;
    if (handle <= 0 || Windows_.count(handle) || Window_Exists(handle)) handle = Window_New_Handle();
    window->Handle = handle;
    Window_Entry entry;
    entry.Window = window;
    entry.Foreign_Parent = foreign_parent;
    Windows_[handle] = std::move(entry);
    Window_Set_Proc(handle, [this, handle, user = std::move(proc)](const Window_Message& m) -> intptr_t {
      if (m.Message == Msg_Parent_Destroyed) return user ? user(Window_Message{handle, WM_DESTROY, 0, 0}) : 0;
      if (m.Message != Msg_Parent_Resized) return user ? user(m) : 0;
      int w = static_cast<int>(m.LParam & 0xFFFF), h = static_cast<int>((m.LParam >> 16) & 0xFFFF);
      if (QWindow* child = Qt_Window(handle)) child->resize(w, h);
      return user ? user(Window_Message{handle, WM_SIZE, 0, m.LParam}) : 0;
    });
    return handle;
  }

  std::vector<Monitor_Info> Monitors() override {
    std::vector<Monitor_Info> list;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : QGuiApplication::screens()) {
      const QRect g = screen->geometry();
      list.push_back({screen->name().toStdString(), g.x(), g.y(), g.width(), g.height(), screen == primary});
    }
    return list;
  }

  bool Use_Monitor(const std::string& name) override {
    QScreen* chosen = nullptr;
    for (QScreen* screen : QGuiApplication::screens())
      if (screen->name().toStdString() == name) chosen = screen;
    if (!chosen) return false;
    Chosen_Screen_ = chosen;
    for (auto& [window, full_screen] : Full_Screen_) {
      if (!full_screen) continue;
      window->setScreen(chosen);
      window->setGeometry(chosen->geometry());
      if (window->isVisible()) window->showFullScreen();
    }
    return true;
  }

  void Monitor_Origin(int& x, int& y) override {
    const QScreen* chosen = Chosen_Screen_.data();
    x = chosen ? chosen->geometry().x() : 0;
    y = chosen ? chosen->geometry().y() : 0;
  }

  double Device_Pixel_Ratio() override {
    const QScreen* screen = Run_Screen();
    return screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
  }

  double Refresh_Rate() override {
    const QScreen* screen = Run_Screen();
    return screen ? screen->refreshRate() : 0;
  }

  // True when the current context's driver draws on the processor.
  bool Software_Renderer() {
    if (Renderer_Checked_ != Current_) {
      Renderer_Checked_ = Current_;
      const auto* name = reinterpret_cast<const char*>(Current_->functions()->glGetString(GL_RENDERER));
      const std::string renderer = name ? name : "";
      Renderer_Is_Software_ = renderer.find("llvmpipe") != std::string::npos ||
                              renderer.find("softpipe") != std::string::npos ||
                              renderer.find("swrast") != std::string::npos;
    }
    return Renderer_Is_Software_;
  }

  // The monitor of the run's windows: the one chosen while it is there,
  // else the primary one.
  QScreen* Run_Screen() const {
    if (QScreen* chosen = Chosen_Screen_.data()) return chosen;
    return QGuiApplication::primaryScreen();
  }

  void Release(Window_Entry& e) {
    if (e.Context && e.Context.get() == Current_) Gl_Done_Current();
    if (e.Window) Frame_Present_.Release();
    Renderer_Checked_ = nullptr;
    e.Frame_Buffer.reset();
    e.Context.reset();
    if (e.Window) {
      Full_Screen_.erase(e.Window);
      delete e.Window;
      e.Window = nullptr;
    }
    delete e.Picture.data();
    e.Offscreen.reset();
  }

  std::unique_ptr<QApplication> App_;
  ::Display* X_ = nullptr; // Qt's own X connection (GUI thread); null on Wayland
  std::unique_ptr<Parent_Watcher> Watcher_;
  std::map<Window_Handle, Window_Entry> Windows_;
  std::map<QWindow*, bool> Full_Screen_;
  std::optional<QSurfaceFormat> Window_Format_;  // Gl_Window_Format's, for the windows made after it
  QPointer<QScreen> Chosen_Screen_;  // Use_Monitor's monitor; null: the primary one
  QOpenGLContext* Current_ = nullptr;
  // Frames drawn smaller and scaled up on the processor (Gl_Present_Scaled).
  const QOpenGLContext* Renderer_Checked_ = nullptr;
  bool Renderer_Is_Software_ = false;
  X11_Frame_Present Frame_Present_;
  QTimer Wake_Timer_;
  int Cursor_Count_ = 0;
};

} // namespace

namespace {

// What the application object's construction does when Qt cannot reach the
// display after all (Qt ends the process through a fatal message then).
std::function<void(const std::string&)>* Refused_Handler = nullptr;

void On_Construction_Message(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return;
  }
  std::string why = text.section('\n', 0, 0).toStdString();
  if (Refused_Handler && *Refused_Handler) (*Refused_Handler)(why);
  std::fprintf(stderr, "%s: no display: the display server refused the connection (%s)\n",
               program_invocation_short_name, why.c_str());
  std::fflush(stderr);
  _exit(1);
}

} // namespace

Wayland_Reach Wayland_Display_Check(std::string* socket_path, int deadline_ms) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (!name || !*name) return Wayland_Reach::Absent;
  // A relative name lies in the runtime folder, as the client library finds it.
  std::string path = name;
  if (path.front() != '/') {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return Wayland_Reach::Absent;
    path = std::string(runtime) + "/" + path;
  }
  if (socket_path) *socket_path = path;
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return Wayland_Reach::Absent;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Wayland_Reach::Absent;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  // A listener whose queue is full keeps connect() waiting; the send timeout
  // bounds that wait too (it then fails with EAGAIN).
  timeval limit{deadline_ms / 1000, static_cast<suseconds_t>(deadline_ms % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    return error == EAGAIN ? Wayland_Reach::Silent : Wayland_Reach::Absent;
  }
  // wl_display (object 1) get_registry (opcode 1) and sync (opcode 0), each
  // with the id of its new object: a header word of the object id, then the
  // message's size in bytes << 16 | opcode, in the host's byte order. A
  // compositor answers the first with its globals, the second with done.
  const uint32_t requests[] = {1, 12u << 16 | 1, 2, 1, 12u << 16 | 0, 3};
  // A socket closed by the other side (EPIPE) is reached all the same: Qt
  // tells what went wrong then.
  Wayland_Reach reach = Wayland_Reach::Reached;
  if (send(fd, requests, sizeof requests, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof requests)) {
    reach = Wayland_Reach::Silent;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd answer{fd, POLLIN, 0};
      const int ready = poll(&answer, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      // Bytes, a hang-up or an error: the compositor is Qt's to talk to now.
      if (ready != 0) reach = Wayland_Reach::Reached;
      break;
    }
  }
  close(fd);
  return reach;
}

namespace {

// Ends a run whose Wayland compositor did not answer the display check:
// `on_refused` first, as when a server refuses Qt, then one line and exit
// code 1.
[[noreturn]] void End_On_Silent_Compositor(const std::string& socket_path,
                                           const std::function<void(const std::string&)>& on_refused) {
  const std::string why = "the Wayland compositor at " + socket_path + " did not answer within " +
                          std::to_string(Wayland_Answer_Ms / 1000) + " s";
  if (on_refused) on_refused(why);
  std::fprintf(stderr, "%s: no display: %s\n", program_invocation_short_name, why.c_str());
  std::fflush(stderr);
  _exit(1);
}

} // namespace

void Display_Set_Loss_Handler(std::function<void(bool gui_thread)> end_run) {
  Display_Loss().End_Run = std::move(end_run);
}

std::unique_ptr<Display_Backend> Make_Qt_Display(int& argc, char** argv, const std::string& application_title,
                                                 std::function<void(const std::string&)> on_refused,
                                                 Display_Need need) {
  // A display server that hangs up while the program writes to it (one that
  // refuses a second client closes its socket at once) must be an error the
  // connection reports, not SIGPIPE ending the process unseen.
  signal(SIGPIPE, SIG_IGN);
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const bool platform_chosen = platform && *platform;
  // Qt ends the process when it cannot reach the display: ask first. The
  // probe stays connected until Qt has its own connection, so a server that
  // resets when its last client leaves (as Xvfb does) cannot reset between
  // the two.
  ::Display* probe = nullptr;
  if (need == Display_Need::X11 || !platform_chosen) probe = display && *display ? XOpenDisplay(display) : nullptr;
  if (need == Display_Need::X11) {
    if (!probe) return nullptr;
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else if (!platform_chosen) {
    // X11 first when both are there (XWayland): the same show, with gamma.
    if (probe) {
      qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
      std::string socket_path;
      const Wayland_Reach reach = Wayland_Display_Check(&socket_path);
      if (reach == Wayland_Reach::Absent) return nullptr;
      if (reach == Wayland_Reach::Silent) End_On_Silent_Compositor(socket_path, on_refused);
      qputenv("QT_QPA_PLATFORM", "wayland");
    }
  } else if (std::string_view(platform).starts_with("wayland")) {
    // Qt waits for a compositor's answer without end: the user's choice of
    // Wayland is checked the same way. A compositor that cannot be reached at
    // all is left to Qt, which refuses at once.
    std::string socket_path;
    if (Wayland_Display_Check(&socket_path) == Wayland_Reach::Silent) End_On_Silent_Compositor(socket_path, on_refused);
  }
  // A server that refuses Qt all the same ends the run with one clear line
  // and exit code 1 (or in `on_refused`), not with an abort.
  Refused_Handler = &on_refused;
  QtMessageHandler previous = qInstallMessageHandler(On_Construction_Message);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previous);
  Refused_Handler = nullptr;
  if (probe) XCloseDisplay(probe);
  QApplication::setApplicationName(QString::fromStdString(application_title));
  QApplication::setQuitOnLastWindowClosed(false);
  return std::make_unique<Qt_Display>(std::move(app));
}
