// The preprocessor: expands `include` and macros of an assembler source and
// passes every other line through unchanged, marking with `#line N "file"`
// where each output line came from.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/base/file_io.h"

namespace kit::spp88 {

struct PreprocessorOptions {
  // Searched, in order, after the including file's folder and the current
  // folder.
  std::vector<std::string> include_dirs;
  std::string local_prefix = "__L";  // generated names of `local` symbols
};

// Reads its files a line at a time and writes each output line as it is
// made, so it holds no more than the macros, the expansions in progress and
// a line of each open file.
class Preprocessor {
 public:
  // The output lines go to `output`.
  Preprocessor(PreprocessorOptions options, base::OutputStream& output);

  // Processes the file; false when it produced any error.
  bool run(const std::string& path);

  // `file(line): message` lines, or `spp88: message` where no line applies.
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }

  static constexpr int kIncludeDepthLimit = 32;
  static constexpr int kMacroDepthLimit = 64;
  static constexpr size_t kExpansionByteLimit = size_t{64} << 20;
  static constexpr size_t kErrorLimit = 50;
  // The source and its include files together, each inclusion counted.
  static constexpr size_t kIncludedByteLimit = base::InputLimits::kFileBytes;
  static constexpr size_t kIncludedLineLimit = base::InputLimits::kLines;
  static constexpr size_t kOutputByteLimit = size_t{128} << 20;

 private:
  // Where a line of output comes from.  Lines of a macro expansion carry
  // the place of the outermost call.
  struct Origin {
    std::string file;  // the name as opened, shown in markers and messages
    int line = 0;
  };
  struct Line {
    std::string text;
    Origin origin;
  };
  // The lines being processed, one at a time, and what they are part of.
  class Lines {
   public:
    explicit Lines(bool is_expansion) : is_expansion(is_expansion) {}
    virtual ~Lines() = default;
    // The next line, valid until the next call; nullptr after the last.
    virtual const Line* next() = 0;

    const bool is_expansion;  // a macro's body: `exitm` and `local` are allowed
  };
  class FileLines;
  class ExpansionLines;
  struct Macro {
    std::string name;                 // as written at its definition
    std::vector<std::string> params;  // folded
    std::vector<std::string> body;
    long id = 0;  // tells a redefinition from the original
  };
  enum class Flow { Continue, ExitMacro };

  // Errors about the file itself go to `from`, the include line, if any.
  void process_file(const std::string& path, const std::string& display_name, const Origin* from);
  Flow process_lines(Lines& lines);
  Flow process_line(Lines& lines, const Line& line);
  void define_macro(Lines& lines, const Line& head);
  void expand_macro(const Line& call, const std::string& key, std::string_view arguments);
  std::vector<Line> expansion_lines(const Macro& macro, const Line& call,
                                    const std::vector<std::string>& arguments);
  void include_file(const Line& line, std::string_view operand);
  std::string find_include(const std::string& name, const std::string& including_file) const;

  std::optional<base::ReadFailure> open_within_budget(const std::string& path, base::InputLines& input);
  void emit(const Origin& origin, std::string_view text);
  void error(const Origin& origin, const std::string& message);
  void placed_error(const std::string& diagnostic);  // already "file(line): message"
  void tool_error(const std::string& message);
  bool stopped() const { return stopped_; }

  PreprocessorOptions options_;
  std::map<std::string, Macro> macros_;     // by folded name
  std::vector<long> active_macros_;         // ids of the expansions in progress
  std::vector<std::string> include_stack_;  // canonical paths of the open files
  long next_macro_id_ = 1;
  long next_local_ = 1;
  size_t expansion_bytes_ = 0;
  size_t included_bytes_ = 0;
  size_t included_lines_ = 0;

  base::OutputStream& output_;
  std::string expected_file_;  // the place the next output line takes without a marker
  int expected_line_ = 0;
  std::vector<std::string> diagnostics_;
  size_t error_count_ = 0;
  bool stopped_ = false;  // a limit was reached: processing unwinds
};

}  // namespace kit::spp88
