/*
 * Reads inputs under size limits, whole or line by line, and writes outputs so that an ordinary
 * file appears under its final name only when complete. Limits are checked in read_pieces as the
 * bytes arrive. Ordinary outputs go to a temporary file beside the target, which is then renamed
 * over it; devices, FIFOs and sockets are written in place. InputLines needs open() before next().
 * OutputStream leaves the target alone until commit(), which also reports the errors kept from
 * earlier writes.
 */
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
#include <vector>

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
      // line_bytes_ carries over between calls, so a line split across pieces is measured whole,
      // without its newline.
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
  // Held by reference: the limits have to outlive the counter.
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

// One write may take fewer bytes than asked or be interrupted by a signal, hence the loop. When a
// write fails, errno is left for the caller.
bool write_all(int fd, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t written = ::write(fd, data + done, size - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

// A device or FIFO: opened as it is and written; nothing is created,
// renamed or removed.  A reader that went away is a write error, not the
// end of the tool, so SIGPIPE is ignored while writing.
template <typename Write>
bool write_in_place(const std::string& path, std::string& error, Write write) {
  // Opening a FIFO for writing waits until a reader has it open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  void (*previous)(int) = std::signal(SIGPIPE, SIG_IGN);
  bool ok = write(fd);
  // errno is saved before close and signal can change it, and a close error counts only when the
  // writing went well.
  int reason = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = errno;
  }
  std::signal(SIGPIPE, previous);
  if (!ok) error = "cannot write " + path + ": " + std::strerror(reason);
  return ok;
}

// The whole of the file `from`, from its start, written to `to`.
bool copy_file_contents(int from, int to) {
  // Whatever filled `from` left its position at the end; without the seek nothing would be read.
  if (::lseek(from, 0, SEEK_SET) != 0) return false;
  std::vector<char> chunk(kChunkBytes);
  for (;;) {
    const ssize_t got = ::read(from, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!write_all(to, chunk.data(), static_cast<size_t>(got))) return false;
  }
}

// The name lies beside the target, so the rename stays within one folder. In one process the same
// path gives the same name, and O_EXCL makes a second open fail while the first file exists.
std::string temporary_name(const std::string& path) {
  // The process id keeps two tools writing the same folder apart.
  return path + ".tmp" + std::to_string(::getpid());
}

bool write_through_temporary(const std::string& path, const std::string& text, std::string& error) {
  const std::string temporary = temporary_name(path);
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = "cannot create " + temporary + ": " + std::strerror(errno);
    return false;
  }
  bool ok = write_all(fd, text.data(), text.size());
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

// Reads `fd` to its end in pieces of kChunkBytes, each piece given to `use`
// once the limits have been checked on it: past a limit the reading stops
// at once.
template <typename Use>
std::optional<ReadFailure> read_pieces(int fd, const InputLimits& limits, Use use) {
  LineCounter counter(limits);
  std::vector<char> chunk(kChunkBytes);
  size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadFailure{ReadFailure::Kind::Read, 0, std::strerror(errno)};
    if (got == 0) break;
    const size_t size = static_cast<size_t>(got);
    // total never exceeds limits.bytes, so the subtraction below cannot wrap. With a limit of 100
    // KiB and two pieces of 64 KiB, the second has room for 36 KiB. That part still goes through
    // the counter, so that the failure names the right line, but `use` does not get the piece.
    if (total + size > limits.bytes) {
      // The line of the first byte past the limit.
      const size_t fits = limits.bytes - total;
      if (auto failure = counter.add(chunk.data(), fits)) return failure;
      return ReadFailure{ReadFailure::Kind::Bytes, counter.line(),
                         "the input is longer than " + size_text(limits.bytes)};
    }
    if (auto failure = counter.add(chunk.data(), size)) return failure;
    use(chunk.data(), size);
    total += size;
  }
  return std::nullopt;
}

// Counts the bytes and lines of a text as it arrives and finds its first
// NUL byte.
class SummaryCounter {
 public:
  void add(const char* data, size_t size) {
    if (summary_.first_nul_line == 0) {
      if (const void* nul = std::memchr(data, '\0', size)) {
        const size_t before = static_cast<size_t>(static_cast<const char*>(nul) - data);
        // newlines_ still covers only the earlier pieces here, so those of this piece before the
        // NUL are added. Lines count from 1, which leaves 0 to mean that none was found.
        summary_.first_nul_line = line_number(newlines_ + count_newlines(data, before) + 1);
      }
    }
    newlines_ += count_newlines(data, size);
    if (size > 0) last_ = data[size - 1];
    summary_.bytes += size;
  }
  InputSummary finish() {
    // A last line without a newline counts too: `a\nb` has 2 lines, `a\n` has 1 and an empty input
    // 0.
    summary_.lines = newlines_ + (summary_.bytes > 0 && last_ != '\n' ? 1 : 0);
    return summary_;
  }

