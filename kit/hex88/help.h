// hex88's manual page, printed for --help.
#pragma once

#include <string_view>

namespace kit::hex88 {

extern const std::string_view kHelp;

}  // namespace kit::hex88
