/*
 * Runs one source text through compile_unit and cuts the assembler text it gives at marker lines,
 * so that a test can compare code, strings, variables and library lines one by one. The code
 * section has no opening marker: its start is found by counting the lines write_header produces
 * alone. Golden cases go through the same path and check only the code and the result.
 */
#include "tests/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "compiler/compile_unit.h"

namespace zem {

void PrintTo(ErrorCode code, std::ostream* os) {
  *os << error_message(code) << " (" << static_cast<int>(code) << ")";
}

}  // namespace zem

namespace zem::test {

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a", ""
  // and "b". section_after depends on those blanks to find a section's end.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

namespace {

// The number of lines the header writer writes.
size_t header_line_count() {
  Output header;
  write_header(header);
  return split_lines(header.text()).size();
}

std::vector<std::string> section_after(const std::vector<std::string>& lines, std::string_view head) {
  auto it = std::find(lines.begin(), lines.end(), head);
  std::vector<std::string> section;
  if (it == lines.end()) return section;
  for (++it; it != lines.end() && !it->empty(); ++it) section.push_back(*it);
  return section;
}

// With ZEM_COLLECT_SOURCES naming a folder, every source a test compiles is
// also written there, so tools/same_output.sh can compile the tests'
// programs with two builds of zem and compare the results.
void collect_source(std::string_view source) {
  const char* folder = getenv("ZEM_COLLECT_SOURCES");
  if (!folder || !*folder) return;
  // Named by its hash, a source compiled by several tests lands in one file.
  size_t hash = std::hash<std::string_view>{}(source);
  std::ofstream(std::string(folder) + "/test_" + std::to_string(hash) + ".zem", std::ios::binary) << source;
}

}  // namespace

BuildOptions options_without_warnings() {
  BuildOptions options;
  options.warnings = false;
  return options;
}

Compiled compile_text(std::string_view source, const BuildOptions& options) {
  collect_source(source);
  Compiled compiled;
  Output out;
  CompileContext ctx(out, options);
  LineReader reader(source);
  StringSink diagnostics;
  compiled.result = compile_unit(ctx, reader, "test.zem", diagnostics);
  compiled.output = out.text();
  compiled.diagnostics = diagnostics.text();
  std::vector<std::string> lines = split_lines(compiled.output);
  auto trailer = std::find(lines.begin(), lines.end(), ";--- table & work area ---");
  static const size_t header_lines = header_line_count();
  if (trailer - lines.begin() >= static_cast<long>(header_lines + 2)) {
    compiled.code.assign(lines.begin() + static_cast<long>(header_lines), trailer - 2);
  }
  compiled.strings = section_after(lines, "_STRINGS:");
  compiled.variables = section_after(lines, "_VARIABLE:");
  compiled.library = section_after(lines, ";Library");
  return compiled;
}

void expect_golden(const Golden& golden) {
  Compiled c = compile_text(golden.source);
  EXPECT_EQ(c.code, golden.code) << golden.name;
  EXPECT_EQ(c.result, golden.result) << golden.name << "\n" << c.diagnostics;
}

}  // namespace zem::test
