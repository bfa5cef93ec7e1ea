// The executors of the documented instructions.  Each instruction form is a
// small template over its operand places (register, immediate, memory with
// its addressing rule) and, for families, its operation or condition.  The
// forms register themselves under the table's spelling ("ADD A,[IX+dd]"),
// and the dispatch takes, for every table row, the form of that spelling.
// Operand fields are read from the instruction stream in operand order,
// which is the order of the encodings.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "kit/sim/cpu.h"
#include "kit/sim/cpu_dispatch.h"

namespace kit::sim::detail {

// What one instruction works on: the processor, and the program counter and
// cycle count of the run, which the run keeps in host registers and hands to
// each executor.  An executor that calls out of the processor (the I/O port,
// a hook, an interrupt) stores them into the processor first and takes them
// back afterwards, so what is outside sees the state it always saw.
struct Running {
  Cpu& cpu;
  uint32_t pc;  // always below 10000h
  uint64_t cycles;
};

// The executors' way into the processor's private state.
struct Exec {
  static Registers& r(Running& c) { return c.cpu.regs_; }
  static Memory& m(Running& c) { return *c.cpu.memory_; }
  // Before and after a call out of the processor.
  static void store_state(Running& c) {
    c.cpu.regs_.pc = static_cast<uint16_t>(c.pc);
    c.cpu.cycles_ = c.cycles;
  }
  static void load_state(Running& c) {
    c.pc = c.cpu.regs_.pc;
    c.cycles = c.cpu.cycles_;
  }
  // The processor's data accesses: the store directly, the I/O area through
  // the memory and its port.
  static uint8_t read(Running& c, uint32_t address) {
    if (Memory::is_io(address)) [[unlikely]] {
      return read_port(c, address);
    }
    return c.cpu.store_[address & Memory::kAddressMask];
  }
  static void write(Running& c, uint32_t address, uint8_t value) {
    if (Memory::is_io(address)) [[unlikely]] {
      write_port(c, address, value);
      return;
    }
    c.cpu.store_[address & Memory::kAddressMask] = value;
  }
  static uint8_t read_port(Running& c, uint32_t address);
  static void write_port(Running& c, uint32_t address, uint8_t value);
  // Code, through the offset of the half of the logical space PC is in.
  static uint8_t fetch(Running& c) {
    const uint32_t pc = c.pc;
    c.pc = (pc + 1) & 0xFFFFu;
    return c.cpu.store_[c.cpu.code_offset_[pc >> 15] + pc];
  }
  static void stop(Running& c, Stop why) { c.cpu.stop_with(why); }
  // The run counts an instruction's taken cycles after it: a branch not
  // taken gives back the difference first.
  static void not_taken(Running& c, const Slot& slot) {
    c.cycles -= static_cast<uint64_t>(slot.cycles - slot.cycles_not_taken);
  }
  static void hold_interrupts(Running& c) { c.cpu.hold_interrupts(); }
  static void keep_new_bank(Running& c) { c.cpu.keep_new_bank(); }
  static void take_interrupt(Running& c, uint8_t vector) {
    store_state(c);
    c.cpu.take_interrupt(vector);
    load_state(c);
  }
  // After CB changed.  A taken branch needs none in a burst, where NB is
  // CB; execute() maps the code again after every instruction.
  static void map_code(Running& c) { c.cpu.map_code(); }
  static bool call_hook(Running& c, uint8_t vector) {
    InterruptHook* hook = c.cpu.hook_;
    if (!hook) return false;
    store_state(c);
    const bool served = hook->software_interrupt(c.cpu, vector);
    load_state(c);
    return served;
  }
  static const Dispatch& table(Running& c) { return *c.cpu.dispatch_; }
  static void report_undocumented(Running& c, int length);
};

uint8_t Exec::read_port(Running& c, uint32_t address) {
  store_state(c);
  const uint8_t value = c.cpu.memory_->read(address);
  load_state(c);
  return value;
}

void Exec::write_port(Running& c, uint32_t address, uint8_t value) {
  store_state(c);
  c.cpu.memory_->write(address, value);
  load_state(c);
}

void Exec::report_undocumented(Running& c, int length) {
  Cpu& cpu = c.cpu;
  c.pc = (c.pc - static_cast<uint32_t>(length)) & 0xFFFFu;
  UndocumentedOpcode& u = cpu.undocumented_;
  u.pc = static_cast<uint16_t>(c.pc);
  u.bank = cpu.regs_.cb;
  u.physical = cpu.code_address(u.pc);
  u.length = static_cast<uint8_t>(length);
  for (int i = 0; i < length; ++i) {
    u.bytes[i] = cpu.memory_->peek(cpu.code_address(static_cast<uint16_t>(u.pc + i)));
  }
  cpu.stop_with(Stop::Undocumented);
  --cpu.instructions_;  // it was not executed
}

namespace {

using R = Registers;
using flag::C;
using flag::D;
using flag::N;
using flag::U;
using flag::V;
using flag::Z;
constexpr uint8_t kZCVN = Z | C | V | N;

// A string usable as a template argument: the operand and condition names.
template <size_t Size>
struct Name {
  char text[Size]{};
  constexpr Name(const char (&s)[Size]) {
    for (size_t i = 0; i < Size; ++i) text[i] = s[i];
  }
  constexpr std::string_view view() const { return {text, Size - 1}; }
};

// ---------------------------------------------------------------- helpers

uint8_t fetch(Running& c) { return Exec::fetch(c); }
uint16_t fetch_word(Running& c) {
  const uint8_t low = fetch(c);
  return static_cast<uint16_t>(fetch(c) << 8 | low);
}
uint32_t in_page(uint8_t page, unsigned offset) { return uint32_t{page} << 16 | (offset & 0xFFFFu); }
// The next byte of the same page: a word never carries into the page.
uint32_t next_in_page(uint32_t address) { return (address & 0xFF0000u) | ((address + 1) & 0xFFFFu); }

uint16_t read_word(Running& c, uint32_t address) {
  const uint8_t low = Exec::read(c, address);
  return static_cast<uint16_t>(Exec::read(c, next_in_page(address)) << 8 | low);
}
void write_word(Running& c, uint32_t address, uint16_t value) {
  Exec::write(c, address, static_cast<uint8_t>(value));
  Exec::write(c, next_in_page(address), static_cast<uint8_t>(value >> 8));
}

void push8(Running& c, uint8_t value) {
  R& r = Exec::r(c);
  --r.sp;
  Exec::write(c, r.sp, value);
}
uint8_t pop8(Running& c) {
  R& r = Exec::r(c);
  return Exec::read(c, r.sp++);
}
void push16(Running& c, uint16_t value) {
  push8(c, static_cast<uint8_t>(value >> 8));
  push8(c, static_cast<uint8_t>(value));
}
uint16_t pop16(Running& c) {
  const uint8_t low = pop8(c);
  return static_cast<uint16_t>(pop8(c) << 8 | low);
}

void set_flags(R& r, uint8_t mask, uint8_t value) { r.sc = static_cast<uint8_t>((r.sc & ~mask) | value); }
uint8_t carry(const R& r) { return r.sc & C ? 1 : 0; }
// Z and N of each result byte.
constexpr std::array<uint8_t, 256> kZeroNegative = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    table[value] = static_cast<uint8_t>((value == 0 ? Z : 0) | (value & 0x80 ? N : 0));
  }
  return table;
}();
uint8_t zn8(unsigned value) { return kZeroNegative[value & 0xFF]; }
void set_z(R& r, bool zero) { set_flags(r, Z, zero ? Z : 0); }

