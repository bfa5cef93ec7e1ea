#include "statements/control.h"

#include <string_view>

#include "codegen/emit.h"
#include "frontend/labels.h"

namespace zem {

// ASM: the following lines are copied through up to ENDASM.  They may
// draw any text, so the program keeps the whole font.
StatementResult compile_asm(CompileContext& ctx, const char*) {
  ctx.inline_asm = true;
  ctx.glyphs.note_unknown_text();
  return ErrorCode::None;
}

// GOTO label (the whole rest of the line is the label)
StatementResult compile_goto(CompileContext& ctx, const char* rest) {
  const std::string_view label = rest;  // measured once for the note and the line
  note_label_target(ctx, label);
  ctx.out.write("\tjr\t_", label, "\n");
  return ErrorCode::None;
}

// GOSUB label
StatementResult compile_gosub(CompileContext& ctx, const char* rest) {
  const std::string_view label = rest;  // measured once for the note and the line
  note_label_target(ctx, label);
  ctx.out.write("\tcar\t_", label, "\n");
  return ErrorCode::None;
}

// RETURN
StatementResult compile_return(CompileContext& ctx, const char*) {
  emit_line(ctx.out, "\tret");
  return ErrorCode::None;
}

// END: back to the device's system through the address at 0FEh.
StatementResult compile_end(CompileContext& ctx, const char*) {
  emit_line(ctx.out, "\tjp\t[0feh]");
  return ErrorCode::None;
}

}  // namespace zem
