#include "compiler/diagnostics.h"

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

void report_warning(TextSink& sink, std::string_view source_name, long line_number,
                    std::string_view message) {
  std::string line(source_name);
  line += '(';
  line += std::to_string(line_number);
  line += "): warning: ";
  line += message;
  line += '\n';
  sink.write(line);
}

void report_error(TextSink& sink, std::string_view source_name, long line_number, ErrorCode code) {
  sink.write(format_diagnostic(source_name, line_number, code));
}

}  // namespace zem
