// Graphics statements: drawing on the LCD through the graphics run-time
// routines, and the screen refresh.
#pragma once

#include "core/context.h"

namespace zem {

// REFRESH.  Called with a null text by the drawing statements, it always
// sends the drawing to the LCD; as a statement it does so only while the
// auto-refresh setting is off.
StatementResult compile_refresh(CompileContext& ctx, const char* rest);
// What every drawing statement appends after its call: a refresh while the
// auto-refresh setting is on, nothing otherwise.
void refresh_after_drawing(CompileContext& ctx);

StatementResult compile_initgraph(CompileContext& ctx, const char* rest);
StatementResult compile_termgraph(CompileContext& ctx, const char* rest);
StatementResult compile_turbo(CompileContext& ctx, const char* rest);
StatementResult compile_setorigin(CompileContext& ctx, const char* rest);
StatementResult compile_getorigin(CompileContext& ctx, const char* rest);
StatementResult compile_setpattern(CompileContext& ctx, const char* rest);
StatementResult compile_pset(CompileContext& ctx, const char* rest);
StatementResult compile_preset(CompileContext& ctx, const char* rest);
StatementResult compile_tpset(CompileContext& ctx, const char* rest);
StatementResult compile_tpreset(CompileContext& ctx, const char* rest);
StatementResult compile_line_statement(CompileContext& ctx, const char* rest);
StatementResult compile_circle(CompileContext& ctx, const char* rest);

}  // namespace zem