// ------------------------------------------------------- 8-bit arithmetic

// The flags by a table and shifts instead of tests: Z and N from the result
// byte, C from bit 8 of the sum (or of the borrow, which sets every high bit
// of an unsigned difference), V from the sign bit of the overflow term.  C
// and V are bits 1 and 2 of SC.
static_assert(C == 0x02 && V == 0x04);
uint8_t flags8(unsigned result, unsigned overflow) {
  return static_cast<uint8_t>(zn8(result) | ((result >> 7) & C) | ((overflow >> 5) & V));
}

uint8_t add8_binary(R& r, unsigned x, unsigned y, unsigned c_in) {
  const unsigned sum = x + y + c_in;
  set_flags(r, kZCVN, flags8(sum, (x ^ sum) & (y ^ sum)));
  return static_cast<uint8_t>(sum);
}

uint8_t sub8_binary(R& r, unsigned x, unsigned y, unsigned c_in) {
  const unsigned diff = x - y - c_in;
  set_flags(r, kZCVN, flags8(diff, (x ^ y) & (x ^ diff)));
  return static_cast<uint8_t>(diff);
}

// U: only the low nibbles take part; the flags come from the 4-bit result.
// D: decimal digits; N and V are cleared and C is the decimal carry.
uint8_t add8_modes(R& r, unsigned x, unsigned y, unsigned c_in) {
  const bool unpacked = r.sc & U;
  if (unpacked) {
    x &= 0x0F;
    y &= 0x0F;
  }
  if (r.sc & D) {
    unsigned low = (x & 0x0F) + (y & 0x0F) + c_in;
    if (low > 9) low += 6;
    unsigned high = (x >> 4) + (y >> 4) + (low >> 4);
    if (high > 9) high += 6;
    const bool c_out = unpacked ? low > 0x0F : high > 0x0F;
    const uint8_t result = static_cast<uint8_t>(unpacked ? low & 0x0F : (high & 0x0F) << 4 | (low & 0x0F));
    set_flags(r, kZCVN, static_cast<uint8_t>((result == 0 ? Z : 0) | (c_out ? C : 0)));
    return result;
  }
  const unsigned sum = x + y + c_in;
  const uint8_t result = sum & 0x0F;
  uint8_t f = result == 0 ? Z : 0;
  if (sum > 0x0F) f |= C;
  if (~(x ^ y) & (x ^ sum) & 0x08) f |= V;
  if (result & 0x08) f |= N;
  set_flags(r, kZCVN, f);
  return result;
}

uint8_t sub8_modes(R& r, unsigned x, unsigned y, unsigned c_in) {
  const bool unpacked = r.sc & U;
  if (unpacked) {
    x &= 0x0F;
    y &= 0x0F;
  }
  if (r.sc & D) {
    int low = static_cast<int>(x & 0x0F) - static_cast<int>(y & 0x0F) - static_cast<int>(c_in);
    const bool low_borrow = low < 0;
    if (low_borrow) low += 10;
    int high = static_cast<int>(x >> 4) - static_cast<int>(y >> 4) - (low_borrow ? 1 : 0);
    const bool high_borrow = high < 0;
    if (high_borrow) high += 10;
    const bool c_out = unpacked ? low_borrow : high_borrow;
    const uint8_t result = static_cast<uint8_t>(unpacked ? low & 0x0F : (high & 0x0F) << 4 | (low & 0x0F));
    set_flags(r, kZCVN, static_cast<uint8_t>((result == 0 ? Z : 0) | (c_out ? C : 0)));
    return result;
  }
  const unsigned diff = x - y - c_in;
  const uint8_t result = diff & 0x0F;
  uint8_t f = result == 0 ? Z : 0;
  if (y + c_in > x) f |= C;
  if ((x ^ y) & (x ^ diff) & 0x08) f |= V;
  if (result & 0x08) f |= N;
  set_flags(r, kZCVN, f);
  return result;
}

uint8_t add8(R& r, unsigned x, unsigned y, unsigned c_in) {
  if (r.sc & (D | U)) [[unlikely]] {
    return add8_modes(r, x, y, c_in);
  }
  return add8_binary(r, x, y, c_in);
}
uint8_t sub8(R& r, unsigned x, unsigned y, unsigned c_in) {
  if (r.sc & (D | U)) [[unlikely]] {
    return sub8_modes(r, x, y, c_in);
  }
  return sub8_binary(r, x, y, c_in);
}

// ------------------------------------------------------ 16-bit arithmetic

// As flags8, from bits 16 and 15.
uint8_t flags16(unsigned result, unsigned overflow) {
  return static_cast<uint8_t>(((result & 0xFFFF) == 0 ? Z : 0) | ((result >> 15) & C) |
                              ((overflow >> 13) & V) | ((result >> 12) & N));
}

