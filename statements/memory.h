// POKE: a byte into memory, in any memory page.
#pragma once

#include "core/context.h"

namespace zem {

ErrorCode compile_poke(CompileContext& ctx, const char* rest);

}  // namespace zem
