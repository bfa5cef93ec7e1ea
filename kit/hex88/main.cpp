// hex88: converts an absolute file into Motorola S-records.
//   hex88 [-o name.psa] name.a
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "kit/base/file_io.h"
#include "kit/base/tool.h"
#include "kit/hex88/convert.h"
#include "kit/hex88/help.h"

namespace {

// The converter's input when none is named, the linker's default output.
constexpr const char* kDefaultInput = "xeq.a";

constexpr std::string_view kTool = "hex88";

void report(const std::string& message) { kit::base::report(kTool, message); }

// Gives the S0 text: `dir/game.a` becomes `game`. A name whose only dot comes first, such as `.a`,
// is kept whole rather than cut to nothing.
std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string default_output(const std::string& input) {
  size_t slash = input.find_last_of('/');
  size_t dot = input.find_last_of('.');
  // A dot before the last slash belongs to a directory, so `v1.2/game` becomes `v1.2/game.psa`,
  // while `game.a` becomes `game.psa`.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return input + ".psa";
  return input.substr(0, dot) + ".psa";
}

struct Arguments {
  std::string input = kDefaultInput;
  std::string output;
  int output_argument = 0;  // the argument that names it; 0 for the default name
};

// Options and the input may come in any order. On false the message has been reported, and
// `arguments` holds what was read up to that word.
bool parse_arguments(int argc, char** argv, Arguments& arguments) {
  bool have_input = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word.rfind("-o", 0) == 0) {
      std::optional<std::string> output = kit::base::option_value(argc, argv, i);
      if (!output) {
        report("-o needs a file name");
        return false;
      }
      // A repeated -o replaces the earlier name.
      arguments.output = *output;
      arguments.output_argument = i;
    } else if (!word.empty() && word[0] == '-') {
      report("unknown option '" + word + "'");
      return false;
    } else if (have_input) {
      report("more than one input file");
      return false;
    } else {
      arguments.input = word;
      have_input = true;
    }
  }
  // Waits until all words are read, because the input that the default name is built from may
  // follow the options.
  if (arguments.output.empty()) arguments.output = default_output(arguments.input);
  return true;
}

// A failed run removes the output it was told to make, but never a file
// that is also its input (`hex88 -o t.a t.a`).
int fail(const Arguments& arguments, int argc, char** argv) {
  return kit::base::fail_on_command_line(arguments.output, arguments.output_argument, argc, argv);
}

int run(const Arguments& arguments, int argc, char** argv) {
  kit::base::InputLines input;
  // The input is opened first, so an unreadable one is reported before any output stream exists.
  if (std::optional<kit::base::ReadFailure> failure = input.open(arguments.input)) {
    report(kit::base::failure_text(arguments.input, *failure));
    return fail(arguments, argc, argv);
  }
  kit::base::OutputStream out(arguments.output);
  std::string error;
  if (!kit::hex88::convert_absolute(input, base_name(arguments.input), out, error)) {
    report(arguments.input + ": " + error);
    return fail(arguments, argc, argv);
  }
  // Success depends on the commit: conversion alone does not make the run return 0.
  if (!out.commit(error)) {
    report(error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Lives outside the lambda because run_guarded is also handed the output name.
  Arguments arguments;
  return kit::base::run_guarded(
      kTool,
      [&] {
        if (kit::base::print_help_if_asked(argc, argv, kit::hex88::kHelp)) return 0;
        if (!parse_arguments(argc, argv, arguments)) return fail(arguments, argc, argv);
        return run(arguments, argc, argv);
      },
      arguments.output);
}
