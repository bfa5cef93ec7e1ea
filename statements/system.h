// System and screen statements: device modes and single service calls.
#pragma once

#include "core/context.h"

namespace zem {

int compile_graph(CompileContext& ctx, const char* rest);
int compile_cls(CompileContext& ctx, const char* rest);
int compile_scroll(CompileContext& ctx, const char* rest);
int compile_cursor(CompileContext& ctx, const char* rest);
int compile_powersave(CompileContext& ctx, const char* rest);
int compile_beep(CompileContext& ctx, const char* rest);
int compile_keymode(CompileContext& ctx, const char* rest);
int compile_wait(CompileContext& ctx, const char* rest);
int compile_timerreset(CompileContext& ctx, const char* rest);
int compile_putchar(CompileContext& ctx, const char* rest);

}  // namespace zem
