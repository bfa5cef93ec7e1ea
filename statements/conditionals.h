// Block and single-line conditionals: IF, ELSEIF, ELSE, ENDIF.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_if(CompileContext& ctx, const char* rest);
StatementResult compile_elseif(CompileContext& ctx, const char* rest);
StatementResult compile_else(CompileContext& ctx, const char* rest);
StatementResult compile_endif(CompileContext& ctx, const char* rest);

}  // namespace zem
