// Reaching another memory page: ep is saved, loaded with the page, and
// restored after the access.
#pragma once

#include <string>

#include "core/context.h"

namespace zem {

// Saves ep and loads it with the page.  ep takes no memory operand, so a
// page in a variable goes through a.
void switch_page(CompileContext& ctx, std::string_view page);
void restore_page(CompileContext& ctx);

}  // namespace zem
