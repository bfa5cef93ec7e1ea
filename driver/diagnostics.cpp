/*
 * Turns an error code into its fixed text and joins it to the source name and line number as one
 * finished line, which reaches the sink in a single write.
 */
#include "driver/diagnostics.h"

#include "frontend/symbols.h"

namespace zem {

// The views point at string literals, so they stay valid for the whole run and nobody has to free
// them.
std::string_view error_message(int code) {
  switch (code) {
    case SyntaxError: return "Syntax error";
    case IllegalFunctionCall: return "Illegual function call";
    case NextWithoutFor: return "Next without for error";
    case SubscriptOutOfRange: return "Subscript out of range";
    case OutOfMemory: return "Out of memory";
    case ElseWithoutIf: return "Else without if error";
    case EndifWithoutIf: return "Endif without if error";
    case TypeMismatch: return "Type mismatch error";
    case FutureNotAvailable: return "Future not available";
    default: return "Unknown error";
  }
}

std::string format_diagnostic(std::string_view source_name, long line_number, int code) {
  // For "a.bas", 12 and SyntaxError the result is "a.bas(12): Syntax error" and a newline.
  std::string line(source_name);
  line += '(';
  line += std::to_string(line_number);
  line += "): ";
  line += error_message(code);
  line += '\n';
  return line;
}

void report_error(TextSink& sink, std::string_view source_name, long line_number, int code) {
  sink.write(format_diagnostic(source_name, line_number, code));
}

}  // namespace zem
