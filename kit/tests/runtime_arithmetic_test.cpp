// The word routines of zem.lib: __mulword and __divword against the same
// calculation in C++ for the edge values paired with each other and many
// random pairs, and __putword for every word, on the simulated device (it
// prints with PutChar2).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kit/sim/device.h"
#include "runtime_support.h"

namespace kit::runtime_test {
namespace {

using Pair = std::pair<uint16_t, uint16_t>;

// The values where byte and word arithmetic part: around 0, a byte's end,
// the decimal groups of PRINT, the sign bit and the top.
const std::vector<uint16_t> kEdges = {0,     1,     2,     3,     7,     9,     10,    99,    100,  127,
                                      128,   255,   256,   257,   511,   512,   999,   1000,  9999, 10000,
                                      25599, 25600, 32767, 32768, 32769, 65279, 65280, 65534, 65535};

// Every edge with every edge, then random pairs (a fixed seed), the second
// operand as often below 256 as above (the routines take a different path).
std::vector<Pair> operand_pairs(size_t random_count) {
  std::vector<Pair> pairs;
  for (uint16_t x : kEdges) {
    for (uint16_t y : kEdges) pairs.emplace_back(x, y);
  }
  std::mt19937 random(20240614);
  std::uniform_int_distribution<unsigned> word(0, 0xFFFF);
  std::uniform_int_distribution<unsigned> byte(0, 0xFF);
  for (size_t i = 0; i < random_count; ++i) {
    const auto x = static_cast<uint16_t>(word(random));
    const auto y = static_cast<uint16_t>(i % 2 == 0 ? byte(random) : word(random));
    pairs.emplace_back(x, y);
  }
  return pairs;
}

constexpr size_t kRandomPairs = 100000;

// ba = [x], hl = [y], the routine, then [q] = ba and [r] = hl.
TestProgram word_call(const std::string& routine) {
  return {"\tld\tba,[x]\n\tld\thl,[y]\n\tcar\t" + routine + "\n\tld\t[q],ba\n\tld\t[r],hl\n", "",
          "x:\tdb\t[2]\ny:\tdb\t[2]\nq:\tdb\t[2]\nr:\tdb\t[2]\n"};
}

void put_word(RuntimeMachine& machine, const std::string& symbol, uint16_t value) {
  machine.put_bytes(symbol, {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
}

uint16_t word_at(RuntimeMachine& machine, const std::string& symbol) {
  const uint32_t at = machine.address(symbol);
  return static_cast<uint16_t>(machine.memory().peek(at) | machine.memory().peek(at + 1) << 8);
}

TEST(RuntimeMulword, GivesTheLowSixteenBitsOfEveryProduct) {
  RuntimeMachine machine(word_call("__mulword"));
  ASSERT_TRUE(machine.built());
  int wrong = 0;
  for (const auto& [x, y] : operand_pairs(kRandomPairs)) {
    put_word(machine, "x", x);
    put_word(machine, "y", y);
    machine.run();
    const auto product = static_cast<uint16_t>(uint32_t{x} * y);
    if (word_at(machine, "q") != product && ++wrong <= 10) {
      ADD_FAILURE() << x << " * " << y << " gave " << word_at(machine, "q") << ", not " << product;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(RuntimeDivword, GivesTheQuotientInBaAndTheRemainderInHl) {
  RuntimeMachine machine(word_call("__divword"));
  ASSERT_TRUE(machine.built());
  int wrong = 0;
  for (const auto& [x, y] : operand_pairs(kRandomPairs)) {
    if (y == 0) {
      continue;  // the exception: below
    }
    put_word(machine, "x", x);
    put_word(machine, "y", y);
    machine.run();
    const uint16_t quotient = word_at(machine, "q");
    const uint16_t remainder = word_at(machine, "r");
    if ((quotient != x / y || remainder != x % y) && ++wrong <= 10) {
      ADD_FAILURE() << x << " / " << y << " gave " << quotient << " remainder " << remainder;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The built program on the simulated device, started from its slot as the
// system starts it, with its word x set.
class DeviceMachine {
 public:
  explicit DeviceMachine(const RuntimeMachine& built) : symbols_(built) {
    for (const PlacedChunk& chunk : built.image().chunks) program_.push_back(chunk);
  }

  sim::RunResult run(uint16_t x) {
    device_.power_on();
    for (const PlacedChunk& chunk : program_) device_.memory().load(chunk.address, chunk.bytes);
    const uint32_t at = symbols_.address("x");
    device_.memory().poke(at, static_cast<uint8_t>(x));
    device_.memory().poke(at + 1, static_cast<uint8_t>(x >> 8));
    std::string error;
    EXPECT_TRUE(device_.start_user(1, error)) << error;
    return device_.run();
  }

  sim::Device& device() { return device_; }

 private:
  const RuntimeMachine& symbols_;
  std::vector<PlacedChunk> program_;
  sim::Device device_;
};

TEST(RuntimeDivword, AZeroDivisorRaisesTheDivisionByZeroException) {
  for (const char* dividend : {"0", "1", "255", "256", "65535"}) {
    RuntimeMachine machine(
        {std::string("\tld\tba,#") + dividend + "\n\tld\thl,[x]\n\tcar\t__divword\n", "", "x:\tdb\t[2]\n"});
    ASSERT_TRUE(machine.built());
    DeviceMachine device(machine);
    EXPECT_EQ(device.run(0).outcome, sim::Outcome::ZeroDivision) << dividend << " / 0";
    // The same program with a divisor returns.
    EXPECT_EQ(device.run(7).outcome, sim::Outcome::Returned) << dividend << " / 7";
  }
}

// Four places, five from 10000 on: the device's two-place groups as PRINT
// has always shown them below 25600.
std::string printed(uint16_t value) {
  std::string digits = std::to_string(value);
  return std::string(value < 10000 ? 4 - digits.size() : 5 - digits.size(), ' ') + digits;
}

std::string first_row(const sim::TextScreen& screen) {
  std::string row;
  for (int column = 0; column < sim::TextScreen::kColumns; ++column) {
    row += static_cast<char>(screen.cell(0, column));
  }
  return row;
}

TEST(RuntimePutword, PrintsEveryWordInItsPlacesAndLeavesTheCursorAfterIt) {
  RuntimeMachine machine(
      {"\tld\thl,[x]\n\tcar\t__putword\n\tld\ta,#'/'\n\tAPI\tPutChar2\n", "", "x:\tdb\t[2]\n"});
  ASSERT_TRUE(machine.built());
  DeviceMachine device(machine);
  int wrong = 0;
  for (uint32_t value = 0; value <= 0xFFFF; ++value) {
    ASSERT_EQ(device.run(static_cast<uint16_t>(value)).outcome, sim::Outcome::Returned) << value;
    const std::string expected = printed(static_cast<uint16_t>(value)) + "/";
    const std::string row = first_row(device.device().text_screen()).substr(0, expected.size());
    if (row != expected && ++wrong <= 10) {
      ADD_FAILURE() << value << " printed as \"" << row << "\"";
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace kit::runtime_test
