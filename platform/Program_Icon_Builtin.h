// Program_Icon_Builtin: the programs' icons built into them, as the PNG files
// of the hicolor folder the build paints (the table is generated from those
// files by resources/icons/Icon_Embed.cmake). Read by Program_Icon only.
#pragma once

#include <cstddef>

struct Program_Icon_Png {
  const char* Program;  // "glowsaver" or "saverdeck"
  int Size;             // pixels a side
  const unsigned char* Bytes;
  size_t Length;  // bytes
};

extern const Program_Icon_Png Program_Icon_Builtin[];
extern const size_t Program_Icon_Builtin_Count;
