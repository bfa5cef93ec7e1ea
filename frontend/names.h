// Source names as assembler names, and the escapes of string literals.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zem {

// A source label's assembler name: the label with a leading underscore, so
// that one beginning with a digit (100, 1A) is a name to the assembler, in a
// jump and as an address alike.
std::string label_name(std::string_view text);

// Removes every backslash; a backslash, dollar sign and two hex digits
// become one byte.  The text ends at a resulting NUL byte.
std::string expand_escapes(std::string_view text);
// The size of expand_escapes(text), found without making it.
size_t expanded_length(std::string_view text);

}  // namespace zem
