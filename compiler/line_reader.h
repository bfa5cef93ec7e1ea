// Reads source lines the way the compiler takes them: at most 255 bytes a
// read, the line end kept when it fits, so an over-long line comes in pieces.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/text.h"

namespace zem {

class LineReader {
 public:
  static constexpr size_t kMaxRead = 255;

  explicit LineReader(FILE* file) : file_(file) {}
  explicit LineReader(std::string_view bytes) : memory_(bytes) {}

  // The next piece, with its line end if it has one; false at the end.
  // The view holds until the next read: most pieces are not copied at all.
  bool read(std::string_view& piece) {
    // Most pieces lie within the buffer: one search and no copy.  Inline,
    // since that is most reads.
    const size_t left = held_ - position_;
    if (left > 0) {
      const char* start = buffer_.data() + position_;
      const size_t want = std::min(kMaxRead, left);
      const char* newline = find_line_end(start, want);
      if (newline || want == kMaxRead) {
        const size_t take = newline ? static_cast<size_t>(newline - start) + 1 : want;
        piece = std::string_view(start, take);
        position_ += take;
        return true;
      }
    }
    return read_joined(piece);
  }
  // The same, copied.
  bool read(std::string& piece);
  // The last piece read, where it may be changed in place: a block of
  // bytes follows it in the buffer, which hold until the next read.  Null
  // for a piece gathered over the buffer's end.
  char* writable(std::string_view piece) {
    if (piece.data() == joined_.data()) return nullptr;
    return buffer_.data() + (piece.data() - buffer_.data());
  }

 private:
  bool fill();
  // The first line end among size bytes from start, which lie in the
  // buffer; nullptr when there is none.
  static const char* find_line_end(const char* start, size_t size) {
    for (size_t at = 0; at < size; at += kBlockBytes) {
      const size_t before = bytes_before_mark(load_block(start + at) == '\n');
      if (before < kBlockBytes) return at + before < size ? start + at + before : nullptr;
    }
    return nullptr;
  }
  // A piece that runs over the end of the buffer, gathered in joined_.
  [[gnu::noinline]] bool read_joined(std::string_view& piece);

  FILE* file_ = nullptr;
  std::string_view memory_;
  std::string buffer_;
  size_t held_ = 0;  // the bytes read into the buffer
  size_t position_ = 0;
  std::string joined_;
};

}  // namespace zem
