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

  // A piece read, and where it may be changed in place when it is a whole
  // line within the buffer: its bytes, its line end and a block after it
  // may then be written, and hold until the next read.  Null otherwise (a
  // piece without its line end, or one gathered over the buffer's end).
  struct Piece {
    std::string_view text;
    char* in_place = nullptr;
  };

  // The next piece, with its line end if it has one; false at the end.
  // The view holds until the next read: most pieces are not copied at all.
  bool read(Piece& piece) {
    // Most pieces lie within the buffer: one search and no copy.  Inline,
    // since that is most reads.
    const size_t left = held_ - position_;
    if (left > 0) {
      char* start = buffer_.data() + position_;
      const size_t want = std::min(kMaxRead, left);
      const char* newline = find_line_end(start, want);
      if (newline) {
        const size_t take = static_cast<size_t>(newline - start) + 1;
        piece = Piece{std::string_view(start, take), start};
        position_ += take;
        return true;
      }
      if (want == kMaxRead) {
        piece = Piece{std::string_view(start, want), nullptr};
        position_ += want;
        return true;
      }
    }
    piece.in_place = nullptr;
    return read_joined(piece.text);
  }
  // The same as a view alone.
  bool read(std::string_view& piece) {
    Piece read_piece;
    const bool more = read(read_piece);
    piece = read_piece.text;
    return more;
  }
  // The same, copied.
  bool read(std::string& piece);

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
