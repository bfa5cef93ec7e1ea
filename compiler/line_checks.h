// Warnings about lines that compile but do something else than they say.
#pragma once

#include <array>
#include <string_view>

#include "compiler/dispatch.h"
#include "core/context.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace line_checks_detail {

// Operands are separated by blanks, commas and parentheses: one lookup a
// byte, since every check steps over them between all the operands.
inline constexpr std::array<bool, 256> kSeparators = [] {
  std::array<bool, 256> separators = kBlanks;
  separators[','] = true;
  separators['('] = true;
  separators[')'] = true;
  return separators;
}();

inline Cursor skip_separators(Cursor p) {
  while (kSeparators[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// Past `count` operands: where the text after them begins.
inline Cursor after_operands(Cursor cursor, int count) {
  cursor = skip_separators(cursor);
  for (int i = 0; i < count && *cursor; ++i) cursor = skip_separators(token_end(cursor));
  return cursor;
}

// Past the first `count` operands of the statement's text, from where the
// handler's result says they end when it does.
inline Cursor after_statement_operands(const char* rest, int count, StatementResult read) {
  if (read.end == nullptr) return after_operands(rest, count);
  // Each operand read was a token that began after the separators, as the
  // scan finds them, and next_operand stops at the same byte as the scan or
  // before separators the scan steps over.
  return after_operands(read.end, count - read.operands_read);
}

// The warnings themselves, and the condition line's own check, apart from
// the scans that almost always find nothing left.
[[gnu::noinline]] void warn_text_ignored(CompileContext& ctx, std::string_view left);
[[gnu::noinline]] void warn_after_condition(CompileContext& ctx, const char* rest, StatementResult read);
[[gnu::noinline]] void warn_text_left_over(CompileContext& ctx, const char* rest, int operands, Cursor left);

inline void warn_left_over(CompileContext& ctx, Cursor left) {
  if (*left) warn_text_ignored(ctx, left);
}

// The checks of an expression's value that may warn, apart from the tests
// that almost always find them not needed.
[[gnu::noinline]] void warn_after_first_operand(CompileContext& ctx, Cursor cursor);
[[gnu::noinline]] void warn_constant_too_large(CompileContext& ctx, const AssignmentTarget& target,
                                               std::string_view token);
[[gnu::noinline]] void warn_literal_too_long(CompileContext& ctx, const AssignmentTarget& target,
                                             std::string_view token, int room);

// The value is this one token: a constant assigned to a byte, or a literal
// to a string, may not fit.
inline void warn_token_too_large(CompileContext& ctx, const AssignmentTarget& target,
                                 std::string_view token) {
  const VariableEntry& entry = ctx.symbols.variables()[static_cast<size_t>(target.entry)];
  const OperandKind kind = classify_operand(token);
  if ((kind == ByteConstant || kind == WordConstant) && entry.kind == ByteVariable &&
      target.kind != WordVariable) {
    warn_constant_too_large(ctx, target, token);
    return;
  }
  if (kind == StringLiteral && target.kind == StringVariable) {
    const bool sized = entry.kind == StringVariable || entry.kind == ArrayElement;
    const int room = (sized ? entry.row_size : kDefaultStringSize) - 1;
    // The text is no longer than the token after its quote, and expanding
    // its escapes never makes it longer.
    if (static_cast<long>(token.size()) - 1 <= room) return;
    warn_literal_too_long(ctx, target, token, room);
  }
}

}  // namespace line_checks_detail

// Text after the operands a statement reads (`operands`, or a row's
// kRestOfLine / kConditionLine): "PRINT A, B", "IF X > 1 THEN PRINT X".
// The scan goes on from where the handler's result says its operands end.
// Inline: most lines end with their operands, which this finds without a
// call.
inline void warn_text_after_statement(CompileContext& ctx, const char* rest, int operands,
                                      StatementResult read) {
  namespace detail = line_checks_detail;
  if (operands == kRestOfLine) return;
  if (operands == kConditionLine) return detail::warn_after_condition(ctx, rest, read);
  Cursor left = detail::after_statement_operands(rest, operands, read);
  if (*left != '\0') detail::warn_text_left_over(ctx, rest, operands, left);
}

// Text after a complete right-hand side: a function's arguments, or an
// expression's two operands ("X = 1 + 2 + 3"); and a word that is no
// operator where one is expected ("X = A B").
void warn_text_after_value(CompileContext& ctx, const char* value, int function_operands);

// The same for a function, from where next_operand left its cursor after
// the function's name.  Inline, as the statements' check is.
inline void warn_text_after_function(CompileContext& ctx, const char* after_name, int function_operands) {
  namespace detail = line_checks_detail;
  detail::warn_left_over(ctx, detail::after_operands(after_name, function_operands));
}

// A constant assigned to a byte that does not fit in it, and a literal
// longer than the string it is assigned to.
void warn_value_too_large(CompileContext& ctx, const AssignmentTarget& target, const char* value);

// Both checks of an expression's value (no function's), as those two make
// them; `value` begins after its blanks, and `first` is its first operand
// as next_operand reads it there.  `second_end` is where compile_expression
// says its second operand ended (null: it does not say), so that the check
// goes on from there.
// Inline, as the statements' check is.
inline void warn_after_expression(CompileContext& ctx, const AssignmentTarget& target, const char* value,
                                  std::string_view first, const char* second_end) {
  namespace detail = line_checks_detail;
  if (*value == ',' || *value == '(' || *value == ')') {
    // The two checks would find the first operand in different places.
    warn_text_after_value(ctx, value, -1);
    warn_value_too_large(ctx, target, value);
    return;
  }
  // Both checks begin with the first operand, where it was read.
  Cursor first_end = first.data() + first.size();
  Cursor after_first = detail::skip_separators(first_end);
  if (*after_first == '\0') {
    detail::warn_token_too_large(ctx, target,
                                 std::string_view(value, static_cast<size_t>(first_end - value)));
  } else if (second_end != nullptr && is_operator_char(*after_first)) {
    // The operator and the second operand were the tokens the expression
    // read, as the scan from the operator finds them: only what follows
    // them is left.
    detail::warn_left_over(ctx, detail::skip_separators(second_end));
  } else {
    detail::warn_after_first_operand(ctx, after_first);
  }
}

}  // namespace zem
