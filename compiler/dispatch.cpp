#include "compiler/dispatch.h"

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "codegen/expression.h"
#include "frontend/names.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

StatementHandler find_handler(const KeywordRow* table, std::string_view word) {
  for (const KeywordRow* row = table; !row->keyword.empty(); ++row) {
    if (row->keyword == word) return row->handler;
  }
  return nullptr;
}

// The target's label as a memory operand.
std::string target_memory_operand(const CompileContext& ctx) {
  const auto& entry = ctx.symbols.variables()[static_cast<size_t>(ctx.symbols.last_variable_index)];
  return "[" + entry.name + "]";
}

// Writes the value left by the right-hand side into the target.
int store_into_target(CompileContext& ctx, int value) {
  const std::string& target = ctx.statement_word;
  OperandKind kind = classify_operand(target);
  bool number = value == ValueByte || value == ValueWord;
  switch (kind) {
    case ByteVariable:
      if (value == ValueStored) return 0;
      if (!number) return TypeMismatch;
      emit_load(ctx.out, target_memory_operand(ctx), "a");
      return 0;
    case WordVariable:
      if (value == ValueStored) return 0;
      if (!number) return TypeMismatch;
      if (value == ValueByte) emit_load_immediate(ctx.out, "b", "0");
      emit_load(ctx.out, target_memory_operand(ctx), "ba");
      return 0;
    case StringVariable:
      if (value == ValueStored) return 0;
      if (value != ValueString) return TypeMismatch;
      load_operand_address(ctx, target, "ix");
      call_runtime(ctx, "__strcpy");
      return 0;
    case ArrayElement:
      if (value == ValueStored) return 0;
      if (!number) return TypeMismatch;
      access_array_element(ctx, target, "");
      return 0;
    default:
      return TypeMismatch;  // constants and literals cannot be assigned to
  }
}

// target = right-hand side
int compile_assignment(CompileContext& ctx, const char* rest) {
  const std::string& target = ctx.statement_word;
  int entry = ctx.symbols.add_variable(true, classify_operand(target), variable_label(target), 0, 0);
  if (entry < 0) return entry;
  Cursor cursor = skip_blanks(rest + 1);
  Cursor peek = cursor;
  std::string first = next_operand(peek);
  int value;
  if (StatementHandler function = find_handler(kFunctionTable, first)) {
    next_operand(cursor);
    value = function(ctx, cursor);
  } else {
    value = compile_expression(ctx, cursor);
  }
  if (value < 0) return value;
  return store_into_target(ctx, value);
}

}  // namespace

int compile_line(CompileContext& ctx, const char* line) {
  Cursor cursor = line;
  std::string word = next_word(cursor);
  if (!word.empty() && word.back() == ':') {
    emit_line(ctx.out, label_name(word));
    return 0;
  }
  ctx.statement_word = std::move(word);
  ctx.deferred_error = 0;
  int result = compile_statement(ctx, cursor);
  // A failure that no result could carry (a full table while an operand
  // was formatted) fails the line all the same.
  if (result >= 0 && ctx.deferred_error < 0) result = ctx.deferred_error;
  return result;
}

int compile_statement(CompileContext& ctx, const char* rest) {
  if (StatementHandler handler = find_handler(kStatementTable, ctx.statement_word)) {
    return handler(ctx, rest);
  }
  if (*rest != '=') return SyntaxError;
  int result = compile_assignment(ctx, rest);
  return result > 0 ? 0 : result;
}

}  // namespace zem
