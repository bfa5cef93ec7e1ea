// Jumps, subroutines, the end of the program and inline assembler.
#pragma once

#include "core/context.h"

namespace zem {

int compile_asm(CompileContext& ctx, const char* rest);
int compile_goto(CompileContext& ctx, const char* rest);
int compile_gosub(CompileContext& ctx, const char* rest);
int compile_return(CompileContext& ctx, const char* rest);
int compile_end(CompileContext& ctx, const char* rest);

}  // namespace zem
