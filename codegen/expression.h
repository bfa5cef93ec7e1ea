// The right-hand side of an assignment: one operand, or two joined by one
// of + - * / % & ^ |.
#pragma once

#include "driver/context.h"

namespace zem {

// Leaves the value in a (ValueByte), ba (ValueWord) or iy (ValueString), or
// writes a concatenation straight into the target (ValueStored); negative on
// failure.  The text starts at the first operand.
int compile_expression(CompileContext& ctx, const char* text);

}  // namespace zem
