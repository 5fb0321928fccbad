// Jpeg_Decoder: the platform's JPEG reader, and the pixel-format switch of a
// decoded picture (the bitmap's "set to 32 bits per pixel").
//
// Decode_Jpeg turns the bytes of a JPEG file into a Pixel_Picture (rows top
// down, bytes blue, green, red), decoding straight into the picture's own
// buffer with libjpeg-turbo. Damaged data never takes the program down: a
// corrupt or truncated file, one that only warns (a premature end of data),
// or one that claims a picture larger than Jpeg_Max_Pixels gives no
// picture and a readable reason.
//
// Decode_Jpeg_Scaled decodes a picture only as large as it is shown: the
// library scales it down while decoding (in eighths: 1/8, 2/8 .. 8/8), so a
// file that claims a huge picture costs the memory of the small one.
//
// Called by the asset loader, the settings dialog's preview skin, the
// custom-folder conversion and the manager's screenshots, on the GUI thread. Keeps no state of its own, so
// it is safe from any thread.
#pragma once

#include "platform/Platform_Picture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// Largest decoded picture accepted, in pixels: 256 MiB at 24 bits per pixel,
// a 9000 x 9000 photograph, whichever pixel format is asked for (so a file is
// accepted or refused the same way on every path). Headers claiming more are
// refused before anything is allocated.
inline constexpr uint64_t Jpeg_Max_Pixels = (256ull << 20) / 3;

// Decodes a JPEG file. bits_per_pixel 24 gives blue, green, red; 32 gives
// blue, green, red, 255 at once (the same as decoding to 24 and then
// Picture_Set_Bits_Per_Pixel(32), without the second pass). std::nullopt on
// any failure, with the reason in *error when given.
std::optional<Pixel_Picture> Decode_Jpeg(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                         int32_t bits_per_pixel = 24);

// A JPEG file read whole the way Decode_Jpeg decodes it, refusing what it
// refuses (damaged data, a warning, a size out of range, too many scans),
// with only its top `top_rows` rows made into pixels (32 bits, as
// Decode_Jpeg's): the rest of the data is read through without its pixels
// being made, a fraction of a decoding. For a picture whose pixels are made
// only later, when it is shown, but whose damage must be found now.
struct Jpeg_Top_Rows {
  int32_t Width = 0, Height = 0; // the file's picture
  Pixel_Picture Top;             // its first min(top_rows, Height) rows, Width wide
};
std::optional<Jpeg_Top_Rows> Check_Jpeg_Top_Rows(std::span<const uint8_t> bytes, int32_t top_rows,
                                                 std::string* error = nullptr);

// What a scaled decode may cost: the decoded picture's pixels, and the
// decoder's own working memory in bytes (a progressive file keeps every
// coefficient of the full-size picture while it decodes).
struct Jpeg_Scaled_Limits {
  uint64_t Max_Pixels = 16ull << 20;
  uint64_t Max_Work_Bytes = 64ull << 20;
};

// Which kind of fault made Decode_Jpeg_Scaled refuse a file, for a caller
// that tells the user in its own words (the reason text says it in detail).
enum class Jpeg_Refusal {
  None,
  Not_Jpeg,     // no data, or no JPEG header the library can read
  Damaged,      // a readable header, but picture data that cannot be decoded
  Too_Large,    // more pixels than Jpeg_Max_Pixels, or than limits.Max_Pixels at its scale
  Work_Memory,  // decoding needs more working memory than limits.Max_Work_Bytes
};

// Decodes a JPEG file at the smallest of the library's scales (eighths of the
// full size) at which the picture still covers fit_width x fit_height, so it
// can be shown at that size without losing detail: never more than twice the
// shown size on a side, unless the picture is smaller than that already (it
// is never enlarged). 24 bits per pixel (blue, green, red). std::nullopt with
// the reason in *error and its kind in *refusal (each when given) for any
// damaged file, for one whose scaled picture would exceed limits.Max_Pixels,
// and for one whose decoding needs more working memory than
// limits.Max_Work_Bytes.
std::optional<Pixel_Picture> Decode_Jpeg_Scaled(std::span<const uint8_t> bytes, int32_t fit_width, int32_t fit_height,
                                                std::string* error = nullptr, const Jpeg_Scaled_Limits& limits = {},
                                                Jpeg_Refusal* refusal = nullptr);
// The eighths (1 .. 8) Decode_Jpeg_Scaled decodes a width x height picture
// at to cover fit_width x fit_height; 8 whenever a smaller scale would give
// the full size anyway (a picture under 8 pixels a side).
int32_t Jpeg_Scale_Eighths(int32_t width, int32_t height, int32_t fit_width, int32_t fit_height);

// The width and height a JPEG file's header claims, without decoding it.
// False when the bytes do not start with a readable JPEG header.
bool Jpeg_Picture_Size(std::span<const uint8_t> bytes, int32_t& width, int32_t& height);

// Sets a picture to 24 (blue, green, red) or 32 bits per pixel (blue, green,
// red, alpha); going to 32 makes every alpha 255, going to 24 drops alpha.
// A picture already in that format is left alone. False (picture unchanged)
// for any other value or a picture whose buffer does not match its size.
bool Picture_Set_Bits_Per_Pixel(Pixel_Picture& picture, int32_t bits_per_pixel);
