// The preprocessed source split into lines, each with the file and line it
// came from.  `#line N "file"` markers (written by the preprocessor wherever
// the next line comes from somewhere else than the line after the previous
// one) set that place and are not lines themselves.
//
// The text is kept once, as read; a line is its place and a span of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/asm88/diagnostics.h"

namespace kit::asm88 {

struct SourceLine {
  Location where;
  uint32_t begin = 0;   // offset in SourceText::text
  uint32_t length = 0;  // without the line end
};

struct SourceText {
  std::vector<std::string> files;  // [0] is the file read, the others come from markers
  std::string text;                // the file's bytes
  std::vector<SourceLine> lines;

  std::string_view line_text(const SourceLine& line) const {
    return std::string_view(text).substr(line.begin, line.length);
  }
  std::string_view line_text(size_t index) const { return line_text(lines[index]); }
};

// Splits `text` (the contents of the file `name`, at most 4 GiB).  A NUL
// byte means the file is no source at all: it is reported and the result
// is false.
bool read_source_text(const std::string& name, std::string text, SourceText& source,
                      Diagnostics& diagnostics);

}  // namespace kit::asm88
