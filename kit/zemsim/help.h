// zemsim's usage text, printed for --help and after a command-line error.
#pragma once

#include <string_view>

namespace kit::zemsim {

extern const std::string_view kHelp;

}  // namespace kit::zemsim
