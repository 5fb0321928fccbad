// X11_Frame_Present on an Xvfb of the test's own: what reaches the window is
// the picture scaled up as Scale_Linear scales it whole, though it is read
// (as glReadPixels gives rows, from the bottom up) and scaled band by band.
#include <gtest/gtest.h>

#include "E2e_Support.h"
#include "platform/Frame_Scaler.h"
#include "platform/X11_Frame_Present.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A mapped window of w x h on the server's screen, once the server shows it.
Window Mapped_Window(Display* x, int w, int h) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = StructureNotifyMask;
  const Window window = XCreateWindow(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                      0, CopyFromParent, InputOutput, CopyFromParent, CWEventMask, &attributes);
  XMapWindow(x, window);
  for (XEvent event;;) {
    XWindowEvent(x, window, StructureNotifyMask, &event);
    if (event.type == MapNotify) break;
  }
  return window;
}

}  // namespace

TEST(Frame_Present, Puts_The_Picture_Scaled_Into_The_Whole_Window_Though_It_Reads_It_Band_By_Band) {
  Xvfb_Server server(640, 480);
  Display* x = server.X();
  std::mt19937 random(5);
  const struct { int Sw, Sh, Ww, Wh; } sizes[] = {{97, 61, 301, 300}, {150, 40, 300, 90}, {200, 257, 400, 461}};
  X11_Frame_Present present;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.Sw) + "x" + std::to_string(size.Sh) + " in " + std::to_string(size.Ww) + "x" +
                 std::to_string(size.Wh));
    const Window window = Mapped_Window(x, size.Ww, size.Wh);
    // The picture's rows from the bottom up, the fourth byte of each pixel
    // unused by the window.
    const size_t row = static_cast<size_t>(size.Sw) * 4;
    std::vector<uint8_t> bottom_up(row * static_cast<size_t>(size.Sh));
    for (uint8_t& byte : bottom_up) byte = static_cast<uint8_t>(random());
    int reads = 0;
    const auto read = [&](int first, int rows, uint8_t* out) {
      ++reads;
      ASSERT_GE(first, 0);
      ASSERT_LE(first + rows, size.Sh);
      std::copy_n(bottom_up.begin() + static_cast<ptrdiff_t>(first * row), rows * row, out);
    };
    ASSERT_TRUE(present.Present(x, window, read, size.Sw, size.Sh, size.Ww, size.Wh));
    EXPECT_GT(reads, size.Wh > 128 ? 1 : 0) << "a window taller than a band is made from more than one read";
    // The whole picture scaled at once, as the window must show it.
    std::vector<uint8_t> whole(static_cast<size_t>(size.Ww) * size.Wh * 4);
    std::vector<uint8_t> store;
    Scale_Linear({bottom_up.data(), size.Sw, size.Sh, size.Sw * 4, true}, {whole.data(), size.Ww, size.Wh, size.Ww * 4},
                 0, size.Wh, store);
    XImage* shown =
        XGetImage(x, window, 0, 0, static_cast<unsigned>(size.Ww), static_cast<unsigned>(size.Wh), AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    int wrong = 0, first_wrong_row = -1;
    for (int y = 0; y < size.Wh; ++y)
      for (int px = 0; px < size.Ww; ++px) {
        const uint8_t* want = &whole[(static_cast<size_t>(y) * size.Ww + px) * 4];
        const unsigned long got = XGetPixel(shown, px, y);
        const unsigned long expected =
            (static_cast<unsigned long>(want[2]) << 16) | (static_cast<unsigned long>(want[1]) << 8) | want[0];
        if ((got & 0xFFFFFF) != expected && wrong++ == 0) first_wrong_row = y;
      }
    XDestroyImage(shown);
    EXPECT_EQ(wrong, 0) << "pixels unlike the picture scaled whole, the first in row " << first_wrong_row;
    XDestroyWindow(x, window);
  }
  present.Release();
}
