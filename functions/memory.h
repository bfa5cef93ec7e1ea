// PEEK: a byte of memory, in any memory page.
#pragma once

#include "core/context.h"

namespace zem {

ValueResult function_peek(CompileContext& ctx, const AssignmentTarget& target, const char* rest);

}  // namespace zem
