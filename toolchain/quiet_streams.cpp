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

// An unnamed temporary file's descriptor, or -1.
int open_capture_file() {
  FILE* file = tmpfile();
  if (!file) return -1;
  int fd = save_descriptor(fileno(file));
  fclose(file);
  return fd;
}

// The file's text, after which it is empty again.
std::string take_file(int fd) {
  std::string text;
  // Descriptors 1 and 2 share the file's offset with fd.
  if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  if (ftruncate(fd, 0) == 0) lseek(fd, 0, SEEK_SET);
  return text;
}

void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (fd >= 0 && done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

}  // namespace

QuietStreams::QuietStreams(bool pass_on) : pass_on_(pass_on) {
  capture_output_ = open_capture_file();
  capture_error_ = pass_on_ ? open_capture_file() : capture_output_;
  if (pass_on_ && (capture_output_ < 0 || capture_error_ < 0)) {
    // Without both files the streams stay where they are.
    if (capture_output_ >= 0) close(capture_output_);
    if (capture_error_ >= 0) close(capture_error_);
    capture_output_ = capture_error_ = -1;
    return;
  }
  int output = capture_output_ >= 0 ? capture_output_ : open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (output < 0) return;
  int error = capture_output_ >= 0 ? capture_error_ : output;
  flush_standard_streams();
  saved_output_ = save_descriptor(1);
  saved_error_ = save_descriptor(2);
  if (saved_output_ >= 0) dup2(output, 1);
  if (saved_error_ >= 0) dup2(error, 2);
  if (capture_output_ < 0) close(output);
}

QuietStreams::~QuietStreams() {
  restore();
  if (capture_error_ >= 0 && capture_error_ != capture_output_) close(capture_error_);
  if (capture_output_ >= 0) close(capture_output_);
}

std::string QuietStreams::take_captured() {
  flush_standard_streams();
  std::string output = take_file(capture_output_);
  if (!pass_on_) return output;
  std::string error = take_file(capture_error_);
  write_all(saved_output_, output);
  write_all(saved_error_, error);
  return output + error;
}

void QuietStreams::restore() {
  flush_standard_streams();
  put_back(saved_output_, 1);
  put_back(saved_error_, 2);
}

}  // namespace zem
