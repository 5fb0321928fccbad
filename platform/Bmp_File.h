// Bmp_File: device-independent bitmap files, read and written by our own
// code: the wallpaper the saver leaves, the custom skins a user converts, the
// small bitmaps of the resource library.
//
// Reads what picture programs write: 1-, 4- and 8-bit palette files
// (uncompressed, or run-length compressed at 4 and 8 bits), 16-bit files
// (5-5-5, or any bit fields), 24-bit files and 32-bit files (plain or bit
// fields), with the oldest 12-byte header or any later one, bottom-up or
// top-down rows. A file whose sizes do not add up, or whose run-length data
// is cut short, is refused with a reason and never read past its end. Sides
// are at most 65535; a picture decoded whole, or run-length compressed, has
// at most 4096 x 4096 pixels. 32-bit files give 32-bit pictures, all others 24-bit
// ones. Writes 24-bit bottom-up files. Pure functions, any thread.
#pragma once

#include "platform/Platform_Files.h"
#include "platform/Platform_Picture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::optional<Pixel_Picture> Bmp_Decode(std::string_view bytes, std::string* error = nullptr);
// Reads a bitmap file reduced to at most max_width x max_height: each side
// larger than its bound becomes the bound (the other side keeps its size),
// sampling whole columns and rows as the fitting does (no averaging). Only
// the rows it keeps are read, one at a time (run-length data is read
// through once), so a huge file costs no more memory than the reduced
// picture. The file is opened as Read_Only_File::Open does; when it is
// refused there (missing, not a regular file), *refusal says so and *error
// names the file; a file that is no sound bitmap leaves *refusal None.
std::optional<Pixel_Picture> Bmp_Read_File_Reduced(const std::string& path, int32_t max_width, int32_t max_height,
                                                   std::string* error = nullptr, File_Refusal* refusal = nullptr);
// The bytes of a 24-bit file holding the picture (a 32-bit picture loses alpha).
std::vector<uint8_t> Bmp_Encode(const Pixel_Picture& picture);
