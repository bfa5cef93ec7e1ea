// The state of one compilation: everything a statement handler may read or
// change, passed to every handler, so that one process can compile many
// sources.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/glyph_set.h"
#include "core/name_uses.h"
#include "core/near_page.h"
#include "core/options.h"
#include "core/output.h"
#include "core/symbol_tables.h"

namespace zem {

// The three counters of generated "%d$" labels, kept in separate ranges so
// that labels of different constructs never meet.
struct LabelCounters {
  int16_t local = 10000;  // PRINT, cursor fix-up, RND, INPUT
  int16_t if_ = 15000;    // IF, ELSEIF, ELSE
  int16_t for_ = 20000;   // FOR and NEXT, two a loop
};

// One open IF block, whatever ELSEIF branches it has.
struct IfLevel {
  int16_t pending_label = 0;  // the label the next ELSEIF, ELSE or ENDIF defines
  bool in_elseif = false;     // the branch being compiled was opened by ELSEIF
  int16_t elseif_label = 0;   // then: where its condition goes when false
  long line = 0;              // the line of its IF
};

// One open FOR loop, for its NEXT.
struct ForLevel {
  int16_t head = 0;      // the head label; the exit is the one above
  bool word = false;     // the variable is a word
  std::string variable;  // its memory operand, such as [_I]
  long line = 0;         // the line of its FOR
};

// Something that compiles but may mean something else than it says.
struct Warning {
  long line;
  std::string message;
};

inline constexpr int kMaxIfDepth = 16;
inline constexpr int kMaxForDepth = 15;

struct CompileContext {
  explicit CompileContext(Output& output, BuildOptions build_options = {})
      : options(std::move(build_options)), out(output), near(options.data_offset) {}

  BuildOptions options;  // read only while compiling
  Output& out;           // the assembler file being written
  SymbolTables symbols;  // variables, strings, run-time routines
  NearPage near;         // the variables -O reaches through BR
  LabelCounters labels;  // generated "%d$" labels
  GlyphSet glyphs;       // what GPRINTS and GPRINTC draw, under -O
  // READ's data pointer is in the variable table: DATA, READ and RESTORE
  // enter it once instead of looking it up on every line.
  bool data_pointer_entered = false;

  std::array<IfLevel, kMaxIfDepth> if_stack{};
  int16_t if_depth = 0;
  std::array<ForLevel, kMaxForDepth> for_stack{};
  int16_t for_depth = 0;

  long line_number = 0;     // reads made so far; diagnostics name it
  bool inline_asm = false;  // between ASM and ENDASM
  NameUses uses;            // where names are used and defined
  // Whether uses are kept: for warnings, or to explain the tools' messages.
  bool keeps_uses() const { return options.warnings || options.run_tools; }

  // Warnings of the line being compiled, written after it; none under -w.
  std::vector<Warning> warnings;
  void warn(std::string message) { warn_at(line_number, std::move(message)); }
  void warn_at(long line, std::string message) {
    if (!options.warnings) return;
    for (const Warning& known : warnings) {
      if (known.line == line && known.message == message) return;  // formatted twice
    }
    warnings.push_back({line, std::move(message)});
  }
  // What the tools' failures on the compiler's symbols mean to the user.
  std::unordered_map<std::string, SymbolNote> symbol_notes;

  // A table that filled up while an operand's text was formatted: the text
  // has no room for a failure, and the handler writes its lines as usual,
  // so the line's result takes this code afterwards.  Cleared for each line.
  ErrorCode operand_error = ErrorCode::None;
  void note_operand_error(ErrorCode code) {
    if (operand_error == ErrorCode::None) operand_error = code;
  }
};

// What a statement handler gives back: the error that stopped it, and, when
// it knows, where the operands it read as tokens end, so that the check of
// the text after the operands goes on from there instead of scanning them
// again.
struct StatementResult {
  StatementResult(ErrorCode failure) : error(failure) {}  // NOLINT: what most handlers return
  // `count` operands read one after the other from the statement's text
  // with next_operand, which left its cursor at `end`.  Empty tokens are
  // not counted: next_operand stepped over nothing but separators there,
  // which the check steps over too.
  static StatementResult read_up_to(const char* end, int count) {
    StatementResult result(ErrorCode::None);
    result.end = end;
    result.operands_read = count;
    return result;
  }

  // In this order the result is two words, returned in registers.
  ErrorCode error = ErrorCode::None;
  int operands_read = 0;
  const char* end = nullptr;  // null: the handler does not say
};

// The target of an assignment, which the right-hand side may write into
// directly (string functions, concatenation, INPUT).
struct AssignmentTarget {
  std::string_view token;  // as written: A, N%, S$, S$[I], T[I,J]; a view into the line
  OperandKind kind;        // the token's class
  int entry;               // the target's entry in the variable table
};

}  // namespace zem
