#include "kit/base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kit::base {

namespace {

constexpr size_t kChunkBytes = size_t{64} << 10;

// Counts the lines of the text as it arrives, so that a limit is found in
// the piece that passes it.
class LineCounter {
 public:
  explicit LineCounter(const InputLimits& limits) : limits_(limits) {}

  // Looks at the next piece of the input; a failure when it passes a limit.
  std::optional<ReadFailure> add(const char* data, size_t size) {
    const char* end = data + size;
    while (data < end) {
      if (line_bytes_ == 0 && line_ > limits_.lines) {
        return ReadFailure{ReadFailure::Kind::Lines, line(),
                           "more than " + std::to_string(limits_.lines) + " lines"};
      }
      const void* found = std::memchr(data, '\n', static_cast<size_t>(end - data));
      const char* stop = found ? static_cast<const char*>(found) : end;
      line_bytes_ += static_cast<size_t>(stop - data);
      if (line_bytes_ > limits_.line_bytes) {
        return ReadFailure{ReadFailure::Kind::LineBytes, line(),
                           "a line longer than " + size_text(limits_.line_bytes)};
      }
      data = stop;
      if (found) {
        ++data;
        ++line_;
        line_bytes_ = 0;
      }
    }
    return std::nullopt;
  }

  int line() const { return static_cast<int>(std::min<size_t>(line_, INT32_MAX)); }

 private:
  const InputLimits& limits_;
  size_t line_ = 1;  // the line the next byte belongs to
  size_t line_bytes_ = 0;
};

bool is_regular_file(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A device or FIFO (or socket): a name that stands for something other
// than the bytes of a file.  A folder is none: nothing replaces it.
bool is_special_file(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode) ||
         S_ISSOCK(status.st_mode);
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// A device or FIFO: opened as it is and written; nothing is created,
// renamed or removed.  A reader that went away is a write error, not the
// end of the tool, so SIGPIPE is ignored while writing.
bool write_in_place(const std::string& path, const std::string& text, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  bool ok = write_all(fd, text);
  int reason = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  std::signal(SIGPIPE, previous);
  if (!ok) error = "cannot write " + path + ": " + std::strerror(reason);
  return ok;
}

bool write_through_temporary(const std::string& path, const std::string& text, std::string& error) {
  // The process id keeps two tools writing the same folder apart.
  const std::string temporary = path + ".tmp" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = write_all(fd, text);
  int reason = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    error = "cannot write " + path + ": " + std::strerror(reason);
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string size_text(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20, kKiB = size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<ReadFailure> read_descriptor(int fd, std::string& text, const InputLimits& limits) {
  std::string content;
  LineCounter counter(limits);
  char chunk[kChunkBytes];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadFailure{ReadFailure::Kind::Read, 0, std::strerror(errno)};
    if (got == 0) break;
    const size_t size = static_cast<size_t>(got);
    if (content.size() + size > limits.bytes) {
      // The line of the first byte past the limit.
      const size_t fits = limits.bytes - content.size();
      if (auto failure = counter.add(chunk, fits)) return failure;
      return ReadFailure{ReadFailure::Kind::Bytes, counter.line(),
                         "the input is longer than " + size_text(limits.bytes)};
    }
    if (auto failure = counter.add(chunk, size)) return failure;
    content.append(chunk, size);
  }
  text = std::move(content);
  return std::nullopt;
}

std::optional<ReadFailure> read_input_file(const std::string& path, std::string& text,
                                           const InputLimits& limits) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ReadFailure{ReadFailure::Kind::Open, 0, std::strerror(errno)};
  struct stat status {};
  std::optional<ReadFailure> failure;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    failure = ReadFailure{ReadFailure::Kind::Folder, 0, "is a directory"};
  } else {
    failure = read_descriptor(fd, text, limits);
  }
  ::close(fd);
  return failure;
}

std::string failure_text(const std::string& name, const ReadFailure& failure) {
  if (failure.passed_a_limit()) return name + "(" + std::to_string(failure.line) + "): " + failure.message;
  if (failure.kind == ReadFailure::Kind::Open) return "cannot open " + name + ": " + failure.message;
  return "cannot read " + name + ": " + failure.message;
}

bool read_file(const std::string& path, std::string& text, std::string& error, const InputLimits& limits) {
  std::string content;
  if (std::optional<ReadFailure> failure = read_input_file(path, content, limits)) {
    error = failure_text(path, *failure);
    return false;
  }
  text = std::move(content);
  return true;
}

std::optional<std::string> read_file(const std::string& path) {
  std::string text;
  std::optional<ReadFailure> failure = read_input_file(path, text);
  if (failure && failure->kind == ReadFailure::Kind::Folder) return std::string();
  if (failure) return std::nullopt;
  return text;
}

int fail_removing(const std::string& path) {
  if (!path.empty() && is_regular_file(path)) {
    ::unlink(path.c_str());
  }
  return 1;
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  if (is_special_file(path)) return write_in_place(path, text, error);
  return write_through_temporary(path, text, error);
}

}  // namespace kit::base
