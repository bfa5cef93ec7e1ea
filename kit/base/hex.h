// Hexadecimal numbers as the kit writes and reads them.
#pragma once

#include <cstdint>
#include <string>

namespace kit::base {

// `value` in upper-case digits, zero-padded to at least `digits` of them.
std::string hex(uint64_t value, int digits = 1);

// The value of a hexadecimal digit of either case; -1 for any other
// character.
int hex_digit(char c);

}  // namespace kit::base
