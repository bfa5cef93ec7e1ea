/*
 * ASCII case folding into a new string, and trimming that returns a view into the caller's
 * characters, which must outlive it.
 */
#include "kit/base/text.h"

namespace kit::base {

std::string to_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string to_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  // When `text` is empty or all blanks, the result is an empty view at its end.
  if (first == std::string_view::npos) return text.substr(text.size());
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace kit::base
