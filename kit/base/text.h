// Text helpers every kit layer shares.  Case folding touches the ASCII
// letters only, so bytes of the device's own character set pass unchanged.
#pragma once

#include <string>
#include <string_view>

namespace kit::base {

std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// The white-space characters of the C locale.
inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// `text` without the leading and trailing characters found in `blanks`.
std::string_view trim(std::string_view text, std::string_view blanks = kWhiteSpace);

}  // namespace kit::base
