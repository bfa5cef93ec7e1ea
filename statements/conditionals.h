// Block and single-line conditionals: IF, ELSEIF, ELSE, ENDIF.
#pragma once

#include "core/context.h"

namespace zem {

int compile_if(CompileContext& ctx, const char* rest);
int compile_elseif(CompileContext& ctx, const char* rest);
int compile_else(CompileContext& ctx, const char* rest);
int compile_endif(CompileContext& ctx, const char* rest);

}  // namespace zem
