// After the last line: what the program's names tell about it.
#pragma once

#include "core/context.h"

namespace zem {

// Enters the variables that only READ assigns, so that they get storage.
void enter_read_targets(CompileContext& ctx);

// Warns about variables read that nothing assigns and labels used that no
// line defines, and keeps notes on the symbols the tools will fail on:
// those, labels named like variables, and IF and FOR blocks left open.
void check_names(CompileContext& ctx);

}  // namespace zem
