// POKE: a byte into memory, in any memory page.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_poke(CompileContext& ctx, const char* rest);

}  // namespace zem
