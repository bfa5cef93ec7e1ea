// Motorola S-records of an absolute image: an S0 header, S2 data records
// with 24-bit addresses, an S8 end record with the entry point.
#pragma once

#include <string>

#include "kit/object/absolute_file.h"

namespace kit::hex88 {

// The records, one a line; `header` is the S0 record's text.
std::string write_srecords(const object::AbsoluteImage& image, const std::string& header);

}  // namespace kit::hex88
