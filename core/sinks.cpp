/*
 * Passes text on to a C stream, or straight to a descriptor for the console.
 */
#include "core/sinks.h"

#include <fcntl.h>
#include <unistd.h>

namespace zem {

namespace {

void write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // A call may take fewer bytes than it is given, so the loop goes on with the rest.
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;  // nothing more can be done for a console line
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void FileSink::write(std::string_view text) { fwrite(text.data(), 1, text.size(), file_); }

void FileSink::flush() { fflush(file_); }

// Picks a free descriptor from 3 up, clear of the standard streams; a failure leaves -1, which
// write() and the destructor test for.
ConsoleSink::ConsoleSink() : saved_stderr_(fcntl(2, F_DUPFD_CLOEXEC, 3)) {}

ConsoleSink::~ConsoleSink() {
  if (saved_stderr_ >= 0) close(saved_stderr_);
}

void ConsoleSink::write(std::string_view text) {
  int tty = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    write_all(tty, text);
    close(tty);
    return;
  }
  if (saved_stderr_ >= 0) write_all(saved_stderr_, text);
}

}  // namespace zem
