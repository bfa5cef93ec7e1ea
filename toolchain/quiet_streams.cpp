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
  int null_device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_device < 0) return;
  flush_standard_streams();
  saved_output_ = save_descriptor(1);
  saved_error_ = save_descriptor(2);
  if (saved_output_ >= 0) dup2(null_device, 1);
  if (saved_error_ >= 0) dup2(null_device, 2);
  close(null_device);
}

QuietStreams::~QuietStreams() { restore(); }

void QuietStreams::restore() {
  flush_standard_streams();
  put_back(saved_output_, 1);
  put_back(saved_error_, 2);
}

}  // namespace zem
