// What every kit tool does the same way: the --help page on standard
// output, options with a value, messages on standard error, and a clean
// exit, never a crash, when memory runs out or anything else goes wrong.
#pragma once

#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "kit/base/file_io.h"

namespace kit::base {

// True when the only argument is --help or -h; `page` is then printed.
bool print_help_if_asked(int argc, char** argv, std::string_view page);

// The value of the option argv[i], attached (`-ofile`) or the next argument
// (`-o file`, moving `i` past it); nothing when the value is missing.
std::optional<std::string> option_value(int argc, char** argv, int& i);

// Writes a tool's output as write_file_atomically does; the exit status: 0,
// or 1 after the message.
int write_output(std::string_view tool, const std::string& path, const std::string& text);

// Ends a run refused on its command line (status 1): the output named so
// far is removed as fail_removing() removes it, unless another argument
// names the same file (`-o t.s -x t.s` must not take the source with it).
// `output_argument` is the index of the argument that gave `output`.
int fail_on_command_line(const std::string& output, int output_argument, int argc, char** argv);

// "tool: message" on standard error.
void report(std::string_view tool, std::string_view message);
// One line on standard error.
void report_line(std::string_view line);

// Runs a tool's work so that no input ends it by a signal: running out of
// memory ("out of memory") or any other exception ("internal error: ...")
// gives a message and the status 1 after fail_removing(output).  `output`
// is read only when an exception arrives, so the work may still be setting
// it.
template <typename Work>
int run_guarded(std::string_view tool, Work work, const std::string& output = std::string()) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    report(tool, "out of memory");
  } catch (const std::exception& failure) {
    report(tool, std::string("internal error: ") + failure.what());
  } catch (...) {
    report(tool, "internal error");
  }
  return fail_removing(output);
}

}  // namespace kit::base
