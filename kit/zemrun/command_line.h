// zemrun's command line: the source, and zemsim's options before and after it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit::zemrun {

struct RunCommand {
  std::string source;
  std::vector<std::string> zemsim_arguments;  // in their order, for zemsim before the image
  bool help = false;
};

// Every word that begins with '-' is zemsim's, with the next word too when
// it is an option with a value (--keys TEXT); the one other word is the
// source, or the word after "--".  On an error returns nothing and sets
// `error`.
std::optional<RunCommand> parse_run_command(const std::vector<std::string>& arguments, std::string& error);

}  // namespace kit::zemrun
