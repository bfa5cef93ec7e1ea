// Reading an image written as Motorola S-records.  The device's images use
// S0 (a header), S2 (data at 24-bit addresses) and S8 (the end, with the
// start address); S1/S3 data and S5/S7/S9 records are read as well, so a
// hand-made file of another width loads too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sim/memory.h"

namespace kit::sim {

struct SRecordChunk {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  int line = 0;  // the record's line in the file, for messages
};

struct SRecordImage {
  std::string header;                // the S0 record's data as text
  std::vector<SRecordChunk> chunks;  // in file order, one per data record
  std::optional<uint32_t> start;     // from the S7/S8/S9 record

  // Copies every chunk into memory through the host's side (no I/O effects).
  void load_into(Memory& memory) const;
};

struct SRecordError {
  int line = 0;  // 1-based; 0 when the file as a whole is wrong
  std::string message;
};

// Parses the whole text.  Returns the image, or fills `error` and returns
// nothing.  A file without any data record, or without an end record, is an
// error: it is not an image; so is a data record (an S3's 32-bit address)
// that reaches past the 16 MB of memory.
std::optional<SRecordImage> read_srecords(std::string_view text, SRecordError& error);

}  // namespace kit::sim
