// Build options taken from the ZEM variable and the command line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

// Where the pipeline starts, chosen by the source name's extension.
enum class InputKind : int {
  SourceFile = 0,        // anything else: compile, then the whole tool chain
  AssemblerFile = 1,     // ".s": from the preprocessor on
  PreprocessedFile = 2,  // ".ms": from the assembler on
  ObjectFile = 3,        // ".o": from the linker on
};

struct BuildOptions {
  uint16_t code_offset = 0x1000;  // -ac, 1000h <= offset < F000h
  uint16_t data_offset = 0x4000;  // -ad / -a, same range
  int16_t user_number = 1;        // -u, 1 to 4
  bool verbose = false;           // -v: tools' output is not discarded
  bool listing = false;           // -ss: a comment per source line
  bool run_tools = true;          // cleared by -s and -ss
  bool stop_after_assemble = false;  // -c
  bool merge_strings = true;      // cleared by -d
  bool delete_files = true;       // cleared by -n
  bool auto_refresh = false;      // -r
  std::vector<std::string> library_dirs;  // -l, in the order given
  InputKind input_kind = InputKind::SourceFile;
};

// The most -l folders a run accepts.
inline constexpr size_t kMaxLibraryDirs = 20;

// What reading the command text gave: the options and the source name, or a
// result of -1 (a value out of range) or -2 (usage) with the message to show.
struct CommandLine {
  BuildOptions options;
  std::string source_name;
  int result = 0;
  std::string message;
};

// The ZEM variable's value and a blank, then each argument and a blank.
std::string build_command_text(const char* zem_variable, int argc, char** argv);

// Reads switches and the source name from the command text.  No I/O.
CommandLine parse_command_text(std::string_view text);

// The fixed texts shown on the standard error stream.
extern const char kBanner[];
extern const char kUsage[];

}  // namespace zem
