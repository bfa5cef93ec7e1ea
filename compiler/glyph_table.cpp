#include "compiler/glyph_table.h"

#include "codegen/emit.h"
#include "core/text.h"

namespace zem {

namespace {

using kit::font::kNarrowGlyphs;
using kit::font::NarrowGlyph;

// The same glyph drawn for two codes (the box, say) is kept once.
uint8_t glyph_number(GlyphTable& table, const NarrowGlyph& glyph) {
  for (size_t i = 0; i < table.glyphs.size(); ++i) {
    if (table.glyphs[i] == glyph) return static_cast<uint8_t>(i + 1);
  }
  table.glyphs.push_back(glyph);
  return static_cast<uint8_t>(table.glyphs.size());
}

std::string glyph_bytes(const NarrowGlyph& glyph) {
  std::string bytes;
  for (uint8_t column : glyph) bytes += strf("%s0%02Xh", bytes.empty() ? "" : ",", column);
  return bytes;
}

}  // namespace

std::optional<GlyphTable> plan_glyph_table(const GlyphSet& drawn, const std::vector<std::string>& texts) {
  if (!drawn.every_text_known()) return std::nullopt;
  std::bitset<256> codes = drawn.drawn_codes();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (!drawn.drawn(i)) continue;
    for (char c : texts[i]) codes.set(static_cast<uint8_t>(c));
  }
  GlyphTable table;
  for (size_t code = 0; code < codes.size(); ++code) {
    if (codes.test(code)) table.number[code] = glyph_number(table, kNarrowGlyphs[code]);
  }
  // The routine is smaller than the whole font's too, so fewer glyph bytes
  // make a smaller program.
  if (static_cast<int>(table.glyphs.size()) * kit::font::kNarrowColumns >= kit::font::kNarrowTableBytes) {
    return std::nullopt;
  }
  return table;
}

void write_glyph_numbers(Output& out, const std::string& text, const GlyphTable& table) {
  std::string bytes;
  for (char c : text) bytes += strf("%u,", table.number[static_cast<uint8_t>(c)]);
  emit_line(out, "\tdb\t" + bytes + "0");
}

void write_glyph_section(Output& out, const GlyphSet& drawn, const GlyphTable* table) {
  std::string section = ";Glyphs\n";
  const std::bitset<256>& codes = drawn.drawn_codes();
  for (size_t code = 0; code < codes.size(); ++code) {
    if (!codes.test(code)) continue;
    const unsigned value = table != nullptr ? table->number[code] : static_cast<unsigned>(code);
    section += strf("%.*s%02zXh\tequ\t0%02Xh\n", static_cast<int>(kDrawnCodePrefix.size()),
                    kDrawnCodePrefix.data(), code, value);
  }
  if (table != nullptr) {
    // The names the fast text routines call and read; defined here, they
    // keep the library's glyph routine and its whole font out of the image.
    // a is the glyph's number, from 1; ix gets its columns; hl and a change.
    section += "external\t__gglyphfast\nexternal\t__font5_width\n";
    section += strf("__font5_width\tequ\t%d\n", kit::font::kNarrowCellWidth);
    section += strf(
        "__gglyphfast:\n\tld\tl,a\n\tld\ta,#%d\n\tmlt\n\tld\tix,#__glyphs-%d\n\tadd\tix,hl\n\tret\n__glyphs:"
        "\n",
        kit::font::kNarrowColumns, kit::font::kNarrowColumns);
    for (const NarrowGlyph& glyph : table->glyphs) section += "\tdb\t" + glyph_bytes(glyph) + "\n";
  }
  section += "\n";
  out.write_verbatim(section);
}

}  // namespace zem
