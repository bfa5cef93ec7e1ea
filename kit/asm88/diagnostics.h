// Where a line came from, and the messages about it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kit::asm88 {

// A place in the original sources: an index into the file names the source
// reader collected, and a 1-based line.
struct Location {
  int file = 0;
  int line = 0;
};

// Collects `file(line): message` lines.  After kLimit errors the rest are
// dropped, so a file of garbage does not bury the first messages.
class Diagnostics {
 public:
  static constexpr size_t kLimit = 100;

  explicit Diagnostics(const std::vector<std::string>& files) : files_(files) {}

  void error(Location where, const std::string& message);
  void tool_error(const std::string& message);  // "asm88: message"

  bool failed() const { return errors_ > 0; }
  bool full() const { return errors_ >= kLimit; }
  size_t error_count() const { return errors_; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::string where(Location location) const;  // "file(line)"

 private:
  const std::vector<std::string>& files_;
  std::vector<std::string> lines_;
  size_t errors_ = 0;
};

}  // namespace kit::asm88
