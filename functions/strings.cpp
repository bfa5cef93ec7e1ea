#include "functions/strings.h"

#include <string>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/arguments.h"
#include "frontend/operands.h"

namespace zem {

namespace {

// Only a string can receive a string: anything else would make ix point
// wherever the target's bytes happen to say.
bool target_is_string(const AssignmentTarget& target) { return target.kind == StringVariable; }

// ix = the target's address, a row of a string array with its row offset
// (changing a and hl).
void load_target_address(CompileContext& ctx, const AssignmentTarget& target) {
  load_operand_address(ctx, target.token, "ix");
}

// LEFT$(s, n) and RIGHT$(s, n): iy = s, b = n, ix = target, l = its room.  The count is
// read from the whole rest of the text; a call without it is refused,
// since b would be loaded from the closing parenthesis.
ValueResult copy_string_end(CompileContext& ctx, const AssignmentTarget& target, const char* rest,
                            std::string_view routine) {
  if (!target_is_string(target)) return ErrorCode::TypeMismatch;
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view source = next_operand(cursor);
  if (source.empty() || !argument_follows(cursor)) return ErrorCode::SyntaxError;
  load_string_operand(ctx, source, "iy");
  emit_load_operand(ctx, "b", cursor);
  load_target_address(ctx, target);
  load_string_room(ctx, target, "l");
  call_runtime(ctx, routine);
  return ValueType::Stored;
}

// ix = the address of s.  A string variable or a row of a string array is
// addressed with its row offset; a literal by its entry in the string
// section.
void load_string_address(CompileContext& ctx, std::string_view s) {
  if (classify_operand(s) == StringLiteral) {
    emit_load_operand(ctx, "ix", s);
  } else {
    load_operand_address(ctx, s, "ix");
  }
}

// VAL(s) and TEXTWIDTH(s): ix = s, then the routine that leaves the number.
ValueResult measure_string(CompileContext& ctx, const char* rest, std::string_view routine,
                           ValueType result) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view s = next_operand(cursor);
  if (s.empty()) return ErrorCode::SyntaxError;
  load_string_address(ctx, s);
  call_runtime(ctx, routine);
  return result;
}

}  // namespace

// A$ = LEFT$(s, n)
ValueResult function_left(CompileContext& ctx, const AssignmentTarget& target, const char* rest) {
  return copy_string_end(ctx, target, rest, "__strleft");
}

// A$ = RIGHT$(s, n)
ValueResult function_right(CompileContext& ctx, const AssignmentTarget& target, const char* rest) {
  return copy_string_end(ctx, target, rest, "__strright");
}

// A$ = MID$(s, start, n): iy = s, a = start, b = n, ix = target, l = its room.
ValueResult function_mid(CompileContext& ctx, const AssignmentTarget& target, const char* rest) {
  if (!target_is_string(target)) return ErrorCode::TypeMismatch;
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view source = next_operand(cursor);
  if (source.empty()) return ErrorCode::SyntaxError;
  std::string_view start = next_operand(cursor);
  if (start.empty() || !argument_follows(cursor)) return ErrorCode::SyntaxError;
  load_string_operand(ctx, source, "iy");
  // A row's address changes a: then it comes before the start.
  bool offset = has_row_offset(ctx, target.token);
  if (offset) load_target_address(ctx, target);
  emit_load_operand(ctx, "a", start);
  emit_load_operand(ctx, "b", cursor);
  if (!offset) load_target_address(ctx, target);
  load_string_room(ctx, target, "l");
  call_runtime(ctx, "__strmid");
  return ValueType::Stored;
}

// A$ = STR$(n): the number's decimal text.  ba = n (a byte widened), ix =
// target, l = its room.
ValueResult function_str(CompileContext& ctx, const AssignmentTarget& target, const char* rest) {
  if (!target_is_string(target)) return ErrorCode::TypeMismatch;
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view n = next_operand(cursor);
  if (n.empty()) return ErrorCode::SyntaxError;
  OperandKind kind = classify_operand(n);
  if (kind == StringLiteral || kind == StringVariable || kind == ArrayElement) return ErrorCode::SyntaxError;
  // A row's address changes a: then it comes before the number.
  bool offset = has_row_offset(ctx, target.token);
  if (offset) load_target_address(ctx, target);
  switch (kind) {
    case ByteConstant:
    case WordConstant:
    case WordVariable: emit_load_operand(ctx, "ba", n); break;
    case ByteVariable:
      emit_load_operand(ctx, "a", n);
      emit_load_immediate(ctx.out, "b", "0");
      break;
    case StringLiteral:
    case StringVariable:
    case ArrayElement: break;  // refused above
  }
  if (!offset) load_target_address(ctx, target);
  load_string_room(ctx, target, "l");
  call_runtime(ctx, "__valstr");
  return ValueType::Stored;
}

// N = LEN(s)
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] ValueResult function_len(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view s = next_operand(cursor);
  if (s.empty()) return ErrorCode::SyntaxError;
  load_string_operand(ctx, s, "ix");
  call_runtime(ctx, "__strlen");
  return ValueType::Byte;
}

// N% = VAL(s)
ValueResult function_val(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  return measure_string(ctx, rest, "__strval", ValueType::Word);
}

// N = TEXTWIDTH(s)
ValueResult function_textwidth(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  return measure_string(ctx, rest, "__textwidth", ValueType::Byte);
}

}  // namespace zem
