// The assembler's report file (name.e): the diagnostics, and on request the
// listing (place, bytes and text of every line) and the cross reference of
// the symbols.  The report is written as it is made, a piece at a time, so
// the listing of a long source is never held whole.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "kit/asm88/assembler.h"
#include "kit/asm88/diagnostics.h"
#include "kit/asm88/source_text.h"

namespace kit::asm88 {

struct ReportOptions {
  bool listing = false;
  bool cross_reference = false;
};

// Takes the report's text piece after piece.
using ReportSink = std::function<void(std::string_view)>;

void write_report(const std::string& input_name, const SourceText& source, const Diagnostics& diagnostics,
                  const Assembler& assembler, ReportOptions options, const ReportSink& sink);

// The whole report as one text.
std::string make_report(const std::string& input_name, const SourceText& source,
                        const Diagnostics& diagnostics, const Assembler& assembler, ReportOptions options);

}  // namespace kit::asm88
