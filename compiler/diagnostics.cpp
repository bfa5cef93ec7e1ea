/*
 * Builds each diagnostic as one finished line and hands it to the sink in a single write; errors
 * go through a growing string, warnings through a buffer whose size is worked out first.
 */
#include "compiler/diagnostics.h"

#include <charconv>
#include <cstring>

#include "core/errors.h"

namespace zem {

std::string format_diagnostic(std::string_view source_name, long line_number, ErrorCode code) {
  std::string line(source_name);
  line += '(';
  line += std::to_string(line_number);
  line += "): ";
  line += error_message(code);
  line += '\n';
  return line;
}

namespace {

// The caller must have made room: p just moves past the copied bytes, and no terminating zero is
// added.
void append(char*& p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  p += text.size();
}

}  // namespace

void report_warning(TextSink& sink, std::string_view source_name, long line_number,
                    std::string_view message) {
  // One write of the whole line, made on the stack when it fits: a program
  // may have a warning every few lines.
  char digits[24];
  const std::string_view number(
      digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, line_number).ptr - digits));
  constexpr std::string_view kMiddle = "): warning: ";
  const size_t size = source_name.size() + 1 + number.size() + kMiddle.size() + message.size() + 1;
  char local[512];
  std::string large;
  char* line = local;
  if (size > sizeof local) {
    large.resize(size);
    line = large.data();
  }
  char* p = line;
  append(p, source_name);
  append(p, "(");
  append(p, number);
  append(p, kMiddle);
  append(p, message);
  append(p, "\n");
  sink.write(std::string_view(line, size));
}

void report_error(TextSink& sink, std::string_view source_name, long line_number, ErrorCode code) {
  sink.write(format_diagnostic(source_name, line_number, code));
}

}  // namespace zem
