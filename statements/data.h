// Declarations and constant tables: DIM, DATA, DATA%, READ, RESTORE.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_dim(CompileContext& ctx, const char* rest);
StatementResult compile_data(CompileContext& ctx, const char* rest);
StatementResult compile_data_word(CompileContext& ctx, const char* rest);
StatementResult compile_read(CompileContext& ctx, const char* rest);
StatementResult compile_restore(CompileContext& ctx, const char* rest);

}  // namespace zem
