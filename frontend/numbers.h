// Text-to-number conversion as the device's tools do it: leading blanks, an
// optional sign, for base 16 an optional 0x, digits up to the first other
// character.  Values beyond the 32-bit range saturate.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zem {

int32_t parse_long32(const char* text, int base);

// The same reading kept to its low 16 bits, whatever the number of digits:
// the value of a numeric constant (base 10 or 16), taken modulo 65536.
uint16_t parse_modulo_65536(const char* text, int base);
// The same for a text that ends where the view does or at a NUL byte,
// whichever comes first.
uint16_t parse_modulo_65536(std::string_view text, int base);

// The operand text read as a signed decimal number, kept to its low 16
// bits: blanks, an optional sign, digits up to the first other character.
// Text that does not begin with a number reads as 0.
uint16_t selector_value(const char* text);

}  // namespace zem
