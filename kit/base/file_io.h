// Reading input files and writing output files so that a failed run never
// leaves a file a later stage could take for good, and no input, however
// long, makes a tool grow without bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kit::base {

// How much of an input a reader takes before it refuses the rest.  Every
// kit input is text, so the limits are in bytes and lines; they are far
// above anything a real program needs.
struct InputLimits {
  static constexpr size_t kFileBytes = size_t{64} << 20;
  static constexpr size_t kLineBytes = size_t{4} << 20;
  static constexpr size_t kLines = size_t{1} << 20;

  size_t bytes = kFileBytes;
  size_t line_bytes = kLineBytes;  // a line without its '\n'
  size_t lines = kLines;
};

// Why an input was not read.
struct ReadFailure {
  enum class Kind { Open, Folder, Read, Bytes, LineBytes, Lines };
  Kind kind = Kind::Open;
  int line = 0;         // the line being read when a limit was passed; 0 otherwise
  std::string message;  // without the input's name: "a line longer than 64 KiB"

  bool passed_a_limit() const { return line > 0; }
};

// "64 MiB", "64 KiB" or "100 bytes", as the messages give a limit.
std::string size_text(size_t bytes);

// Everything `fd` gives up to its end, read in bounded pieces: past a limit
// the reading stops at once.  Works on pipes, FIFOs and devices alike.
std::optional<ReadFailure> read_descriptor(int fd, std::string& text, const InputLimits& limits = {});

// The file's bytes (`path` opened as it is: a FIFO or a device is read to
// its end, a folder refused).
std::optional<ReadFailure> read_input_file(const std::string& path, std::string& text,
                                           const InputLimits& limits = {});

// What reading an input to its end found, without keeping its bytes.
struct InputSummary {
  size_t bytes = 0;
  size_t lines = 0;        // its '\n's, one more for a last line without one
  int first_nul_line = 0;  // the line of the first NUL byte; 0 when there is none
};

// An input's lines one at a time, with memory bounded by the longest line.
// A regular file is read twice: once to the end within the limits, so that
// a limit passed or a NUL byte is known before any line is used (as when
// the whole file is read at once), then line by line.  Anything else (a
// FIFO, a device) cannot be read twice and is kept in memory, within the
// same limits.
class InputLines {
 public:
  InputLines() = default;
  InputLines(const InputLines&) = delete;
  InputLines& operator=(const InputLines&) = delete;
  ~InputLines();

  // The failure read_input_file would give for the input, if any.
  std::optional<ReadFailure> open(const std::string& path, const InputLimits& limits = {});
  const InputSummary& summary() const { return summary_; }

  // The next line without its '\n' (a '\r' stays), valid until the next
  // call; false after the last line.  A last line without '\n' counts when
  // it is not empty.
  bool next(std::string_view& line);

 private:
  bool read_more();

  int fd_ = -1;
  size_t unread_ = 0;   // the bytes of the file still to read, of those scanned
  std::string buffer_;  // the lines not yet given, from `at_`
  size_t at_ = 0;
  InputSummary summary_;
};

// The failure as one message naming the input: "cannot open NAME: reason",
// or "NAME(LINE): message" for a limit passed.
std::string failure_text(const std::string& name, const ReadFailure& failure);

// The whole file as bytes; false with failure_text() in `error`.
bool read_file(const std::string& path, std::string& text, std::string& error,
               const InputLimits& limits = {});

// The whole file as bytes, nothing when it cannot be opened or passes a
// limit.  No further checks: a folder opens and reads as empty.
std::optional<std::string> read_file(const std::string& path);

// Ends a failed run: removes `path`, when one is named and it is a regular
// file, so that an output left from an earlier run cannot pass for this
// one's (a device, FIFO or folder of that name stays); returns the status 1.
int fail_removing(const std::string& path);

// A regular file (or a name not yet taken) gets the whole text or nothing:
// `text` goes to a temporary file beside `path`, which is renamed over
// `path` once complete, and removed on a failure (a folder in the way
// stays).  A device or FIFO under the name is written in place, so
// `/dev/null` stays a device and `/dev/full` fails with "cannot write".
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

// An output written as it is made, which appears as write_file_atomically
// makes it appear: complete or not at all.  A regular file (or a name not
// yet taken) is written through a temporary file beside it, renamed over it
// by commit(); a device or FIFO gets the text from an unnamed temporary
// file at commit(), so that a failed run writes nothing to it.  Errors wait
// for commit(), which reports them with write_file_atomically's messages.
class OutputStream {
 public:
  explicit OutputStream(std::string path);
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  ~OutputStream();  // removes a temporary file not committed

  void write(std::string_view text);
  size_t size() const { return size_; }  // the bytes written so far

  // Puts the output in place; false with the reason in `error`.
  bool commit(std::string& error);

 private:
  void flush();
  void write_through(std::string_view text);  // to the file, unless an error came first

  std::string path_;
  std::string temporary_;  // empty for a device or FIFO
  int fd_ = -1;
  int create_error_ = 0;  // errno of a temporary that could not be made
  int write_error_ = 0;   // errno of the first failed write
  std::string buffer_;
  size_t size_ = 0;
};

}  // namespace kit::base
