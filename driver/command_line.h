// Reading the ZEM variable and the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"

namespace zem {

// Whether the command text could be read.
enum class CommandStatus {
  Ok,
  OutOfRange,  // a switch value out of range, or too many -l
  Usage,       // an unknown switch or no source name: the usage text
};

// What reading the command text gave: the options and the source name, or
// the status with the message to show.
struct CommandLine {
  BuildOptions options;
  std::string source_name;
  CommandStatus status = CommandStatus::Ok;
  std::string message;
};

// The ZEM variable's value and a blank, then each argument and a blank.
std::string build_command_text(const char* zem_variable, int argc, char** argv);

// Reads switches and the source name from the command text.  No I/O.
CommandLine parse_command_text(std::string_view text);

// The fixed texts shown on the standard error stream.
extern const char kBanner[];
extern const char kUsage[];

}  // namespace zem
