// Reading input files and writing output files so that a failed run never
// leaves a file a later stage could take for good, and no input, however
// long, makes a tool grow without bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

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

}  // namespace kit::base