uint16_t add16(R& r, unsigned x, unsigned y, unsigned c_in) {
  const unsigned sum = x + y + c_in;
  set_flags(r, kZCVN, flags16(sum, (x ^ sum) & (y ^ sum)));
  return static_cast<uint16_t>(sum);
}

uint16_t sub16(R& r, unsigned x, unsigned y, unsigned c_in) {
  const unsigned diff = x - y - c_in;
  set_flags(r, kZCVN, flags16(diff, (x ^ y) & (x ^ diff)));
  return static_cast<uint16_t>(diff);
}

// ----------------------------------------------------------------- places
// A place binds an operand when the instruction runs: it reads the
// operand's fields from the instruction stream and gives get() and, where
// it can be written, set().

struct RegRef {
  uint8_t& reg;
  uint8_t get() const { return reg; }
  void set(uint8_t value) const { reg = value; }
};

template <Name NameText, uint8_t R::*Member>
struct Reg8 {
  static constexpr std::string_view name = NameText.view();
  static RegRef bind(Running& c) { return {Exec::r(c).*Member}; }
};
using A = Reg8<"A", &R::a>;
using B = Reg8<"B", &R::b>;
using L = Reg8<"L", &R::l>;
using H = Reg8<"H", &R::h>;
using BR = Reg8<"BR", &R::br>;
using EP = Reg8<"EP", &R::ep>;
using XP = Reg8<"XP", &R::xp>;
using YP = Reg8<"YP", &R::yp>;

// SC and NB: a write holds interrupts off for one instruction, and NB
// stays for that instruction only.
template <Name NameText, uint8_t R::*Member>
struct HoldingReg8 {
  struct Ref {
    Running& cpu;
    uint8_t get() const { return Exec::r(cpu).*Member; }
    void set(uint8_t value) const {
      Exec::r(cpu).*Member = value;
      Exec::hold_interrupts(cpu);
      if constexpr (Member == &R::nb) Exec::keep_new_bank(cpu);
    }
  };
  static constexpr std::string_view name = NameText.view();
  static Ref bind(Running& c) { return {c}; }
};
using SC = HoldingReg8<"SC", &R::sc>;
using NB = HoldingReg8<"NB", &R::nb>;

struct Imm8 {
  struct Ref {
    uint8_t value;
    uint8_t get() const { return value; }
  };
  static constexpr std::string_view name = "#nn";  // also #hh #bb #pp
  static Ref bind(Running& c) { return {fetch(c)}; }
};

// Effective addresses.
struct AtHL {
  static constexpr std::string_view name = "[HL]";
  static uint32_t address(Running& c) { return in_page(Exec::r(c).ep, Exec::r(c).hl()); }
};
struct AtIX {
  static constexpr std::string_view name = "[IX]";
  static uint32_t address(Running& c) { return in_page(Exec::r(c).xp, Exec::r(c).ix); }
};
struct AtIY {
  static constexpr std::string_view name = "[IY]";
  static uint32_t address(Running& c) { return in_page(Exec::r(c).yp, Exec::r(c).iy); }
};
struct AtBR {
  static constexpr std::string_view name = "[BR:ll]";
  static uint32_t address(Running& c) {
    const uint8_t low = fetch(c);
    return in_page(Exec::r(c).ep, Exec::r(c).br << 8 | low);
  }
};
struct AtAbsolute {
  static constexpr std::string_view name = "[hhll]";
  static uint32_t address(Running& c) { return in_page(Exec::r(c).ep, fetch_word(c)); }
};
template <Name NameText, uint16_t R::*Base, uint8_t R::*Page>
struct AtDisplaced {
  static constexpr std::string_view name = NameText.view();
  static uint32_t address(Running& c) {
    const auto dd = static_cast<int8_t>(fetch(c));
    const R& r = Exec::r(c);
    return in_page(r.*Page, static_cast<unsigned>(r.*Base + dd));
  }
};
using AtIXd = AtDisplaced<"[IX+dd]", &R::ix, &R::xp>;
using AtIYd = AtDisplaced<"[IY+dd]", &R::iy, &R::yp>;
struct AtSPd {
  static constexpr std::string_view name = "[SP+dd]";
  static uint32_t address(Running& c) {
    const auto dd = static_cast<int8_t>(fetch(c));
    return in_page(0, static_cast<unsigned>(Exec::r(c).sp + dd));
  }
};
template <Name NameText, uint16_t R::*Base, uint8_t R::*Page>
struct AtIndexL {
  static constexpr std::string_view name = NameText.view();
  static uint32_t address(Running& c) {
    const R& r = Exec::r(c);
    return in_page(r.*Page, static_cast<unsigned>(r.*Base + static_cast<int8_t>(r.l)));
  }
};
using AtIXL = AtIndexL<"[IX+L]", &R::ix, &R::xp>;
using AtIYL = AtIndexL<"[IY+L]", &R::iy, &R::yp>;

template <class At>
struct Mem8 {
  struct Ref {
    Running& cpu;
    uint32_t address;
    uint8_t get() const { return Exec::read(cpu, address); }
    void set(uint8_t value) const { Exec::write(cpu, address, value); }
  };
  static constexpr std::string_view name = At::name;
  static Ref bind(Running& c) { return {c, At::address(c)}; }
};

template <class At>
struct Mem16 {
  struct Ref {
    Running& cpu;
    uint32_t address;
    uint16_t get() const { return read_word(cpu, address); }
    void set(uint16_t value) const { write_word(cpu, address, value); }
  };
  static constexpr std::string_view name = At::name;
  static Ref bind(Running& c) { return {c, At::address(c)}; }
};

template <Name NameText, uint8_t R::*High, uint8_t R::*Low>
struct Pair {
  struct Ref {
    uint8_t& high;
    uint8_t& low;
    uint16_t get() const { return static_cast<uint16_t>(high << 8 | low); }
    void set(uint16_t value) const {
      high = static_cast<uint8_t>(value >> 8);
      low = static_cast<uint8_t>(value);
    }
  };
  static constexpr std::string_view name = NameText.view();
  static Ref bind(Running& c) { return {Exec::r(c).*High, Exec::r(c).*Low}; }
};
using BA = Pair<"BA", &R::b, &R::a>;
using HL = Pair<"HL", &R::h, &R::l>;
using IP = Pair<"IP", &R::xp, &R::yp>;  // PUSH/POP only: XP above YP

