// Keeping this process's standard output and error out of sight while the
// tools run, so that only a failed stage shows what its tool said.
#pragma once

#include <string>

namespace zem {

// Sends descriptors 1 and 2 into an unnamed temporary file for its lifetime
// (to /dev/null when no such file can be made), so the children, which
// inherit them, and this process write nothing visible there.  The
// descriptors the process had before are put back by restore() or at the
// latest by the destructor.  If neither can be opened the streams are left
// as they are.
class QuietStreams {
 public:
  QuietStreams();
  ~QuietStreams();
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

  // What was written since the last call, which the file then forgets.
  std::string take_captured();
  void restore();

 private:
  int saved_output_ = -1;
  int saved_error_ = -1;
  int capture_ = -1;  // the temporary file, or -1
};

}  // namespace zem
