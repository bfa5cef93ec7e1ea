// An absolute file turned into S-records a line at a time: the records of
// each chunk are written as its `bytes` lines are read, so memory is bounded
// by the longest line, not by the image.  The file is checked as
// object::read_absolute checks it, with the same messages.
#pragma once

#include <string>

#include "kit/base/file_io.h"

namespace kit::hex88 {

// The records of the absolute file `input` go to `out`; false with "line N:
// message" in `error` when the file is no absolute file.  `header` is the
// S0 record's text.
bool convert_absolute(base::InputLines& input, const std::string& header, base::OutputStream& out,
                      std::string& error);

}  // namespace kit::hex88
