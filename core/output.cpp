#include "core/output.h"

namespace zem {

void Output::flush() {
  if (!file_ || buffer_.empty()) return;
  if (fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

}  // namespace zem
