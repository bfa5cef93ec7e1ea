// The assembler's report file (name.e): the diagnostics, and on request the
// listing (place, bytes and text of every line) and the cross reference of
// the symbols.
#pragma once

#include <string>

#include "kit/asm88/assembler.h"
#include "kit/asm88/diagnostics.h"
#include "kit/asm88/source_text.h"

namespace kit::asm88 {

struct ReportOptions {
  bool listing = false;
  bool cross_reference = false;
};

std::string make_report(const std::string& input_name, const SourceText& source,
                        const Diagnostics& diagnostics, const Assembler& assembler, ReportOptions options);

}  // namespace kit::asm88