template <Name NameText, uint16_t R::*Member>
struct Reg16 {
  struct Ref {
    uint16_t& reg;
    uint16_t get() const { return reg; }
    void set(uint16_t value) const { reg = value; }
  };
  static constexpr std::string_view name = NameText.view();
  static Ref bind(Running& c) { return {Exec::r(c).*Member}; }
};
using IX = Reg16<"IX", &R::ix>;
using IY = Reg16<"IY", &R::iy>;
using SP = Reg16<"SP", &R::sp>;

struct PC {  // as a source: the address of the next instruction
  struct Ref {
    uint16_t value;
    uint16_t get() const { return value; }
  };
  static constexpr std::string_view name = "PC";
  static Ref bind(Running& c) { return {static_cast<uint16_t>(c.pc)}; }
};

struct Imm16 {
  struct Ref {
    uint16_t value;
    uint16_t get() const { return value; }
  };
  static constexpr std::string_view name = "#mmnn";
  static Ref bind(Running& c) { return {fetch_word(c)}; }
};

// ------------------------------------------------------------- operations

struct Add {
  static constexpr std::string_view name = "ADD";
  static constexpr bool kWrites = true;
  static uint8_t apply(R& r, uint8_t x, uint8_t y) { return add8(r, x, y, 0); }
  static uint16_t apply16(R& r, uint16_t x, uint16_t y) { return add16(r, x, y, 0); }
};
struct Adc {
  static constexpr std::string_view name = "ADC";
  static constexpr bool kWrites = true;
  static uint8_t apply(R& r, uint8_t x, uint8_t y) { return add8(r, x, y, carry(r)); }
  static uint16_t apply16(R& r, uint16_t x, uint16_t y) { return add16(r, x, y, carry(r)); }
};
struct Sub {
  static constexpr std::string_view name = "SUB";
  static constexpr bool kWrites = true;
  static uint8_t apply(R& r, uint8_t x, uint8_t y) { return sub8(r, x, y, 0); }
  static uint16_t apply16(R& r, uint16_t x, uint16_t y) { return sub16(r, x, y, 0); }
};
struct Sbc {
  static constexpr std::string_view name = "SBC";
  static constexpr bool kWrites = true;
  static uint8_t apply(R& r, uint8_t x, uint8_t y) { return sub8(r, x, y, carry(r)); }
  static uint16_t apply16(R& r, uint16_t x, uint16_t y) { return sub16(r, x, y, carry(r)); }
};
struct Cp {  // SUB's flags, never decimal or unpacked
  static constexpr std::string_view name = "CP";
  static constexpr bool kWrites = false;
  static uint8_t apply(R& r, uint8_t x, uint8_t y) { return sub8_binary(r, x, y, 0); }
  static uint16_t apply16(R& r, uint16_t x, uint16_t y) { return sub16(r, x, y, 0); }
};
template <Name NameText, bool Writes, uint8_t (*Logic)(uint8_t, uint8_t)>
struct LogicOp {
  static constexpr std::string_view name = NameText.view();
  static constexpr bool kWrites = Writes;
  static uint8_t apply(R& r, uint8_t x, uint8_t y) {
    const uint8_t result = Logic(x, y);
    set_flags(r, Z | N, zn8(result));
    return result;
  }
};
constexpr uint8_t and_bits(uint8_t x, uint8_t y) { return x & y; }
constexpr uint8_t or_bits(uint8_t x, uint8_t y) { return x | y; }
constexpr uint8_t xor_bits(uint8_t x, uint8_t y) { return x ^ y; }
using And = LogicOp<"AND", true, and_bits>;
using Or = LogicOp<"OR", true, or_bits>;
using Xor = LogicOp<"XOR", true, xor_bits>;
using Bit = LogicOp<"BIT", false, and_bits>;

// One-operand operations on an 8-bit place.
template <Name NameText, uint8_t (*Apply)(R&, uint8_t)>
struct UnaryOp {
  static constexpr std::string_view name = NameText.view();
  static uint8_t apply(R& r, uint8_t x) { return Apply(r, x); }
};
uint8_t shift_flags(R& r, uint8_t mask, uint8_t result, bool c_out, uint8_t extra = 0) {
  set_flags(r, mask, static_cast<uint8_t>(zn8(result) | (c_out ? C : 0) | extra));
  return result;
}
uint8_t sla(R& r, uint8_t x) {
  const bool overflow = ((x >> 7) ^ (x >> 6)) & 1;
  return shift_flags(r, kZCVN, static_cast<uint8_t>(x << 1), x & 0x80, overflow ? V : 0);
}
uint8_t sll(R& r, uint8_t x) { return shift_flags(r, Z | C | N, static_cast<uint8_t>(x << 1), x & 0x80); }
uint8_t sra(R& r, uint8_t x) {
  return shift_flags(r, kZCVN, static_cast<uint8_t>((x >> 1) | (x & 0x80)), x & 1);
}
uint8_t srl(R& r, uint8_t x) { return shift_flags(r, Z | C | N, static_cast<uint8_t>(x >> 1), x & 1); }
uint8_t rl(R& r, uint8_t x) {
  return shift_flags(r, Z | C | N, static_cast<uint8_t>(x << 1 | carry(r)), x & 0x80);
}
uint8_t rlc(R& r, uint8_t x) {
  return shift_flags(r, Z | C | N, static_cast<uint8_t>(x << 1 | x >> 7), x & 0x80);
}
uint8_t rr(R& r, uint8_t x) {
  return shift_flags(r, Z | C | N, static_cast<uint8_t>(x >> 1 | carry(r) << 7), x & 1);
}
uint8_t rrc(R& r, uint8_t x) {
  return shift_flags(r, Z | C | N, static_cast<uint8_t>(x >> 1 | x << 7), x & 1);
}
uint8_t cpl(R& r, uint8_t x) {
  const auto result = static_cast<uint8_t>(~x);
  set_flags(r, Z | N, zn8(result));
  return result;
}
uint8_t neg(R& r, uint8_t x) { return sub8(r, 0, x, 0); }
uint8_t swap_nibbles(R&, uint8_t x) { return static_cast<uint8_t>(x << 4 | x >> 4); }
uint8_t increment(R& r, uint8_t x) {
  const auto result = static_cast<uint8_t>(x + 1);
  set_z(r, result == 0);
  return result;
}
uint8_t decrement(R& r, uint8_t x) {
  const auto result = static_cast<uint8_t>(x - 1);
  set_z(r, result == 0);
  return result;
}

