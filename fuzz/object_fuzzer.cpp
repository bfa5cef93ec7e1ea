// The object and library reader (what link88 and lib88 read) on arbitrary
// bytes: it refuses with a message or gives objects that write out and read
// back to the same text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "fuzz/fuzz_check.h"
#include "kit/object/object_file.h"

using namespace kit::object;

namespace {

std::string written(const ObjectInput& input) {
  if (const ObjectFile* object = std::get_if<ObjectFile>(&input)) return write_object(*object);
  return write_library(std::get<Library>(input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<ObjectInput> input = parse_object_input("fuzz.o", text, error);
  if (!input) {
    if (error.empty()) kit::fuzz::fail("a refusal without a message", text);
    return 0;
  }
  const std::string first = written(*input);
  const std::optional<ObjectInput> again = parse_object_input("fuzz.o", first, error);
  if (!again) kit::fuzz::fail("a written object does not read back", error + "\n" + first);
  if (written(*again) != first) kit::fuzz::fail("the object changed on reading", first);
  return 0;
}
