// The zem program: reads the switches, compiles the source and runs the
// target tool chain on the result.
#include <cstdio>
#include <cstdlib>

#include "core/text.h"
#include "driver/exit_status.h"

int main(int argc, char** argv) {
  using namespace zem;
  ConsoleSink console;
  fputs(kBanner, stderr);
  CommandLine command = parse_command_text(build_command_text(getenv("ZEM"), argc, argv));
  RunResult result;
  result.command = command.status;
  // Ends the run before any source is compiled; the other two results keep their defaults, so the
  // command status alone decides the exit status.
  if (command.status != CommandStatus::Ok) {
    fputs(command.message.c_str(), stderr);
    return exit_status(result);
  }
  const BuildOptions& options = command.options;
  CompileReport compiled;
  // For the other input kinds result.compile stays None, so the tool chain below still runs.
  if (options.input_kind == InputKind::SourceFile) {
    FileSink diagnostics(stdout);
    compiled = compile_file(command.source_name, options, console, diagnostics);
    result.compile = compiled.result;
  }
  // After a failed compile no tool starts, and chain keeps its default Done.
  if (result.compile == ErrorCode::None) {
    const bool compiled_here = options.input_kind == InputKind::SourceFile;
    // The map is passed only when this run compiled the source; otherwise the pointer is null.
    result.chain =
        run_tool_chain(options, console, command.source_name, compiled_here ? &compiled.map : nullptr);
  } else if (result.compile == ErrorCode::WriteError) {
    fprintf(stderr, "Cannot write %s\n", replace_extension(command.source_name, "s").c_str());
  } else if (result.compile == ErrorCode::FileNotFound) {
    // Any other compile error prints nothing here and shows only in the exit status.
    fputs("File not found", stderr);
  }
  return exit_status(result);
}
