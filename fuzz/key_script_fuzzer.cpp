// zemsim's key-script parser on arbitrary bytes: an error has a message, and
// a script without escapes, braces or carriage returns types each of its
// bytes as one key (a line end as Enter).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "kit/sim/keys.h"

using namespace kit::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<std::vector<KeyStroke>> strokes = parse_key_script(script, error);
  if (!strokes) {
    if (error.empty()) kit::fuzz::fail("a refusal without a message", script);
    return 0;
  }
  if (script.find_first_of("\\{\r") != std::string_view::npos) return 0;
  if (strokes->size() != script.size()) kit::fuzz::fail("not one key a byte", script);
  for (size_t i = 0; i < script.size(); ++i) {
    const uint8_t expected = script[i] == '\n' ? key::kEnter : static_cast<uint8_t>(script[i]);
    if ((*strokes)[i].code != expected || (*strokes)[i].idle_polls != 0) {
      kit::fuzz::fail("a key changed", script);
    }
  }
  return 0;
}
