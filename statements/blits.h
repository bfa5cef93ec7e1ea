// Bitmap and text blits: PUT@, GET@, GPRINTS and GPRINTC.
#pragma once

#include "core/context.h"

namespace zem {

int compile_put(CompileContext& ctx, const char* rest);
int compile_get(CompileContext& ctx, const char* rest);
int compile_gprints(CompileContext& ctx, const char* rest);
int compile_gprintc(CompileContext& ctx, const char* rest);

}  // namespace zem
