// Memory access: POKE and the function PEEK, in any memory page.
#pragma once

#include "driver/context.h"

namespace zem {

int compile_poke(CompileContext& ctx, const char* rest);
int function_peek(CompileContext& ctx, const char* rest);

}  // namespace zem
