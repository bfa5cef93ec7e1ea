// Line input: the user types a number or a text on the device.
#pragma once

#include "core/context.h"

namespace zem {

ValueResult function_input(CompileContext& ctx, const AssignmentTarget& target, const char* rest);

}  // namespace zem
