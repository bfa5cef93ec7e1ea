// Jumps, subroutines, the end of the program and inline assembler.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_asm(CompileContext& ctx, const char* rest);
StatementResult compile_goto(CompileContext& ctx, const char* rest);
StatementResult compile_gosub(CompileContext& ctx, const char* rest);
StatementResult compile_return(CompileContext& ctx, const char* rest);
StatementResult compile_end(CompileContext& ctx, const char* rest);

}  // namespace zem
