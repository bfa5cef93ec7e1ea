#include "compiler/line_reader.h"

#include <algorithm>
#include <cstring>

namespace zem {

bool LineReader::fill() {
  if (!file_) {
    if (memory_.empty()) return false;
    buffer_.assign(memory_);
    memory_ = {};
    position_ = 0;
    return true;
  }
  buffer_.resize(1 << 16);
  size_t n = fread(buffer_.data(), 1, buffer_.size(), file_);
  buffer_.resize(n);
  position_ = 0;
  return n > 0;
}

bool LineReader::read(std::string& piece) {
  // Most lines end within the buffer: one search and one copy.
  if (position_ < buffer_.size()) {
    const char* start = buffer_.data() + position_;
    const size_t want = std::min(kMaxRead, buffer_.size() - position_);
    if (const void* newline = memchr(start, '\n', want)) {
      const size_t take = static_cast<size_t>(static_cast<const char*>(newline) - start) + 1;
      piece.assign(start, take);
      position_ += take;
      return true;
    }
  }
  piece.clear();
  while (piece.size() < kMaxRead) {
    if (position_ >= buffer_.size() && !fill()) break;
    size_t want = std::min(kMaxRead - piece.size(), buffer_.size() - position_);
    const char* start = buffer_.data() + position_;
    const void* newline = memchr(start, '\n', want);
    size_t take = newline ? static_cast<const char*>(newline) - start + 1 : want;
    piece.append(start, take);
    position_ += take;
    if (newline) break;
  }
  return !piece.empty();
}

}  // namespace zem
