/*
 * Formats S-records, cutting each chunk into lines of at most 32 data bytes. SrecordWriter gathers
 * bytes in a small buffer and appends a finished line to the caller's string when the buffer fills
 * or the chunk ends. Calls must run begin_chunk, add, end_chunk for each chunk, then finish once;
 * write_srecords does this for a whole image.
 */
#include "kit/hex88/srecords.h"

#include <algorithm>
#include <vector>

namespace kit::hex88 {

using object::AbsoluteImage;
using object::PlacedChunk;

namespace {

// Must not exceed the size of the writer's `data_` array.
constexpr size_t kDataPerRecord = 32;
constexpr size_t kHeaderLength = 32;

// One record: its type digit, address field and data, with the count
// (address, data and checksum bytes) and the checksum, the ones' complement
// of the low byte of the sum of all bytes after the type.
void write_record(std::string& out, char type, uint32_t address, int address_bytes, const uint8_t* data,
                  size_t length) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  unsigned sum = 0;
  const auto put = [&](uint8_t byte) {
    sum += byte;
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  };
  out += 'S';
  out += type;
  put(uint8_t(address_bytes + length + 1));
  // High byte first: 012345 in three bytes goes out as 01 23 45.
  for (int i = address_bytes - 1; i >= 0; --i) put(uint8_t(address >> (8 * i)));
  for (size_t i = 0; i < length; ++i) put(data[i]);
  // For an S8 record with entry 000100 the sum is 04+00+01+00 = 05, so the line is `S804000100FA`.
  put(uint8_t(~sum));
  out += '\n';
}

}  // namespace

SrecordWriter::SrecordWriter(std::string& out, const std::string& header) : out_(out) {
  const std::string text = header.substr(0, kHeaderLength);
  write_record(out_, '0', 0, 2, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Drops any bytes still waiting, so the previous chunk needs its end_chunk() first.
void SrecordWriter::begin_chunk(uint32_t address) {
  address_ = address;
  length_ = 0;
}

void SrecordWriter::add(uint8_t byte) {
  data_[length_++] = byte;
  if (length_ == kDataPerRecord) write_data();
}

void SrecordWriter::end_chunk() {
  if (length_ > 0) write_data();
}

void SrecordWriter::finish(uint32_t entry) { write_record(out_, '8', entry, 3, nullptr, 0); }

void SrecordWriter::write_data() {
  write_record(out_, '2', address_, 3, data_, length_);
  // Moves on so that the chunk's next record continues where this one stopped.
  address_ += uint32_t(length_);
  length_ = 0;
}

std::string write_srecords(const AbsoluteImage& image, const std::string& header) {
  std::string out;
  SrecordWriter writer(out, header);
  std::vector<const PlacedChunk*> chunks;
  for (const PlacedChunk& chunk : image.chunks) chunks.push_back(&chunk);
  // The writer does not sort, so the order is made here, on pointers to spare copying the chunks.
  std::stable_sort(chunks.begin(), chunks.end(),
                   [](const PlacedChunk* a, const PlacedChunk* b) { return a->address < b->address; });
  for (const PlacedChunk* chunk : chunks) {
    writer.begin_chunk(chunk->address);
    for (uint8_t byte : chunk->bytes) writer.add(byte);
    writer.end_chunk();
  }
  writer.finish(image.entry.value_or(0));
  return out;
}

}  // namespace kit::hex88
