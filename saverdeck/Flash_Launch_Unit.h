// Flash_Launch_Unit: the manager's preview mode: the movie "nightish.swf"
// playing inside a window another program owns (a screensaver chooser's
// preview area), following its size, until that window goes away.
//
// The movie plays in a child window of ours inside the host; the platform
// watches the host and destroys the child with it, and the preview's own
// message loop ends at the child's WM_DESTROY or WM_CLOSE, or at a quit.
// Run by the program entry; GUI thread.
#pragma once

#include "platform/Platform_Types.h"

#include <cstdint>
#include <string>
#include <vector>

// The bytes of a movie file (at most 16 MB); empty, with a line on stderr,
// when it is missing, unreadable or larger. The preview and the About page
// read theirs through it.
std::vector<uint8_t> Read_Movie_File(const std::string& path);

// Plays the movie of `movie_file` inside `host` until the host goes away.
// 0 when it ran; 2 with a line on stderr when `host` is not a window.
int Run_Preview(Window_Handle host, const std::string& movie_file);
