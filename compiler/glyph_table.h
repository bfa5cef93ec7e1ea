// The glyph table of a program compiled with -O whose GPRINTS and GPRINTC
// texts the compiler all saw: the glyphs they use, each once, and a glyph
// routine for the fast text routines in place of the whole font's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/glyph_set.h"
#include "core/output.h"
#include "kit/font/narrow_font.h"

namespace zem {

struct GlyphTable {
  std::array<uint8_t, 256> number{};           // each drawn code's glyph, from 1; 0 for the others
  std::vector<kit::font::NarrowGlyph> glyphs;  // glyph n at n - 1
};

// The table for these drawn texts (the string table's entries, escapes
// expanded), or none when the program keeps the whole font: it draws a
// text the compiler does not know, or as many glyphs as the whole font.
std::optional<GlyphTable> plan_glyph_table(const GlyphSet& drawn, const std::vector<std::string>& texts);

// A drawn text's bytes as the table's glyph numbers, and its end.
void write_glyph_numbers(Output& out, const std::string& text, const GlyphTable& table);

// The glyph routine and its table (with a table), and the number each
// GPRINTC constant loads.
void write_glyph_section(Output& out, const GlyphSet& drawn, const GlyphTable* table);

}  // namespace zem
