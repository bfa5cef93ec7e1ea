// Compiling source text in memory and cutting the output into its sections.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/options.h"

namespace zem {

// Failures print as their message and code.
void PrintTo(ErrorCode code, std::ostream* os);

}  // namespace zem

namespace zem::test {

struct Compiled {
  ErrorCode result = ErrorCode::None;
  std::string output;       // the whole assembler text
  std::string diagnostics;  // what went to the diagnostics stream
  // The lines between the header and the closing jump.
  std::vector<std::string> code;
  // The lines after "_STRINGS:", "_VARIABLE:" and ";Library", to the
  // blank line that ends each section.
  std::vector<std::string> strings;
  std::vector<std::string> variables;
  std::vector<std::string> library;
};

using Lines = std::vector<std::string>;

// One golden case: source lines in, the exact code lines and result out.
struct Golden {
  const char* name;
  const char* source;
  Lines code;
  ErrorCode result = ErrorCode::None;
};

// Compiles the case's source and compares its code section and result.
void expect_golden(const Golden& golden);

// Compiles the text as the file "test.zem".
// Build options without warnings: the tests of code and errors see only the
// errors; the warnings' own tests turn them on.
BuildOptions options_without_warnings();
Compiled compile_text(std::string_view source, const BuildOptions& options = options_without_warnings());

std::vector<std::string> split_lines(std::string_view text);

}  // namespace zem::test
