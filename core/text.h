// Small text helpers: printf-style formatting into a std::string (for the
// fixed line formats of the generated code, the command file and the
// summary) and file-name extensions.
#pragma once

#include <string>
#include <string_view>

namespace zem {

std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The name with everything after its last dot replaced by the extension
// (given without the dot).  A name without a dot gets the dot and extension.
std::string replace_extension(std::string_view name, std::string_view extension);

}  // namespace zem
