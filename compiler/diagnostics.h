// The diagnostic line of a faulty source line.
#pragma once

#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/sinks.h"

namespace zem {

// "%s(%d): %s\n" with the source name, the line number and the message.
std::string format_diagnostic(std::string_view source_name, long line_number, ErrorCode code);
void report_error(TextSink& sink, std::string_view source_name, long line_number, ErrorCode code);
// "%s(%d): warning: %s\n".
void report_warning(TextSink& sink, std::string_view source_name, long line_number, std::string_view message);

}  // namespace zem
