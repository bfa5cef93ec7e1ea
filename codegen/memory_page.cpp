/*
 * Emits a push and a pop of ep around an access, so the two calls must pair up and nest.
 */
#include "codegen/memory_page.h"

#include "codegen/emit.h"
#include "frontend/operands.h"

namespace zem {

void switch_page(CompileContext& ctx, std::string_view page) {
  emit_line(ctx.out, "\tpush\tep");
  if (is_constant_token(page)) {
    emit_load_operand(ctx, "ep", page);
  } else {
    // Whatever a held before is lost here.
    emit_load_operand(ctx, "a", page);
    emit_load(ctx.out, "ep", "a");
  }
}

void restore_page(CompileContext& ctx) { emit_line(ctx.out, "\tpop\tep"); }

}  // namespace zem
