/*
 * Formats and stores the assembler's messages, and counts them even when their text is dropped.
 */
#include "kit/asm88/diagnostics.h"

namespace kit::asm88 {

std::string Diagnostics::where(Location location) const {
  const std::string& file = location.file >= 0 && static_cast<size_t>(location.file) < files_.size()
                                ? files_[static_cast<size_t>(location.file)]
                                : std::string("?");
  return file + "(" + std::to_string(location.line) + ")";
}

void Diagnostics::error(Location where_at, const std::string& message) {
  ++errors_;
  // Errors 1 to 99 keep their text; the 100th leaves only the closing notice.
  if (errors_ < kLimit) {
    lines_.push_back(where(where_at) + ": " + message);
  } else if (errors_ == kLimit) {
    lines_.push_back(where(where_at) + ": Too many errors; stopping here");
  }
}

void Diagnostics::tool_error(const std::string& message) {
  ++errors_;
  lines_.push_back("asm88: " + message);
}

}  // namespace kit::asm88
