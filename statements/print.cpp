#include "statements/print.h"

#include <string>
#include <string_view>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// The byte in a as a number, as the leading group.
void emit_put_byte(Output& out) {
  emit_load_immediate(out, "b", "80h");
  emit_api_call(out, "PutNum22");
}

// A word: the run-time routine keeps the places of the device's numbers.
// The two local label numbers the inline form once took stay taken, so the
// labels after a word PRINT keep their numbers.
void emit_put_word(CompileContext& ctx, std::string_view item, OperandKind kind) {
  emit_load_operand(ctx, "hl", item, kind);
  call_runtime(ctx, "__putword");
  ctx.labels.local += 2;
}

void emit_print_item(CompileContext& ctx, std::string_view item) {
  Output& out = ctx.out;
  const OperandKind kind = classify_operand(item);
  switch (kind) {
    case ByteConstant:
    case ByteVariable:
      emit_load_operand(ctx, "a", item, kind);
      emit_put_byte(out);
      break;
    case ArrayElement:
      access_array_element(ctx, item, "a");
      emit_put_byte(out);
      break;
    case StringLiteral:
      emit_load_operand(ctx, "ix", item, kind);
      emit_api_call(out, "PutStr2");
      break;
    case StringVariable:
      load_operand_address(ctx, item, "ix");
      emit_api_call(out, "PutStr2");
      break;
    case WordConstant:
    case WordVariable: emit_put_word(ctx, item, kind); break;
  }
}

}  // namespace

// Written in one piece: every PRINT without its semicolon ends with these
// six lines, which differ only in the label.
void emit_cursor_newline(CompileContext& ctx) {
  char buffer[emit_detail::kLabelDigits];
  const std::string_view same_row = emit_detail::label_digits(buffer, ctx.labels.local++);
  ctx.out.write("\tAPI\tGetPos\n\tcp\th,#2\n\tjr\tz,", same_row, "$\n\tinc\th\n", same_row,
                "$:\tld\tl,#0\n\tAPI\tLocate\n");
}

// PRINT [item] [;]  (one item: the whole rest of the line)
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_print(CompileContext& ctx, const char* rest) {
  // Measured once for the item's class and its text.
  const std::string_view item = rest;
  // The semicolon stays in the item; it ends no operand's class or text.
  bool newline = item.empty() || item.back() != ';';
  if (!item.empty()) emit_print_item(ctx, item);
  if (newline) emit_cursor_newline(ctx);
  return ErrorCode::None;
}

// LOCATE column, row
StatementResult compile_locate(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view column = next_operand(cursor);
  if (column.empty() || *cursor == '\0') return ErrorCode::IllegalFunctionCall;
  emit_load_operand(ctx, "l", column);
  emit_load_operand(ctx, "h", cursor);
  emit_api_call(ctx.out, "Locate");
  return StatementResult::read_up_to(cursor, 1);  // the row is the rest of the line
}

}  // namespace zem
