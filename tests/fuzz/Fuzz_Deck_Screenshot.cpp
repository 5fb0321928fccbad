// Fuzz target: the manager's screenshot reader on any bytes (a catalogue
// server's screenshots are outside data).
//
// Decode_Jpeg_Scaled at the TV-out panel's size and the thumbnails' size,
// under the manager's pixel cap. It checks what the reader promises: a
// refused file says why; a decoded picture has a buffer that matches its
// size, stays within the pixel cap, and is scaled no further than the shown
// size allows. Where the full-size decoder reads the same small file, the
// scaled reader at full scale gives the same pixels.
#include "Fuzz_Support.h"

#include "platform/Jpeg_Decoder.h"
#include "saverdeck/Deck_Controls.h"
#include "saverdeck/Deck_Pictures.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {

// Full-size comparisons only for pictures up to 4 Mpixel (16 MiB at 32 bits).
constexpr uint64_t Fuzz_Full_Size_Max_Pixels = 4u << 20;

bool Fuzz_Picture_Is_Whole(const Pixel_Picture& p) {
  return p.Width > 0 && p.Height > 0 && p.Bits_Per_Pixel == 24 &&
         p.Pixels.size() == static_cast<size_t>(p.Width) * static_cast<size_t>(p.Height) * 3;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  Jpeg_Scaled_Limits limits;
  limits.Max_Pixels = Screenshot_Max_Pixels;
  int32_t width = 0, height = 0;
  const bool sized = Jpeg_Picture_Size(bytes, width, height);
  struct Fit {
    int32_t Width, Height;
  } fits[] = {{TVOut_Size.Width, TVOut_Size.Height}, {200, 160}};
  for (const Fit& fit : fits) {
    std::string error;
    const auto picture = Decode_Jpeg_Scaled(bytes, fit.Width, fit.Height, &error, limits);
    if (!picture) {
      Fuzz_Check(error.rfind("JPEG: ", 0) == 0, "a refused file says why");
      continue;
    }
    Fuzz_Check(Fuzz_Picture_Is_Whole(*picture), "a decoded screenshot is whole");
    Fuzz_Check(static_cast<uint64_t>(picture->Width) * static_cast<uint64_t>(picture->Height) <= limits.Max_Pixels,
               "a decoded screenshot is within the pixel cap");
    if (sized) {
      const int32_t eighths = Jpeg_Scale_Eighths(width, height, fit.Width, fit.Height);
      Fuzz_Check(picture->Width == (int64_t{width} * eighths + 7) / 8 &&
                     picture->Height == (int64_t{height} * eighths + 7) / 8,
                 "the screenshot is decoded at the scale its shown size needs");
    }
  }
  if (sized && static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= Fuzz_Full_Size_Max_Pixels) {
    std::string error;
    const auto scaled = Decode_Jpeg_Scaled(bytes, width, height, &error);
    const auto full = Decode_Jpeg(bytes, nullptr, 24);
    if (scaled && full) Fuzz_Check(scaled->Pixels == full->Pixels, "at full scale both decoders agree");
  }
  return 0;
}
