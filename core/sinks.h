// Text sinks: the console device, the diagnostics stream, and in-memory
// stand-ins for tests.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace zem {

class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual void write(std::string_view text) = 0;
  // Hands what is held on before another program may write to the same place.
  virtual void flush() {}
};

// Collects everything written; used by tests and the fuzz target.
class StringSink : public TextSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

// Writes to a C stream through its buffer: a compilation's warnings come by
// the thousand, one call to the system each would cost more than compiling.
// flush() keeps the order against the tools' output.
class FileSink : public TextSink {
 public:
  explicit FileSink(FILE* file) : file_(file) {}
  void write(std::string_view text) override;
  void flush() override;

 private:
  FILE* file_;
};

// The console: the controlling terminal, opened for each message, or, where
// the process has none, the standard error stream as it was at start-up.  The
// lines reach the user even while the standard streams are sent elsewhere.
class ConsoleSink : public TextSink {
 public:
  ConsoleSink();  // duplicates descriptor 2 as it is now
  ~ConsoleSink() override;
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;
  void write(std::string_view text) override;

 private:
  int saved_stderr_ = -1;
};

// Writes one console message.
inline void console_message(TextSink& console, std::string_view text) { console.write(text); }

}  // namespace zem
