// The fast run-time members against the members they replace: one driver
// program per member, both run on the simulated device from the same state,
// and everything the contract lets a caller see compared.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kit/sim/device.h"
#include "runtime_support.h"

namespace kit::runtime_test {

// The registers a driver loads before its call (and stores after it).
struct Inputs {
  uint16_t ba = 0, hl = 0, ix = 0, iy = 0;
};

// The run-time state a case starts from: the screen, the dot operation, the
// pattern (complemented, as it is kept), the origin, the blit modes and the
// text cursor.
struct StartState {
  std::vector<uint8_t> screen;  // __gbuf's 384 bytes
  uint8_t gop = 0;
  uint8_t gpatc = 0;
  uint16_t origin_x = 0, origin_y = 0;
  uint16_t gops = 0;
  int text_row = 0, text_column = 0;
};

// A device service the run called: its vector and the registers it takes
// (the others 0).
struct ServiceCall {
  uint8_t vector = 0;
  uint8_t a = 0, b = 0, l = 0, h = 0;
  uint16_t ix = 0, iy = 0;
  bool operator==(const ServiceCall&) const = default;
};

// What a caller can see after the call.
struct Observed {
  std::vector<uint8_t> shared;  // __gbuf through __gturbo
  Inputs registers;
  std::vector<uint8_t> text;  // the text screen's cells, row by row
  int text_row = 0, text_column = 0;
  std::vector<ServiceCall> calls;
  uint64_t cycles = 0;  // of the whole driver
};

// One call of a member: the registers loaded and the state it starts from.
struct Case {
  Inputs inputs;
  StartState state;
};

// A driver: loads the inputs, runs `call` (lines of assembler) and stores
// the registers.  `data` lines are added to its data section.
class Driver {
 public:
  explicit Driver(const std::string& call, const std::string& constants = "", const std::string& data = "");

  bool built() const { return machine_.built(); }
  const RuntimeMachine& machine() const { return machine_; }
  Observed run(const Inputs& inputs, const StartState& state);

 private:
  RuntimeMachine machine_;
  std::unique_ptr<sim::Device> device_ = std::make_unique<sim::Device>();
};

// A screen of random bytes (a fixed generator seeded with `seed`).
std::vector<uint8_t> random_screen(uint32_t seed);

// The bytes of `observed` that differ from `expected`, described for a
// failure message; empty when they agree in everything `registers` names
// ("ba", "hl", "ix", "iy") and in the rest.
std::string differences(const Observed& expected, const Observed& observed,
                        const std::vector<std::string>& registers);

// A member and its fast one: the driver's call lines for each, the
// registers whose values must agree, the cases, and lines both drivers hold
// in their code and data.
struct FastPair {
  std::string name;
  std::string original;
  std::string fast;
  std::vector<std::string> kept;
  std::function<std::vector<Case>()> cases;
  std::string constants = {};
  std::string data = {};
};

// gtest names a pair's case by the pair's name.
inline void PrintTo(const FastPair& pair, std::ostream* out) { *out << pair.name; }

// Runs every case of the pair through both drivers and fails the test
// (gtest) on each case where the fast one shows anything else than the
// original (what `kept` names and the rest, as differences() compares) or
// takes more cycles; prints the cycles a call of each, less an empty
// driver's.
void expect_same_in_no_more_cycles(const FastPair& pair);

inline uint16_t word_of(int value) { return static_cast<uint16_t>(value); }
inline uint16_t bytes_of(int low, int high) {
  return static_cast<uint16_t>((low & 0xFF) | (high & 0xFF) << 8);
}

}  // namespace kit::runtime_test
