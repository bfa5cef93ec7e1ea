// The build options: what the switches ask of one run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
  uint16_t code_offset = 0x1000;          // -ac, 1000h <= offset < F000h
  uint16_t data_offset = 0x4000;          // -ad / -a, same range
  int16_t user_number = 1;                // -u, 1 to 4
  bool verbose = false;                   // -v: tools' output is not discarded
  bool listing = false;                   // -ss: a comment per source line
  bool run_tools = true;                  // cleared by -s and -ss
  bool stop_after_assemble = false;       // -c
  bool merge_strings = true;              // cleared by -d
  bool delete_files = true;               // cleared by -n
  bool auto_refresh = false;              // -r
  bool warnings = true;                   // cleared by -w
  bool optimize = false;                  // -O: the optimizer rewrites the code
  std::vector<std::string> library_dirs;  // -l, in the order given
  InputKind input_kind = InputKind::SourceFile;
};

// The most -l folders a run accepts.
inline constexpr size_t kMaxLibraryDirs = 20;

}  // namespace zem
