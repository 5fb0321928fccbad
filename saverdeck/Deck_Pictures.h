// Deck_Pictures: the manager's picture operations: the list's thumbnails.
// Pure functions; GUI thread or any.
#pragma once

#include "platform/Platform_Picture.h"

#include <cstdint>

// A picture larger than width x height in either direction, stretched whole
// into exactly width x height (nearest pixels; the aspect ratio is not
// kept), as 24 bits; a picture that fits is returned as it is.
Pixel_Picture Shrink_Bitmap(int32_t width, int32_t height, const Pixel_Picture& source);
