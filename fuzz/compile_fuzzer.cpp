// Compiles arbitrary bytes as a source file, in process, and checks what
// always holds: the output is complete and every diagnostic names a line
// that was read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  zem::Output out;
  zem::CompileContext ctx(out, options_from(data[0]));
  zem::LineReader reader(source);
  zem::StringSink diagnostics;
  zem::ErrorCode result = zem::compile_unit(ctx, reader, "fuzz.zem", diagnostics);
  if ((result == zem::ErrorCode::None) != diagnostics.text().empty()) {
    fail("result and diagnostics disagree", diagnostics.text());
  }
  check_output(out.text());
  check_diagnostics(diagnostics.text(), count_reads(source));
  return 0;
}
