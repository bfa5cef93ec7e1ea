#include "frontend/names.h"

#include <algorithm>

#include "frontend/numbers.h"

namespace zem {

std::string label_name(std::string_view text) {
  std::string result = "_";
  result += text;
  return result;
}

namespace {

// Hands each byte of the expanded text to `take`, up to the first byte of
// value 0, which ends the text.
template <typename Take>
void for_each_expanded_byte(std::string_view text, Take take) {
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    if (text[i] != '\\') {
      take(text[i++]);
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == '$') {
      size_t end = std::min(text.size(), i + 3);
      char digits[3] = {};
      text.copy(digits, end - (i + 1), i + 1);
      const char byte = static_cast<char>(parse_long32(digits, 16) & 0xff);
      if (byte == '\0') return;
      take(byte);
      i = end;
    }
  }
}

}  // namespace

std::string expand_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for_each_expanded_byte(text, [&](char c) { out += c; });
  return out;
}

size_t expanded_length(std::string_view text) {
  size_t length = 0;
  for_each_expanded_byte(text, [&](char) { ++length; });
  return length;
}

}  // namespace zem
