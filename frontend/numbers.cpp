#include "frontend/numbers.h"

#include <cstdlib>

namespace zem {

int32_t parse_long32(const char* text, int base) {
  long long value = std::strtoll(text, nullptr, base);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace zem
