// The preprocessed source split into lines, each with the file and line it
// came from.  `#line N "file"` markers (written by the preprocessor wherever
// the next line comes from somewhere else than the line after the previous
// one) set that place and are not lines themselves.
#pragma once

#include <string>
#include <vector>

#include "kit/asm88/diagnostics.h"

namespace kit::asm88 {

struct SourceLine {
  Location where;
  std::string text;  // without the line end
};

struct SourceText {
  std::vector<std::string> files;  // [0] is the file read, the others come from markers
  std::vector<SourceLine> lines;
};

// Splits `text` (the contents of the file `name`).  A NUL byte means the
// file is no source at all: it is reported and the result is false.
bool read_source_text(const std::string& name, const std::string& text, SourceText& source,
                      Diagnostics& diagnostics);

}  // namespace kit::asm88
