// Compiling source text in memory and cutting the output into its sections.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"

namespace zem::test {

struct Compiled {
  int result = 0;
  std::string output;       // the whole assembler text
  std::string diagnostics;  // what went to the diagnostics stream
  // The lines between the 17 header lines and the closing jump.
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
  int result = 0;
};

// Compiles the case's source and compares its code section and result.
void expect_golden(const Golden& golden);

// Compiles the text as the file "test.zem".
Compiled compile_text(std::string_view source, const BuildOptions& options = {});

std::vector<std::string> split_lines(std::string_view text);

}  // namespace zem::test
