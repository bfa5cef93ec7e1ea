// The right-hand side of an assignment: one operand, or two joined by one
// of + - * / % & ^ |.
#pragma once

#include <string>

#include "core/context.h"

namespace zem {

// Leaves the value in a (ValueByte), ba (ValueWord) or iy (ValueString), or
// writes a concatenation straight into the target (ValueStored); negative on
// failure.  The text starts at the first operand.
int compile_expression(CompileContext& ctx, const char* text);

// The two operands of an operator (or a comparison): the left one into a,
// ba or ix, the right one into b, hl or iy, a byte beside a word widened
// with a zero high byte.  Each returns the width (ValueByte, ValueWord,
// ValueString) after it; the right one -8 when a string meets a number.
int load_left_operand(CompileContext& ctx, const std::string& token);
int load_right_operand(CompileContext& ctx, const std::string& token, int width);

}  // namespace zem
