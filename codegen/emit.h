// Writing assembler lines, and the generated-label counters.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "driver/text_format.h"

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

// The text, then a line end.
void emit_line(Output& out, std::string_view text);
// "\tAPI\t%s": a call of a device service.
void emit_api_call(Output& out, std::string_view service);
// "\tld\t%s,#%s": the value is given without its number sign.
void emit_load_immediate(Output& out, std::string_view reg, std::string_view value);
// "\tld\t%s,%s": destination first.
void emit_load(Output& out, std::string_view destination, std::string_view source);


// The three counters of generated "%d$" labels, kept in separate ranges so
// that labels of different constructs never meet.
struct LabelCounters {
  int16_t local = 10000;  // PRINT, cursor fix-up, RND, INPUT
  int16_t if_ = 15000;    // IF, ELSEIF, ELSE
  int16_t for_ = 20000;   // FOR and NEXT, two a loop
};

// "%d$:"
std::string label_definition(int number);
// "%d$"
std::string label_reference(int number);

}  // namespace zem
