// The zem program: reads the switches, compiles the source and runs the
// target tool chain on the result.
#include <cstdio>
#include <cstdlib>

#include "compiler/compile_unit.h"
#include "core/text.h"
#include "driver/command_line.h"
#include "toolchain/toolchain.h"

int main(int argc, char** argv) {
  using namespace zem;
  ConsoleSink console;
  fputs(kBanner, stderr);
  CommandLine command = parse_command_text(build_command_text(getenv("ZEM"), argc, argv));
  if (command.result != 0) {
    fputs(command.message.c_str(), stderr);
    return command.result;
  }
  const BuildOptions& options = command.options;
  int result;
  if (options.input_kind == InputKind::SourceFile) {
    FileSink diagnostics(stdout);
    result = compile_file(command.source_name, options, console, diagnostics);
    if (result == 0) result = run_tool_chain(options, console, command.source_name);
  } else {
    result = run_tool_chain(options, console, command.source_name);
  }
  if (result == kWriteError) {
    fprintf(stderr, "Cannot write %s\n", replace_extension(command.source_name, "s").c_str());
    result = FileNotFound;
  } else if (result == FileNotFound) {
    fputs("File not found", stderr);
  }
  return result;
}
