// Texture_Levels: a texture's whole mipmap chain computed by our own code and
// uploaded level by level, in place of gluBuild2DMipmaps.
//
// The levels are exactly those gluBuild2DMipmaps stores, byte for byte. A
// picture whose sides are not both powers of two is first rescaled to the
// size GLU picks, each side to its nearest power of two (Texture_Levels_Side),
// with GLU's box filter and its float arithmetic (see Scale_Like_GLU in the
// source). Then each level is made from the one above it, every byte the
// rounded average of a 2 x 2 block, (a + b + c + d + 2) / 4; once one side has
// reached 1, of a pair of neighbours along the other side, truncated:
// (a + b) / 2. The caller keeps the GLU path for textures larger than the GL
// takes, whose size GLU shrinks further.
//
// The block is allocated once for all levels and never cleared: level 0 is
// written whole by the conversion and each level below it whole by the
// filter, so clearing it first would cost a pass over fresh memory for
// nothing. Fresh memory is dear even uncleared (every first touch of a page
// is a fault, a few microseconds each on a virtual machine, some 340 for a
// 512 x 512 texture), so a caller that makes many textures in a row hands
// the levels it has uploaded back in as `spare`, and their block is written
// again when it is large enough.
//
// Texture_Levels_From_Picture and Texture_Levels_From_Pixels touch no GL and
// no shared state and are safe on any thread; Upload_Texture_Levels is for
// the GUI thread with the GL context current, and calls the GL through the
// Gl table (without a context the table's stubs do nothing).
#pragma once

#include "platform/Platform_Picture.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// A texture's pixels in upload order (rows bottom first, 4 bytes a pixel in
// the order Format names), every mipmap level down to 1 x 1 in one block.
struct Texture_Levels {
  int32_t Width = 0, Height = 0;     // pixels of level 0: powers of two
  GLenum Format = GL_RGBA;           // GL_RGBA or GL_BGRA, 4 bytes a pixel
  std::unique_ptr<uint8_t[]> Bytes;  // levels back to back, level 0 first, rows tightly packed
  size_t Capacity = 0;               // bytes Bytes holds, at least Level_Offset(Level_Count())

  // log2(max(Width, Height)) + 1; 0 when a side is not positive.
  int Level_Count() const;
  // max(1, Width >> level), max(1, Height >> level) (pixels); level from 0
  // to Level_Count() - 1.
  int32_t Level_Width(int level) const;
  int32_t Level_Height(int level) const;
  // Byte offset of the level in Bytes; Level_Offset(Level_Count()) is the
  // size of the whole block.
  size_t Level_Offset(int level) const;
  // True when there are no levels (no Bytes).
  bool Empty() const;
};

// The largest picture side handled here (pixels), far above any side the GL
// takes; it keeps the sides and their powers of two well inside 32 bits.
inline constexpr int32_t Texture_Levels_Max_Side = 1 << 24;

// True when both sides are from 1 to Texture_Levels_Max_Side: the sizes whose
// levels Texture_Levels makes exactly as gluBuild2DMipmaps does (checked
// against GLU for powers of two and for sides it rescales, from 3 x 3 to the
// font strip's 4224 x 64).
bool Texture_Levels_Exact(int32_t width, int32_t height);

// The side of level 0 that gluBuild2DMipmaps makes of a picture side: the
// side halved until it is 1 or 3, a 3 rounded up to 4, then doubled back; so
// the nearest power of two, where 3 * 2^k goes up (3 -> 4, 5 -> 4, 6 -> 8,
// 7 -> 8, 300 -> 256, 4224 -> 4096). 0 for a side out of range.
int32_t Texture_Levels_Side(int32_t side);

// Level 0 is the picture (24 or 32 bits a pixel) in upload order as
// Bitmap_To_RGBA gives it (bottom row first; bytes red, green, blue, 255),
// written straight into the block, or, for sides that are not powers of two,
// that order rescaled as GLU rescales it (in a block of its own, freed before
// the return); levels 1.. follow by the filter. Format is GL_RGBA. Empty for
// an invalid picture, a size that is not Texture_Levels_Exact, or a block
// that cannot be allocated. The block of `spare` is used when it holds enough
// bytes, else a new one is allocated and the spare's is freed.
Texture_Levels Texture_Levels_From_Picture(const Pixel_Picture& picture, Texture_Levels spare = {});

// The same from width x height pixels already in upload order (4 bytes a
// pixel in the order of `format`, GL_RGBA or GL_BGRA; rows tightly packed,
// bottom row first), e.g. a 32-bit TGA's pixels as GL_BGRA; level 0 is them,
// or them rescaled, as above. Empty for a null `pixels`, another format, a
// size that is not Texture_Levels_Exact, or a block that cannot be allocated.
// `spare` as above.
Texture_Levels Texture_Levels_From_Pixels(int32_t width, int32_t height, GLenum format, const uint8_t* pixels,
                                          Texture_Levels spare = {});

// Uploads every level into the texture bound to GL_TEXTURE_2D with
// glTexImage2D (internal format GL_RGBA, unsigned bytes), the smallest level
// first, which spares the GL a copy of level 0. The texture is the one
// gluBuild2DMipmaps would make; no texture parameter is set. The rows are
// read with the GL's unpack state as the program keeps it (no row length, no
// skips); an unpack alignment above 4 would pad the rows of a 1-pixel-wide
// level, so it is lowered to 4 for the upload and put back. False, with
// nothing uploaded, when the levels are empty or level 0 is wider or taller
// than GL_MAX_TEXTURE_SIZE (and without a GL context, which reports no
// size): the caller then falls back to gluBuild2DMipmaps, which scales.
bool Upload_Texture_Levels(const Texture_Levels& levels);
