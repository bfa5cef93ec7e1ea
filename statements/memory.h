// POKE: a byte into memory, in any memory page.
#pragma once

#include "core/context.h"

namespace zem {

int compile_poke(CompileContext& ctx, const char* rest);

}  // namespace zem
