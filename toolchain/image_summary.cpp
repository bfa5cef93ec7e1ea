#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "core/text.h"
#include "toolchain/toolchain.h"

namespace zem {

namespace {

// Lines are read at most 255 characters at a time; each piece stands alone.
constexpr size_t kPieceLength = 255;

constexpr long kAddressBase = 0x100000;

// The last piece of the file that begins with "S2", in file order.  A data
// record's continuation pieces are hexadecimal digits and never qualify.
std::optional<std::string> last_data_record(std::istream& in) {
  std::optional<std::string> last;
  std::string line;
  while (std::getline(in, line)) {
    for (size_t start = 0; start < line.size(); start += kPieceLength) {
      if (line.compare(start, 2, "S2") == 0) last = line.substr(start, kPieceLength);
    }
  }
  return last;
}

// The hexadecimal field at [position, position + length) of the record, read
// as the standard conversion reads it; a missing field is 0.
long hex_field(const std::string& record, size_t position, size_t length) {
  if (position >= record.size()) return 0;
  return std::strtol(record.substr(position, length).c_str(), nullptr, 16);
}

// The address just after the record's data: its load address plus the byte
// count less the 3 address bytes and the checksum byte.
long data_end(const std::string& record) { return hex_field(record, 4, 6) + hex_field(record, 2, 2) - 4; }

std::string code_line(const BuildOptions& options, long end) {
  const long start = kAddressBase + options.code_offset;
  // The end is a 32-bit quantity.
  const auto shown_end = static_cast<unsigned long>(static_cast<uint32_t>(end));
  return strf("CODE: 10%04x - %06lx (%ldbytes)\n", static_cast<unsigned>(options.code_offset), shown_end,
              static_cast<long>(static_cast<int32_t>(end)) - start);
}

}  // namespace

void print_image_summary(const BuildOptions& options, TextSink& console, const std::string& psa_name) {
  std::ifstream in(psa_name, std::ios::binary);
  if (!in) return;
  std::optional<std::string> record = last_data_record(in);
  // Without any data record the image is empty: it ends where the code starts.
  const long end = record ? data_end(*record) : kAddressBase + options.code_offset;

  console_message(console, "\n");
  console_message(console, strf("USER: %d (10021%x)\n", options.user_number,
                                static_cast<unsigned>(options.user_number * 4 - 4)));
  console_message(console, code_line(options, end));
  console_message(console, strf("DATA: 10%04x\n", static_cast<unsigned>(options.data_offset)));
}

}  // namespace zem
