// spp88: the assembler preprocessor.
//
//   spp88 [-o output] [-I folder]... [-l prefix] source
//
// Writes the source with its includes and macros expanded to `output`
// (default: the source's name with .ms).

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/base/file_io.h"
#include "kit/base/tool.h"
#include "kit/spp88/help.h"
#include "kit/spp88/line_syntax.h"
#include "kit/spp88/preprocessor.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: spp88 [-o output] [-I folder]... [-l prefix] source\n";

struct CommandLine {
  std::string source;
  std::string output;
  std::vector<std::string> include_dirs;
  std::string local_prefix = "__L";
  int output_argument = 0;  // the argument that named the output; 0 for the default
};

constexpr std::string_view kTool = "spp88";

void report(const std::string& message) { kit::base::report(kTool, message); }

// Fills `line` as far as the arguments are good; false after a message.
bool parse_command_line(int argc, char** argv, CommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.size() >= 2 && argument[0] == '-') {
      const char option = argument[1];
      if (option != 'o' && option != 'I' && option != 'l') {
        report("unknown option " + argument);
        return false;
      }
      std::optional<std::string> value = kit::base::option_value(argc, argv, i);
      if (!value) {
        report("option " + argument + " needs a value");
        return false;
      }
      if (option == 'o') {
        line.output = *value;
        line.output_argument = i;
      }
      if (option == 'I') line.include_dirs.push_back(*value);
      if (option == 'l') line.local_prefix = *value;
    } else if (line.source.empty()) {
      line.source = argument;
    } else {
      report("more than one source file: " + argument);
      return false;
    }
  }
  if (line.source.empty()) {
    std::fputs(kUsage, stderr);
    return false;
  }
  if (!kit::spp88::is_name(line.local_prefix)) {
    report("the prefix " + line.local_prefix + " cannot start a name");
    return false;
  }
  if (line.output.empty()) line.output = fs::path(line.source).replace_extension(".ms").string();
  return true;
}

// The kit's own include files lie beside the program's folder, in the build
// tree (bin/../include) and in an installed tree (bin/../share/zem/include).
std::vector<std::string> kit_include_dirs(const char* argv0) {
  std::error_code code;
  fs::path program = fs::read_symlink("/proc/self/exe", code);
  if (code) program = fs::absolute(argv0, code);
  const fs::path bin = program.parent_path();
  return {(bin / ".." / "include").lexically_normal().string(),
          (bin / ".." / "share" / "zem" / "include").lexically_normal().string()};
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code code;
  return fs::equivalent(a, b, code);
}

}  // namespace

namespace {

// `output` is set as soon as it is known, for the guard to remove.
int run(int argc, char** argv, std::string& output) {
  if (kit::base::print_help_if_asked(argc, argv, kit::spp88::kHelp)) return 0;
  CommandLine line;
  // A refused command line removes an output left from an earlier run.
  if (!parse_command_line(argc, argv, line)) {
    return kit::base::fail_on_command_line(line.output, line.output_argument, argc, argv);
  }
  if (same_file(line.source, line.output)) {
    report("the output " + line.output + " would overwrite the source");
    return 1;
  }
  output = line.output;
  kit::spp88::PreprocessorOptions options;
  options.include_dirs = line.include_dirs;
  for (std::string& dir : kit_include_dirs(argv[0])) options.include_dirs.push_back(dir);
  options.local_prefix = line.local_prefix;

  kit::base::OutputStream out(line.output);
  kit::spp88::Preprocessor preprocessor(options, out);
  const bool ok = preprocessor.run(line.source);
  for (const std::string& diagnostic : preprocessor.diagnostics()) {
    std::fprintf(stderr, "%s\n", diagnostic.c_str());
  }
  if (!ok) return kit::base::fail_removing(line.output);
  std::string error;
  if (!out.commit(error)) {
    report(error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  return kit::base::run_guarded(
      kTool, [&] { return run(argc, argv, output); }, output);
}
