// Calls of run-time routines and device services from generated code.
#pragma once

#include <string_view>

#include "core/context.h"

namespace zem {

// Enters the routine in the library section, then writes "\tcar\t%s".
void call_runtime(CompileContext& ctx, std::string_view routine);

}  // namespace zem
