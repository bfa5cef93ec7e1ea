// System and screen statements: device modes and single service calls.
#pragma once

#include "core/context.h"

namespace zem {

ErrorCode compile_graph(CompileContext& ctx, const char* rest);
ErrorCode compile_cls(CompileContext& ctx, const char* rest);
ErrorCode compile_scroll(CompileContext& ctx, const char* rest);
ErrorCode compile_cursor(CompileContext& ctx, const char* rest);
ErrorCode compile_powersave(CompileContext& ctx, const char* rest);
ErrorCode compile_beep(CompileContext& ctx, const char* rest);
ErrorCode compile_keymode(CompileContext& ctx, const char* rest);
ErrorCode compile_wait(CompileContext& ctx, const char* rest);
ErrorCode compile_timerreset(CompileContext& ctx, const char* rest);
ErrorCode compile_putchar(CompileContext& ctx, const char* rest);

}  // namespace zem
