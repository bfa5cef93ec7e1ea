#include "toolchain/quiet_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace zem {

namespace {

// Buffered text must reach the descriptor it was written for before that
// descriptor is switched.
void flush_standard_streams() {
  std::cout.flush();
  std::cerr.flush();
  fflush(stdout);
  fflush(stderr);
}

// A copy of the descriptor that children do not inherit.
int save_descriptor(int fd) { return fcntl(fd, F_DUPFD_CLOEXEC, 3); }

void put_back(int& saved, int fd) {
  if (saved < 0) return;
  dup2(saved, fd);
  close(saved);
  saved = -1;
}

}  // namespace

QuietStreams::QuietStreams() {
  FILE* file = tmpfile();
  if (file) {
    capture_ = save_descriptor(fileno(file));
    fclose(file);
  }
  int target = capture_ >= 0 ? capture_ : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (target < 0) return;
  flush_standard_streams();
  saved_output_ = save_descriptor(1);
  saved_error_ = save_descriptor(2);
  if (saved_output_ >= 0) dup2(target, 1);
  if (saved_error_ >= 0) dup2(target, 2);
  if (capture_ < 0) close(target);
}

QuietStreams::~QuietStreams() {
  restore();
  if (capture_ >= 0) close(capture_);
}

std::string QuietStreams::take_captured() {
  std::string text;
  if (capture_ < 0) return text;
  flush_standard_streams();
  // Descriptors 1 and 2 share the file's offset with capture_.
  if (lseek(capture_, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(capture_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  if (ftruncate(capture_, 0) == 0) lseek(capture_, 0, SEEK_SET);
  return text;
}

void QuietStreams::restore() {
  flush_standard_streams();
  put_back(saved_output_, 1);
  put_back(saved_error_, 2);
}

}  // namespace zem
