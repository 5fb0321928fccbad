/*
 * Runs the preview mode. It makes a child window at the host's size inside the host, reads the
 * movie (capped at 16 MB) and plays it there. It then pumps messages until the child's window
 * procedure sees it closed or destroyed, or a quit arrives.
 */
#include "saverdeck/Flash_Launch_Unit.h"

#include "platform/Platform_Display.h"
#include "platform/Platform_Messages.h"

#include "platform/Platform_Files.h"

#include <cstdio>
#include <vector>

namespace {

// 16 << 20 is 16 x 1,048,576 = 16,777,216 bytes.
constexpr size_t Movie_Max_Bytes = 16u << 20;

}  // namespace

std::vector<uint8_t> Read_Movie_File(const std::string& path) {
  std::string why;
  const auto bytes = Read_File_Capped(path, Movie_Max_Bytes, &why);
  if (!bytes) {
    std::fprintf(stderr, "saverdeck: the movie cannot be read: %s\n", why.c_str());
    return {};
  }
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

int Run_Preview(Window_Handle host, const std::string& movie_file) {
  int width = 0, height = 0;
  // The host's size is taken once, here, and given to both the child window and the movie.
  if (!Desktop().Window_Size(host, width, height)) {
    std::fprintf(stderr, "saverdeck: the preview's host %d is not a window\n", host);
    return 2;
  }
  bool preview_stop = false;
  const Window_Handle child =
      Desktop().Create_Child_Window(host, "Module Preview Window", width, height, [&](const Window_Message& m) -> intptr_t {
        if (m.Message == WM_DESTROY || m.Message == WM_CLOSE || m.Message == WM_QUIT) {
          preview_stop = true;
          return 0;
        }
        return Default_Window_Proc(m);
      });
  if (child == 0) {
    std::fprintf(stderr, "saverdeck: no window can be made inside the preview's host %d\n", host);
    return 2;
  }
  Desktop().Show_Window(child, true);
  const std::vector<uint8_t> movie = Read_Movie_File(movie_file);
  // Without its movie the preview stays dark, and still ends with its host.
  if (movie.empty() || !Desktop().Play_Movie(child, movie, 0, 0, width, height))
    std::fprintf(stderr, "saverdeck: the preview movie %s cannot be played\n", movie_file.c_str());
  Window_Message m;
  while (!preview_stop && Get_Message(m)) Dispatch_Message(m);
  if (!preview_stop) Desktop().Destroy_Window(child);
  return 0;
}