// Branch conditions.
template <Name NameText, bool (*Test)(const R&)>
struct Condition {
  static constexpr std::string_view name = NameText.view();
  static bool holds(const R& r) { return Test(r); }
};
constexpr bool flag_set(const R& r, uint8_t bit) { return r.sc & bit; }
constexpr bool less(const R& r) { return flag_set(r, N) != flag_set(r, V); }
template <uint8_t Bit, bool Set>
constexpr bool flag_is(const R& r) {
  return flag_set(r, Bit) == Set;
}
template <int Pin, bool Set>
constexpr bool pin_is(const R& r) {
  return ((r.cc >> Pin) & 1) == (Set ? 1 : 0);
}
constexpr bool always(const R&) { return true; }
constexpr bool lt(const R& r) { return less(r); }
constexpr bool le(const R& r) { return flag_set(r, Z) || less(r); }
constexpr bool gt(const R& r) { return !le(r); }
constexpr bool ge(const R& r) { return !less(r); }
using Always = Condition<"", always>;

// ----------------------------------------------------------------- forms
// Each form has key(), the table's spelling, and run(), the executor.

std::string spelling(std::string_view mnemonic, std::initializer_list<std::string_view> operands) {
  std::string key(mnemonic);
  bool first = true;
  for (std::string_view operand : operands) {
    if (operand.empty()) continue;
    key += first ? ' ' : ',';
    key += operand;
    first = false;
  }
  return key;
}

template <class Op, class Dst, class Src>
struct Alu8 {
  static std::string key() { return spelling(Op::name, {Dst::name, Src::name}); }
  static void run(Running& c, const Slot&) {
    const auto dst = Dst::bind(c);
    const auto src = Src::bind(c);
    const uint8_t x = dst.get();
    const uint8_t result = Op::apply(Exec::r(c), x, src.get());
    if constexpr (Op::kWrites) dst.set(result);
  }
};

template <class Op, class Dst, class Src>
struct Alu16 {
  static std::string key() { return spelling(Op::name, {Dst::name, Src::name}); }
  static void run(Running& c, const Slot&) {
    const auto dst = Dst::bind(c);
    const auto src = Src::bind(c);
    const uint16_t result = Op::apply16(Exec::r(c), dst.get(), src.get());
    if constexpr (Op::kWrites) dst.set(result);
  }
};

template <class Op, class Place>
struct Unary {
  static std::string key() { return spelling(Op::name, {Place::name}); }
  static void run(Running& c, const Slot&) {
    const auto place = Place::bind(c);
    place.set(Op::apply(Exec::r(c), place.get()));
  }
};
using Inc = UnaryOp<"INC", increment>;
using Dec = UnaryOp<"DEC", decrement>;

// INC/DEC of a 16-bit register: only Z.
template <Name Mnemonic, int Delta, class Place>
struct Step16 {
  static std::string key() { return spelling(Mnemonic.view(), {Place::name}); }
  static void run(Running& c, const Slot&) {
    const auto place = Place::bind(c);
    const auto result = static_cast<uint16_t>(place.get() + Delta);
    place.set(result);
    set_z(Exec::r(c), result == 0);
  }
};

template <class Dst, class Src>
struct Load {
  static std::string key() { return spelling("LD", {Dst::name, Src::name}); }
  static void run(Running& c, const Slot&) {
    const auto dst = Dst::bind(c);
    const auto src = Src::bind(c);
    dst.set(src.get());
  }
};

template <class First, class Second>
struct Exchange {
  static std::string key() { return spelling("EX", {First::name, Second::name}); }
  static void run(Running& c, const Slot&) {
    const auto first = First::bind(c);
    const auto second = Second::bind(c);
    const auto value = first.get();
    first.set(second.get());
    second.set(value);
  }
};

template <class Place>
void push_place(Running& c) {
  const auto value = Place::bind(c).get();
  if constexpr (sizeof(value) == 1) {
    push8(c, value);
  } else {
    push16(c, value);
  }
}
template <class Place>
void pop_place(Running& c) {
  const auto place = Place::bind(c);
  if constexpr (sizeof(place.get()) == 1) {
    place.set(pop8(c));
  } else {
    place.set(pop16(c));
  }
}

template <class Place>
struct Push {
  static std::string key() { return spelling("PUSH", {Place::name}); }
  static void run(Running& c, const Slot&) { push_place<Place>(c); }
};
template <class Place>
struct Pop {
  static std::string key() { return spelling("POP", {Place::name}); }
  static void run(Running& c, const Slot&) { pop_place<Place>(c); }
};

// PUSH ALL = BA HL IX IY BR; ALE adds EP and IP.  POP takes them back in
// reverse.
template <bool Extended>
struct PushAll {
  static std::string key() { return Extended ? "PUSH ALE" : "PUSH ALL"; }
  static void run(Running& c, const Slot&) {
    push_place<BA>(c);
    push_place<HL>(c);
    push_place<IX>(c);
    push_place<IY>(c);
    push_place<BR>(c);
    if constexpr (Extended) {
      push_place<EP>(c);
      push_place<IP>(c);
    }
  }
};
template <bool Extended>
struct PopAll {
  static std::string key() { return Extended ? "POP ALE" : "POP ALL"; }
  static void run(Running& c, const Slot&) {
    if constexpr (Extended) {
      pop_place<IP>(c);
      pop_place<EP>(c);
    }
    pop_place<BR>(c);
    pop_place<IY>(c);
    pop_place<IX>(c);
    pop_place<HL>(c);
    pop_place<BA>(c);
  }
};

