// Error messages and the diagnostic line of a faulty source line.
#pragma once

#include <string>
#include <string_view>

#include "driver/console.h"

namespace zem {

// The fixed message of an ErrorCode; "Unknown error" for any other value.
std::string_view error_message(int code);

// "%s(%d): %s\n" with the source name, the line number and the message.
std::string format_diagnostic(std::string_view source_name, long line_number, int code);
void report_error(TextSink& sink, std::string_view source_name, long line_number, int code);

}  // namespace zem
