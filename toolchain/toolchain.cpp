#include "toolchain/toolchain.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "core/text.h"
#include "toolchain/link_commands.h"
#include "toolchain/process.h"
#include "toolchain/quiet_streams.h"

namespace zem {

namespace {

// The files of one run, all named after the source.
struct DerivedNames {
  std::string assembler, preprocessed, object, image, listing, commands, records;
};

DerivedNames derive_names(const std::string& source_name) {
  return {replace_extension(source_name, "s"),  replace_extension(source_name, "ms"),
          replace_extension(source_name, "o"),  replace_extension(source_name, "a"),
          replace_extension(source_name, "e"),  replace_extension(source_name, "lcm"),
          replace_extension(source_name, "psa")};
}

// How the stages ended.  A missing library ends the run without the final
// status line.
// A file that does not exist is no error.
void remove_file(const std::string& name) { std::remove(name.c_str()); }

bool run_stage(TextSink& console, std::string_view header, const ChildProgram& program) {
  console_message(console, header);
  return run_child_program(program);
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

ChainOutcome assemble(const BuildOptions& options, TextSink& console, const DerivedNames& names) {
  const InputKind kind = options.input_kind;
  if (starts_at_preprocessor(kind)) {
    if (!run_stage(console, "SPP88:\n", {{"spp88", "-o", names.preprocessed, names.assembler}, ""})) {
      return ChainOutcome::Failed;
    }
  }
  if (kind != InputKind::ObjectFile) {
    if (!run_stage(console, "ASM88:\n", {{"asm88", "-all", "-l", "-x", "-c", names.preprocessed}, ""})) {
      return ChainOutcome::Failed;
    }
    if (options.delete_files) remove_assembler_inputs(kind, names);
  }
  return ChainOutcome::Done;
}

ChainOutcome link(const BuildOptions& options, TextSink& console, const DerivedNames& names) {
  switch (write_link_command_file(options, names.commands, names.image, names.object)) {
    case CommandFileResult::Written: break;
    case CommandFileResult::CannotCreate: return ChainOutcome::Failed;
    case CommandFileResult::LibraryMissing: return ChainOutcome::LibraryMissing;
  }
  if (!run_stage(console, "LINK88:\n", {{"link88"}, names.commands})) return ChainOutcome::Failed;
  if (options.delete_files) remove_linker_inputs(options.input_kind, names);
  return ChainOutcome::Done;
}

ChainOutcome convert(const BuildOptions& options, TextSink& console, const DerivedNames& names) {
  if (!run_stage(console, "HEX88:\n", {{"hex88", "-o", names.records, names.image}, ""})) {
    return ChainOutcome::Failed;
  }
  if (options.delete_files) remove_file(names.image);
  return ChainOutcome::Done;
}

ChainOutcome run_stages(const BuildOptions& options, TextSink& console, const DerivedNames& names) {
  // -s and -ss stop before the preprocessor; inputs that start later ignore them.
  if (starts_at_preprocessor(options.input_kind) && !options.run_tools) return ChainOutcome::Done;
  if (ChainOutcome outcome = assemble(options, console, names); outcome != ChainOutcome::Done) {
    return outcome;
  }
  if (options.stop_after_assemble) return ChainOutcome::Done;
  if (ChainOutcome outcome = link(options, console, names); outcome != ChainOutcome::Done) {
    return outcome;
  }
  if (ChainOutcome outcome = convert(options, console, names); outcome != ChainOutcome::Done) {
    return outcome;
  }
  print_image_summary(options, console, names.records);
  return ChainOutcome::Done;
}

}  // namespace

ChainOutcome run_tool_chain(const BuildOptions& options, TextSink& console, const std::string& source_name) {
  const DerivedNames names = derive_names(source_name);
  ChainOutcome outcome = ChainOutcome::Failed;
  {
    std::optional<QuietStreams> quiet;
    if (!options.verbose) quiet.emplace();
    outcome = run_stages(options, console, names);
    // Written while the streams are still quiet: only -v shows it.
    if (outcome == ChainOutcome::LibraryMissing) fputs("Library file not found\n", stderr);
  }
  if (outcome == ChainOutcome::LibraryMissing) return outcome;
  const bool done = outcome == ChainOutcome::Done;
  console_message(console, done ? "  No fatal error(s)\n" : "  Fatal error(s)\n");
  return outcome;
}

}  // namespace zem
