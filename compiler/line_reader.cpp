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

bool LineReader::read(std::string_view& piece) {
  // Most pieces lie within the buffer: one search and no copy.
  const size_t left = buffer_.size() - position_;
  if (left > 0) {
    const char* start = buffer_.data() + position_;
    const size_t want = std::min(kMaxRead, left);
    const void* newline = memchr(start, '\n', want);
    if (newline || want == kMaxRead) {
      const size_t take = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) + 1 : want;
      piece = std::string_view(start, take);
      position_ += take;
      return true;
    }
  }
  return read_joined(piece);
}

bool LineReader::read_joined(std::string_view& piece) {
  joined_.clear();
  while (joined_.size() < kMaxRead) {
    if (position_ >= buffer_.size() && !fill()) break;
    size_t want = std::min(kMaxRead - joined_.size(), buffer_.size() - position_);
    const char* start = buffer_.data() + position_;
    const void* newline = memchr(start, '\n', want);
    size_t take = newline ? static_cast<const char*>(newline) - start + 1 : want;
    joined_.append(start, take);
    position_ += take;
    if (newline) break;
  }
  piece = joined_;
  return !joined_.empty();
}

bool LineReader::read(std::string& piece) {
  std::string_view view;
  const bool more = read(view);
  piece.assign(view);
  return more;
}

}  // namespace zem
