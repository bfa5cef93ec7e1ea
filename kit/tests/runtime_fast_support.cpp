/*
 * Runs assembler calls on the simulated device and turns the result into data that two runs can be
 * compared by. A driver is built once and then run for many cases; a run sets up memory, registers
 * and text cursor anew, steps the program one instruction at a time and records the service calls
 * on the way. The comparison at the end feeds the same cases to three drivers, the original, the
 * fast one and one with no call, whose cycles are the cost of the driver itself.
 */
#include "runtime_fast_support.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <sstream>

#include "kit/services/services.h"

namespace kit::runtime_test {

namespace {

constexpr uint8_t kIntOpcode = 0xFC;  // INT [kk]
constexpr uint64_t kCycleLimit = 20'000'000;
// Observed::shared starts at __gbuf, so an index below this is a screen byte and one from it on is
// other shared data.
constexpr uint32_t kScreenBytes = 384;
constexpr uint32_t kDataArea = 0x104000;
constexpr uint32_t kDataBytes = 0x1000;

// With an empty call only the loads and stores remain, which is what the cycle baseline needs.
std::string driver_code(const std::string& call) {
  return "\tld\tba,[in_ba]\n\tld\thl,[in_hl]\n\tld\tix,[in_ix]\n\tld\tiy,[in_iy]\n" + call +
         "\tld\t[out_ba],ba\n\tld\t[out_hl],hl\n\tld\t[out_ix],ix\n\tld\t[out_iy],iy\n";
}

std::string driver_data(const std::string& data) {
  return "in_ba:\tdw\t[1]\nin_hl:\tdw\t[1]\nin_ix:\tdw\t[1]\nin_iy:\tdw\t[1]\n"
         "out_ba:\tdw\t[1]\nout_hl:\tdw\t[1]\nout_ix:\tdw\t[1]\nout_iy:\tdw\t[1]\n" +
         data;
}

// Low byte first, as the 16-bit loads of the driver expect: 0x1234 puts 0x34 at the address and
// 0x12 after it.
void poke_word(sim::Memory& memory, uint32_t at, uint16_t value) {
  memory.poke(at, static_cast<uint8_t>(value));
  memory.poke(at + 1, static_cast<uint8_t>(value >> 8));
}

uint16_t peek_word(const sim::Memory& memory, uint32_t at) {
  return static_cast<uint16_t>(memory.peek(at) | memory.peek(at + 1) << 8);
}

std::string hex_byte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// Registers the service does not take are recorded as 0, so a leftover value in one of them cannot
// make two equal calls differ. A vector without a service entry takes nothing, and only its number
// is compared.
ServiceCall call_of(uint8_t vector, const sim::Registers& r) {
  const services::ServiceInfo* service = services::service_at(vector);
  const uint16_t takes = service ? service->takes : 0;
  const auto taken = [takes](uint16_t bit, auto value) { return (takes & bit) ? value : decltype(value){0}; };
  return {vector,
          taken(services::reg::kA, r.a),
          taken(services::reg::kB, r.b),
          taken(services::reg::kL, r.l),
          taken(services::reg::kH, r.h),
          taken(services::reg::kIx, r.ix),
          taken(services::reg::kIy, r.iy)};
}

}  // namespace

Driver::Driver(const std::string& call, const std::string& constants, const std::string& data)
    : machine_({driver_code(call), constants, driver_data(data)}) {}

Observed Driver::run(const Inputs& inputs, const StartState& state) {
  Observed seen;
  if (!built()) {
    ADD_FAILURE() << "the driver did not build";
    return seen;
  }
  sim::Device& device = *device_;
  device.power_on();
  // The data area clear, as on a freshly loaded device.
  device.memory().load(kDataArea, std::vector<uint8_t>(kDataBytes, 0));
  // Loaded after the clearing, which would otherwise wipe any chunk placed in the data area; the
  // inputs and the state follow, as loading the chunks would overwrite them.
  for (const PlacedChunk& chunk : machine_.image().chunks) device.memory().load(chunk.address, chunk.bytes);
  sim::Memory& memory = device.memory();
  poke_word(memory, machine_.address("in_ba"), inputs.ba);
  poke_word(memory, machine_.address("in_hl"), inputs.hl);
  poke_word(memory, machine_.address("in_ix"), inputs.ix);
  poke_word(memory, machine_.address("in_iy"), inputs.iy);
  const uint32_t screen = machine_.address("__gbuf");
  memory.load(screen, state.screen);
  memory.poke(machine_.address("__gop"), state.gop);
  memory.poke(machine_.address("__gpatc"), state.gpatc);
  poke_word(memory, machine_.address("__gorgx"), state.origin_x);
  poke_word(memory, machine_.address("__gorgy"), state.origin_y);
  poke_word(memory, machine_.address("__gops"), state.gops);
  device.text_screen().locate(state.text_row, state.text_column);
  std::string error;
  if (!device.start_user(1, error)) {
    ADD_FAILURE() << error;
    return seen;
  }
  device.set_cycle_limit(kCycleLimit);
  device.begin_run();
  // Cycles are counted as a difference from here, so what the counter already holds after the
  // start is left out.
  const uint64_t start = device.cpu().cycles();
  sim::Stop stop = sim::Stop::None;
  while (stop == sim::Stop::None) {
    const sim::Registers& r = device.cpu().regs();
    // Looked at before the step, while the registers still hold what the service is given; after
    // it they may hold its results.
    if (memory.peek(device.cpu().code_address(r.pc)) == kIntOpcode) {
      const uint8_t vector = memory.peek(device.cpu().code_address(static_cast<uint16_t>(r.pc + 1)));
      seen.calls.push_back(call_of(vector, r));
    }
    stop = device.step_instruction();
  }
  const sim::RunResult result = device.outcome(stop);
  EXPECT_EQ(result.outcome, sim::Outcome::Returned) << result.message;
  seen.cycles = device.cpu().cycles() - start;
  // One past __gturbo, so that its byte is included in the half-open loop.
  const uint32_t shared_end = machine_.address("__gturbo") + 1;
  for (uint32_t at = screen; at < shared_end; ++at) seen.shared.push_back(memory.peek(at));
  // Read from the words the driver stored, not from the CPU, whose registers may have changed by
  // the time the program has ended.
  seen.registers = {
      peek_word(memory, machine_.address("out_ba")), peek_word(memory, machine_.address("out_hl")),
      peek_word(memory, machine_.address("out_ix")), peek_word(memory, machine_.address("out_iy"))};
  const sim::TextScreen& text = device.text_screen();
  for (int row = 0; row < sim::TextScreen::kRows; ++row) {
    for (int column = 0; column < sim::TextScreen::kColumns; ++column) {
      seen.text.push_back(text.cell(row, column));
    }
  }
  seen.text_row = text.row();
  seen.text_column = text.column();
  return seen;
}

std::vector<uint8_t> random_screen(uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(kScreenBytes);
  // Keeps the low eight bits of each generated number; the same seed gives the same screen again.
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator());
  return bytes;
}

