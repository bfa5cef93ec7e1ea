#include "statements/blits.h"

#include <string>
#include <string_view>

#include "codegen/calls.h"
#include "codegen/emit.h"
#include "core/text.h"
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
void load_bitmap_operands(CompileContext& ctx, const std::string_view (&operands)[4]) {
  emit_load_operand(ctx, "l", operands[0]);
  emit_load_operand(ctx, "h", operands[1]);
  emit_load_operand(ctx, "b", operands[2]);
  emit_load_immediate(ctx.out, "ix", use_variable(ctx, operands[3], ArrayElement));
}

// Under -O a program that draws only texts and characters seen here
// carries a table of just their glyphs (written after the last line) for
// the fast text routines; anything else needs the whole font.
std::string drawn_text_operand(CompileContext& ctx, std::string_view token) {
  if (ctx.options.optimize && classify_operand(token) == StringLiteral) return format_drawn_text(ctx, token);
  if (ctx.options.optimize) ctx.glyphs.note_unknown_text();
  return format_operand(ctx, token);
}

// A constant character becomes the symbol of its glyph's number in that
// table ("#__gch41h"), or of its code when the program keeps the whole font.
std::string drawn_character_operand(CompileContext& ctx, std::string_view token) {
  std::string operand = format_operand(ctx, token);
  if (!ctx.options.optimize) return operand;
  if (classify_operand(token) != ByteConstant || token[0] == '#' || token[0] == '%') {
    ctx.glyphs.note_unknown_text();
    return operand;
  }
  const auto code = static_cast<uint8_t>(constant_value(token));
  ctx.glyphs.note_drawn_code(code);
  return strf("#%.*s%02Xh", static_cast<int>(kDrawnCodePrefix.size()), kDrawnCodePrefix.data(), code);
}

// GPRINTS and GPRINTC: x and y, then the string in ix or the character in a.
enum class DrawnText { String, Character };
void load_text_operands(CompileContext& ctx, const std::string_view (&operands)[3], DrawnText text) {
  emit_load_operand(ctx, "l", operands[0]);
  emit_load_operand(ctx, "h", operands[1]);
  if (text == DrawnText::String) {
    emit_load(ctx.out, "ix", drawn_text_operand(ctx, operands[2]));
  } else {
    emit_load(ctx.out, "a", drawn_character_operand(ctx, operands[2]));
  }
}

// The glyph table holds glyph numbers, which only the fast text routines
// (those -O calls) pass to the glyph routine the table replaces.
void call_text_routine(CompileContext& ctx, std::string_view routine) {
  if (!ctx.options.optimize) {
    call_runtime(ctx, routine);
    return;
  }
  call_runtime(ctx, std::string(routine) + "fast");
}

}  // namespace

// PUT@ x, y, n, variable [, PRESET | AND | OR | XOR | PSET]
StatementResult compile_put(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view operands[4];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_bitmap_operands(ctx, operands);
  call_runtime(ctx, blit_mode(next_operand(cursor)).put);
  refresh_after_drawing(ctx);
  return ErrorCode::None;
}

// GET@ x, y, n, variable: reads the screen, so nothing needs a refresh.
StatementResult compile_get(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view operands[4];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_bitmap_operands(ctx, operands);
  call_runtime(ctx, "__get");
  return ErrorCode::None;
}

// GPRINTS x, y, string [, mode]: the string's address goes in ix.
StatementResult compile_gprints(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view operands[3];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_text_operands(ctx, operands, DrawnText::String);
  call_text_routine(ctx, blit_mode(next_operand(cursor)).put_string);
  refresh_after_drawing(ctx);
  return ErrorCode::None;
}

// GPRINTC x, y, character [, mode]: the character goes in a.
StatementResult compile_gprintc(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view operands[3];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  load_text_operands(ctx, operands, DrawnText::Character);
  call_text_routine(ctx, blit_mode(next_operand(cursor)).put_char);
  refresh_after_drawing(ctx);
  return ErrorCode::None;
}

}  // namespace zem
