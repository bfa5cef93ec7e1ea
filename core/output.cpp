#include "core/output.h"

#include <cstdint>
#include <cstring>

namespace zem {

long count_line_ends(std::string_view text) {
  constexpr uint64_t kLineEnds = 0x0a0a0a0a0a0a0a0aULL;
  constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
  long count = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    uint64_t x = word ^ kLineEnds;  // a line end becomes a zero byte
    // The top bit of each byte of `zero` is set exactly where x has a zero byte.
    uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
    // One bit a byte, summed into the top byte by the multiplication.
    count += static_cast<long>(((zero >> 7) * 0x0101010101010101ULL) >> 56);
  }
  for (; i < text.size(); ++i) count += text[i] == '\n';
  return count;
}

void Output::flush() {
  if (!file_ || buffer_.empty()) return;
  if (mapping_) count_lines();
  if (fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
  counted_ = 0;
}

}  // namespace zem
