// Block and single-line conditionals: IF, ELSEIF, ELSE, ENDIF.
#pragma once

#include "core/context.h"

namespace zem {

ErrorCode compile_if(CompileContext& ctx, const char* rest);
ErrorCode compile_elseif(CompileContext& ctx, const char* rest);
ErrorCode compile_else(CompileContext& ctx, const char* rest);
ErrorCode compile_endif(CompileContext& ctx, const char* rest);

}  // namespace zem
