#include "frontend/numbers.h"

#include <cstdlib>

#include "frontend/scanner.h"

namespace zem {

int32_t parse_long32(const char* text, int base) {
  long long value = std::strtoll(text, nullptr, base);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

uint16_t selector_value(const char* text) {
  Cursor p = skip_blanks(text);
  bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  // Unsigned arithmetic wraps, so any length of digits keeps its low 16 bits.
  uint16_t value = 0;
  for (; is_digit(static_cast<unsigned char>(*p)); ++p) {
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*p - '0'));
  }
  return negative ? static_cast<uint16_t>(0u - value) : value;
}

}  // namespace zem
