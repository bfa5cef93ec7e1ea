// What ties the assembler file back to the source: which source line wrote
// which output lines, and what the compiler's symbols mean to the user.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zem {

// Runs of output lines, one entry where the writing source line changes, so
// the map grows with the source lines that write, not with the output.
class LineMap {
 public:
  // The output lines from `first_output_line` on (counted from 1) came from
  // `source_line`; 0 for lines no source line wrote (header and trailer).
  void begin(long first_output_line, long source_line);
  // The source line that wrote that output line, or 0.
  long source_line_of(long output_line) const;

 private:
  struct Run {
    long first_output_line;
    long source_line;
  };
  std::vector<Run> runs_;
};

// A symbol of the assembler file whose failure the compiler can explain: the
// source line to name and the message in the user's terms.
struct SymbolNote {
  long line = 0;  // 0: name the line the tool's message maps to
  std::string message;
};

// A variable as the language writes it, for the debug file.
enum class VariableShape { Byte, Word, String, Array, Strings };

struct SourceVariable {
  std::string label;  // the assembler's name, such as _T
  std::string name;   // the language's: A, A%, A$, T, S$
  VariableShape shape = VariableShape::Byte;
  int rows = 0;  // Array: 0 for one dimension; Strings: the number of strings
  int size = 0;  // String: its bytes; Array: the columns; Strings: each string's bytes
};

struct SourceMap {
  std::string source_name;  // as given on the command line
  LineMap lines;
  std::vector<SourceVariable> variables;
  std::unordered_map<std::string, SymbolNote> symbols;  // keyed by the assembler's name

  const SymbolNote* note_for(std::string_view symbol) const {
    auto it = symbols.find(std::string(symbol));
    return it == symbols.end() ? nullptr : &it->second;
  }
};

}  // namespace zem
