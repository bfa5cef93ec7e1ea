#include "statements/graphics.h"

#include <string>
#include <string_view>

#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/arguments.h"
#include "frontend/numbers.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// A point statement's operands: x as one token, y as the whole rest text.
struct Point {
  std::string_view x;
  std::string_view y;
  // x read as a token: the check of the text after the statement goes on
  // from where y begins.
  StatementResult x_read() const { return StatementResult::read_up_to(y.data(), 1); }
};

// False when x or the rest text after it is missing.
bool read_point(const char* rest, Point& point) {
  Cursor cursor = rest;
  point.x = next_operand(cursor);
  point.y = cursor;
  return !point.x.empty() && !point.y.empty();
}

void load_point(CompileContext& ctx, const Point& point) {
  emit_load_operand(ctx, "l", point.x);
  emit_load_operand(ctx, "h", point.y);
}

// The routine a LINE draws with, chosen by its fifth operand.
struct LineModeRow {
  std::string_view word;
  std::string_view routine;
};

constexpr LineModeRow kLineModes[] = {
    {"BF", "__boxfill"},
    {"B", "__box"},
};

std::string_view line_routine(std::string_view mode) {
  for (const LineModeRow& row : kLineModes) {
    if (row.word == mode) return row.routine;
  }
  return "__line";
}

}  // namespace

StatementResult compile_refresh(CompileContext& ctx, const char* rest) {
  // A REFRESH statement is left out when every drawing refreshes anyway.
  if (rest != nullptr && ctx.options.auto_refresh) return ErrorCode::None;
  call_runtime(ctx, "__sendLCD");
  return ErrorCode::None;
}

void refresh_after_drawing(CompileContext& ctx) {
  if (ctx.options.auto_refresh) compile_refresh(ctx, nullptr);
}

// INITGRAPH
StatementResult compile_initgraph(CompileContext& ctx, const char*) {
  call_runtime(ctx, "__initgraph");
  return ErrorCode::None;
}

// TERMGRAPH
StatementResult compile_termgraph(CompileContext& ctx, const char*) {
  call_runtime(ctx, "__termgraph");
  return ErrorCode::None;
}

// TURBO [n]: on unless n is 0.
StatementResult compile_turbo(CompileContext& ctx, const char* rest) {
  if (*rest == '\0' || selector_value(rest) != 0) {
    emit_load_immediate(ctx.out, "a", "1");
  } else {
    emit_line(ctx.out, "\txor\ta,a");
  }
  call_runtime(ctx, "__turbo");
  return ErrorCode::None;
}

// SETORIGIN x, y
StatementResult compile_setorigin(CompileContext& ctx, const char* rest) {
  Point point;
  if (!read_point(rest, point)) return ErrorCode::IllegalFunctionCall;
  load_point(ctx, point);
  call_runtime(ctx, "__setorigin");
  return point.x_read();
}

// GETORIGIN: not available in this version.
StatementResult compile_getorigin(CompileContext&, const char*) { return ErrorCode::FutureNotAvailable; }

// SETPATTERN variable: the routine takes the variable's address.
StatementResult compile_setpattern(CompileContext& ctx, const char* rest) {
  emit_load_immediate(ctx.out, "ix", use_variable(ctx, rest, ArrayElement));
  call_runtime(ctx, "__setpattern");
  return ErrorCode::None;
}

// PSET x, y
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_pset(CompileContext& ctx, const char* rest) {
  Point point;
  if (!read_point(rest, point)) return ErrorCode::IllegalFunctionCall;
  load_point(ctx, point);
  call_runtime(ctx, "__pset");
  refresh_after_drawing(ctx);
  return point.x_read();
}

// PRESET x, y
StatementResult compile_preset(CompileContext& ctx, const char* rest) {
  Point point;
  if (!read_point(rest, point)) return ErrorCode::IllegalFunctionCall;
  load_point(ctx, point);
  call_runtime(ctx, "__preset");
  refresh_after_drawing(ctx);
  return point.x_read();
}

// TPSET x, y: sets the dot through the device's own service.
StatementResult compile_tpset(CompileContext& ctx, const char* rest) {
  Point point;
  if (!read_point(rest, point)) return ErrorCode::IllegalFunctionCall;
  load_point(ctx, point);
  emit_load_immediate(ctx.out, "a", "1");
  emit_api_call(ctx.out, "Pset");
  return point.x_read();
}

// TPRESET x, y: clears the dot through the device's own service.
StatementResult compile_tpreset(CompileContext& ctx, const char* rest) {
  Point point;
  if (!read_point(rest, point)) return ErrorCode::SyntaxError;
  load_point(ctx, point);
  emit_line(ctx.out, "\txor\ta,a");
  emit_api_call(ctx.out, "Pset");
  return point.x_read();
}

// LINE x1, y1, x2, y2 [, B | , BF]: a line, a box or a filled box.
StatementResult compile_line_statement(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view corners[4];
  if (!read_operands(cursor, corners)) return ErrorCode::IllegalFunctionCall;
  emit_load_operand(ctx, "l", corners[0]);
  emit_load_operand(ctx, "h", corners[1]);
  emit_load_operand(ctx, "a", corners[2]);
  emit_load_operand(ctx, "b", corners[3]);
  // An empty mode leaves the cursor where the corners end.
  const std::string_view mode = next_operand(cursor);
  call_runtime(ctx, line_routine(mode));
  refresh_after_drawing(ctx);
  return StatementResult::read_up_to(cursor, mode.empty() ? 4 : 5);
}

// CIRCLE x, y, r [, F]: the radius goes in b; F fills the circle.
StatementResult compile_circle(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view operands[3];
  if (!read_operands(cursor, operands)) return ErrorCode::IllegalFunctionCall;
  emit_load_operand(ctx, "l", operands[0]);
  emit_load_operand(ctx, "h", operands[1]);
  emit_load_operand(ctx, "b", operands[2]);
  // An empty fill word leaves the cursor where the radius ends.
  const std::string_view fill = next_operand(cursor);
  call_runtime(ctx, fill == "F" ? "__circlefill" : "__circle");
  refresh_after_drawing(ctx);
  return StatementResult::read_up_to(cursor, fill.empty() ? 3 : 4);
}

}  // namespace zem
