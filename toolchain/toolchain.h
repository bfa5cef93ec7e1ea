// Runs the target tool chain on the compiled file and reports the image.
#pragma once

#include <string>

#include "core/options.h"
#include "core/sinks.h"
#include "core/source_map.h"

namespace zem {

// How a run of the tool chain ended.
enum class ChainOutcome {
  Done,            // every requested stage, then the summary and the final line
  Failed,          // a stage failed: the final line says so
  LibraryMissing,  // a run-time file was not found: said, then the final line
};

// Runs spp88, asm88, link88 and hex88 as the input kind and switches ask,
// then prints the image summary.  With the map of the source this run
// compiled, a failed stage's messages are also given at the source lines.
ChainOutcome run_tool_chain(const BuildOptions& options, TextSink& console, const std::string& source_name,
                            const SourceMap* map = nullptr);

// Prints the USER, CODE and DATA lines for an S-record file.
void print_image_summary(const BuildOptions& options, TextSink& console, const std::string& psa_name);

}  // namespace zem
