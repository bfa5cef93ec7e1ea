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
int call_service_for_byte(CompileContext& ctx, const char* service) {
  emit_api_call(ctx.out, service);
  return ValueByte;
}

// a = random byte mod n: div divides hl by a and leaves the remainder in h.
int random_byte_below(CompileContext& ctx, const std::string& n) {
  Output& out = ctx.out;
  emit_api_call(out, "Random");
  emit_load(out, "l", "a");
  emit_load_immediate(out, "h", "0");
  emit_load(out, "a", format_operand(ctx, n));
  emit_line(out, "\tdiv");
  emit_load(out, "a", "h");
  return ValueByte;
}

// The limit of the word form as an immediate.  A decimal, hex or character
// constant is printed as a signed 16-bit number (40000 as -25536); a raw
// word immediate (%NAME) has no value known here, so its name is kept.
std::string word_limit_operand(CompileContext& ctx, const std::string& n) {
  if (n[0] == '%') return format_operand(ctx, n);
  return strf("#%d", static_cast<int16_t>(constant_value(n)));
}

// ba = random word mod limit: subtract the limit until the subtraction
// borrows, then add it back once.  The loop label comes from the local
// counter, which moves on by one.
int random_word_below(CompileContext& ctx, const std::string& limit) {
  Output& out = ctx.out;
  int16_t label = ctx.labels.local;
  emit_line(out, label_definition(label));
  emit_line(out, "\tsub\tba," + limit);
  emit_line(out, "\tjr\tnc," + label_reference(label));
  ++ctx.labels.local;
  emit_line(out, "\tadd\tba," + limit);
  return ValueWord;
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
int load_dot_position(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return IllegalFunctionCall;
  std::string x = next_operand(cursor);
  if (x.empty() || !argument_follows(cursor)) return IllegalFunctionCall;
  emit_load(ctx.out, "l", format_operand(ctx, x));
  emit_load(ctx.out, "h", format_operand(ctx, cursor));
  return 0;
}

}  // namespace

// GETCHAR
int function_getchar(CompileContext& ctx, const char*) { return call_service_for_byte(ctx, "GetChar"); }

// READKEY
int function_readkey(CompileContext& ctx, const char*) { return call_service_for_byte(ctx, "ReadKey"); }

// SENSEKEY
int function_sensekey(CompileContext& ctx, const char*) { return call_service_for_byte(ctx, "SenseKey"); }

// TIMER
int function_timer(CompileContext& ctx, const char*) { return call_service_for_byte(ctx, "WaitTimer"); }

// INKEY(n): the service is chosen when compiling, by the number written;
// a name reads as 0.
int function_inkey(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return SyntaxError;
  std::string n = next_operand(cursor);
  bool wait = static_cast<uint16_t>(parse_long32(n.c_str(), 10)) != 0;
  return call_service_for_byte(ctx, wait ? "InKeyS" : "InKey");
}

// RND(n): a random number from 0 to n-1; a byte for a byte n, a word for a
// word n.  Strings and array elements are refused with nothing written.
int function_rnd(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  if (!open_argument_list(cursor)) return SyntaxError;
  std::string n = next_operand(cursor);
  switch (classify_operand(n)) {
    case ByteConstant:
    case ByteVariable:
      return random_byte_below(ctx, n);
    case WordConstant:
      random_word(ctx.out);
      return random_word_below(ctx, word_limit_operand(ctx, n));
    case WordVariable:
      random_word(ctx.out);
      emit_load(ctx.out, "hl", format_operand(ctx, n));
      return random_word_below(ctx, "hl");
    case ArrayElement:
      // The element's address arithmetic would need hl, which holds the
      // dividend; the limit must be a plain variable or a constant.
      return IllegalFunctionCall;
    case StringLiteral:
    case StringVariable:
      break;
  }
  return TypeMismatch;
}

// TPOINT(x, y): the state of the dot, from the device service.
int function_tpoint(CompileContext& ctx, const char* rest) {
  int status = load_dot_position(ctx, rest);
  if (status < 0) return status;
  emit_api_call(ctx.out, "Point");
  return ValueByte;
}

// POINT(x, y): the state of the dot, from the run-time library.
int function_point(CompileContext& ctx, const char* rest) {
  int status = load_dot_position(ctx, rest);
  if (status < 0) return status;
  call_runtime(ctx, "__point");
  return ValueByte;
}

}  // namespace zem
