// The assembler file being written.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zem {

// The assembler output: buffered writes to a file, or kept in memory when
// no file is given.  A failed write is remembered, never ignored.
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
  void flush();
  bool failed() const { return failed_; }
  // Everything written so far (memory mode only).
  const std::string& text() const { return buffer_; }

 private:
  static constexpr size_t kFlushSize = 1 << 16;
  FILE* file_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace zem
