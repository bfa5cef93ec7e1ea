#include "compiler/line_reader.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"

namespace zem {

namespace {

constexpr size_t kFileBufferBytes = 1 << 16;

}  // namespace

// The buffer holds held_ bytes and a block of zeros after them, so that a
// line end is looked for a block at a time up to the last byte.
bool LineReader::fill() {
  if (!file_) {
    if (memory_.empty()) return false;
    buffer_.assign(memory_);
    buffer_.append(kBlockBytes, '\0');
    held_ = memory_.size();
    memory_ = {};
  } else {
    // Sized once: only the block after the bytes read needs its zeros.
    if (buffer_.empty()) buffer_.resize(kFileBufferBytes + kBlockBytes);
    held_ = fread(buffer_.data(), 1, kFileBufferBytes, file_);
    std::memset(buffer_.data() + held_, 0, kBlockBytes);
  }
  position_ = 0;
  return held_ > 0;
}

bool LineReader::read_joined(std::string_view& piece) {
  joined_.clear();
  while (joined_.size() < kMaxRead) {
    if (position_ >= held_ && !fill()) break;
    size_t want = std::min(kMaxRead - joined_.size(), held_ - position_);
    const char* start = buffer_.data() + position_;
    const char* newline = find_line_end(start, want);
    size_t take = newline ? static_cast<size_t>(newline - start) + 1 : want;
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
