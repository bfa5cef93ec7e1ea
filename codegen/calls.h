// Calls of run-time routines and device services from generated code.
#pragma once

#include <string_view>

#include "core/context.h"

namespace zem {

// Enters the routine in the library section, then writes "\tcar\t%s".
// Inline: the routine is nearly always a literal, whose size and bytes
// are then known where it is looked up and copied.
inline void call_runtime(CompileContext& ctx, std::string_view routine) {
  ctx.symbols.add_external(routine);
  ctx.out.write("\tcar\t", routine, "\n");
}

}  // namespace zem
