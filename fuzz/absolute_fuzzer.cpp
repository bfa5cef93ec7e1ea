// The absolute-file reader (what hex88 and zemsim's debugger read) on
// arbitrary bytes: it refuses with a message or gives an image that writes
// out and reads back to the same text, its chunks in order and apart.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "kit/object/absolute_file.h"

using namespace kit::object;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<AbsoluteImage> image = read_absolute(text, error);
  if (!image) {
    if (error.empty()) kit::fuzz::fail("a refusal without a message", text);
    return 0;
  }
  uint64_t end = 0;
  for (const PlacedChunk& chunk : image->chunks) {
    if (chunk.address < end) kit::fuzz::fail("chunks overlap or are out of order", text);
    end = uint64_t{chunk.address} + chunk.bytes.size();
    if (end > 0x1000000) kit::fuzz::fail("a chunk beyond 24-bit addresses", text);
  }
  const std::string first = write_absolute(*image);
  const std::optional<AbsoluteImage> again = read_absolute(first, error);
  if (!again) kit::fuzz::fail("a written absolute file does not read back", error + "\n" + first);
  if (write_absolute(*again) != first) kit::fuzz::fail("the absolute file changed on reading", first);
  return 0;
}
