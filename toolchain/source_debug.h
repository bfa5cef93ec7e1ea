// The debug file in the source's terms: the linker's file names the lines
// of the generated assembler file; the compiler knows which source line
// wrote each of them and what each variable is.
#pragma once

#include <string>

#include "core/source_map.h"

namespace zem {

// Rewrites the debug file `debug_name`: its line records of the assembler
// file `assembler_name` name the source lines that wrote them, the source
// is added as a file (by its name in its folder, where the debug file is),
// and the variables are added with their kinds.  Empty, or the reason it
// could not be done.
std::string write_source_debug(const std::string& debug_name, const std::string& assembler_name,
                               const SourceMap& map);

}  // namespace zem
