// X11_Frame_Present: a picture smaller than its window, scaled up on the
// processor (Frame_Scaler) into shared memory and put into the window by the
// X server (MIT-SHM), in place of a buffer swap. The picture is read and
// scaled band by band: what it holds besides the window's image is a band
// of the picture's rows, not the whole picture.
//
// This is how a software GL driver shows its frames on X11 anyway (it puts
// its back buffer into the window the same way); scaling on the way costs a
// fraction of what drawing a full-window textured quad costs such a driver.
// Only for a local X server whose window has 32-bit pixels in blue, green,
// red order; Present says false (and does nothing) elsewhere.
// GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

class X11_Frame_Present {
 public:
  X11_Frame_Present();
  ~X11_Frame_Present();
  X11_Frame_Present(const X11_Frame_Present&) = delete;
  X11_Frame_Present& operator=(const X11_Frame_Present&) = delete;

  // Writes `rows` rows of the picture, from row `first` on, into `out`:
  // rows counted from the bottom and stored from the bottom up, as
  // glReadPixels reads them, `width` pixels of 4 bytes each.
  using Row_Reader = std::function<void(int first, int rows, uint8_t* out)>;

  // Puts the picture `read` gives (width x height, 4 bytes a pixel: blue,
  // green, red, any) into `window` scaled to window_width x window_height,
  // and waits until the server has it. False when it cannot (not a local
  // server, another pixel layout, no shared memory); it then never tries
  // again for this object.
  bool Present(Display* x, unsigned long window, const Row_Reader& read, int width, int height, int window_width,
               int window_height);
  // Gives the shared memory back (also done by the destructor).
  void Release();

 private:
  struct Shared;
  std::unique_ptr<Shared> Shared_;
  bool Failed_ = false;
  std::vector<uint8_t> Source_Band_;
  std::vector<uint8_t> Row_Store_[2];
};
