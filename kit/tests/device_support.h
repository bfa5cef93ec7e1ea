// Small machine-code programs for the device tests: a builder that writes
// the instructions the tests need as bytes, with the services called by
// their names from the api.inc the build made, and a device that runs them
// from the user card RAM as a started application would be.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/sim/device.h"

namespace kit::device_test {

constexpr uint32_t kCodeAddress = 0x101000;  // page 10h, bank 20h, logical 9000h
constexpr uint32_t kDataAddress = 0x104000;  // page 10h offset 4000h

// The service vectors (40h-FCh) as api.inc defines them (name -> vector).
const std::map<std::string, uint8_t>& api_vectors();

class Program {
 public:
  Program();  // starts with EP = XP = YP = 10h, as generated code does

  Program& a(uint8_t value) { return bytes({0xB0, value}); }
  Program& b(uint8_t value) { return bytes({0xB1, value}); }
  Program& l(uint8_t value) { return bytes({0xB2, value}); }
  Program& h(uint8_t value) { return bytes({0xB3, value}); }
  Program& ix(uint16_t value) { return word(0xC6, value); }
  Program& iy(uint16_t value) { return word(0xC7, value); }
  Program& api(const std::string& service);
  Program& bytes(std::initializer_list<uint8_t> code);

  // The code with the return to the system (JP [0FEh]) at its end.
  std::vector<uint8_t> code() const;

 private:
  Program& word(uint8_t opcode, uint16_t value) {
    return bytes({opcode, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
  }
  std::vector<uint8_t> code_;
};

// A device with `program` at kCodeAddress and `data` at kDataAddress.
class DeviceRun {
 public:
  explicit DeviceRun(const Program& program, const std::vector<uint8_t>& data = {},
                     const std::string& keys = "");
  sim::RunResult run() { return device.run(); }
  sim::Registers& regs() { return device.cpu().regs(); }

  sim::Device device;
};

// The rows of a glyph of the font file, as '#'/'.' text of 5 columns.
std::vector<std::string> font_file_glyph(uint8_t code);

// One S-record of that type ('0' to '9') with an address of that many bytes,
// its count and checksum computed.
std::string srecord(char type, uint32_t address, int address_bytes, const std::vector<uint8_t>& data);

}  // namespace kit::device_test
