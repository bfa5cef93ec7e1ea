// What every kit tool does the same way: the --help page on standard
// output, options with a value, messages on standard error, and a clean
// exit when memory runs out.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace kit::base {

// True when the only argument is --help or -h; `page` is then printed.
bool print_help_if_asked(int argc, char** argv, std::string_view page);

// The value of the option argv[i], attached (`-ofile`) or the next argument
// (`-o file`, moving `i` past it); nothing when the value is missing.
std::optional<std::string> option_value(int argc, char** argv, int& i);

// Writes a tool's output as write_file_atomically does; the exit status: 0,
// or 1 after the message.
int write_output(std::string_view tool, const std::string& path, const std::string& text);

// "tool: message" on standard error.
void report(std::string_view tool, std::string_view message);
// One line on standard error.
void report_line(std::string_view line);

// Runs a tool's work; running out of memory on a monstrous input ends the
// run with a message and status 1 instead of a crash.
template <typename Work>
int run_guarded(std::string_view tool, Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    report(tool, "out of memory");
    return 1;
  }
}

}  // namespace kit::base
