/*
 * Holds the process-wide display back-end behind Desktop(), a Null_Display until Desktop_Use puts
 * another in its place. Show_Message_Box writes every box to stderr before asking the back-end,
 * and helpers convert box text and OpenGL read-back pixels. The null back-end answers without a
 * screen, recording windows, boxes, URLs and movies in public fields that tests check.
 */
#include "platform/Platform_Display.h"

#include "platform/Platform_Process.h"

#include <cstdio>

namespace {

std::unique_ptr<Display_Backend>& Current() {
  // Built on first use; Desktop_Use given null puts a new Null_Display back, so Desktop() always
  // has a back-end to dereference.
  static std::unique_ptr<Display_Backend> backend = std::make_unique<Null_Display>();
  return backend;
}

} // namespace

Display_Backend& Desktop() { return *Current(); }

void Desktop_Use(std::unique_ptr<Display_Backend> backend) {
  // The old back-end is destroyed here, so a reference taken from Desktop() earlier then names a
  // destroyed object.
  Current() = backend ? std::move(backend) : std::make_unique<Null_Display>();
}

std::string Box_Display_Text(const std::string& text) {
  std::string shown = text;
  // A CRLF pair becomes two line feeds: "a\r\nb" shows as "a\n\nb".
  for (char& c : shown)
    if (c == '\r') c = '\n';
  return shown;
}

void Picture_From_Gl_Pixels(const std::vector<uint8_t>& rgba, int w, int h, Pixel_Picture& picture) {
  picture.Width = w;
  picture.Height = h;
  picture.Bits_Per_Pixel = 32;
  // rgba is expected to hold exactly w * h * 4 bytes, bottom row first.
  picture.Pixels.resize(rgba.size());
  for (int y = 0; y < h; ++y) {
    // Output row y comes from input row h - 1 - y; with h = 4, row 0 comes from row 3.
    const uint8_t* src = &rgba[static_cast<size_t>(h - 1 - y) * w * 4];
    uint8_t* dst = &picture.Pixels[static_cast<size_t>(y) * w * 4];
    for (int x = 0; x < w; ++x) {
      // Bytes 0 and 2 swap, turning RGBA into BGRA; alpha is kept.
      dst[x * 4 + 0] = src[x * 4 + 2];
      dst[x * 4 + 1] = src[x * 4 + 1];
      dst[x * 4 + 2] = src[x * 4 + 0];
      dst[x * 4 + 3] = src[x * 4 + 3];
    }
  }
}

Box_Answer Show_Message_Box(const std::string& text, const std::string& caption, Box_Icon icon,
                            Box_Buttons buttons) {
  // Logged before the termination check, so a box answered at once still leaves its text on
  // stderr.
  std::fprintf(stderr, "message box \"%s\":\n%s\n", caption.c_str(), Box_Display_Text(text).c_str());
  std::fflush(stderr);
  // A run that is being ended asks no one anything: the box is answered
  // No (or OK) at once, as it is when the end comes while it is open.
  if (Signals_Termination_Pending()) return buttons == Box_Buttons::Yes_No ? Box_Answer::No : Box_Answer::Ok;
  return Desktop().Message_Box(text, caption, icon, buttons);
}

// ---- null display ------------------------------------------------------------

bool Null_Display::Screen_Metrics(int& width, int& height, int& bits_per_pixel) {
  width = Screen_Width;
  height = Screen_Height;
  bits_per_pixel = Screen_Bpp;
  return true;
}

Window_Handle Null_Display::Create_Top_Level_Window(const std::string&, int, int, int w, int h, bool, bool,
                                                    Window_Proc proc) {
  Window_Handle handle = Window_New_Handle();
  Window_Set_Proc(handle, std::move(proc));
  // Title, position and the topmost and full-screen flags are ignored; only the parent, size and
  // kind are kept.
  Windows[handle] = Window_Record{0, w, h, false, false, true};
  return handle;
}

Window_Handle Null_Display::Create_Child_Window(Window_Handle parent, const std::string&, int w, int h,
                                                Window_Proc proc) {
  Window_Handle handle = Window_New_Handle();
  Window_Set_Proc(handle, std::move(proc));
  Windows[handle] = Window_Record{parent, w, h, false, false, false};
  return handle;
}

Window_Handle Null_Display::Create_Offscreen_Target(int w, int h, Window_Proc proc) {
  // An offscreen target is a parentless child record, not marked as top-level.
  return Create_Child_Window(0, "", w, h, std::move(proc));
}

void Null_Display::Show_Window(Window_Handle window, bool show) {
  if (auto it = Windows.find(window); it != Windows.end()) it->second.Visible = show;
}

void Null_Display::Destroy_Window(Window_Handle window) {
  // An unknown handle leaves the map unchanged; Window_Remove is still called for it.
  Windows.erase(window);
  Window_Remove(window);
}

bool Null_Display::Window_Size(Window_Handle window, int& width, int& height) {
  auto it = Windows.find(window);
  if (it == Windows.end()) return false;
  width = it->second.Width;
  height = it->second.Height;
  return true;
}

bool Null_Display::Gl_Create_Context(Window_Handle window, const Gl_Format_Request&) {
  auto it = Windows.find(window);
  // Fail_Context is checked first, so a failing context fails even for a known window.
  if (Fail_Context || it == Windows.end()) return false;
  it->second.Has_Context = true;
  return true;
}

void Null_Display::Gl_Delete_Context(Window_Handle window) {
  if (auto it = Windows.find(window); it != Windows.end()) it->second.Has_Context = false;
}

Box_Answer Null_Display::Message_Box(const std::string& text, const std::string& caption, Box_Icon icon,
                                     Box_Buttons buttons) {
  Boxes.push_back(Box{text, caption, icon, buttons});
  // Every box is recorded; an OK-only box answers Ok whatever Next_Answer holds.
  if (buttons == Box_Buttons::Ok) return Box_Answer::Ok;
  return Next_Answer;
}

bool Null_Display::Open_Url(const std::string& url) {
  Opened_Urls.push_back(url);
  return true;
}

bool Null_Display::Play_Movie(Window_Handle, const std::vector<uint8_t>& movie, int, int, int, int) {
  // Only the byte count is recorded, and only empty bytes count as failure.
  Movies_Played.push_back(std::to_string(movie.size()));
  return !movie.empty();
}

bool Null_Display::Capture_Screen(Pixel_Picture& picture) {
  picture.Width = Screen_Width;
  picture.Height = Screen_Height;
  picture.Bits_Per_Pixel = 24;
  // Row_Bytes() times Height covers any row padding, all of it set to 128.
  picture.Pixels.assign(static_cast<size_t>(picture.Row_Bytes()) * picture.Height, 128);
  return true;
}
