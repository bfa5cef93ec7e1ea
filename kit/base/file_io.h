// Reading input files and writing output files so that a failed run never
// leaves a file a later stage could take for good.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace kit::base {

// The whole file as bytes; false with a message in `error` (a folder is
// refused).
bool read_file(const std::string& path, std::string& text, std::string& error);

// The whole file as bytes, nothing when it cannot be opened.  No further
// checks: a folder opens and reads as empty.
std::optional<std::string> read_file(const std::string& path);

// Everything left in `in`.
std::string read_stream(std::istream& in);

// Ends a failed run: removes `path`, when one is named, so that an output
// left from an earlier run cannot pass for this one's; returns the status 1.
int fail_removing(const std::string& path);

// Writes `text` to a temporary file beside `path` and renames it over
// `path`; on failure removes the temporary file and returns false.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace kit::base
