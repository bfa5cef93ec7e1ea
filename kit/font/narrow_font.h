// The narrow font of the fast text routines (font5.inc), for the compiler:
// a program that draws only texts the compiler sees carries only their
// glyphs.  Made by fontgen from the same font file as the routines' table.
#pragma once

#include <array>
#include <cstdint>

namespace kit::font {

inline constexpr int kNarrowColumns = 5;
// Each column a byte, bit 0 the top dot.
using NarrowGlyph = std::array<uint8_t, kNarrowColumns>;

// The glyph each code draws (the box for a code the font has no glyph for).
extern const NarrowGlyph kNarrowGlyphs[256];
// A character's cell: the glyph's columns and one blank.
extern const int kNarrowCellWidth;
// The bytes of the run-time routine's whole table: its runs and the box.
extern const int kNarrowTableBytes;

}  // namespace kit::font
