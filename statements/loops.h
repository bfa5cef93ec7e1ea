// Counted loops: FOR ... TO and NEXT.
#pragma once

#include "core/context.h"

namespace zem {

int compile_for(CompileContext& ctx, const char* rest);
int compile_next(CompileContext& ctx, const char* rest);

}  // namespace zem
