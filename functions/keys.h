// Built-in functions for keys, the timer, random numbers and screen dots.
// Each leaves its value in a (or ba for a word RND) and returns its type.
#pragma once

#include "core/context.h"

namespace zem {

int function_getchar(CompileContext& ctx, const char* rest);
int function_readkey(CompileContext& ctx, const char* rest);
int function_sensekey(CompileContext& ctx, const char* rest);
int function_inkey(CompileContext& ctx, const char* rest);
int function_rnd(CompileContext& ctx, const char* rest);
int function_timer(CompileContext& ctx, const char* rest);
int function_tpoint(CompileContext& ctx, const char* rest);
int function_point(CompileContext& ctx, const char* rest);

}  // namespace zem
