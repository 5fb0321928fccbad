// Fuzz target: the text the overlays draw, as any bytes (a locale's date and
// time texts may hold any characters). Overlay_Characters decodes UTF-8 into
// one character per cell; Draw_Text_Line then draws it through the GL stubs
// (no context: every GL call does nothing), so the target sees the whole
// path without a display.
//
// It checks what the decoder promises: never more characters than bytes, and
// every byte of plain ASCII a character of its own.
#include "Fuzz_Support.h"

#include "glowsaver/render/Overlays_Unit.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::u32string characters = Overlay_Characters(text);
  Fuzz_Check(characters.size() <= size, "never more characters than bytes");
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) {
    Fuzz_Check(characters.size() == size, "each ASCII byte is one character");
    for (size_t i = 0; i < size; ++i)
      Fuzz_Check(characters[i] == static_cast<unsigned char>(text[i]), "an ASCII character is itself");
  }
  Draw_Text_Line(text, static_cast<int>(size % 5), 0.1f, -0.2f);
  return 0;
}
