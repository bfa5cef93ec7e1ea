/*
 * Splits the words into the source and the options for zemsim in one pass, without checking what
 * the options mean. Only zemsim's own option_takes_value decides whether the next word belongs to
 * an option, so both programs read a line alike.
 */
#include "kit/zemrun/command_line.h"

#include "kit/zemsim/options.h"

namespace kit::zemrun {

std::optional<RunCommand> parse_run_command(const std::vector<std::string>& arguments, std::string& error) {
  RunCommand command;
  bool have_source = false;
  auto take_source = [&](const std::string& word) {
    if (have_source) {
      error = "more than one source given: " + command.source + ", " + word;
      return false;
    }
    command.source = word;
    have_source = true;
    return true;
  };
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // After the source, -h is passed on to zemsim like any other option.
    if (!have_source && (word == "-h" || word == "--help")) {
      command.help = true;
      return command;
    }
    if (word == "--" && !have_source) {
      if (i + 1 >= arguments.size()) break;
      if (!take_source(arguments[++i])) return std::nullopt;
      continue;
    }
    // A lone "-" is too short for an option and counts as the source.
    if (word.size() > 1 && word[0] == '-') {
      command.zemsim_arguments.push_back(word);
      // "--keys=a" carries its value itself, so the next word is left alone.
      if (word.find('=') == std::string::npos && zemsim::option_takes_value(word)) {
        if (i + 1 >= arguments.size()) {
          error = word + " needs a value";
          return std::nullopt;
        }
        command.zemsim_arguments.push_back(arguments[++i]);
      }
      continue;
    }
    if (!take_source(word)) return std::nullopt;
  }
  if (!have_source) {
    error = "no source given";
    return std::nullopt;
  }
  return command;
}

}  // namespace kit::zemrun
