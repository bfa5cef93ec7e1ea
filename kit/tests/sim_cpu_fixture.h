// A processor over a fresh memory with a known state, for the instruction
// tests: code goes into bank 0 at kCode, the stack is in page 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "kit/sim/cpu.h"
#include "kit/sim/memory.h"

namespace kit::sim::testing {

// Where a table case puts an operand and finds a result.  [HL] is the
// byte at 4000h of page 0, HL pointing at it.
enum class Place { None, A, B, L, H, BR, BA, HL, IX, IY, SP, AtHL };

// One instruction on one or two operands: the result and the whole SC.
struct Case {
  const char* what;
  std::vector<uint8_t> bytes;
  Place dst;
  unsigned dst_in;
  Place src;  // None when the source is in the bytes
  unsigned src_in;
  uint8_t sc_in;
  unsigned dst_out;
  uint8_t sc_out;
};

class SimCpuFixture : public ::testing::Test {
 protected:
  static constexpr uint16_t kCode = 0x2000;
  static constexpr uint16_t kStack = 0xE000;

  SimCpuFixture() { clear_registers(); }

  void clear_registers() {
    cpu.regs() = Registers{};
    r().nb = r().cb = 0x01;
    r().sp = kStack;
    r().pc = kCode;
  }

  Registers& r() { return cpu.regs(); }

  // Puts `bytes` at logical `at` of bank 0 and points PC there.
  void code(std::initializer_list<uint8_t> bytes, uint16_t at = kCode) {
    memory.load(at, std::vector<uint8_t>(bytes));
    r().pc = at;
  }

  // Executes `bytes` as one instruction from kCode; returns its cycles.
  int execute(std::initializer_list<uint8_t> bytes) {
    code(bytes);
    return cpu.step();
  }

  static constexpr uint16_t kData = 0x4000;

  void set(Place place, unsigned value) {
    const auto byte = static_cast<uint8_t>(value);
    const auto word = static_cast<uint16_t>(value);
    switch (place) {
      case Place::None: break;
      case Place::A: r().a = byte; break;
      case Place::B: r().b = byte; break;
      case Place::L: r().l = byte; break;
      case Place::H: r().h = byte; break;
      case Place::BR: r().br = byte; break;
      case Place::BA: r().set_ba(word); break;
      case Place::HL: r().set_hl(word); break;
      case Place::IX: r().ix = word; break;
      case Place::IY: r().iy = word; break;
      case Place::SP: r().sp = word; break;
      case Place::AtHL:
        r().set_hl(kData);
        memory.poke(kData, byte);
        break;
    }
  }
  unsigned get(Place place) {
    switch (place) {
      case Place::None: return 0;
      case Place::A: return r().a;
      case Place::B: return r().b;
      case Place::L: return r().l;
      case Place::H: return r().h;
      case Place::BR: return r().br;
      case Place::BA: return r().ba();
      case Place::HL: return r().hl();
      case Place::IX: return r().ix;
      case Place::IY: return r().iy;
      case Place::SP: return r().sp;
      case Place::AtHL: return memory.peek(kData);
    }
    return 0;
  }

  void check(const Case& c) {
    SCOPED_TRACE(c.what);
    clear_registers();
    r().sc = c.sc_in;
    set(c.src, c.src_in);
    set(c.dst, c.dst_in);
    memory.load(kCode, c.bytes);
    cpu.step();
    EXPECT_EQ(get(c.dst), c.dst_out);
    EXPECT_EQ(r().sc, c.sc_out);
    EXPECT_EQ(r().pc, kCode + c.bytes.size());
  }

  Memory memory;
  Cpu cpu{memory};
};

// SC bits for the tables.
constexpr uint8_t Z = flag::Z, C = flag::C, V = flag::V, N = flag::N, D = flag::D, U = flag::U;

}  // namespace kit::sim::testing
