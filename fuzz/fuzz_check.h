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

// `file(N): message`, with N a positive line number, or `tool: message`.
inline bool is_diagnostic(std::string_view line, std::string_view tool) {
  if (line.substr(0, tool.size() + 2) == std::string(tool) + ": ") return true;
  const size_t colon = line.find("): ");
  if (colon == std::string_view::npos) return false;
  const size_t open = line.rfind('(', colon);
  if (open == std::string_view::npos || open + 1 == colon) return false;
  for (size_t i = open + 1; i < colon; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return line[open + 1] != '0';
}

}  // namespace kit::fuzz
