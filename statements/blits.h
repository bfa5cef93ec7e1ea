// Bitmap and text blits: PUT@, GET@, GPRINTS and GPRINTC.
#pragma once

#include "core/context.h"

namespace zem {

ErrorCode compile_put(CompileContext& ctx, const char* rest);
ErrorCode compile_get(CompileContext& ctx, const char* rest);
ErrorCode compile_gprints(CompileContext& ctx, const char* rest);
ErrorCode compile_gprintc(CompileContext& ctx, const char* rest);

}  // namespace zem