 private:
  static size_t count_newlines(const char* data, size_t size) {
    return static_cast<size_t>(std::count(data, data + size, '\n'));
  }
  static int line_number(size_t line) { return static_cast<int>(std::min<size_t>(line, INT32_MAX)); }

  InputSummary summary_;
  size_t newlines_ = 0;
  char last_ = '\n';
};

}  // namespace

// Takes the largest unit that divides evenly, so nothing is rounded: 2048 is 2 KiB, 1536 stays
// 1536 bytes.
std::string size_text(size_t bytes) {
  constexpr size_t kMiB = size_t{1} << 20, kKiB = size_t{1} << 10;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + " bytes";
}

std::optional<ReadFailure> read_descriptor(int fd, std::string& text, const InputLimits& limits) {
  std::string content;
  if (auto failure =
          read_pieces(fd, limits, [&](const char* data, size_t size) { content.append(data, size); })) {
    return failure;
  }
  // Assigned only on success: after a failure the caller's text is as it was.
  text = std::move(content);
  return std::nullopt;
}

std::optional<ReadFailure> read_input_file(const std::string& path, std::string& text,
                                           const InputLimits& limits) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ReadFailure{ReadFailure::Kind::Open, 0, std::strerror(errno)};
  struct stat status {};
  std::optional<ReadFailure> failure;
  // Opening a folder for reading succeeds, so it has to be recognised here. fstat asks about the
  // open descriptor, so the answer is for the very file that is read.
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
  // A folder reads as an empty file here, unlike in the overload above, which reports it.
  if (failure && failure->kind == ReadFailure::Kind::Folder) return std::string();
  if (failure) return std::nullopt;
  return text;
}

// Returns 1 in every case, for the caller to pass on as its failure result. Devices, folders and
// an empty path are left alone.
int fail_removing(const std::string& path) {
  if (!path.empty() && is_regular_file(path)) {
    ::unlink(path.c_str());
  }
  return 1;
}

bool write_file_atomically(const std::string& path, const std::string& text, std::string& error) {
  if (is_special_file(path)) {
    return write_in_place(path, error, [&](int fd) { return write_all(fd, text.data(), text.size()); });
  }
  return write_through_temporary(path, text, error);
}

InputLines::~InputLines() {
  if (fd_ >= 0) ::close(fd_);
}

// A regular file is read twice: here to check the limits and fill the summary, then by next() in
// pieces, so its whole text need not be in memory at once. Other inputs may not be rewindable and
// are kept whole in buffer_. Call it once per object: an earlier fd_ or at_ is not reset.
std::optional<ReadFailure> InputLines::open(const std::string& path, const InputLimits& limits) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return ReadFailure{ReadFailure::Kind::Open, 0, std::strerror(errno)};
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  if (known && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return ReadFailure{ReadFailure::Kind::Folder, 0, "is a directory"};
  }
  SummaryCounter counter;
  std::optional<ReadFailure> failure;
  if (known && S_ISREG(status.st_mode)) {
    failure = read_pieces(fd, limits, [&](const char* data, size_t size) { counter.add(data, size); });
    if (!failure && ::lseek(fd, 0, SEEK_SET) != 0) {
      failure = ReadFailure{ReadFailure::Kind::Read, 0, std::strerror(errno)};
    }
  } else {
    failure = read_descriptor(fd, buffer_, limits);
    if (!failure) counter.add(buffer_.data(), buffer_.size());
  }
  summary_ = counter.finish();
  // With the text already in buffer_, or nothing to read, the descriptor has no more use. fd_
  // stays as it was and next() works from the buffer alone.
  if (failure || !buffer_.empty() || summary_.bytes == 0) {
    ::close(fd);
    return failure;
  }
  fd_ = fd;
  // Only as many bytes as were scanned are read again, so text added to the file later is left
  // out.
  unread_ = summary_.bytes;
  return std::nullopt;
}

