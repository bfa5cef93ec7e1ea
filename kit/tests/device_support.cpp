/*
 * Builds small programs from raw bytes, puts them in a simulated device and prepares it to run.
 * Service names are turned into vectors through a table read once from the built api.inc, so a
 * program follows the build's numbering. A finished program is copied into device memory together
 * with its data, then the key script, the cycle limit and the start address are set; running is
 * left to the test. Two helpers stand apart: one reads glyphs from the font file, the other
 * formats S-records. Missing files, names or glyphs and bad key scripts throw std::runtime_error.
 */
#include "device_support.h"

#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "kit/base/file_io.h"
#include "kit/base/hex.h"
#include "kit/sim/keys.h"

namespace kit::device_test {

namespace {

std::string read_file(const std::string& path) {
  std::optional<std::string> text = base::read_file(path);
  if (!text) throw std::runtime_error("cannot read " + path);
  return *text;
}

}  // namespace

const std::map<std::string, uint8_t>& api_vectors() {
  // Filled on the first call and shared by later ones. If reading throws, the static stays
  // uninitialised and the next call tries again.
  static const std::map<std::string, uint8_t> vectors = [] {
    std::map<std::string, uint8_t> found;
    const std::string text = read_file(std::string(KIT_BIN_DIR) + "/../include/api.inc");
    const std::regex line(R"(^([A-Za-z]\w*)\s+equ\s+([0-9A-Fa-f]+)h)", std::regex::multiline);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it) {
      const unsigned value = std::stoul((*it)[2].str(), nullptr, 16);
      // The system's service vectors lie in 40h-FCh.
      if (value >= 0x40 && value <= 0xFC) found[(*it)[1].str()] = static_cast<uint8_t>(value);
    }
    return found;
  }();
  return vectors;
}

// These nine bytes put a test's first own instruction at 101009h; the fault addresses expected in
// DeviceRunEnd depend on that length.
Program::Program() { bytes({0xCE, 0xC5, 0x10, 0xCE, 0xC6, 0x10, 0xCE, 0xC7, 0x10}); }

Program& Program::api(const std::string& service) {
  auto found = api_vectors().find(service);
  if (found == api_vectors().end()) throw std::runtime_error("api.inc has no service " + service);
  return bytes({0xFC, found->second});
}

Program& Program::bytes(std::initializer_list<uint8_t> code) {
  code_.insert(code_.end(), code);
  return *this;
}

std::vector<uint8_t> Program::code() const {
  // The return jump goes on a copy, so code() can be called again, or the program extended,
  // without a jump in the middle.
  std::vector<uint8_t> all = code_;
  all.insert(all.end(), {0xFD, 0xFE});
  return all;
}

DeviceRun::DeviceRun(const Program& program, const std::vector<uint8_t>& data, const std::string& keys) {
  device.memory().load(kCodeAddress, program.code());
  device.memory().load(kDataAddress, data);
  std::string error;
  auto strokes = sim::parse_key_script(keys, error);
  if (!strokes) throw std::runtime_error(error);
  device.set_keys(*strokes);
  // A default that stops a program caught in a loop; a test may set another limit before run().
  device.set_cycle_limit(10'000'000);
  device.start_at(kCodeAddress);
}

std::vector<std::string> font_file_glyph(uint8_t code) {
  std::istringstream in(read_file(std::string(KIT_SOURCE_DIR) + "/font/font.txt"));
  const std::string head = "code " + base::hex(code, 2);
  std::string line;
  while (std::getline(in, line)) {
    // The whole line must match, for example "code 30" for '0'; the seven lines after it are the
    // rows.
    if (line == head) {
      std::vector<std::string> rows(7);
      for (auto& row : rows) std::getline(in, row);
      return rows;
    }
  }
  throw std::runtime_error(std::string("the font file has no ") + head);
}

std::string srecord(char type, uint32_t address, int address_bytes, const std::vector<uint8_t>& data) {
  // The count includes the checksum byte and is itself one byte, so address and data together may
  // take at most 254 bytes.
  std::vector<uint8_t> body{static_cast<uint8_t>(address_bytes + data.size() + 1)};
  for (int i = address_bytes - 1; i >= 0; --i) body.push_back(static_cast<uint8_t>(address >> (8 * i)));
  body.insert(body.end(), data.begin(), data.end());
  unsigned sum = 0;
  std::string text = std::string("S") + type;
  for (uint8_t byte : body) {
    text += kit::base::hex(byte, 2);
    sum += byte;
  }
  // The checksum is the complement of the sum's low byte. For type 2, address 101000h and data B0
  // FD FE, the count is 7, the sum 2D2h and the checksum 2Dh.
  return text + kit::base::hex(~sum & 0xFF, 2) + "\n";
}

}  // namespace kit::device_test
