// The character glyphs of the device, made at build time from the kit's
// font file (kit/font/font.txt).
#pragma once

#include <cstdint>

namespace kit::sim {

constexpr int kFontCellWidth = 6;   // dots; every character is this wide
constexpr int kFontCellHeight = 8;  // the glyph's 7 rows and a blank one

// Indexed by character code: 6 column bytes, bit 0 the top dot.  Codes
// without a glyph of their own hold the box glyph.
extern const uint8_t kFontGlyphs[256][kFontCellWidth];

}  // namespace kit::sim
