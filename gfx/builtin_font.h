// The built-in 8 x 8 character face, drawn with draw_char (raster.h).
#pragma once

#include <cstdint>

#include "gfx/raster.h"

namespace jsfx::raster {

constexpr int kBuiltinGlyphSize = 8; // cell width, height and advance in pixels

// Eight row bytes of a character's glyph, bit 7 the leftmost column. Bytes outside
// printable ASCII share one box glyph.
const uint8_t* builtin_glyph(char c);

} // namespace jsfx::raster
