// The tools' messages said again at the source line, in the user's terms.
#pragma once

#include <string>
#include <string_view>

#include "core/options.h"
#include "core/source_map.h"

namespace zem {

// For each message in `said` that names a line of the assembler file
// (`assembler_name`), the same message as "source(N): text" with N the source
// line that wrote it, the text in the user's terms where the compiler knows
// the cause; and a code area that runs into the data area, with its size and
// the switch that moves the data area.  Empty when nothing maps.
std::string explain_tool_messages(std::string_view said, const SourceMap& map,
                                  std::string_view assembler_name, const BuildOptions& options);

}  // namespace zem
