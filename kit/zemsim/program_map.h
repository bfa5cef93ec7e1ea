// What the debug file beside an image says about the running program: the
// source line of a code address, the source text, symbols and variables,
// and the call chain read from the stack.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/object/debug_file.h"
#include "kit/sim/memory.h"

namespace kit::zemsim {

struct SourcePlace {
  int file = 0;
  int line = 0;
  bool operator==(const SourcePlace&) const = default;
};

// A call on the stack: where the call instruction is, and the frame.
struct Frame {
  uint32_t call_at = 0;      // physical address of the call instruction
  uint32_t return_to = 0;    // physical address after it
  uint16_t stack_after = 0;  // SP once it has returned
};

class ProgramMap {
 public:
  // `folder` is where the debug file lies: relative source names are
  // looked up as given and then there.
  ProgramMap(object::DebugInfo info, std::string folder);

  // Reads NAME.dbg beside the image; nothing (and no error) when there is
  // none, nothing with `error` set when it does not parse.
  static std::optional<ProgramMap> beside(const std::string& image, std::string& error);

  const object::DebugInfo& info() const { return info_; }

  // The line record holding a code address (run-time routines included).

  const object::DebugLine* line_record(uint32_t address) const;
  std::optional<SourcePlace> place(uint32_t address) const;
  bool in_routine(uint32_t address) const;
  const object::DebugRoutine* routine_at(uint32_t address) const;
  // The lowest address of a line's code; nothing when it has none.
  std::optional<uint32_t> address_of(SourcePlace place) const;
  // The first line from `place` on that has code, in the same file.
  std::optional<SourcePlace> next_line_with_code(SourcePlace place) const;

  const std::string& file_name(int file) const { return info_.files[static_cast<size_t>(file)]; }
  int file_index(const std::string& name) const;  // -1 when unknown; also by its last part
  // The main file: the one of the first line record outside the routines
  // that is no include file; -1 without line records.
  int main_file() const;
  // The text of a source line, blanks trimmed; empty when unreadable.
  std::string text(SourcePlace place) const;
  int line_count(int file) const;
  // "prog.s(40): the text"
  std::string describe(SourcePlace place) const;
  // The place of an address as text, or its address in hex.
  std::string describe_address(uint32_t address) const;

  const object::DebugSymbol* symbol(const std::string& name) const;
  const object::DebugVariable* variable(const std::string& name) const;

  // The calls on the stack from SP up to `stack_top`, innermost first: each
  // a return address (CB pushed above it) right after a call instruction
  // in code with line information.
  std::vector<Frame> call_chain(const sim::Memory& memory, uint16_t sp, uint16_t stack_top) const;
  // The fault report's lines: "at PLACE" and "called from PLACE" lines.
  std::vector<std::string> where_lines(const sim::Memory& memory, uint32_t at, uint16_t sp,
                                       uint16_t stack_top) const;

 private:
  const std::vector<std::string>& lines_of(int file) const;

  object::DebugInfo info_;
  std::string folder_;
  mutable std::map<int, std::vector<std::string>> sources_;
};

}  // namespace kit::zemsim
