// Graphics statements: drawing on the LCD through the graphics run-time
// routines, and the screen refresh.
#pragma once

#include "core/context.h"

namespace zem {

// REFRESH.  Called with a null text by the drawing statements, it always
// sends the drawing to the LCD; as a statement it does so only while the
// auto-refresh setting is off.
ErrorCode compile_refresh(CompileContext& ctx, const char* rest);
// What every drawing statement appends after its call: a refresh while the
// auto-refresh setting is on, nothing otherwise.
void refresh_after_drawing(CompileContext& ctx);

ErrorCode compile_initgraph(CompileContext& ctx, const char* rest);
ErrorCode compile_termgraph(CompileContext& ctx, const char* rest);
ErrorCode compile_turbo(CompileContext& ctx, const char* rest);
ErrorCode compile_setorigin(CompileContext& ctx, const char* rest);
ErrorCode compile_getorigin(CompileContext& ctx, const char* rest);
ErrorCode compile_setpattern(CompileContext& ctx, const char* rest);
ErrorCode compile_pset(CompileContext& ctx, const char* rest);
ErrorCode compile_preset(CompileContext& ctx, const char* rest);
ErrorCode compile_tpset(CompileContext& ctx, const char* rest);
ErrorCode compile_tpreset(CompileContext& ctx, const char* rest);
ErrorCode compile_line_statement(CompileContext& ctx, const char* rest);
ErrorCode compile_circle(CompileContext& ctx, const char* rest);

}  // namespace zem
