// The assembler file being written.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "core/source_map.h"

namespace zem {

// The assembler output: buffered writes to a file, or kept in memory when
// no file is given.  A failed write is remembered, never ignored.
// The line ends in the text, eight bytes at a time.
long count_line_ends(std::string_view text);

class Output {
 public:
  explicit Output(FILE* file = nullptr) : file_(file) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view bytes) {
    buffer_.append(bytes);
    if (file_ && buffer_.size() >= kFlushSize) flush();
  }
  // Keeps which source line writes which lines from now on; without it
  // nothing is counted.
  void keep_line_map() { mapping_ = true; }
  // What is written from here on comes from that source line (0: none).
  void begin_source_line(long source_line) {
    if (!mapping_) return;
    count_lines();
    line_map_.begin(lines_ + 1, source_line);
  }
  LineMap take_line_map() { return std::move(line_map_); }
  void flush();
  bool failed() const { return failed_; }
  // Everything written so far (memory mode only).
  const std::string& text() const { return buffer_; }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  FILE* file_;
  std::string buffer_;
  bool failed_ = false;
  // The lines are counted in the buffer in one pass when a source line
  // begins, not write by write.
  void count_lines() {
    lines_ += count_line_ends(std::string_view(buffer_).substr(counted_));
    counted_ = buffer_.size();
  }
  bool mapping_ = false;
  long lines_ = 0;  // complete lines in the buffer up to counted_, and before it
  size_t counted_ = 0;
  LineMap line_map_;
};

}  // namespace zem
