// The right-hand side of an assignment: one operand, or two joined by one
// of + - * / % & ^ |.
#pragma once

#include <string>
#include <string_view>

#include "core/context.h"

namespace zem {

// Leaves the value in a (Byte), ba (Word) or iy (String), or writes a
// concatenation straight into the target (Stored).  The text starts at the
// first operand.
ValueResult compile_expression(CompileContext& ctx, const AssignmentTarget& target, const char* text);
// The same with the first operand already read: `rest` is where
// next_operand left the cursor after it.  `second_end` is where it left
// the cursor after the second operand, when one followed an operator of
// one byte; null for anything else.
ValueResult compile_expression(CompileContext& ctx, const AssignmentTarget& target, std::string_view first,
                               const char* rest, const char*& second_end);

// The two operands of an operator (or a comparison): the left one into a,
// ba or ix, the right one into b, hl or iy, a byte beside a word widened
// with a zero high byte.  Each gives the width (Byte, Word, String) after
// it; the right one Type mismatch when a string meets a number.
ValueType load_left_operand(CompileContext& ctx, std::string_view token);
ValueResult load_right_operand(CompileContext& ctx, std::string_view token, ValueType width);
// The same for tokens already classified: `kind` is classify_operand(token).
ValueType load_left_operand(CompileContext& ctx, std::string_view token, OperandKind kind);
ValueResult load_right_operand(CompileContext& ctx, std::string_view token, ValueType width,
                               OperandKind kind);

}  // namespace zem
