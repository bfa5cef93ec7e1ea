// Reading the ZEM variable and the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"

namespace zem {

// What reading the command text gave: the options and the source name, or a
// result of -1 (a value out of range) or -2 (usage) with the message to show.
struct CommandLine {
  BuildOptions options;
  std::string source_name;
  int result = 0;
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
