// The bytes of one section as they are emitted, turned into the object's
// chunks at the end.  Reserved room leaves a gap between chunks.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/asm88/diagnostics.h"
#include "kit/object/object_file.h"

namespace kit::asm88 {

class SectionImage {
 public:
  void put(uint32_t offset, const uint8_t* bytes, size_t length, Location where);

  // The chunks in address order; bytes written twice over the same place
  // (an org moved back) are reported at the later line.
  object::Section finish(object::SectionKind kind, uint32_t size, Diagnostics& diagnostics) const;

 private:
  struct Piece {
    uint32_t offset = 0;
    std::vector<uint8_t> bytes;
    Location where;
  };
  std::vector<Piece> pieces_;
};

}  // namespace kit::asm88
