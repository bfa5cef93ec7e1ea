// Reading input files and writing output files so that a failed run never
// leaves a file a later stage could take for good.
#pragma once

#include <string>

namespace kit {

// The whole file as bytes; false with a message in `error`.
bool read_file(const std::string& path, std::string& text, std::string& error);

// Writes `text` to a temporary file beside `path` and renames it over
// `path`; on failure removes the temporary file and returns false.
bool write_file_atomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace kit
