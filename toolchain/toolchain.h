// Runs the target tool chain on the compiled file and reports the image.
#pragma once

#include <string>

#include "core/sinks.h"
#include "core/options.h"

namespace zem {

// Runs spp88, asm88, link88 and hex88 as the input kind and switches ask,
// then prints the image summary.  0 when every requested stage is done, -1
// when a stage failed (or a library file is missing).
int run_tool_chain(const BuildOptions& options, TextSink& console,
                   const std::string& source_name);

// Prints the USER, CODE and DATA lines for an S-record file.
void print_image_summary(const BuildOptions& options, TextSink& console,
                         const std::string& psa_name);

}  // namespace zem
