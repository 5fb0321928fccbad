#include "platform/X11_Frame_Present.h"

#include "platform/Frame_Scaler.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// Window rows scaled at a time: the picture is read from the GL a band's
// worth of rows at a time, well under a megabyte at 1920 pixels a row.
constexpr int Band_Rows = 128;

}  // namespace

struct X11_Frame_Present::Shared {
  Display* X = nullptr;
  unsigned long Window = 0;
  int Width = 0, Height = 0;
  XImage* Image = nullptr;
  XShmSegmentInfo Segment{};
  GC Gc = nullptr;

  ~Shared() {
    if (Image) {
      XShmDetach(X, &Segment);
      XSync(X, False);
      XDestroyImage(Image);
    }
    if (Segment.shmaddr && Segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(Segment.shmaddr);
    if (Gc) XFreeGC(X, Gc);
  }
};

namespace {

// X errors come back later, to a handler: the one set while shared memory
// is attached records them, so a server that refuses it is noticed at once
// and not on every frame after.
bool Attach_Refused = false;
int Note_Attach_Error(Display*, XErrorEvent*) {
  Attach_Refused = true;
  return 0;
}

// Shared memory reaches only a server on this machine.
bool Local_Server(Display* x) {
  const char* name = DisplayString(x);
  return name && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
}

}  // namespace

X11_Frame_Present::X11_Frame_Present() = default;
X11_Frame_Present::~X11_Frame_Present() = default;

void X11_Frame_Present::Release() { Shared_.reset(); }

bool X11_Frame_Present::Present(Display* x, unsigned long window, const Row_Reader& read, int width, int height,
                                int window_width, int window_height) {
  if (Failed_ || !x || window == 0 || width <= 0 || height <= 0 || window_width <= 0 || window_height <= 0)
    return false;
  if (!Shared_ || Shared_->X != x || Shared_->Window != window || Shared_->Width != window_width ||
      Shared_->Height != window_height) {
    Shared_.reset();
    XWindowAttributes attributes;
    if (!Local_Server(x) || !XShmQueryExtension(x) || !XGetWindowAttributes(x, window, &attributes) ||
        !attributes.visual || attributes.visual->red_mask != 0xFF0000 || attributes.visual->green_mask != 0xFF00 ||
        attributes.visual->blue_mask != 0xFF || ImageByteOrder(x) != LSBFirst) {
      Failed_ = true;
      return false;
    }
    auto shared = std::make_unique<Shared>();
    shared->X = x;
    shared->Window = window;
    shared->Width = window_width;
    shared->Height = window_height;
    shared->Image =
        XShmCreateImage(x, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                        &shared->Segment, static_cast<unsigned>(window_width), static_cast<unsigned>(window_height));
    if (!shared->Image || shared->Image->bits_per_pixel != 32) {
      Failed_ = true;
      return false;
    }
    shared->Segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(shared->Image->bytes_per_line) * window_height, IPC_CREAT | 0600);
    if (shared->Segment.shmid < 0) {
      Failed_ = true;
      return false;
    }
    shared->Segment.shmaddr = static_cast<char*>(shmat(shared->Segment.shmid, nullptr, 0));
    // Marked for removal at once: the memory goes when both sides let go,
    // even if this process ends without a word.
    shmctl(shared->Segment.shmid, IPC_RMID, nullptr);
    if (shared->Segment.shmaddr == reinterpret_cast<char*>(-1)) {
      Failed_ = true;
      return false;
    }
    shared->Image->data = shared->Segment.shmaddr;
    shared->Segment.readOnly = False;
    Attach_Refused = false;
    XSync(x, False);
    auto previous = XSetErrorHandler(Note_Attach_Error);
    const bool attached = XShmAttach(x, &shared->Segment);
    XSync(x, False);
    XSetErrorHandler(previous);
    if (!attached || Attach_Refused) {
      // Nothing to detach on the server's side.
      XDestroyImage(shared->Image);
      shared->Image = nullptr;
      Failed_ = true;
      return false;
    }
    shared->Gc = XCreateGC(x, window, 0, nullptr);
    Shared_ = std::move(shared);
  }
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  const Scale_Target target{reinterpret_cast<uint8_t*>(Shared_->Image->data), window_width, window_height,
                            Shared_->Image->bytes_per_line};
  for (int top = 0; top < window_height; top += Band_Rows) {
    const int end_row = std::min(top + Band_Rows, window_height);
    // The picture's rows this band is made from, read from the bottom up.
    int first = 0, end = 0;
    Source_Rows_For(height, window_height, top, end_row, first, end);
    const int first_stored = height - end;
    Source_Band_.resize(static_cast<size_t>(end - first) * row_bytes);
    read(first_stored, end - first, Source_Band_.data());
    Scale_Source source{Source_Band_.data(), width, height, width * 4, true};
    source.First_Stored_Row = first_stored;
    // Two halves at once: the GL driver's threads are idle meanwhile.
    const int middle = (top + end_row) / 2;
    std::thread lower([&] { Scale_Linear(source, target, middle, end_row, Row_Store_[1]); });
    Scale_Linear(source, target, top, middle, Row_Store_[0]);
    lower.join();
  }
  // The whole frame in one request: the window never shows half of one.
  XShmPutImage(x, window, Shared_->Gc, Shared_->Image, 0, 0, 0, 0, static_cast<unsigned>(window_width),
               static_cast<unsigned>(window_height), False);
  // The server has copied the picture once the round trip returns: the
  // memory may be written again, and frames never run ahead of the server.
  XSync(x, False);
  return true;
}
