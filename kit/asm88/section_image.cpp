/*
 * Gathers the bytes written to a section as pieces in writing order, then builds chunks sorted by
 * offset, joining those that touch and reporting those that overlap.
 */
#include "kit/asm88/section_image.h"

#include <algorithm>

#include "kit/base/hex.h"

namespace kit::asm88 {

using object::Chunk;
using object::Section;
using object::SectionKind;

void SectionImage::put(uint32_t offset, const uint8_t* bytes, size_t length, Location where) {
  if (length == 0) return;
  if (!pieces_.empty()) {
    Piece& last = pieces_.back();
    // The joined piece keeps its first location, which a later overlap error will name.
    if (last.offset + last.bytes.size() == offset) {
      last.bytes.insert(last.bytes.end(), bytes, bytes + length);
      return;
    }
  }
  pieces_.push_back(Piece{offset, std::vector<uint8_t>(bytes, bytes + length), where});
}

Section SectionImage::finish(SectionKind kind, uint32_t size, Diagnostics& diagnostics) const {
  std::vector<const Piece*> sorted;
  for (const Piece& piece : pieces_) sorted.push_back(&piece);
  // Stable, so of two pieces at one offset the one written first is kept.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Piece* a, const Piece* b) { return a->offset < b->offset; });
  Section section{kind, size, {}};
  for (const Piece* piece : sorted) {
    if (!section.chunks.empty()) {
      Chunk& last = section.chunks.back();
      // Widened to 64 bits so that an end of 2^32 does not wrap to 0.
      const uint64_t end = uint64_t{last.offset} + last.bytes.size();
      // After a chunk of 4 bytes at 10h, a piece at 12h is dropped whole, one at 14h is joined and
      // one at 18h starts a new chunk.
      if (piece->offset < end) {
        diagnostics.error(piece->where, "Bytes at offset " + base::hex(piece->offset, 6) + "h" +
                                            " overlap bytes placed before (org moved back over them)");
        continue;
      }
      if (piece->offset == end) {
        last.bytes.insert(last.bytes.end(), piece->bytes.begin(), piece->bytes.end());
        continue;
      }
    }
    section.chunks.push_back(Chunk{piece->offset, piece->bytes});
  }
  return section;
}

}  // namespace kit::asm88
