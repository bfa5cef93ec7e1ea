// Jump targets: the handlers write a label's assembler name ("_" and the
// text as written) straight into their line, and note the use here.
#pragma once

#include <string_view>

#include "core/context.h"

namespace zem {

// Notes a use of the label written as `text`, when uses are kept, for the
// warning about labels no line defines.
void note_label_target(CompileContext& ctx, std::string_view text);
// Notes that the line defines the label written as `text`, when uses are kept.
void note_label_defined(CompileContext& ctx, std::string_view text);

}  // namespace zem
