// Line compilation: label lines, statement dispatch and assignment.
#pragma once

#include <string_view>

#include "core/context.h"

namespace zem {

struct KeywordRow {
  std::string_view keyword;
  StatementHandler handler;
};

// Statement and function keywords with their handlers, in search order.
extern const KeywordRow kStatementTable[];
extern const KeywordRow kFunctionTable[];

// Compiles one prepared, non-empty line.  0 or a negative ErrorCode.
int compile_line(CompileContext& ctx, const char* line);
// The statement named by ctx.statement_word, or an assignment to it.
int compile_statement(CompileContext& ctx, const char* rest);

}  // namespace zem
