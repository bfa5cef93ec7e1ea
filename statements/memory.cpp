#include "statements/memory.h"

#include <string_view>

#include "codegen/emit.h"
#include "codegen/memory_page.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

// POKE [page], address, value: an empty page leaves ep alone.  hl gets the
// address before the page changes.
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_poke(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view page = next_operand(cursor);
  std::string_view address = next_operand(cursor);
  if (address.empty()) return ErrorCode::SyntaxError;
  emit_load_operand(ctx, "hl", address);
  if (!page.empty()) switch_page(ctx, page);
  std::string_view value = cursor;
  const OperandKind kind = classify_operand(value);
  if (kind == ByteConstant || kind == WordConstant) {
    emit_load_operand(ctx, "[hl]", value, kind);
  } else {
    emit_load_operand(ctx, "a", value, kind);
    emit_load(ctx.out, "[hl]", "a");
  }
  if (!page.empty()) restore_page(ctx);
  // The value is the rest of the line; an empty page is a separator the
  // check steps over.
  return StatementResult::read_up_to(cursor, page.empty() ? 1 : 2);
}

}  // namespace zem
