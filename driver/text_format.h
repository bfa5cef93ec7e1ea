// printf-style formatting into a std::string, for the fixed line formats of
// the generated code, the command file and the summary.
#pragma once

#include <string>

namespace zem {

std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zem
