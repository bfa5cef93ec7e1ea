/*
 * Writes calls to run-time routines, entering each routine's name as an external first.
 */
#include "codegen/calls.h"

#include "codegen/emit.h"

namespace zem {

void call_runtime(CompileContext& ctx, std::string_view routine) {
  ctx.symbols.add_external(routine);
  ctx.out.write("\tcar\t", routine, "\n");
}

}  // namespace zem
