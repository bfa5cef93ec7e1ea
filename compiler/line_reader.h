// Reads source lines the way the compiler takes them: at most 255 bytes a
// read, the line end kept when it fits, so an over-long line comes in pieces.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zem {

class LineReader {
 public:
  static constexpr size_t kMaxRead = 255;

  explicit LineReader(FILE* file) : file_(file) {}
  explicit LineReader(std::string_view bytes) : memory_(bytes) {}

  // The next piece, with its line end if it has one; false at the end.
  // The view holds until the next read: most pieces are not copied at all.
  bool read(std::string_view& piece);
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
  static const char* find_line_end(const char* start, size_t size);
  // A piece that runs over the end of the buffer, gathered in joined_.
  bool read_joined(std::string_view& piece);

  FILE* file_ = nullptr;
  std::string_view memory_;
  std::string buffer_;
  size_t held_ = 0;  // the bytes read into the buffer
  size_t position_ = 0;
  std::string joined_;
};

}  // namespace zem
