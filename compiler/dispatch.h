// Line compilation: label lines, statement dispatch and assignment.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace zem {

// A statement handler compiles the rest of its line.
using StatementHandler = StatementResult (*)(CompileContext& ctx, const char* rest);
// A function handler compiles the right-hand side of an assignment that
// begins with its name; the text starts right after the name.
using FunctionHandler = ValueResult (*)(CompileContext& ctx, const AssignmentTarget& target,
                                        const char* rest);

// The most operands a statement or function reads; text after them is
// warned about.  kRestOfLine: the whole rest is read (a label, a list).
inline constexpr int kRestOfLine = -1;
// IF and ELSEIF: the condition, its form word and a GOTO or GOSUB label.
inline constexpr int kConditionLine = -2;

struct StatementRow {
  std::string_view keyword;
  StatementHandler handler;
  int operands;
};

struct FunctionRow {
  std::string_view keyword;
  FunctionHandler handler;
  int operands;
};

// Statement and function keywords with their handlers, in search order.
extern const StatementRow kStatementTable[];
extern const FunctionRow kFunctionTable[];

// The row of that keyword, the first in the table's order, or null.
const StatementRow* find_statement(std::string_view word);
const FunctionRow* find_function(std::string_view word);

// Compiles one prepared, non-empty line.
ErrorCode compile_line(CompileContext& ctx, const char* line);
// The statement that the line's first word names, or an assignment to it.
ErrorCode compile_statement(CompileContext& ctx, std::string_view word, const char* rest);

}  // namespace zem
