// What a program compiled with -O draws with GPRINTS and GPRINTC: when the
// compiler sees every such text, the program carries the glyphs they use
// instead of the whole font.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zem {

// The labels of what the glyph table changes: a drawn text, "__gtxt007",
// and the number GPRINTC loads for a code, "__gch41h".
inline constexpr std::string_view kDrawnTextLabel = "__gtxt";
inline constexpr std::string_view kDrawnCodePrefix = "__gch";

class GlyphSet {
 public:
  enum class Use : uint8_t { Drawn = 1, Plain = 2 };
  // An entry of the string table that GPRINTS draws, or that anything else reads.
  void note_text(int string_index, Use use) { mark(string_index, static_cast<uint8_t>(use)); }
  // A character code GPRINTC draws.
  void note_drawn_code(uint8_t code) { codes_.set(code); }
  // A text or character only known when the program runs, or an ASM block,
  // which may draw anything: the program needs the whole font.
  void note_unknown_text() { unknown_ = true; }

  bool drawn(size_t string_index) const { return has(string_index, Use::Drawn); }
  bool plain(size_t string_index) const { return has(string_index, Use::Plain); }
  const std::bitset<256>& drawn_codes() const { return codes_; }
  bool draws_anything() const {
    return codes_.any() || std::any_of(uses_.begin(), uses_.end(), [](uint8_t use) {
             return (use & static_cast<uint8_t>(Use::Drawn)) != 0;
           });
  }
  bool every_text_known() const { return !unknown_; }

 private:
  void mark(int index, uint8_t use) {
    if (index < 0) return;
    const size_t at = static_cast<size_t>(index);
    if (uses_.size() <= at) uses_.resize(at + 1, 0);
    uses_[at] |= use;
  }
  bool has(size_t index, Use use) const {
    return index < uses_.size() && (uses_[index] & static_cast<uint8_t>(use)) != 0;
  }

  std::vector<uint8_t> uses_;  // per string table entry
  std::bitset<256> codes_;
  bool unknown_ = false;
};

}  // namespace zem
