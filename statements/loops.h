// Counted loops: FOR ... TO and NEXT.
#pragma once

#include "core/context.h"

namespace zem {

ErrorCode compile_for(CompileContext& ctx, const char* rest);
ErrorCode compile_next(CompileContext& ctx, const char* rest);

}  // namespace zem
