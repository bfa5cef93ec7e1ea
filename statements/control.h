// Jumps, subroutines, the end of the program and inline assembler.
#pragma once

#include "core/context.h"

namespace zem {

ErrorCode compile_asm(CompileContext& ctx, const char* rest);
ErrorCode compile_goto(CompileContext& ctx, const char* rest);
ErrorCode compile_gosub(CompileContext& ctx, const char* rest);
ErrorCode compile_return(CompileContext& ctx, const char* rest);
ErrorCode compile_end(CompileContext& ctx, const char* rest);

}  // namespace zem
