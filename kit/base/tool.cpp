/*
 * Reads options from a tool's command line, prints its messages, and turns a failed write or a
 * refused command line into the status 1, leaving the file work itself to file_io.
 */
#include "kit/base/tool.h"

#include <sys/stat.h>

#include <cstdio>

#include "kit/base/file_io.h"

namespace kit::base {

bool print_help_if_asked(int argc, char** argv, std::string_view page) {
  if (argc != 2) {
    return false;
  }
  const std::string_view argument = argv[1];
  if (argument != "--help" && argument != "-h") {
    return false;
  }
  std::fwrite(page.data(), 1, page.size(), stdout);
  return true;
}

std::optional<std::string> option_value(int argc, char** argv, int& i) {
  const std::string_view argument = argv[i];
  // "-ofile" gives "file"; a bare "-o" takes the next argument whatever it looks like, even "-x".
  if (argument.size() > 2) {
    return std::string(argument.substr(2));
  }
  if (i + 1 < argc) {
    return std::string(argv[++i]);
  }
  return std::nullopt;
}

int write_output(std::string_view tool, const std::string& path, const std::string& text) {
  std::string error;
  if (!write_file_atomically(path, text, error)) {
    report(tool, error);
    return 1;
  }
  return 0;
}

namespace {

bool same_file(const struct stat& a, const char* path) {
  struct stat b {};
  return ::stat(path, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int fail_on_command_line(const std::string& output, int output_argument, int argc, char** argv) {
  struct stat named {};
  if (output.empty() || ::stat(output.c_str(), &named) != 0) {
    return 1;
  }
  for (int i = 1; i < argc; ++i) {
    // Device and inode are compared, so another spelling or a hard link of the output also keeps
    // it; the output's own argument is skipped, as it would match itself.
    if (i != output_argument && same_file(named, argv[i])) {
      return 1;
    }
  }
  return fail_removing(output);
}

void report(std::string_view tool, std::string_view message) {
  // The precision bounds each read, since a string_view need not end in a NUL.
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(tool.size()), tool.data(),
               static_cast<int>(message.size()), message.data());
}

void report_line(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

}  // namespace kit::base
