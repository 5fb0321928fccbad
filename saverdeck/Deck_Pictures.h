// Deck_Pictures: the manager's picture operations: reading an entry's
// screenshot and making the list's thumbnails.
// Pure functions; GUI thread or any.
#pragma once

#include "platform/Platform_Picture.h"

#include <cstdint>
#include <optional>
#include <string>

// The largest screenshot file read, bytes.
inline constexpr size_t Screenshot_Max_Bytes = 16u << 20;

// What a screenshot may cost once decoded: 4 Mpixels (12 MB), far above
// what it is shown at.
inline constexpr uint64_t Screenshot_Max_Pixels = 4ull << 20;

// The JPEG screenshot at `path`, decoded only as large as it is shown:
// scaled down while decoding to the smallest size that still covers
// fit_width x fit_height (at most twice that on a side; never enlarged).
// std::nullopt with *why set when it is missing, larger than
// Screenshot_Max_Bytes, not a JPEG picture, or too large to show even
// scaled down to an eighth (Screenshot_Max_Pixels).
std::optional<Pixel_Picture> Load_Screenshot(const std::string& path, int32_t fit_width, int32_t fit_height,
                                             std::string* why);

// A picture larger than width x height in either direction, stretched whole
// into exactly width x height (nearest pixels; the aspect ratio is not
// kept), as 24 bits; a picture that fits is returned as it is.
Pixel_Picture Shrink_Bitmap(int32_t width, int32_t height, const Pixel_Picture& source);
