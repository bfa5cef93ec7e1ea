#include "statements/blits.h"

#include <string>
#include <string_view>

#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/arguments.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"
#include "statements/graphics.h"

namespace zem {

namespace {

// How the new dots combine with those on the screen: the mode word and the
// routine each statement calls for it.
struct BlitModeRow {
  std::string_view word;
  std::string_view put;
  std::string_view put_string;
  std::string_view put_char;
};

constexpr BlitModeRow kBlitModes[] = {
    {"PRESET", "__putreset", "__putstrreset", "__putchrreset"},
    {"AND", "__putand", "__putstrand", "__putchrand"},
    {"OR", "__putor", "__putstror", "__putchror"},
    {"XOR", "__putxor", "__putstrxor", "__putchrxor"},
};

// Any other word, PSET or no word at all sets the dots.
constexpr BlitModeRow kPlainSet{"PSET", "__putset", "__putstrset", "__putchrset"};

const BlitModeRow& blit_mode(std::string_view word) {
  for (const BlitModeRow& row : kBlitModes) {
    if (row.word == word) return row;
  }
  return kPlainSet;
}

// x, y and n of PUT@ and GET@, and the bitmap variable's address in ix.
void load_bitmap_operands(CompileContext& ctx, const std::string (&operands)[4]) {
  emit_load(ctx.out, "l", format_operand(ctx, operands[0]));
  emit_load(ctx.out, "h", format_operand(ctx, operands[1]));
  emit_load(ctx.out, "b", format_operand(ctx, operands[2]));
  emit_load_immediate(ctx.out, "ix", use_variable(ctx, operands[3], ArrayElement));
}

// GPRINTS and GPRINTC: x and y, then the text operand in reg.
void load_text_operands(CompileContext& ctx, const std::string (&operands)[3], std::string_view reg) {
  emit_load(ctx.out, "l", format_operand(ctx, operands[0]));
  emit_load(ctx.out, "h", format_operand(ctx, operands[1]));
  emit_load(ctx.out, reg, format_operand(ctx, operands[2]));
}

}  // namespace

// PUT@ x, y, n, variable [, PRESET | AND | OR | XOR | PSET]
ErrorCode compile_put(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string operands[4];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_bitmap_operands(ctx, operands);
  call_runtime(ctx, blit_mode(next_operand(cursor)).put);
  refresh_after_drawing(ctx);
  return ErrorCode::None;
}

// GET@ x, y, n, variable: reads the screen, so nothing needs a refresh.
ErrorCode compile_get(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string operands[4];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_bitmap_operands(ctx, operands);
  call_runtime(ctx, "__get");
  return ErrorCode::None;
}

// GPRINTS x, y, string [, mode]: the string's address goes in ix.
ErrorCode compile_gprints(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string operands[3];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_text_operands(ctx, operands, "ix");
  call_runtime(ctx, blit_mode(next_operand(cursor)).put_string);
  refresh_after_drawing(ctx);
  return ErrorCode::None;
}

// GPRINTC x, y, character [, mode]: the character goes in a.
ErrorCode compile_gprintc(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string operands[3];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_text_operands(ctx, operands, "a");
  call_runtime(ctx, blit_mode(next_operand(cursor)).put_char);
  refresh_after_drawing(ctx);
  return ErrorCode::None;
}

}  // namespace zem
