// System and screen statements: device modes and single service calls.
#pragma once

#include <cstdint>

#include "driver/context.h"

namespace zem {

// The operand text read as a signed decimal number, kept to its low 16
// bits: blanks, an optional sign, digits up to the first other character.
// Text that does not begin with a number reads as 0.
uint16_t selector_value(const char* text);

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
