// Built-in functions for keys, the timer, random numbers and screen dots.
// Each leaves its value in a (or ba for a word RND) and returns its type.
#pragma once

#include "core/context.h"

namespace zem {

ValueResult function_getchar(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_readkey(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_sensekey(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_inkey(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_rnd(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_timer(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_tpoint(CompileContext& ctx, const AssignmentTarget& target, const char* rest);
ValueResult function_point(CompileContext& ctx, const AssignmentTarget& target, const char* rest);

}  // namespace zem
