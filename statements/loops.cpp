#include "statements/loops.h"

#include <string>

#include "codegen/emit.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// The registers of one loop width: the counter, and the bound it is
// compared with.
struct LoopRegisters {
  const char* counter;
  const char* bound;
};

constexpr LoopRegisters kByteLoop = {"a", "b"};
constexpr LoopRegisters kWordLoop = {"ba", "hl"};

std::string op_line(const char* mnemonic, const char* operand) {
  return std::string("\t") + mnemonic + "\t" + operand;
}

}  // namespace

// FOR var = start TO end
ErrorCode compile_for(CompileContext& ctx, const char* rest) {
  if (ctx.for_depth >= kMaxForDepth) return ErrorCode::NextWithoutFor;
  // The loop's two labels: its head, and its exit one above.
  int16_t head = ctx.labels.for_;
  ctx.for_stack[static_cast<size_t>(ctx.for_depth)] = head;
  ctx.labels.for_ = static_cast<int16_t>(ctx.labels.for_ + 2);

  Cursor cursor = rest;
  std::string variable = next_operand(cursor);
  TableEntry index = ctx.symbols.add_variable(classify_operand(variable), variable_label(variable), 0, 0);
  if (index.failed()) return index.error;
  if (next_operand(cursor) != "=") return ErrorCode::SyntaxError;
  std::string start = next_operand(cursor);

  // An existing entry keeps its kind, so the table decides the width.
  const VariableEntry& entry = ctx.symbols.variables()[static_cast<size_t>(index.index)];
  const LoopRegisters& reg = entry.kind == WordVariable ? kWordLoop : kByteLoop;
  const std::string memory = format_operand(ctx, entry.name);  // such as [_I]
  Output& out = ctx.out;

  // Start one below the first value: the head counts it up before the test.
  emit_load(out, reg.counter, format_operand(ctx, start));
  emit_line(out, op_line("dec", reg.counter));
  emit_load(out, memory, reg.counter);
  emit_line(out, label_definition(head));
  if (next_operand(cursor) != "TO") return ErrorCode::SyntaxError;
  std::string end = next_operand(cursor);

  // Leave when var >= end + 1, unsigned; the bound is read at every pass.
  emit_load(out, reg.counter, memory);
  emit_line(out, op_line("inc", reg.counter));
  emit_load(out, memory, reg.counter);
  emit_load(out, reg.bound, format_operand(ctx, end));
  emit_line(out, op_line("inc", reg.bound));
  emit_line(out, std::string("\tcp\t") + reg.counter + "," + reg.bound);
  emit_line(out, "\tjr\tnc," + label_reference(head + 1));
  ++ctx.for_depth;
  return ErrorCode::None;
}

// NEXT (a variable name after it is not read)
ErrorCode compile_next(CompileContext& ctx, const char*) {
  if (ctx.for_depth < 1) return ErrorCode::NextWithoutFor;
  --ctx.for_depth;
  int16_t head = ctx.for_stack[static_cast<size_t>(ctx.for_depth)];
  emit_line(ctx.out, "\tjr\t" + label_reference(head));
  emit_line(ctx.out, label_definition(head + 1));
  return ErrorCode::None;
}

}  // namespace zem
