// Keeping this process's standard output and error out of sight while the
// tools run, so that only a failed stage shows what its tool said.
#pragma once

#include <string>

namespace zem {

// Sends descriptors 1 and 2 into unnamed temporary files for its lifetime
// (to /dev/null when no such file can be made), so the children, which
// inherit them, and this process write nothing visible there.  The
// descriptors the process had before are put back by restore() or at the
// latest by the destructor.  If neither can be opened the streams are left
// as they are.
class QuietStreams {
 public:
  // With `pass_on` (-v), what is captured is also written to the streams it
  // was meant for when it is taken, each to its own.
  explicit QuietStreams(bool pass_on = false);
  ~QuietStreams();
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

  // What was written since the last call, which the files then forget.
  std::string take_captured();
  void restore();

 private:
  bool pass_on_;
  int saved_output_ = -1;
  int saved_error_ = -1;
  int capture_output_ = -1;  // the temporary files, or -1
  int capture_error_ = -1;   // the same file as capture_output_ unless passing on
};

}  // namespace zem
