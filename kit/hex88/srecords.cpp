#include "kit/hex88/srecords.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kit::hex88 {

using object::AbsoluteImage;
using object::PlacedChunk;

namespace {

constexpr size_t kDataPerRecord = 32;
constexpr size_t kHeaderLength = 32;

// One record: its type digit, address field and data, with the count
// (address, data and checksum bytes) and the checksum, the ones' complement
// of the low byte of the sum of all bytes after the type.
std::string record(char type, uint32_t address, int address_bytes, const uint8_t* data, size_t length) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::vector<uint8_t> bytes;
  bytes.push_back(uint8_t(address_bytes + length + 1));
  for (int i = address_bytes - 1; i >= 0; --i) bytes.push_back(uint8_t(address >> (8 * i)));
  bytes.insert(bytes.end(), data, data + length);
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  bytes.push_back(uint8_t(~sum));
  std::string line = {'S', type};
  for (uint8_t b : bytes) {
    line += kDigits[b >> 4];
    line += kDigits[b & 15];
  }
  return line + "\n";
}

}  // namespace

std::string write_srecords(const AbsoluteImage& image, const std::string& header) {
  std::string text = header.substr(0, kHeaderLength);
  std::string out = record('0', 0, 2, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::vector<const PlacedChunk*> chunks;
  for (const PlacedChunk& chunk : image.chunks) chunks.push_back(&chunk);
  std::stable_sort(chunks.begin(), chunks.end(),
                   [](const PlacedChunk* a, const PlacedChunk* b) { return a->address < b->address; });
  // Each chunk is cut on its own, so no record spans reserved storage.
  for (const PlacedChunk* chunk : chunks) {
    for (size_t at = 0; at < chunk->bytes.size(); at += kDataPerRecord) {
      size_t length = std::min(kDataPerRecord, chunk->bytes.size() - at);
      out += record('2', chunk->address + uint32_t(at), 3, chunk->bytes.data() + at, length);
    }
  }
  out += record('8', image.entry.value_or(0), 3, nullptr, 0);
  return out;
}

}  // namespace kit::hex88