// --------------------------------------------------------------- branches

void take_bank(R& r) { r.cb = r.nb; }
void keep_bank(R& r) { r.nb = r.cb; }
void push_return(Running& c) {
  push8(c, Exec::r(c).cb);
  push16(c, static_cast<uint16_t>(c.pc));
}
void pop_return(Running& c) {
  R& r = Exec::r(c);
  c.pc = pop16(c);
  r.cb = pop8(c);
  keep_bank(r);
  Exec::map_code(c);
}

// A relative offset counts from the instruction's last byte, i.e. from the
// next instruction's address minus one.
template <int Bits>
uint16_t relative_target(Running& c) {
  int offset;
  if constexpr (Bits == 8) {
    offset = static_cast<int8_t>(fetch(c));
  } else {
    offset = static_cast<int16_t>(fetch_word(c));
  }
  return static_cast<uint16_t>(c.pc - 1 + offset);
}

template <Name Mnemonic, int Bits, bool Call, class Cond>
struct RelativeBranch {
  static std::string key() { return spelling(Mnemonic.view(), {Cond::name, Bits == 8 ? "rr" : "qqrr"}); }
  static void run(Running& c, const Slot& slot) {
    const uint16_t target = relative_target<Bits>(c);
    R& r = Exec::r(c);
    if (!Cond::holds(r)) {
      keep_bank(r);
      Exec::not_taken(c, slot);
      return;
    }
    if constexpr (Call) push_return(c);
    c.pc = target;
    take_bank(r);
  }
};
template <class Cond>
using Jrs = RelativeBranch<"JRS", 8, false, Cond>;
template <class Cond>
using Jrl = RelativeBranch<"JRL", 16, false, Cond>;
template <class Cond>
using Cars = RelativeBranch<"CARS", 8, true, Cond>;
template <class Cond>
using Carl = RelativeBranch<"CARL", 16, true, Cond>;

// DJR NZ: B counts down; Z shows the new B; branches while B != 0.
struct Djr {
  static std::string key() { return "DJR NZ,rr"; }
  static void run(Running& c, const Slot& slot) {
    const uint16_t target = relative_target<8>(c);
    R& r = Exec::r(c);
    --r.b;
    set_z(r, r.b == 0);
    if (r.b == 0) {
      keep_bank(r);
      Exec::not_taken(c, slot);
      return;
    }
    c.pc = target;
    take_bank(r);
  }
};

uint16_t vector_word(Running& c, uint8_t vector) { return read_word(c, vector); }

struct JumpHL {
  static std::string key() { return "JP HL"; }
  static void run(Running& c, const Slot&) {
    R& r = Exec::r(c);
    c.pc = r.hl();
    take_bank(r);
  }
};
struct JumpVector {
  static std::string key() { return "JP [kk]"; }
  static void run(Running& c, const Slot&) {
    const uint8_t vector = fetch(c);
    R& r = Exec::r(c);
    c.pc = vector_word(c, vector);
    take_bank(r);
  }
};
struct CallIndirect {
  static std::string key() { return "CALL [hhll]"; }
  static void run(Running& c, const Slot&) {
    const uint16_t target = read_word(c, AtAbsolute::address(c));
    push_return(c);
    R& r = Exec::r(c);
    c.pc = target;
    take_bank(r);
  }
};
struct SoftwareInterrupt {
  static std::string key() { return "INT [kk]"; }
  static void run(Running& c, const Slot&) {
    const uint8_t vector = fetch(c);
    if (Exec::call_hook(c, vector)) {
      keep_bank(Exec::r(c));  // what the RETE of the service would leave
      Exec::map_code(c);      // the hook may have changed CB
      return;
    }
    Exec::take_interrupt(c, vector);
  }
};
template <Name Mnemonic, bool PopsSC, int Skip>
struct Return {
  static std::string key() { return std::string(Mnemonic.view()); }
  static void run(Running& c, const Slot&) {
    if constexpr (PopsSC) Exec::r(c).sc = pop8(c);
    pop_return(c);
    c.pc = (c.pc + Skip) & 0xFFFFu;
  }
};
using Ret = Return<"RET", false, 0>;
using Rete = Return<"RETE", true, 0>;
using Rets = Return<"RETS", false, 2>;

// ---------------------------------------------------------- the rest

template <Name Mnemonic, void (*Effect)(Running&)>
struct Plain {
  static std::string key() { return std::string(Mnemonic.view()); }
  static void run(Running& c, const Slot&) { Effect(c); }
};
void no_effect(Running&) {}
void stop_halted(Running& c) { Exec::stop(c, Stop::Halt); }
void stop_sleeping(Running& c) { Exec::stop(c, Stop::Sleep); }
void pack(Running& c) {
  R& r = Exec::r(c);
  r.a = static_cast<uint8_t>((r.b & 0x0F) << 4 | (r.a & 0x0F));
}
void unpack(Running& c) {
  R& r = Exec::r(c);
  r.b = r.a >> 4;
  r.a &= 0x0F;
}
void sign_extend(Running& c) {
  R& r = Exec::r(c);
  r.b = r.a & 0x80 ? 0xFF : 0x00;
}
void multiply(Running& c) {
  R& r = Exec::r(c);
  const auto product = static_cast<uint16_t>(r.l * r.a);
  r.set_hl(product);
  set_flags(r, kZCVN, static_cast<uint8_t>((product == 0 ? Z : 0) | (product & 0x8000 ? N : 0)));
}
// L <- HL / A, H <- remainder.  A quotient above FFh sets V (and N) and
// leaves HL; A = 0 raises the zero-division exception.
void divide(Running& c) {
  R& r = Exec::r(c);
  if (r.a == 0) {
    set_flags(r, kZCVN, N | V);
    Exec::take_interrupt(c, 0x02);
    Exec::stop(c, Stop::ZeroDivision);
    return;
  }
  const unsigned dividend = r.hl();
  const unsigned quotient = dividend / r.a;
  if (quotient > 0xFF) {
    set_flags(r, kZCVN, N | V);
    return;
  }
  r.l = static_cast<uint8_t>(quotient);
  r.h = static_cast<uint8_t>(dividend % r.a);
  set_flags(r, kZCVN, zn8(quotient));
}
using Nop = Plain<"NOP", no_effect>;
using Halt = Plain<"HALT", stop_halted>;
using Slp = Plain<"SLP", stop_sleeping>;
using Pack = Plain<"PACK", pack>;
using Upck = Plain<"UPCK", unpack>;
using Sep = Plain<"SEP", sign_extend>;
using Mlt = Plain<"MLT", multiply>;
using Div = Plain<"DIV", divide>;

