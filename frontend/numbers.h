// Text-to-number conversion as the device's tools do it: leading blanks, an
// optional sign, for base 16 an optional 0x, digits up to the first other
// character.  Values beyond the 32-bit range saturate.
#pragma once

#include <cstdint>

namespace zem {

int32_t parse_long32(const char* text, int base);

}  // namespace zem