// The view points into buffer_ and holds only until the next call, which may move or drop those
// bytes.
bool InputLines::next(std::string_view& line) {
  for (;;) {
    const size_t end = buffer_.find('\n', at_);
    if (end != std::string::npos) {
      line = std::string_view(buffer_).substr(at_, end - at_);
      at_ = end + 1;
      return true;
    }
    if (!read_more()) break;
  }
  // What is left has no newline and is the last line. An input ending in a newline leaves nothing,
  // so no empty line follows it.
  if (at_ >= buffer_.size()) return false;
  line = std::string_view(buffer_).substr(at_);
  at_ = buffer_.size();
  return true;
}

// Appends the next piece of the file to what is left of the buffer; false
// at the end of the bytes scanned.
bool InputLines::read_more() {
  if (fd_ < 0 || unread_ == 0) return false;
  // Drops the lines handed out and moves the unfinished one to the front, where next() searches it
  // again with the new bytes behind it.
  buffer_.erase(0, at_);
  at_ = 0;
  const size_t kept = buffer_.size();
  buffer_.resize(kept + std::min(unread_, kChunkBytes));
  ssize_t got = 0;
  do {
    got = ::read(fd_, buffer_.data() + kept, buffer_.size() - kept);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    // The file shrank or failed after it was scanned: it ends here.
    buffer_.resize(kept);
    unread_ = 0;
    return false;
  }
  buffer_.resize(kept + static_cast<size_t>(got));
  unread_ -= static_cast<size_t>(got);
  return true;
}

OutputStream::OutputStream(std::string path) : path_(std::move(path)) {
  if (is_special_file(path_)) {
    // The device is not touched before commit: the text gathers in a temporary file without a
    // lasting name. Its descriptor is duplicated to outlive fclose, and the file goes away once
    // the duplicate is closed. temporary_ stays empty, which tells the destructor and commit which
    // kind of output this is.
    std::FILE* file = std::tmpfile();
    if (!file) {
      create_error_ = errno;
      return;
    }
    fd_ = ::dup(::fileno(file));
    std::fclose(file);
    if (fd_ < 0) create_error_ = errno;
    return;
  }
  temporary_ = temporary_name(path_);
  fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd_ < 0) create_error_ = errno;
}

OutputStream::~OutputStream() {
  // After commit fd_ is -1 and nothing is left to do; otherwise the output was given up and its
  // temporary file is removed. A failed open leaves fd_ negative too, so a file that already had
  // the temporary name stays.
  if (fd_ < 0) return;
  ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputStream::write(std::string_view text) {
  size_ += text.size();
  // A piece of a whole chunk or more, with nothing waiting before it, goes
  // out as it is: a writer that gathers its own pieces is not copied twice.
  if (buffer_.empty() && text.size() >= kChunkBytes) {
    write_through(text);
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kChunkBytes) flush();
}

void OutputStream::write_through(std::string_view text) {
  // The first error is kept and later writes are skipped; commit reports it.
  if (fd_ >= 0 && write_error_ == 0 && !write_all(fd_, text.data(), text.size())) write_error_ = errno;
}

void OutputStream::flush() {
  write_through(buffer_);
  buffer_.clear();
}

bool OutputStream::commit(std::string& error) {
  if (create_error_ != 0) {
    const std::string name = temporary_.empty() ? "a temporary file" : temporary_;
    error = "cannot create " + name + ": " + std::strerror(create_error_);
    return false;
  }
  flush();
  const int fd = fd_;
  // From here on commit itself closes the descriptor and deals with the temporary file, so the
  // destructor must find nothing to do.
  fd_ = -1;
  if (temporary_.empty()) {
    const bool ok =
        write_error_ == 0 && write_in_place(path_, error, [&](int to) { return copy_file_contents(fd, to); });
    if (write_error_ != 0) error = "cannot write " + path_ + ": " + std::strerror(write_error_);
    ::close(fd);
    return ok;
  }
  int reason = write_error_;
  // close can report a write that failed late, so the rename has to wait for its result.
  if (::close(fd) != 0 && reason == 0) reason = errno;
  if (reason != 0) {
    ::unlink(temporary_.c_str());
    error = "cannot write " + path_ + ": " + std::strerror(reason);
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    error = "cannot rename " + temporary_ + " to " + path_ + ": " + std::strerror(errno);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
}

}  // namespace kit::base
