// Built-in string functions.  LEFT$, RIGHT$, MID$ and STR$ write their
// result straight into the assignment target; LEN, VAL and TEXTWIDTH leave
// a number for the assignment to store.
#pragma once

#include "core/context.h"

namespace zem {

ValueResult function_left(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_right(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_mid(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_str(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_len(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_val(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_textwidth(CompileContext& ctx, const AssignmentTarget& target, const char* rest);

}  // namespace zem
