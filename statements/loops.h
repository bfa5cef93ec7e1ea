// Counted loops: FOR ... TO and NEXT.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_for(CompileContext& ctx, const char* rest);
StatementResult compile_next(CompileContext& ctx, const char* rest);

}  // namespace zem
