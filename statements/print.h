// Text output on the character screen: PRINT and LOCATE.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_print(CompileContext& ctx, const char* rest);
StatementResult compile_locate(CompileContext& ctx, const char* rest);

// Moves the cursor to column 0 of the next row (on the last row, 2, to
// column 0 of that row).  Draws one local label.
void emit_cursor_newline(CompileContext& ctx);

}  // namespace zem
