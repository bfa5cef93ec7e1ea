// Motorola S-records of an absolute image: an S0 header, S2 data records
// with 24-bit addresses, an S8 end record with the entry point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/object/absolute_file.h"

namespace kit::hex88 {

// The records written as the image's bytes arrive, chunk by chunk in
// ascending address order, each chunk cut on its own into records of at
// most 32 bytes, so that no record spans reserved storage.  Records are
// appended to `out`, which the caller may empty at any time.
class SrecordWriter {
 public:
  // Writes the S0 record; `header` is its text, cut to 32 bytes.
  SrecordWriter(std::string& out, const std::string& header);

  void begin_chunk(uint32_t address);
  void add(uint8_t byte);
  void end_chunk();
  // The S8 record.
  void finish(uint32_t entry);

 private:
  void write_data();

  std::string& out_;
  uint32_t address_ = 0;  // of the data waiting for its record
  uint8_t data_[32] = {};
  size_t length_ = 0;
};

// The records, one a line; `header` is the S0 record's text.
std::string write_srecords(const object::AbsoluteImage& image, const std::string& header);

}  // namespace kit::hex88
