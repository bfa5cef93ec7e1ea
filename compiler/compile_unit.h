// One source file in, one assembler file out.
#pragma once

#include <string>
#include <string_view>

#include "compiler/line_reader.h"
#include "core/context.h"
#include "core/sinks.h"
#include "core/source_map.h"

namespace zem {

// The lines before the first compiled line: the include files, the entry
// label and the page registers.
void write_header(Output& out);

// Writes the header, compiles every line and writes the closing sections;
// under -O through the optimizer, which it puts in front of ctx.out.
// None or the error of the last faulty line.
ErrorCode compile_unit(CompileContext& ctx, LineReader& source, std::string_view source_name,
                       TextSink& diagnostics);

// What compiling a file gave: None, the error of the last faulty line,
// FileNotFound when a file cannot be opened, or WriteError; and what ties
// the assembler file's lines and symbols back to the source.
struct CompileReport {
  ErrorCode result = ErrorCode::None;
  SourceMap map;
  CompileReport& failed(ErrorCode code) {
    result = code;
    return *this;
  }
};

// Opens the source and name.s, then compiles.
CompileReport compile_file(const std::string& source_name, const BuildOptions& options, TextSink& console,
                           TextSink& diagnostics);

}  // namespace zem
