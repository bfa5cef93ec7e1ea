#include "frontend/names.h"

#include <algorithm>
#include <cstring>

#include "frontend/numbers.h"

namespace zem {

std::string label_name(std::string_view text) {
  std::string result = "_";
  result += text;
  return result;
}

std::string expand_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == '$') {
      size_t end = std::min(text.size(), i + 3);
      std::string digits(text.substr(i + 1, end - (i + 1)));
      out += static_cast<char>(parse_long32(digits.c_str(), 16) & 0xff);
      i = end;
    }
  }
  // A byte of value 0 ends the text.
  out.resize(strlen(out.c_str()));
  return out;
}

}  // namespace zem
