// Discarding this process's standard output and error while the tools run.
#pragma once

namespace zem {

// Sends descriptors 1 and 2 to /dev/null for its lifetime, so the children,
// which inherit them, and this process write nothing visible there.  The
// descriptors the process had before are put back by restore() or at the
// latest by the destructor.  If /dev/null cannot be opened the streams are
// left as they are.
class QuietStreams {
 public:
  QuietStreams();
  ~QuietStreams();
  QuietStreams(const QuietStreams&) = delete;
  QuietStreams& operator=(const QuietStreams&) = delete;

  void restore();

 private:
  int saved_output_ = -1;
  int saved_error_ = -1;
};

}  // namespace zem
