#include "functions/keys.h"

#include <string>

#include "codegen/calls.h"
#include "codegen/emit.h"
#include "core/text.h"
#include "frontend/arguments.h"
#include "frontend/numbers.h"
#include "frontend/operands.h"

namespace zem {

namespace {

// A function without arguments is one call of a device service; whatever
// follows the name, parentheses or not, is not read.
ValueResult call_service_for_byte(CompileContext& ctx, std::string_view service) {
  emit_api_call(ctx.out, service);
  return ValueType::Byte;
}

// a = random byte mod n: div divides hl by a and leaves the remainder in h.
ValueResult random_byte_below(CompileContext& ctx, std::string_view n, OperandKind kind) {
  Output& out = ctx.out;
  emit_api_call(out, "Random");
  emit_load(out, "l", "a");
  emit_load_immediate(out, "h", "0");
  emit_load_operand(ctx, "a", n, kind);
  emit_line(out, "\tdiv");
  emit_load(out, "a", "h");
  return ValueType::Byte;
}

// The limit of the word form as an immediate.  A decimal, hex or character
// constant is printed as a signed 16-bit number (40000 as -25536); a raw
// word immediate (%NAME) has no value known here, so its name is kept.
std::string word_limit_operand(CompileContext& ctx, std::string_view n) {
  if (n[0] == '%') return format_operand(ctx, n);
  return strf("#%d", static_cast<int16_t>(constant_value(n)));
}

// ba = random word mod limit: subtract the limit until the subtraction
// borrows, then add it back once.  The loop label comes from the local
// counter, which moves on by one.
ValueResult random_word_below(CompileContext& ctx, std::string_view limit) {
  Output& out = ctx.out;
  int16_t label = ctx.labels.local;
  emit_label_definition(out, label);
  out.write("\tsub\tba,", limit, "\n");
  emit_jump(out, "jr", "nc", label);
  ++ctx.labels.local;
  out.write("\tadd\tba,", limit, "\n");
  return ValueType::Word;
}

// Two random bytes make a random word in ba: the first in b, the second in a.
void random_word(Output& out) {
  emit_api_call(out, "Random");
  emit_load(out, "b", "a");
  emit_api_call(out, "Random");
}

// l = x, h = y from "(x, y)".  The second coordinate is read from the whole
// rest of the text, closing parenthesis included.  A call without both
// coordinates fails with nothing written.
ErrorCode load_dot_position(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::IllegalFunctionCall;
  std::string_view x = next_operand(cursor);
  if (x.empty() || !argument_follows(cursor)) return ErrorCode::IllegalFunctionCall;
  emit_load_operand(ctx, "l", x);
  emit_load_operand(ctx, "h", cursor);
  return ErrorCode::None;
}

}  // namespace

// GETCHAR
ValueResult function_getchar(CompileContext& ctx, const AssignmentTarget&, const char*) {
  return call_service_for_byte(ctx, "GetChar");
}

// READKEY
ValueResult function_readkey(CompileContext& ctx, const AssignmentTarget&, const char*) {
  return call_service_for_byte(ctx, "ReadKey");
}

// SENSEKEY
ValueResult function_sensekey(CompileContext& ctx, const AssignmentTarget&, const char*) {
  return call_service_for_byte(ctx, "SenseKey");
}

// TIMER
ValueResult function_timer(CompileContext& ctx, const AssignmentTarget&, const char*) {
  return call_service_for_byte(ctx, "WaitTimer");
}

// INKEY(n): the service is chosen when compiling, by the number written;
// a name reads as 0.
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] ValueResult function_inkey(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view n = next_operand(cursor);
  bool wait = parse_modulo_65536(n, 10) != 0;
  return call_service_for_byte(ctx, wait ? std::string_view("InKeyS") : std::string_view("InKey"));
}

// RND(n): a random number from 0 to n-1; a byte for a byte n, a word for a
// word n.  Strings and array elements are refused with nothing written.
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] ValueResult function_rnd(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return ErrorCode::SyntaxError;
  std::string_view n = next_operand(cursor);
  const OperandKind kind = classify_operand(n);
  switch (kind) {
    case ByteConstant:
    case ByteVariable: return random_byte_below(ctx, n, kind);
    case WordConstant: random_word(ctx.out); return random_word_below(ctx, word_limit_operand(ctx, n));
    case WordVariable:
      random_word(ctx.out);
      emit_load_operand(ctx, "hl", n, kind);
      return random_word_below(ctx, "hl");
    case ArrayElement:
      // The element's address arithmetic would need hl, which holds the
      // dividend; the limit must be a plain variable or a constant.
      return ErrorCode::IllegalFunctionCall;
    case StringLiteral:
    case StringVariable: break;
  }
  return ErrorCode::TypeMismatch;
}

// TPOINT(x, y): the state of the dot, from the device service.
ValueResult function_tpoint(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  ErrorCode status = load_dot_position(ctx, rest);
  if (status != ErrorCode::None) return status;
  emit_api_call(ctx.out, "Point");
  return ValueType::Byte;
}

// POINT(x, y): the state of the dot, from the run-time library.
ValueResult function_point(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  ErrorCode status = load_dot_position(ctx, rest);
  if (status != ErrorCode::None) return status;
  call_runtime(ctx, "__point");
  return ValueType::Byte;
}

}  // namespace zem
