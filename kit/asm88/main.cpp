// asm88: the assembler.
//
//   asm88 [-o object] [-l] [-x] [other options] source.ms
//
// Assembles the preprocessed source into the relocatable object (default:
// the source's name with .o) and writes the report beside the object, with
// .e: the diagnostics, with -l the listing, with -x the cross reference.
// Other options starting with '-' (the compiler passes -all and -c) are
// accepted and have no effect.  Diagnostics also go to standard error.  The
// exit status is 0 on success and 1 on any error, when no object is left.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "kit/asm88/assembler.h"
#include "kit/asm88/help.h"
#include "kit/asm88/report.h"
#include "kit/asm88/source_text.h"
#include "kit/base/file_io.h"
#include "kit/base/tool.h"
#include "kit/object/object_file.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::asm88;

constexpr const char* kUsage = "usage: asm88 [-o object] [-l] [-x] source.ms\n";

struct CommandLine {
  std::string source;
  std::string object;
  ReportOptions report;
  int object_argument = 0;  // the argument that named the object; 0 for the default
};

constexpr std::string_view kTool = "asm88";

void tool_message(const std::string& message) { kit::base::report(kTool, message); }

// Fills `line` as far as the arguments are good; false after a message.
bool parse_command_line(int argc, char** argv, CommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("-o", 0) == 0) {
      std::optional<std::string> object = kit::base::option_value(argc, argv, i);
      if (!object) {
        tool_message("option -o needs a file name");
        return false;
      }
      line.object = *object;
      line.object_argument = i;
    } else if (argument == "-l") {
      line.report.listing = true;
    } else if (argument == "-x") {
      line.report.cross_reference = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      continue;  // compatibility options without effect here
    } else if (line.source.empty()) {
      line.source = argument;
    } else {
      tool_message("more than one source file: " + argument);
      return false;
    }
  }
  if (line.source.empty()) {
    std::fputs(kUsage, stderr);
    return false;
  }
  if (line.object.empty()) line.object = fs::path(line.source).replace_extension(".o").string();
  return true;
}

// A report beside a device or FIFO (`-o /dev/null`) would be made in its
// folder; it goes beside the source instead.
std::string report_name(const CommandLine& line) {
  std::error_code code;
  const fs::file_status status = fs::status(line.object, code);
  const bool special =
      !code && fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
  return fs::path(special ? line.source : line.object).replace_extension(".e").string();
}

// The assembler keeps under 200 bytes for each line of an ordinary source
// (its text once, a compact statement, the symbols once) and a few dozen
// for each value of a data list, so a source of the most lines any input
// may have fits in a few hundred megabytes, and one of 32 MiB of data
// lists within 1 GB of memory.
constexpr size_t kSourceByteLimit = size_t{32} << 20;
constexpr size_t kSourceLineLimit = kit::base::InputLimits::kLines;

kit::base::InputLimits source_limits() {
  kit::base::InputLimits limits;
  limits.bytes = kSourceByteLimit;
  limits.lines = kSourceLineLimit;
  return limits;
}

int run(const CommandLine& line) {
  std::string text, error;
  if (std::optional<kit::base::ReadFailure> failure =
          kit::base::read_input_file(line.source, text, source_limits())) {
    // A limit passed is a diagnostic of the source's line.
    if (failure->passed_a_limit()) {
      kit::base::report_line(kit::base::failure_text(line.source, *failure));
    } else {
      tool_message(kit::base::failure_text(line.source, *failure));
    }
    return kit::base::fail_removing(line.object);
  }
  SourceText source;
  Diagnostics diagnostics(source.files);
  std::optional<Assembler> assembler(std::in_place, source, diagnostics);
  if (read_source_text(line.source, std::move(text), source, diagnostics)) assembler->assemble();
  for (const std::string& message : diagnostics.lines()) std::fprintf(stderr, "%s\n", message.c_str());

  kit::base::OutputStream report(report_name(line));
  write_report(line.source, source, diagnostics, *assembler, line.report,
               [&](std::string_view piece) { report.write(piece); });
  if (!report.commit(error)) {
    tool_message(error);
    return kit::base::fail_removing(line.object);
  }
  if (diagnostics.failed()) return kit::base::fail_removing(line.object);
  // The object alone is left while it is written.
  const kit::object::ObjectFile object = assembler->take_object();
  assembler.reset();
  source.text = std::string();
  source.lines = std::vector<SourceLine>();
  if (!kit::base::write_file_atomically(line.object, kit::object::write_object(object), error)) {
    tool_message(error);
    return kit::base::fail_removing(line.object);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string object;  // removed when the run ends by an exception
  return kit::base::run_guarded(
      kTool,
      [&] {
        if (kit::base::print_help_if_asked(argc, argv, kit::asm88::kHelp)) return 0;
        CommandLine line;
        // A refused command line removes an object left from an earlier run.
        if (!parse_command_line(argc, argv, line)) {
          return kit::base::fail_on_command_line(line.object, line.object_argument, argc, argv);
        }
        object = line.object;
        return run(line);
      },
      object);
}
