#include "statements/control.h"

#include "codegen/emit.h"
#include "frontend/names.h"

namespace zem {

// ASM: the following lines are copied through up to ENDASM.
int compile_asm(CompileContext& ctx, const char*) {
  ctx.inline_asm = true;
  return 0;
}

// GOTO label (the whole rest of the line is the label)
int compile_goto(CompileContext& ctx, const char* rest) {
  emit_line(ctx.out, "\tjr\t" + label_name(rest));
  return 0;
}

// GOSUB label
int compile_gosub(CompileContext& ctx, const char* rest) {
  emit_line(ctx.out, "\tcar\t" + label_name(rest));
  return 0;
}

// RETURN
int compile_return(CompileContext& ctx, const char*) {
  emit_line(ctx.out, "\tret");
  return 0;
}

// END: back to the device's system through the address at 0FEh.
int compile_end(CompileContext& ctx, const char*) {
  emit_line(ctx.out, "\tjp\t[0feh]");
  return 0;
}

}  // namespace zem
