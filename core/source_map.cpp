/*
 * Keeps the runs in rising order of first output line; the binary search needs this, so callers
 * must begin runs in output order.
 */
#include "core/source_map.h"

#include <algorithm>

namespace zem {

void LineMap::begin(long first_output_line, long source_line) {
  // A source line that wrote nothing leaves no run.
  if (!runs_.empty() && runs_.back().first_output_line == first_output_line) runs_.pop_back();
  if (!runs_.empty() && runs_.back().source_line == source_line) return;
  runs_.push_back({first_output_line, source_line});
}

long LineMap::source_line_of(long output_line) const {
  auto after = std::upper_bound(runs_.begin(), runs_.end(), output_line,
                                [](long line, const Run& run) { return line < run.first_output_line; });
  if (after == runs_.begin()) return 0;
  return std::prev(after)->source_line;
}

}  // namespace zem
