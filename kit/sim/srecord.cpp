/*
 * Turns S-record text into an image in one pass: read_srecords() cuts the text into lines,
 * parse_record() decodes and checks each, and the record type decides whether it gives the header,
 * a chunk or the start address. The first bad record ends the reading with its line number. Memory
 * is not touched until load_into() is called on a finished image.
 */
#include "kit/sim/srecord.h"

#include "kit/base/hex.h"
#include "kit/base/text.h"

namespace kit::sim {

namespace {

using base::hex_digit;

// How many address bytes each record type carries; 0 for types not used.
int address_length(char type) {
  switch (type) {
    case '0':
    case '1':
    case '5':
    case '9': return 2;
    case '2':
    case '8': return 3;
    case '3':
    case '7': return 4;
    default: return 0;
  }
}

struct Record {
  char type = 0;
  uint32_t address = 0;
  std::vector<uint8_t> data;
};

// One line "Stcc aaaa... dd... ss" into a record; returns an error text or "".
std::string parse_record(std::string_view line, Record& record) {
  if (line.size() < 2 || line[0] != 'S') return "not an S-record line";
  record.type = line[1];
  const int address_bytes = address_length(record.type);
  if (address_bytes == 0) return std::string("unknown record type S") + line[1];
  std::vector<uint8_t> bytes;
  for (size_t i = 2; i < line.size(); i += 2) {
    if (i + 1 >= line.size()) return "odd number of hexadecimal digits";
    const int high = hex_digit(line[i]);
    const int low = hex_digit(line[i + 1]);
    if (high < 0 || low < 0) return "a character that is no hexadecimal digit";
    bytes.push_back(static_cast<uint8_t>(high << 4 | low));
  }
  // The count byte covers everything after itself: address, data and checksum.
  if (bytes.empty() || bytes[0] + 1u != bytes.size()) {
    return "the byte count does not match the record's length";
  }
  // The extra 1 is the checksum. Without this test the address loop and the data range below could
  // run past the bytes.
  if (bytes[0] < address_bytes + 1) return "the record is too short for its address";
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < bytes.size(); ++i) sum += bytes[i];
  // The checksum is the inverted low byte of the sum of count, address and data: S9030000FC sums
  // to 03h, and ~03h is FCh.
  if (static_cast<uint8_t>(~sum) != bytes.back()) return "bad checksum";
  record.address = 0;
  // The highest byte comes first: 01 02 03 gives 010203h.
  for (int i = 0; i < address_bytes; ++i) record.address = record.address << 8 | bytes[1 + i];
  record.data.assign(bytes.begin() + 1 + address_bytes, bytes.end() - 1);
  return "";
}

bool is_data(char type) { return type == '1' || type == '2' || type == '3'; }
bool is_end(char type) { return type == '7' || type == '8' || type == '9'; }

}  // namespace

void SRecordImage::load_into(Memory& memory) const {
  for (const SRecordChunk& chunk : chunks) memory.load(chunk.address, chunk.bytes);
}

std::optional<SRecordImage> read_srecords(std::string_view text, SRecordError& error) {
  SRecordImage image;
  bool ended = false;
  int line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = base::trim(text.substr(0, end));
    // On a last line without '\n', `end` is npos: the line was the whole rest, and the empty text
    // ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Blank lines are counted too, so the number matches the file.
    ++line_number;
    if (line.empty()) continue;
    if (ended) {
      error = {line_number, "a record after the end record"};
      return std::nullopt;
    }
    Record record;
    if (std::string message = parse_record(line, record); !message.empty()) {
      error = {line_number, message};
      return std::nullopt;
    }
    if (record.type == '0') image.header.assign(record.data.begin(), record.data.end());
    if (is_data(record.type)) {
      // Added in 64 bits, because an S3 address such as FFFFFFF0h plus 20h bytes would wrap to 10h
      // in 32 bits and pass.
      if (uint64_t{record.address} + record.data.size() > Memory::kSize) {
        error = {line_number, "the record writes at " + base::hex(record.address, 6) +
                                  "h, beyond the 16 MB of memory (000000h-FFFFFFh)"};
        return std::nullopt;
      }
      image.chunks.push_back({record.address, std::move(record.data), line_number});
    }
    if (is_end(record.type)) {
      image.start = record.address;
      ended = true;
    }
  }
  if (image.chunks.empty()) {
    error = {0, "no data records: not an image"};
    return std::nullopt;
  }
  if (!ended) {
    error = {0, "no end record (S7, S8 or S9): the image is incomplete"};
    return std::nullopt;
  }
  return image;
}

}  // namespace kit::sim
