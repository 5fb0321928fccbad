// Icon_Png: encodes an icon as a PNG file: 8-bit RGBA, no interlace, one
// compressed data chunk and nothing else (no time or text chunks), so the
// same picture always gives the same bytes. Called by the icon generator's
// main; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/icons/Icon_Painter.h"

std::vector<uint8_t> Icon_Png(const Icon_Picture& icon);
