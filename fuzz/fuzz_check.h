// What the kit's fuzz targets share: a broken property ends the run with
// the property and the text that broke it, so libFuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kit::fuzz {

[[noreturn]] inline void fail(const char* property, std::string_view detail) {
  std::fprintf(stderr, "check failed: %s\n%.*s\n", property, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// True when `text` begins with `(N): `, N a positive line number.
inline bool starts_with_line_number(std::string_view text) {
  if (text.substr(0, 1) != "(" || text.substr(1, 1) == "0") return false;
  size_t at = 1;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  return at > 1 && text.substr(at, 3) == "): ";
}

// `file(N): message`, with N a positive line number, or `tool: message`.
// The file name is read up to the last `(` before the first `): `, so it
// must not itself hold `): `; where names come from the input, use the
// form below that is given the names.
inline bool is_diagnostic(std::string_view line, std::string_view tool) {
  if (line.substr(0, tool.size() + 2) == std::string(tool) + ": ") return true;
  const size_t colon = line.find("): ");
  if (colon == std::string_view::npos) return false;
  const size_t open = line.rfind('(', colon);
  return open != std::string_view::npos && starts_with_line_number(line.substr(open));
}

// The same, with the file one of `files`: a name a line marker gave may
// hold any text, `): ` and `(` among it.
template <typename Names>
bool is_diagnostic(std::string_view line, std::string_view tool, const Names& files) {
  if (line.substr(0, tool.size() + 2) == std::string(tool) + ": ") return true;
  for (const auto& file : files) {
    const std::string_view name(file);
    if (line.substr(0, name.size()) == name && starts_with_line_number(line.substr(name.size()))) return true;
  }
  return false;
}

}  // namespace kit::fuzz
