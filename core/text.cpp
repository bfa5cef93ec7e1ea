/*
 * Builds strings by measuring first and formatting second, and swaps file-name extensions.
 */
#include "core/text.h"

#include <cstdarg>
#include <cstdio>

namespace zem {

std::string strf(const char* format, ...) {
  va_list args;
  // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
  // second pass.
  va_start(args, format);
  va_list measuring;
  va_copy(measuring, args);
  int size = vsnprintf(nullptr, 0, format, measuring);
  va_end(measuring);
  std::string text;
  if (size > 0) {
    // One byte more for the terminator vsnprintf writes, cut off again afterwards.
    text.resize(static_cast<size_t>(size) + 1);
    vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(size));
  }
  va_end(args);
  return text;
}

std::string replace_extension(std::string_view name, std::string_view extension) {
  size_t dot = name.rfind('.');
  std::string result(name.substr(0, dot == std::string_view::npos ? name.size() : dot));
  result += '.';
  result += extension;
  return result;
}

}  // namespace zem
