// Built-in string functions.  LEFT$, RIGHT$, MID$ and STR$ write their
// result straight into the assignment target; LEN, VAL and TEXTWIDTH leave
// a number for the assignment to store.
#pragma once

#include "core/context.h"

namespace zem {

int function_left(CompileContext& ctx, const char* rest);
int function_right(CompileContext& ctx, const char* rest);
int function_mid(CompileContext& ctx, const char* rest);
int function_str(CompileContext& ctx, const char* rest);
int function_len(CompileContext& ctx, const char* rest);
int function_val(CompileContext& ctx, const char* rest);
int function_textwidth(CompileContext& ctx, const char* rest);

}  // namespace zem
