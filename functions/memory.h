// PEEK: a byte of memory, in any memory page.
#pragma once

#include "core/context.h"

namespace zem {

int function_peek(CompileContext& ctx, const char* rest);

}  // namespace zem
