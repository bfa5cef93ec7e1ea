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

namespace {

// The digit's value in base 10 or 16, or -1.
int digit_value(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

uint16_t parse_modulo_65536(const char* text, int base) {
  return parse_modulo_65536(std::string_view(text, std::strlen(text)), base);
}

uint16_t parse_modulo_65536(std::string_view text, int base) {
  const char* p = text.data();
  const char* end = p + text.size();
  // Most constants are plain decimal digits up to the view's end.
  if (base == 10) {
    uint16_t value = 0;
    const char* q = p;
    for (; q < end && is_digit(static_cast<unsigned char>(*q)); ++q) {
      value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(*q - '0'));
    }
    if (q == end && q != p) return value;
  }
  while (p < end && is_blank(static_cast<unsigned char>(*p))) ++p;
  const auto at = [&](const char* q) { return q < end ? *q : '\0'; };
  bool negative = at(p) == '-';
  if (at(p) == '+' || at(p) == '-') ++p;
  if (base == 16 && at(p) == '0' && (at(p + 1) == 'x' || at(p + 1) == 'X') &&
      digit_value(at(p + 2), 16) >= 0) {
    p += 2;
  }
  // Unsigned arithmetic wraps, so every digit counts and only the low 16 bits stay.
  uint16_t value = 0;
  for (; p < end; ++p) {
    const int digit = digit_value(*p, base);
    if (digit < 0) break;
    value = static_cast<uint16_t>(value * static_cast<unsigned>(base) + static_cast<unsigned>(digit));
  }
  return negative ? static_cast<uint16_t>(0u - value) : value;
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
