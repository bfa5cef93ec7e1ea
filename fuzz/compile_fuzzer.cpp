// Compiles arbitrary bytes as a source file, in process, and checks what
// always holds: the output is complete, every diagnostic names a line that
// was read, warnings change neither the output nor the result (the source
// is compiled with and without them), and the line map names only lines
// that were read; with -O the result and the errors are the same, and the
// variables reached through BR are the first ones stored.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <set>
#include <vector>

#include "compiler/compile_unit.h"

namespace {

// The first byte picks the switches that change the generated code.
zem::BuildOptions options_from(uint8_t selector) {
  zem::BuildOptions options;
  options.merge_strings = (selector & 1) == 0;  // -d
  options.auto_refresh = (selector & 2) != 0;   // -r
  options.listing = (selector & 4) != 0;        // -ss
  return options;
}

long count_reads(std::string_view source) {
  zem::LineReader reader(source);
  std::string piece;
  long reads = 0;
  while (reader.read(piece)) ++reads;
  return reads;
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
  fprintf(stderr, "check failed: %s\n%s\n", what, detail.c_str());
  abort();
}

void check_diagnostics(const std::string& diagnostics, long reads) {
  size_t start = 0;
  while (start < diagnostics.size()) {
    size_t end = diagnostics.find('\n', start);
    if (end == std::string::npos) fail("diagnostic without line end", diagnostics);
    std::string line = diagnostics.substr(start, end - start);
    const std::string prefix = "fuzz.zem(";
    if (line.compare(0, prefix.size(), prefix) != 0) fail("diagnostic form", line);
    long number = strtol(line.c_str() + prefix.size(), nullptr, 10);
    if (number < 1 || number > reads) fail("diagnostic names no line that was read", line);
    start = end + 1;
  }
}

void check_output(const std::string& output) {
  const std::string_view end = "\n;Library\n";
  size_t library = output.rfind(end);
  if (library == std::string::npos) {
    fail("no library section", output.substr(output.size() > 200 ? output.size() - 200 : 0));
  }
  const std::string_view tail = "\n\tend\n";
  if (output.size() < tail.size() || output.compare(output.size() - tail.size(), tail.size(), tail) != 0) {
    fail("output does not end with the end line",
         output.substr(output.size() > 200 ? output.size() - 200 : 0));
  }
  // Between ";Library" and the end only external lines may stand.
  size_t pos = library + end.size();
  while (pos < output.size() - tail.size()) {
    size_t next = output.find('\n', pos);
    std::string_view line(output.data() + pos, next - pos);
    if (line.substr(0, 9) != "external\t") fail("stray line in the library section", std::string(line));
    pos = next + 1;
  }
}

struct Compiled {
  zem::ErrorCode result;
  std::string output;
  std::string diagnostics;
  zem::LineMap lines;
  std::vector<std::string> near;  // reached through BR
};

Compiled compile(std::string_view source, zem::BuildOptions options) {
  zem::Output out;
  out.keep_line_map();
  zem::CompileContext ctx(out, std::move(options));
  zem::LineReader reader(source);
  zem::StringSink diagnostics;
  zem::ErrorCode result = zem::compile_unit(ctx, reader, "fuzz.zem", diagnostics);
  out.flush();  // what the optimizer still holds
  return {result, out.text(), diagnostics.text(), out.take_line_map(), ctx.near.labels()};
}

// The diagnostics without the warning lines.
std::string errors_only(const std::string& diagnostics) {
  std::string errors;
  size_t start = 0;
  while (start < diagnostics.size()) {
    size_t end = diagnostics.find('\n', start);
    std::string line =
        diagnostics.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    if (line.find("): warning: ") == std::string::npos) errors += line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return errors;
}

void check_line_map(const Compiled& compiled, long reads) {
  long output_lines = 0;
  for (char c : compiled.output) output_lines += c == '\n';
  for (long line = 1; line <= output_lines; ++line) {
    long source_line = compiled.lines.source_line_of(line);
    if (source_line < 0 || source_line > reads) fail("line map names no line that was read", compiled.output);
  }
}

// The variables the code reaches through BR are the first ones of the
// variable section, before any other.
void check_near_layout(const std::string& output, const std::vector<std::string>& near_labels) {
  const std::set<std::string> near(near_labels.begin(), near_labels.end());
  size_t pos = output.find("\n_VARIABLE:\n");
  if (pos == std::string::npos) {
    if (!near.empty()) fail("near variables without a variable section", output);
    return;
  }
  pos += 12;
  std::set<std::string> first;
  while (first.size() < near.size()) {
    size_t next = output.find('\n', pos);
    if (next == std::string::npos) fail("the variable section ends before the near variables", output);
    std::string line = output.substr(pos, next - pos);
    if (!line.empty() && line.back() == ':') first.insert(line.substr(0, line.size() - 1));
    pos = next + 1;
  }
  if (first != near) fail("a near variable is not among the first stored", output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  zem::BuildOptions options = options_from(data[0]);
  Compiled warned = compile(source, options);
  options.warnings = false;
  Compiled quiet = compile(source, options);
  if (warned.output != quiet.output) fail("warnings changed the output", std::string(source));
  if (warned.result != quiet.result) fail("warnings changed the result", warned.diagnostics);
  if (errors_only(warned.diagnostics) != quiet.diagnostics) {
    fail("warnings without -w only", warned.diagnostics);
  }
  if (quiet.diagnostics.find("): warning: ") != std::string::npos) {
    fail("a warning under -w", quiet.diagnostics);
  }
  if ((quiet.result == zem::ErrorCode::None) != quiet.diagnostics.empty()) {
    fail("result and diagnostics disagree", quiet.diagnostics);
  }
  check_output(warned.output);
  const long reads = count_reads(source);
  check_diagnostics(warned.diagnostics, reads);
  check_line_map(warned, reads);
  options.optimize = true;
  Compiled optimized = compile(source, options);
  if (optimized.result != quiet.result) fail("-O changed the result", optimized.diagnostics);
  if (optimized.diagnostics != quiet.diagnostics) fail("-O changed the errors", optimized.diagnostics);
  check_output(optimized.output);
  check_near_layout(optimized.output, optimized.near);
  check_line_map(optimized, reads);
  return 0;
}
