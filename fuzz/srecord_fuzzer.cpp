// zemsim's S-record loader on arbitrary bytes: a refusal names a line of the
// file, an image read lies within the 16 MB of memory, and the device loads
// it exactly when every record lies in the card RAM (page 10h), leaving the
// system area as the system sets it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "kit/sim/device.h"
#include "kit/sim/srecord.h"

using namespace kit::sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  SRecordError error;
  const std::optional<SRecordImage> image = read_srecords(text, error);
  if (!image) {
    if (error.line < 0 || error.line > lines) kit::fuzz::fail("a refusal of no line", error.message);
    if (error.message.empty()) kit::fuzz::fail("a refusal without a message", text);
    return 0;
  }
  bool in_card_ram = true;
  for (const SRecordChunk& chunk : image->chunks) {
    const uint64_t end = uint64_t{chunk.address} + chunk.bytes.size();
    if (end > 0x1000000) kit::fuzz::fail("a record beyond the 16 MB of memory", text);
    if (chunk.line < 1 || chunk.line > lines) kit::fuzz::fail("a record of no line", text);
    // A record without data writes nothing, wherever it points.
    if (!chunk.bytes.empty()) in_card_ram = in_card_ram && chunk.address >= 0x100000 && end <= 0x110000;
  }
  static std::unique_ptr<Device> device = std::make_unique<Device>();
  SRecordError load_error;
  const bool loaded = device->load(*image, load_error);
  if (loaded != in_card_ram) kit::fuzz::fail("the load disagrees with the card RAM rule", text);
  if (!loaded && (load_error.line < 1 || load_error.line > lines)) {
    kit::fuzz::fail("a refused record of no line", load_error.message);
  }
  if (loaded && device->memory().peek_word(0x0000FE) != system_area::kSystemReturn) {
    kit::fuzz::fail("the image changed the system area", text);
  }
  return 0;
}
