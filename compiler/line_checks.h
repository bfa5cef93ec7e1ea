// Warnings about lines that compile but do something else than they say.
#pragma once

#include <string_view>

#include "core/context.h"

namespace zem {

// Text after the operands a statement reads (`operands`, or a row's
// kRestOfLine / kConditionLine): "PRINT A, B", "IF X > 1 THEN PRINT X".
// The scan goes on from where the handler's result says its operands end.
void warn_text_after_statement(CompileContext& ctx, const char* rest, int operands, StatementResult read);

// Text after a complete right-hand side: a function's arguments, or an
// expression's two operands ("X = 1 + 2 + 3"); and a word that is no
// operator where one is expected ("X = A B").
void warn_text_after_value(CompileContext& ctx, const char* value, int function_operands);

// The same for a function, from where next_operand left its cursor after
// the function's name.
void warn_text_after_function(CompileContext& ctx, const char* after_name, int function_operands);

// A constant assigned to a byte that does not fit in it, and a literal
// longer than the string it is assigned to.
void warn_value_too_large(CompileContext& ctx, const AssignmentTarget& target, const char* value);

// Both checks of an expression's value (no function's), as those two make
// them; `value` begins after its blanks, and `first` is its first operand
// as next_operand reads it there.  `second_end` is where compile_expression
// says its second operand ended (null: it does not say), so that the check
// goes on from there.
void warn_after_expression(CompileContext& ctx, const AssignmentTarget& target, const char* value,
                           std::string_view first, const char* second_end);

}  // namespace zem
