// spp88's manual page, printed for --help.
#pragma once

#include <string_view>

namespace kit::spp88 {

extern const std::string_view kHelp;

}  // namespace kit::spp88
