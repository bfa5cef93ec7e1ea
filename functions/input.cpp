#include "functions/input.h"

#include <string>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/arguments.h"
#include "frontend/operands.h"

namespace zem {

namespace {

// The work buffer that receives a typed number before its conversion.
constexpr std::string_view kNumberBuffer = kWorkStringLabel;
constexpr int16_t kNumberBufferSize = 128;
// The key that ended the last input.
constexpr std::string_view kExitKey = kExitKeyLabel;

// A length written as a number must lie within the buffer: the clearing
// loop counts b down from n and so clears 256 bytes for 0.  A variable or a
// raw immediate is known only when the program runs.
bool known_length(std::string_view n) {
  unsigned char first = static_cast<unsigned char>(n[0]);
  return is_digit(first) || first == '$' || first == '`';
}

bool length_fits(std::string_view n, int buffer_size) {
  if (!known_length(n)) return true;
  uint16_t length = constant_value(n);
  return length >= 1 && length <= buffer_size;
}

// a = n, b = n (the loop counter); ba equals n afterwards.  A length known
// only when the program runs is held to 1 to the buffer's size (0 and
// anything above become the size), so neither the clearing loop nor the
// input writes past the buffer.
void load_length(CompileContext& ctx, std::string_view n, int buffer_size) {
  Output& out = ctx.out;
  emit_load_operand(ctx, "a", n);
  if (!known_length(n)) {
    int16_t label = ctx.labels.local++;
    emit_line(out, "\tdec\ta");
    emit_line(out, strf("\tcp\ta,#%d", buffer_size));
    emit_jump(out, "jr", "c", label);
    emit_load_immediate(out, "a", std::to_string(buffer_size - 1));
    emit_label_definition(out, label);
    emit_line(out, "\tinc\ta");
  }
  emit_load(out, "b", "a");
}

// Clears the n bytes at ix, brings ix back to their start and lets the
// device read the line there, from the cursor position on.
void clear_buffer_and_read(CompileContext& ctx) {
  Output& out = ctx.out;
  int16_t label = ctx.labels.local;
  emit_label_definition(out, label);
  emit_load_immediate(out, "[ix]", "0");
  emit_line(out, "\tinc\tix");
  emit_jump(out, "djr", "nz", label);
  ++ctx.labels.local;
  emit_line(out, "\tsub\tix,ba");
  emit_api_call(out, "GetPos");
  emit_api_call(out, "Input");
}

// [_EXITKEY] = a.
ErrorCode keep_exit_key(CompileContext& ctx) {
  TableEntry entry = ctx.symbols.add_variable(ByteVariable, kExitKey, 0, 0);
  if (entry.failed()) return entry.error;
  emit_load(ctx.out, "[" + std::string(kExitKey) + "]", "a");
  return ErrorCode::None;
}

// The typed text goes to _STRTMP and becomes a number in ba, which the
// assignment stores.
ValueResult input_number(CompileContext& ctx, std::string_view n) {
  if (!length_fits(n, kNumberBufferSize)) return ErrorCode::SubscriptOutOfRange;
  TableEntry entry = ctx.symbols.add_variable(ArrayElement, kNumberBuffer, kNumberBufferSize, 0);
  if (entry.failed()) return entry.error;
  load_length(ctx, n, kNumberBufferSize);
  emit_load_immediate(ctx.out, "ix", kNumberBuffer);
  clear_buffer_and_read(ctx);
  ErrorCode status = keep_exit_key(ctx);
  if (status != ErrorCode::None) return status;
  call_runtime(ctx, "__strval");
  return ValueType::Word;
}

// The typed text goes straight into the target string (or its row).
ValueResult input_string(CompileContext& ctx, const AssignmentTarget& target, std::string_view n,
                         int16_t string_size) {
  if (!length_fits(n, string_size)) return ErrorCode::SubscriptOutOfRange;
  load_operand_address(ctx, target.token, "ix");
  load_length(ctx, n, string_size);
  clear_buffer_and_read(ctx);
  ErrorCode status = keep_exit_key(ctx);
  if (status != ErrorCode::None) return status;
  return ValueType::Stored;
}

}  // namespace

// N = INPUT(n) or A$ = INPUT(n): n characters of room.  The form follows
// the target's entry in the variable table.
ValueResult function_input(CompileContext& ctx, const AssignmentTarget& target, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view n = next_operand(cursor);
  if (n.empty()) return ErrorCode::SyntaxError;
  const auto& variables = ctx.symbols.variables();
  if (target.entry < 0 || static_cast<size_t>(target.entry) >= variables.size()) {
    return ErrorCode::SyntaxError;
  }
  // Copied: entering the work variables may move the table.
  VariableEntry entry = variables[static_cast<size_t>(target.entry)];
  switch (entry.kind) {
    case ByteVariable:
    case WordVariable:
    case ArrayElement: return input_number(ctx, n);
    case StringVariable: return input_string(ctx, target, n, entry.row_size);
    default: return ErrorCode::SyntaxError;
  }
}

}  // namespace zem
