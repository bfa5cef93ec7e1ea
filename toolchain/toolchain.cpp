#include "toolchain/toolchain.h"

#include <cstdio>
#include <string_view>

#include "core/text.h"
#include "toolchain/explain.h"
#include "toolchain/link_commands.h"
#include "toolchain/process.h"
#include "toolchain/quiet_streams.h"
#include "toolchain/source_debug.h"

namespace zem {

namespace {

// The files of one run, all named after the source.
struct DerivedNames {
  std::string assembler, preprocessed, object, image, listing, commands, records, debug;
};

DerivedNames derive_names(const std::string& source_name) {
  return {replace_extension(source_name, "s"),   replace_extension(source_name, "ms"),
          replace_extension(source_name, "o"),   replace_extension(source_name, "a"),
          replace_extension(source_name, "e"),   replace_extension(source_name, "lcm"),
          replace_extension(source_name, "psa"), replace_extension(source_name, "dbg")};
}

// A file that does not exist is no error.
void remove_file(const std::string& name) { std::remove(name.c_str()); }

// Where the stages report: the console, and the tools' own output, kept out
// of sight (unless -v) and shown only when their stage fails, followed by
// its messages at the source lines.
struct StageOutput {
  const BuildOptions& options;
  TextSink& console;
  QuietStreams* quiet;    // null when the streams could not be captured
  const SourceMap* map;   // null when no source was compiled in this run
  std::string assembler;  // the assembler file the tools' messages name
};

bool run_stage(StageOutput& output, std::string_view header, const ChildProgram& program) {
  console_message(output.console, header);
  bool done = run_child_program(program);
  if (!output.quiet) return done;
  std::string said = output.quiet->take_captured();
  if (done) return done;
  if (!output.options.verbose) console_message(output.console, said);
  if (output.map) {
    console_message(output.console,
                    explain_tool_messages(said, *output.map, output.assembler, output.options));
  }
  return done;
}

// "Library file not found: zem.lib (searched: ., lib)" for the first of the
// run-time files that no folder has.
std::string missing_library_message(const BuildOptions& options) {
  std::string message = "Library file not found";
  for (const char* name : {"zem.o", "zemux.o", "zem.lib"}) {
    if (find_library_file(options, name)) continue;
    message += std::string(": ") + name + " (searched: .";
    for (const std::string& folder : options.library_dirs) message += ", " + folder;
    message += ")";
    break;
  }
  return message + "\n";
}

bool starts_at_preprocessor(InputKind kind) {
  return kind == InputKind::SourceFile || kind == InputKind::AssemblerFile;
}

// What the assembler consumed: the .s only when this run compiled it, the .ms
// when this run preprocessed it, and the assembler's .e always.
void remove_assembler_inputs(InputKind kind, const DerivedNames& names) {
  if (kind == InputKind::SourceFile) remove_file(names.assembler);
  if (starts_at_preprocessor(kind)) remove_file(names.preprocessed);
  remove_file(names.listing);
}

// The object is removed only when this run made it.
void remove_linker_inputs(InputKind kind, const DerivedNames& names) {
  if (kind != InputKind::ObjectFile) remove_file(names.object);
  remove_file(names.commands);
}

ChainOutcome assemble(const BuildOptions& options, StageOutput& output, const DerivedNames& names) {
  const InputKind kind = options.input_kind;
  if (starts_at_preprocessor(kind)) {
    if (!run_stage(output, "SPP88:\n", {{"spp88", "-o", names.preprocessed, names.assembler}, ""})) {
      return ChainOutcome::Failed;
    }
  }
  if (kind != InputKind::ObjectFile) {
    if (!run_stage(output, "ASM88:\n", {{"asm88", "-all", "-l", "-x", "-c", names.preprocessed}, ""})) {
      return ChainOutcome::Failed;
    }
    if (options.delete_files) remove_assembler_inputs(kind, names);
  }
  return ChainOutcome::Done;
}

ChainOutcome link(const BuildOptions& options, StageOutput& output, const DerivedNames& names) {
  switch (write_link_command_file(options, names.commands, names.image, names.object)) {
    case CommandFileResult::Written: break;
    case CommandFileResult::CannotCreate: return ChainOutcome::Failed;
    case CommandFileResult::LibraryMissing:
      console_message(output.console, missing_library_message(options));
      return ChainOutcome::LibraryMissing;
  }
  if (!run_stage(output, "LINK88:\n", {{"link88"}, names.commands})) return ChainOutcome::Failed;
  if (output.map) {
    // The debug file is a help, not part of the image: a failure is said
    // and the build goes on.
    std::string failure = write_source_debug(names.debug, names.assembler, *output.map);
    if (!failure.empty()) console_message(output.console, "warning: " + failure + "\n");
  }
  if (options.delete_files) remove_linker_inputs(options.input_kind, names);
  return ChainOutcome::Done;
}

ChainOutcome convert(const BuildOptions& options, StageOutput& output, const DerivedNames& names) {
  if (!run_stage(output, "HEX88:\n", {{"hex88", "-o", names.records, names.image}, ""})) {
    return ChainOutcome::Failed;
  }
  if (options.delete_files) remove_file(names.image);
  return ChainOutcome::Done;
}

ChainOutcome run_stages(const BuildOptions& options, StageOutput& output, const DerivedNames& names) {
  // -s and -ss stop before the preprocessor; inputs that start later ignore them.
  if (starts_at_preprocessor(options.input_kind) && !options.run_tools) return ChainOutcome::Done;
  if (ChainOutcome outcome = assemble(options, output, names); outcome != ChainOutcome::Done) {
    return outcome;
  }
  if (options.stop_after_assemble) return ChainOutcome::Done;
  if (ChainOutcome outcome = link(options, output, names); outcome != ChainOutcome::Done) {
    return outcome;
  }
  if (ChainOutcome outcome = convert(options, output, names); outcome != ChainOutcome::Done) {
    return outcome;
  }
  print_image_summary(options, output.console, names.records);
  return ChainOutcome::Done;
}

}  // namespace

ChainOutcome run_tool_chain(const BuildOptions& options, TextSink& console, const std::string& source_name,
                            const SourceMap* map) {
  const DerivedNames names = derive_names(source_name);
  ChainOutcome outcome = ChainOutcome::Failed;
  {
    QuietStreams quiet(options.verbose);
    StageOutput output{options, console, &quiet, map, names.assembler};
    outcome = run_stages(options, output, names);
  }
  const bool done = outcome == ChainOutcome::Done;
  console_message(console, done ? "  No fatal error(s)\n" : "  Fatal error(s)\n");
  return outcome;
}

}  // namespace zem
