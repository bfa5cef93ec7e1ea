// zemrun's --help page.
#pragma once

#include <string_view>

namespace kit::zemrun {

extern const std::string_view kHelp;

}  // namespace kit::zemrun