// Cycles are left out here, as they are judged separately. Only the first eight differing bytes
// are listed, enough to make the text non-empty.
std::string differences(const Observed& expected, const Observed& observed,
                        const std::vector<std::string>& registers) {
  std::ostringstream text;
  int listed = 0;
  for (size_t i = 0; i < expected.shared.size() && i < observed.shared.size(); ++i) {
    if (expected.shared[i] != observed.shared[i] && ++listed <= 8) {
      text << (i < kScreenBytes ? " screen byte " : " shared data byte ") << i << ": "
           << hex_byte(expected.shared[i]) << " became " << hex_byte(observed.shared[i]) << ";";
    }
  }
  // A register not named in the list is passed over, so an empty list compares none.
  const auto compare = [&](const char* name, uint16_t want, uint16_t got) {
    for (const std::string& kept : registers) {
      if (kept == name && want != got) text << ' ' << name << " " << want << " became " << got << ";";
    }
  };
  compare("ba", expected.registers.ba, observed.registers.ba);
  compare("hl", expected.registers.hl, observed.registers.hl);
  compare("ix", expected.registers.ix, observed.registers.ix);
  compare("iy", expected.registers.iy, observed.registers.iy);
  if (expected.text != observed.text) text << " the text screen differs;";
  if (expected.text_row != observed.text_row || expected.text_column != observed.text_column) {
    text << " the cursor is at " << observed.text_row << "," << observed.text_column << " for "
         << expected.text_row << "," << expected.text_column << ";";
  }
  if (expected.calls != observed.calls) {
    text << " the service calls differ (" << observed.calls.size() << " for " << expected.calls.size()
         << ");";
  }
  return text.str();
}

void expect_same_in_no_more_cycles(const FastPair& pair) {
  Driver original(pair.original, pair.constants, pair.data);
  Driver fast(pair.fast, pair.constants, pair.data);
  Driver empty("", pair.constants, pair.data);
  ASSERT_TRUE(original.built() && fast.built() && empty.built());
  const std::vector<Case> cases = pair.cases();
  uint64_t original_cycles = 0, fast_cycles = 0, driver_cycles = 0;
  int wrong = 0, slower = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Observed want = original.run(cases[i].inputs, cases[i].state);
    const Observed got = fast.run(cases[i].inputs, cases[i].state);
    const std::string different = differences(want, got, pair.kept);
    const Inputs& in = cases[i].inputs;
    // The count goes up only for a differing case and goes on past the ten that are printed, so
    // the final check sees them all.
    if (!different.empty() && ++wrong <= 10) {
      ADD_FAILURE() << "case " << i << " (ba " << in.ba << ", hl " << in.hl << ", iy " << in.iy << ", gop "
                    << int{cases[i].state.gop} << "):" << different;
    }
    // Whole drivers can be compared directly, since both spend the same loads and stores around
    // the call.
    if (got.cycles > want.cycles && ++slower <= 5) {
      ADD_FAILURE() << "case " << i << " (ba " << in.ba << ", hl " << in.hl << "): " << got.cycles
                    << " cycles for " << want.cycles;
    }
    original_cycles += want.cycles;
    fast_cycles += got.cycles;
    driver_cycles += empty.run(cases[i].inputs, cases[i].state).cycles;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(slower, 0);
  // No cases would mean a division by zero below.
  if (cases.empty()) return;
  // Totals of 5000 and 1000 for the empty driver over 10 cases give 400 cycles a call; the
  // division drops any fraction.
  const auto per_call = [&](uint64_t total) { return (total - driver_cycles) / cases.size(); };
  std::cout << pair.name << ": " << cases.size() << " cases, " << per_call(original_cycles)
            << " cycles a call, " << per_call(fast_cycles) << " fast\n";
}

}  // namespace kit::runtime_test
