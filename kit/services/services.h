// The device services, the key mode bits and the compiler's KEYMODE
// selectors, as the data file kit/services/services.tsv lists them.  The
// build makes the rows (service_table.cpp), the Service enumeration and the
// system's fixed addresses (service_list.h) and the assembler's api.inc from
// that one file, so the simulator, the include file and the tests agree.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/services/service_list.h"

namespace kit::services {

// Registers as bits of a set; ba and hl are their two halves.
namespace reg {
constexpr uint16_t kA = 1 << 0;
constexpr uint16_t kB = 1 << 1;
constexpr uint16_t kL = 1 << 2;
constexpr uint16_t kH = 1 << 3;
constexpr uint16_t kIx = 1 << 4;
constexpr uint16_t kIy = 1 << 5;
constexpr uint16_t kBa = kA | kB;
constexpr uint16_t kHl = kL | kH;
}  // namespace reg

struct ServiceInfo {
  Service service;
  std::string_view name;
  uint16_t takes;    // reg:: bits
  uint16_t returns;  // reg:: bits; every other register is kept
  std::string_view description;

  uint8_t vector() const { return static_cast<uint8_t>(service); }
};

struct KeyBit {
  std::string_view name;  // KBD_...
  uint8_t value;
  std::string_view description;
};

// KEYMODE n: the expression of key bit names the compiler emits for n.
struct KeyMode {
  int selector;
  std::string_view expression;
  uint8_t bits;
  std::string_view description;
};

// In the data file's order (the services' is that of their vectors).
std::span<const ServiceInfo> all_services();
std::span<const KeyBit> key_bits();
std::span<const KeyMode> key_modes();

// The service whose vector this is; null for any other vector.
const ServiceInfo* service_at(uint8_t vector);

// The names of the key bits set in `bits`, joined by '|' ("" for none).
std::string key_bit_names(uint8_t bits);

}  // namespace kit::services
