// One source file in, one assembler file out.
#pragma once

#include <string>
#include <string_view>

#include "core/sinks.h"
#include "core/context.h"
#include "compiler/line_reader.h"

namespace zem {

// An output that could not be written whole; the entry point says so.
inline constexpr int kWriteError = -101;

// Writes the header, compiles every line and writes the closing sections.
// 0 or the ErrorCode of the last faulty line.
int compile_unit(CompileContext& ctx, LineReader& source, std::string_view source_name,
                 TextSink& diagnostics);

// Opens the source and name.s, then compiles.  0, the last ErrorCode, -100
// when a file cannot be opened, or kWriteError.
int compile_file(const std::string& source_name, const BuildOptions& options,
                 TextSink& console, TextSink& diagnostics);

}  // namespace zem