// An executor as the dispatch calls it: PC (past the opcode) and the cycle
// count before the instruction in, PC and the count after it out.  The
// instruction's cycles are added after it ran, as the I/O port expects to
// see them.
template <void (*Run)(Running&, const Slot&)>
Next entry(Cpu& cpu, const Slot& slot, uint32_t pc, uint64_t cycles) {
  Running c{cpu, pc, cycles};
  Run(c, slot);
  return {c.pc, c.cycles + slot.cycles};
}

// -------------------------------------------------------- registration

template <class... Ts>
struct List {};

template <class... Ts, class F>
void each(List<Ts...>, F f) {
  (f(std::type_identity<Ts>{}), ...);
}

class Registry {
 public:
  template <class Form>
  void add() {
    if (!forms_.emplace(Form::key(), entry<&Form::run>).second) {
      throw std::logic_error("two executors for " + Form::key());
    }
  }
  Handler find(const std::string& key) const {
    auto found = forms_.find(key);
    return found == forms_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string, Handler> forms_;
};

// Every pairing of a destination and a source list.
template <template <class, class> class Form, class Dsts, class Srcs>
void add_pairs(Registry& registry, Dsts dsts, Srcs srcs) {
  each(dsts, [&](auto dst) {
    each(srcs,
         [&](auto src) { registry.add<Form<typename decltype(dst)::type, typename decltype(src)::type>>(); });
  });
}
template <template <class, class, class> class Form, class Ops, class Dsts, class Srcs>
void add_op_pairs(Registry& registry, Ops ops, Dsts dsts, Srcs srcs) {
  each(ops, [&](auto op) {
    using Op = typename decltype(op)::type;
    each(dsts, [&](auto dst) {
      each(srcs, [&](auto src) {
        registry.add<Form<Op, typename decltype(dst)::type, typename decltype(src)::type>>();
      });
    });
  });
}

using MemHL = Mem8<AtHL>;
using MemIX = Mem8<AtIX>;
using MemIY = Mem8<AtIY>;
using MemBR = Mem8<AtBR>;
using MemAbs = Mem8<AtAbsolute>;
using MemIXd = Mem8<AtIXd>;
using MemIYd = Mem8<AtIYd>;
using MemIXL = Mem8<AtIXL>;
using MemIYL = Mem8<AtIYL>;
using IndexedMem = List<MemIXd, MemIYd, MemIXL, MemIYL>;

void add_arithmetic(Registry& registry) {
  using Ops = List<Add, Adc, Sub, Sbc, And, Or, Xor, Cp>;
  add_op_pairs<Alu8>(registry, Ops{}, List<A>{},
                     List<A, B, Imm8, MemHL, MemBR, MemAbs, MemIX, MemIY, MemIXd, MemIYd, MemIXL, MemIYL>{});
  add_op_pairs<Alu8>(registry, Ops{}, List<MemHL>{}, List<A, Imm8, MemIX, MemIY>{});
  add_op_pairs<Alu8>(registry, Ops{}, List<B, L, H, BR, SC, MemBR>{}, List<Imm8>{});
  add_op_pairs<Alu8>(registry, List<Bit>{}, List<A, B, MemHL, MemBR>{}, List<B, Imm8>{});

  using Word = List<BA, HL, IX, IY, SP>;
  add_op_pairs<Alu16>(registry, List<Add, Adc, Sub, Sbc, Cp>{}, Word{}, List<BA, HL, IX, IY, Imm16>{});

  each(List<A, B, L, H, BR, MemBR, MemHL>{}, [&](auto place) {
    using Place = typename decltype(place)::type;
    registry.add<Unary<Inc, Place>>();
    registry.add<Unary<Dec, Place>>();
  });
  each(Word{}, [&](auto place) {
    using Place = typename decltype(place)::type;
    registry.add<Step16<"INC", 1, Place>>();
    registry.add<Step16<"DEC", -1, Place>>();
  });
}

void add_shifts(Registry& registry) {
  using Ops = List<UnaryOp<"SLA", sla>, UnaryOp<"SLL", sll>, UnaryOp<"SRA", sra>, UnaryOp<"SRL", srl>,
                   UnaryOp<"RL", rl>, UnaryOp<"RLC", rlc>, UnaryOp<"RR", rr>, UnaryOp<"RRC", rrc>,
                   UnaryOp<"CPL", cpl>, UnaryOp<"NEG", neg>>;
  each(Ops{}, [&](auto op) {
    using Op = typename decltype(op)::type;
    each(List<A, B, MemBR, MemHL>{},
         [&](auto place) { registry.add<Unary<Op, typename decltype(place)::type>>(); });
  });
  registry.add<Unary<UnaryOp<"SWAP", swap_nibbles>, A>>();
  registry.add<Unary<UnaryOp<"SWAP", swap_nibbles>, MemHL>>();
}

void add_loads(Registry& registry) {
  using Registers8 = List<A, B, L, H>;
  add_pairs<Load>(
      registry, Registers8{},
      List<A, B, L, H, Imm8, MemBR, MemHL, MemIX, MemIY, MemAbs, MemIXd, MemIYd, MemIXL, MemIYL>{});
  add_pairs<Load>(registry, List<MemHL, MemIX, MemIY, MemBR>{},
                  List<A, B, L, H, Imm8, MemBR, MemHL, MemIX, MemIY, MemIXd, MemIYd, MemIXL, MemIYL>{});
  add_pairs<Load>(registry, List<MemAbs, MemIXd, MemIYd, MemIXL, MemIYL>{}, Registers8{});
  add_pairs<Load>(registry, List<A>{}, List<BR, SC, NB, EP, XP, YP>{});
  add_pairs<Load>(registry, List<BR, SC, NB, EP, XP, YP>{}, List<A, Imm8>{});

  using Word = List<BA, HL, IX, IY, SP>;
  using WordMem = List<Mem16<AtAbsolute>, Mem16<AtHL>, Mem16<AtIX>, Mem16<AtIY>, Mem16<AtSPd>>;
  add_pairs<Load>(registry, Word{},
                  List<BA, HL, IX, IY, SP, PC, Imm16, Mem16<AtAbsolute>, Mem16<AtHL>, Mem16<AtIX>,
                       Mem16<AtIY>, Mem16<AtSPd>>{});
  add_pairs<Load>(registry, WordMem{}, Word{});

  registry.add<Exchange<BA, HL>>();
  registry.add<Exchange<BA, IX>>();
  registry.add<Exchange<BA, IY>>();
  registry.add<Exchange<BA, SP>>();
  registry.add<Exchange<A, B>>();
  registry.add<Exchange<A, MemHL>>();
}

void add_stack(Registry& registry) {
  each(List<A, B, L, H, BR, EP, SC, BA, HL, IX, IY, IP>{}, [&](auto place) {
    using Place = typename decltype(place)::type;
    registry.add<Push<Place>>();
    registry.add<Pop<Place>>();
  });
  registry.add<PushAll<false>>();
  registry.add<PushAll<true>>();
  registry.add<PopAll<false>>();
  registry.add<PopAll<true>>();
}

void add_branches(Registry& registry) {
  using Conditions = List<Always, Condition<"C", flag_is<C, true>>, Condition<"NC", flag_is<C, false>>,
                          Condition<"Z", flag_is<Z, true>>, Condition<"NZ", flag_is<Z, false>>,
                          Condition<"LT", lt>, Condition<"LE", le>, Condition<"GT", gt>, Condition<"GE", ge>,
                          Condition<"V", flag_is<V, true>>, Condition<"NV", flag_is<V, false>>,
                          Condition<"P", flag_is<N, false>>, Condition<"M", flag_is<N, true>>,
                          Condition<"F0", pin_is<0, true>>, Condition<"F1", pin_is<1, true>>,
                          Condition<"F2", pin_is<2, true>>, Condition<"F3", pin_is<3, true>>,
                          Condition<"NF0", pin_is<0, false>>, Condition<"NF1", pin_is<1, false>>,
                          Condition<"NF2", pin_is<2, false>>, Condition<"NF3", pin_is<3, false>>>;
  each(Conditions{}, [&](auto condition) {
    using Cond = typename decltype(condition)::type;
    registry.add<Jrs<Cond>>();
    registry.add<Jrl<Cond>>();
    registry.add<Cars<Cond>>();
    registry.add<Carl<Cond>>();
  });
  registry.add<Djr>();
  registry.add<JumpHL>();
  registry.add<JumpVector>();
  registry.add<CallIndirect>();
  registry.add<SoftwareInterrupt>();
  registry.add<Ret>();
  registry.add<Rete>();
  registry.add<Rets>();
}

void add_miscellaneous(Registry& registry) {
  each(List<Nop, Halt, Slp, Pack, Upck, Sep, Mlt, Div>{},
       [&](auto form) { registry.add<typename decltype(form)::type>(); });
}

Registry all_forms() {
  Registry registry;
  add_arithmetic(registry);
  add_shifts(registry);
  add_loads(registry);
  add_stack(registry);
  add_branches(registry);
  add_miscellaneous(registry);
  return registry;
}

// ---------------------------------------------------- prefixes and holes

void undocumented_base(Running& c, const Slot&) { Exec::report_undocumented(c, 1); }
void undocumented_prefixed(Running& c, const Slot&) { Exec::report_undocumented(c, 2); }
// The prefix's own slot counts no cycles: the second opcode's executor
// counts them all.
template <std::array<Slot, 256> Dispatch::*Map>
Next prefixed(Cpu& cpu, const Slot&, uint32_t pc, uint64_t cycles) {
  Running c{cpu, pc, cycles};
  const Slot& slot = (Exec::table(c).*Map)[fetch(c)];
  return slot.run(cpu, slot, c.pc, cycles);
}

// The table writes an 8-bit immediate as #nn, #hh, #bb or #pp after what
// it holds; the executors do not care.
std::string form_key(const isa::Instruction& row) {
  std::string key = row.mnemonic;
  std::string operands = row.operand_text();
  for (std::string_view other : {"#hh", "#bb", "#pp"}) {
    for (size_t at = operands.find(other); at != std::string::npos; at = operands.find(other, at)) {
      operands.replace(at, other.size(), "#nn");
    }
  }
  if (!operands.empty()) key += ' ' + operands;
  return key;
}

Dispatch build_dispatch() {
  Dispatch d;
  d.base.fill({entry<undocumented_base>, 0, 0, 1});
  d.ce.fill({entry<undocumented_prefixed>, 0, 0, 2});
  d.cf.fill({entry<undocumented_prefixed>, 0, 0, 2});
  d.base[0xCE] = {prefixed<&Dispatch::ce>, 0, 0, 0};
  d.base[0xCF] = {prefixed<&Dispatch::cf>, 0, 0, 0};
  const Registry registry = all_forms();
  for (const isa::Instruction& row : isa::instructions()) {
    const Handler run = registry.find(form_key(row));
    if (!run) {
      d.missing.push_back(&row);
      continue;
    }
    auto& map = row.prefix == isa::Prefix::None ? d.base : row.prefix == isa::Prefix::CE ? d.ce : d.cf;
    map[row.opcode] = {run, static_cast<uint8_t>(row.cycles), static_cast<uint8_t>(row.cycles_not_taken),
                       static_cast<uint8_t>(row.length)};
  }
  return d;
}

}  // namespace

const Dispatch& dispatch() {
  static const Dispatch built = build_dispatch();
  return built;
}

}  // namespace kit::sim::detail
