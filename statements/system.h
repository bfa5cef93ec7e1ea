// System and screen statements: device modes and single service calls.
#pragma once

#include "core/context.h"

namespace zem {

// Declares the compile functions for ten system and screen statements; all share one signature,
// taking the compile context and the text pointer rest and returning a StatementResult, so one
// function pointer type fits them all, as a keyword table needs.
StatementResult compile_graph(CompileContext& ctx, const char* rest);
StatementResult compile_cls(CompileContext& ctx, const char* rest);
StatementResult compile_scroll(CompileContext& ctx, const char* rest);
StatementResult compile_cursor(CompileContext& ctx, const char* rest);
StatementResult compile_powersave(CompileContext& ctx, const char* rest);
StatementResult compile_beep(CompileContext& ctx, const char* rest);
StatementResult compile_keymode(CompileContext& ctx, const char* rest);
StatementResult compile_wait(CompileContext& ctx, const char* rest);
StatementResult compile_timerreset(CompileContext& ctx, const char* rest);
StatementResult compile_putchar(CompileContext& ctx, const char* rest);

}  // namespace zem
