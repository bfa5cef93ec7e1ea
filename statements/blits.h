// Bitmap and text blits: PUT@, GET@, GPRINTS and GPRINTC.
#pragma once

#include "core/context.h"

namespace zem {

StatementResult compile_put(CompileContext& ctx, const char* rest);
StatementResult compile_get(CompileContext& ctx, const char* rest);
StatementResult compile_gprints(CompileContext& ctx, const char* rest);
StatementResult compile_gprintc(CompileContext& ctx, const char* rest);

}  // namespace zem
