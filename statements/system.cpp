#include "statements/system.h"

#include <string_view>

#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/numbers.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"
#include "kit/services/services.h"

namespace zem {

namespace {

// One row of a selector table: the value read from the operand and the
// text it chooses.
struct SelectorRow {
  uint16_t value;
  std::string_view text;
};

constexpr SelectorRow kScrollDirections[] = {
    {0, "ScrollUp"},
    {1, "ScrollDown"},
    {2, "ScrollLeft"},
    {3, "ScrollRight"},
};

// The keyboard-mode expressions go to the assembler unchanged; their
// symbols come from the device's include files.

// The text of the row for the value; empty when no row has it.
template <size_t N>
std::string_view select(const SelectorRow (&table)[N], uint16_t value) {
  for (const SelectorRow& row : table) {
    if (row.value == value) return row.text;
  }
  return {};
}

// The key bits of KEYMODE n, as the device's data file names them; empty
// for a selector it has no row for.
std::string_view key_mode_expression(uint16_t selector) {
  for (const kit::services::KeyMode& mode : kit::services::key_modes()) {
    if (mode.selector == selector) return mode.expression;
  }
  return {};
}

// A switch between two services: any value but 0 calls the first.
struct ServicePair {
  std::string_view on;
  std::string_view off;
};

constexpr ServicePair kCursorServices{"CursorOn", "CursorOff"};
constexpr ServicePair kPowerSaveServices{"PowerSaveUnock", "PowerSaveLock"};
constexpr ServicePair kBeepServices{"Beep", "Click"};

ErrorCode call_switched_service(CompileContext& ctx, const char* rest, const ServicePair& pair) {
  emit_api_call(ctx.out, selector_value(rest) != 0 ? pair.on : pair.off);
  return ErrorCode::None;
}

// The whole operand text goes into a as one operand, then the service.
ErrorCode call_with_operand_in_a(CompileContext& ctx, const char* rest, std::string_view service) {
  emit_load_operand(ctx, "a", rest);
  emit_api_call(ctx.out, service);
  return ErrorCode::None;
}

}  // namespace

// GRAPH n: sets (n not 0) or clears the graphics bit 10h of the byte at
// 0F005h in page 0, keeping ep in a around the access.
StatementResult compile_graph(CompileContext& ctx, const char* rest) {
  emit_load(ctx.out, "a", "ep");
  emit_load_immediate(ctx.out, "ep", "0");
  emit_load_immediate(ctx.out, "hl", "0f005h");
  emit_line(ctx.out, selector_value(rest) != 0 ? "\tor\t[hl],#10h" : "\tand\t[hl],#~10h");
  emit_load(ctx.out, "ep", "a");
  return ErrorCode::None;
}

// CLS [n]: 0 or nothing calls the device's ClearScreen, any other value
// the run-time __cls.
StatementResult compile_cls(CompileContext& ctx, const char* rest) {
  if (selector_value(rest) != 0) {
    call_runtime(ctx, "__cls");
  } else {
    emit_api_call(ctx.out, "ClearScreen");
  }
  return ErrorCode::None;
}

// SCROLL [direction]: 0 up, 1 down, 2 left, 3 right.
StatementResult compile_scroll(CompileContext& ctx, const char* rest) {
  std::string_view service = select(kScrollDirections, selector_value(rest));
  if (service.empty()) return ErrorCode::IllegalFunctionCall;
  emit_api_call(ctx.out, service);
  return ErrorCode::None;
}

// CURSOR [n]
StatementResult compile_cursor(CompileContext& ctx, const char* rest) {
  return call_switched_service(ctx, rest, kCursorServices);
}

// POWERSAVE [n]: not 0 unlocks, 0 locks.
StatementResult compile_powersave(CompileContext& ctx, const char* rest) {
  return call_switched_service(ctx, rest, kPowerSaveServices);
}

// BEEP [n]: not 0 beeps, 0 clicks.
StatementResult compile_beep(CompileContext& ctx, const char* rest) {
  return call_switched_service(ctx, rest, kBeepServices);
}

// KEYMODE mode: 0 to 4.
StatementResult compile_keymode(CompileContext& ctx, const char* rest) {
  if (*rest == '\0') return ErrorCode::SyntaxError;
  std::string_view mode = key_mode_expression(selector_value(rest));
  if (mode.empty()) return ErrorCode::IllegalFunctionCall;
  emit_load_immediate(ctx.out, "a", mode);
  emit_api_call(ctx.out, "KeyMode");
  return ErrorCode::None;
}

// WAIT operand
StatementResult compile_wait(CompileContext& ctx, const char* rest) {
  return call_with_operand_in_a(ctx, rest, "Wait");
}

// TIMERRESET operand
StatementResult compile_timerreset(CompileContext& ctx, const char* rest) {
  return call_with_operand_in_a(ctx, rest, "WaitTimerReset");
}

// PUTCHAR code
StatementResult compile_putchar(CompileContext& ctx, const char* rest) {
  return call_with_operand_in_a(ctx, rest, "PutChar2");
}

}  // namespace zem
