// The executors of the documented instructions.  Each instruction form is a
// small template over its operand places (register, immediate, memory with
// its addressing rule) and, for families, its operation or condition.  The
// forms are listed once, each numbered by its place in the list; the
// dispatch takes, for every table row, the number of the form of that
// spelling ("ADD A,[IX+dd]"), and the run jumps by that number.
// Operand fields are read from the instruction stream in operand order,
// which is the order of the encodings.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "kit/sim/cpu.h"
#include "kit/sim/cpu_dispatch.h"

namespace kit::sim::detail {

// A function called on a rare path of the run that saves every register it
// uses, so the run need not keep its state out of the way of the call.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define ZEM_KEEPS_REGISTERS __attribute__((no_caller_saved_registers, target("general-regs-only")))
#else
#define ZEM_KEEPS_REGISTERS
#endif

// What one instruction works on: the processor, and the program counter,
// cycle count and code base of the run, which the run keeps in host
// registers and hands to each executor.  An executor that calls out of the
// processor (the I/O port, a hook, an interrupt) stores them into the
// processor first and takes them back afterwards, so what is outside sees
// the state it always saw.
struct Running {
  Cpu& cpu;
  // Past an instruction that ends at FFFFh it is 10000h or more until the
  // run stores it: every use takes its low 16 bits.
  uint32_t pc;
  uint64_t cycles;
  uintptr_t code;  // code + PC is the host address of the byte at PC
  uint32_t end;    // the end of PC's half (Cpu::CodeHalf)
};

// The executors' way into the processor's private state.
struct Exec {
  static Registers& r(Running& c) { return c.cpu.regs_; }
  static Memory& m(Running& c) { return *c.cpu.memory_; }
  // Before and after a call out of the processor.
  [[gnu::always_inline]] static void store_state(Running& c) {
    c.cpu.regs_.pc = static_cast<uint16_t>(c.pc);
    c.cpu.cycles_ = c.cycles;
  }
  // The code is mapped again: what was called may have changed CB.
  [[gnu::always_inline]] static void load_state(Running& c) {
    c.cycles = c.cpu.cycles_;
    c.cpu.map_code();
    jump(c, c.cpu.regs_.pc);
  }
  // PC and the code base of its half.  An instruction fetches nothing
  // after it jumps.
  [[gnu::always_inline]] static void jump(Running& c, uint32_t pc) {
    const Cpu::CodeHalf& half = c.cpu.code_[pc >> 15];
    c.pc = pc;
    c.code = half.base;
    c.end = half.end;
  }
  // The processor's data accesses: the store directly, the I/O area through
  // the memory and its port.
  [[gnu::always_inline]] static uint8_t read(Running& c, uint32_t address) {
    if (Memory::is_io(address)) [[unlikely]] {
      store_state(c);
      const uint8_t value = read_port(c.cpu, address);
      load_state(c);
      return value;
    }
    return c.cpu.store_[address & Memory::kAddressMask];
  }
  [[gnu::always_inline]] static void write(Running& c, uint32_t address, uint8_t value) {
    if (Memory::is_io(address)) [[unlikely]] {
      store_state(c);
      write_port(c.cpu, address, value);
      load_state(c);
      return;
    }
    c.cpu.store_[address & Memory::kAddressMask] = value;
  }
  [[gnu::noinline]] ZEM_KEEPS_REGISTERS static uint8_t read_port(Cpu& cpu, uint32_t address) {
    return cpu.memory_->read(address);
  }
  [[gnu::noinline]] ZEM_KEEPS_REGISTERS static void write_port(Cpu& cpu, uint32_t address, uint8_t value) {
    cpu.memory_->write(address, value);
  }
  // Code, through the base of the half of the logical space PC is in.
  [[gnu::always_inline]] static uint8_t fetch(Running& c) { return code_byte(c.code, c.pc++); }
  [[gnu::always_inline]] static uint8_t code_byte(uintptr_t code, uint32_t pc) {
    return *reinterpret_cast<const uint8_t*>(code + pc);
  }
  [[gnu::always_inline]] static void stop(Running& c, Stop why) { c.cpu.stop_with(why); }
  // The run counts an instruction's taken cycles after it: a branch not
  // taken gives back the difference first.
  [[gnu::always_inline]] static void not_taken(Running& c, const Slot& slot) {
    c.cycles -= static_cast<uint64_t>(slot.cycles - slot.cycles_not_taken);
  }
  [[gnu::always_inline]] static void hold_interrupts(Running& c) { c.cpu.hold_interrupts(); }
  [[gnu::always_inline]] static void keep_new_bank(Running& c) { c.cpu.keep_new_bank(); }
  [[gnu::always_inline]] static void take_interrupt(Running& c, uint8_t vector) {
    store_state(c);
    take_interrupt_at(c.cpu, vector);
    load_state(c);
  }
  // After CB changed, before the jump.  A taken branch needs none in a
  // burst, where NB is CB; execute() maps the code again after every
  // instruction.
  [[gnu::always_inline]] static void map_code(Running& c) { c.cpu.map_code(); }
  [[gnu::always_inline]] static bool call_hook(Running& c, uint8_t vector) {
    InterruptHook* hook = c.cpu.hook_;
    if (!hook) return false;
    store_state(c);
    const bool served = call_hook_at(*hook, c.cpu, vector);
    load_state(c);
    return served;
  }
  static const Dispatch& table(Cpu& cpu) { return *cpu.dispatch_; }
  [[gnu::always_inline]] static void report_undocumented(Running& c, int length) {
    c.pc = (c.pc - static_cast<uint32_t>(length)) & 0xFFFFu;
    report_undocumented_at(c.cpu, static_cast<uint16_t>(c.pc), length);
  }
  // The calls out: rare, and made without the registers the run keeps.
  [[gnu::noinline]] ZEM_KEEPS_REGISTERS static void report_undocumented_at(Cpu& cpu, uint16_t pc, int length);
  [[gnu::noinline]] ZEM_KEEPS_REGISTERS static void take_interrupt_at(Cpu& cpu, uint8_t vector) {
    cpu.take_interrupt(vector);
  }
  [[gnu::noinline]] ZEM_KEEPS_REGISTERS static bool call_hook_at(InterruptHook& hook, Cpu& cpu,
                                                                 uint8_t vector) {
    return hook.software_interrupt(cpu, vector);
  }
  template <bool Burst>
  [[gnu::flatten]] static void run_instructions(Cpu& cpu, uintptr_t code);
};

ZEM_KEEPS_REGISTERS void Exec::report_undocumented_at(Cpu& cpu, uint16_t pc, int length) {
  UndocumentedOpcode& u = cpu.undocumented_;
  u.pc = pc;
  u.bank = cpu.regs_.cb;
  u.physical = cpu.code_address(pc);
  u.length = static_cast<uint8_t>(length);
  for (int i = 0; i < length; ++i) {
    u.bytes[i] = cpu.memory_->peek(cpu.code_address(static_cast<uint16_t>(pc + i)));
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

[[gnu::always_inline]] inline uint8_t fetch(Running& c) { return Exec::fetch(c); }
[[gnu::always_inline]] inline uint16_t fetch_word(Running& c) {
  const uint8_t low = fetch(c);
  return static_cast<uint16_t>(fetch(c) << 8 | low);
}
uint32_t in_page(uint8_t page, unsigned offset) { return uint32_t{page} << 16 | (offset & 0xFFFFu); }
// The next byte of the same page: a word never carries into the page.
uint32_t next_in_page(uint32_t address) { return (address & 0xFF0000u) | ((address + 1) & 0xFFFFu); }

[[gnu::always_inline]] inline uint16_t read_word(Running& c, uint32_t address) {
  const uint8_t low = Exec::read(c, address);
  return static_cast<uint16_t>(Exec::read(c, next_in_page(address)) << 8 | low);
}
[[gnu::always_inline]] inline void write_word(Running& c, uint32_t address, uint16_t value) {
  Exec::write(c, address, static_cast<uint8_t>(value));
  Exec::write(c, next_in_page(address), static_cast<uint8_t>(value >> 8));
}

[[gnu::always_inline]] inline void push8(Running& c, uint8_t value) {
  R& r = Exec::r(c);
  --r.sp;
  Exec::write(c, r.sp, value);
}
[[gnu::always_inline]] inline uint8_t pop8(Running& c) {
  R& r = Exec::r(c);
  return Exec::read(c, r.sp++);
}
[[gnu::always_inline]] inline void push16(Running& c, uint16_t value) {
  push8(c, static_cast<uint8_t>(value >> 8));
  push8(c, static_cast<uint8_t>(value));
}
[[gnu::always_inline]] inline uint16_t pop16(Running& c) {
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
constexpr uint8_t zn8(unsigned value) { return kZeroNegative[value & 0xFF]; }
void set_z(R& r, bool zero) { set_flags(r, Z, zero ? Z : 0); }

// ------------------------------------------------------- 8-bit arithmetic

// The flags of a binary sum or difference by one table lookup.  Its index
// is the nine low bits of the unsigned result (bit 8 is the carry, or the
// borrow, which sets every high bit of an unsigned difference) and, as bit
// 9, whether the operands' signs differ.  That is all V needs: a sum
// overflows when the signs are alike and bits 7 and 8 of the result differ
// (the carry into bit 7 is then bit 7 and the carry out bit 8); a difference
// when the signs differ and bits 7 and 8 of the result are alike.
template <bool Difference>
constexpr std::array<uint8_t, 1024> kArithmeticFlags = [] {
  std::array<uint8_t, 1024> table{};
  for (unsigned index = 0; index < table.size(); ++index) {
    const bool signs_differ = index >> 9;
    const bool high_bits_differ = ((index >> 7) ^ (index >> 8)) & 1;
    const bool overflow = Difference ? signs_differ && !high_bits_differ : !signs_differ && high_bits_differ;
    table[index] = static_cast<uint8_t>(zn8(index) | (index & 0x100 ? C : 0) | (overflow ? V : 0));
  }
  return table;
}();
[[gnu::always_inline]] inline uint8_t arithmetic_flags(bool difference, unsigned result, unsigned x,
                                                       unsigned y) {
  const unsigned index = (result & 0x1FF) | ((x ^ y) & 0x80) << 2;
  return difference ? kArithmeticFlags<true>[index] : kArithmeticFlags<false>[index];
}

uint8_t add8_binary(R& r, unsigned x, unsigned y, unsigned c_in) {
  const unsigned sum = x + y + c_in;
  set_flags(r, kZCVN, arithmetic_flags(false, sum, x, y));
  return static_cast<uint8_t>(sum);
}

uint8_t sub8_binary(R& r, unsigned x, unsigned y, unsigned c_in) {
  const unsigned diff = x - y - c_in;
  set_flags(r, kZCVN, arithmetic_flags(true, diff, x, y));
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
  [[gnu::always_inline]] static RegRef bind(Running& c) { return {Exec::r(c).*Member}; }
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
  [[gnu::always_inline]] static Ref bind(Running& c) { return {c}; }
};
using SC = HoldingReg8<"SC", &R::sc>;
using NB = HoldingReg8<"NB", &R::nb>;

struct Imm8 {
  struct Ref {
    uint8_t value;
    uint8_t get() const { return value; }
  };
  static constexpr std::string_view name = "#nn";  // also #hh #bb #pp
  [[gnu::always_inline]] static Ref bind(Running& c) { return {fetch(c)}; }
};

// Effective addresses.
struct AtHL {
  static constexpr std::string_view name = "[HL]";
  [[gnu::always_inline]] static uint32_t address(Running& c) {
    return in_page(Exec::r(c).ep, Exec::r(c).hl());
  }
};
struct AtIX {
  static constexpr std::string_view name = "[IX]";
  [[gnu::always_inline]] static uint32_t address(Running& c) { return in_page(Exec::r(c).xp, Exec::r(c).ix); }
};
struct AtIY {
  static constexpr std::string_view name = "[IY]";
  [[gnu::always_inline]] static uint32_t address(Running& c) { return in_page(Exec::r(c).yp, Exec::r(c).iy); }
};
struct AtBR {
  static constexpr std::string_view name = "[BR:ll]";
  [[gnu::always_inline]] static uint32_t address(Running& c) {
    const uint8_t low = fetch(c);
    return in_page(Exec::r(c).ep, Exec::r(c).br << 8 | low);
  }
};
struct AtAbsolute {
  static constexpr std::string_view name = "[hhll]";
  [[gnu::always_inline]] static uint32_t address(Running& c) { return in_page(Exec::r(c).ep, fetch_word(c)); }
};
template <Name NameText, uint16_t R::*Base, uint8_t R::*Page>
struct AtDisplaced {
  static constexpr std::string_view name = NameText.view();
  [[gnu::always_inline]] static uint32_t address(Running& c) {
    const auto dd = static_cast<int8_t>(fetch(c));
    const R& r = Exec::r(c);
    return in_page(r.*Page, static_cast<unsigned>(r.*Base + dd));
  }
};
using AtIXd = AtDisplaced<"[IX+dd]", &R::ix, &R::xp>;
using AtIYd = AtDisplaced<"[IY+dd]", &R::iy, &R::yp>;
struct AtSPd {
  static constexpr std::string_view name = "[SP+dd]";
  [[gnu::always_inline]] static uint32_t address(Running& c) {
    const auto dd = static_cast<int8_t>(fetch(c));
    return in_page(0, static_cast<unsigned>(Exec::r(c).sp + dd));
  }
};
template <Name NameText, uint16_t R::*Base, uint8_t R::*Page>
struct AtIndexL {
  static constexpr std::string_view name = NameText.view();
  [[gnu::always_inline]] static uint32_t address(Running& c) {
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
  [[gnu::always_inline]] static Ref bind(Running& c) { return {c, At::address(c)}; }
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
  [[gnu::always_inline]] static Ref bind(Running& c) { return {c, At::address(c)}; }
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
  [[gnu::always_inline]] static Ref bind(Running& c) { return {Exec::r(c).*High, Exec::r(c).*Low}; }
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
  [[gnu::always_inline]] static Ref bind(Running& c) { return {Exec::r(c).*Member}; }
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
  [[gnu::always_inline]] static Ref bind(Running& c) { return {static_cast<uint16_t>(c.pc)}; }
};

struct Imm16 {
  struct Ref {
    uint16_t value;
    uint16_t get() const { return value; }
  };
  static constexpr std::string_view name = "#mmnn";
  [[gnu::always_inline]] static Ref bind(Running& c) { return {fetch_word(c)}; }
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
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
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
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    const auto dst = Dst::bind(c);
    const auto src = Src::bind(c);
    const uint16_t result = Op::apply16(Exec::r(c), dst.get(), src.get());
    if constexpr (Op::kWrites) dst.set(result);
  }
};

template <class Op, class Place>
struct Unary {
  static std::string key() { return spelling(Op::name, {Place::name}); }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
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
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    const auto place = Place::bind(c);
    const auto result = static_cast<uint16_t>(place.get() + Delta);
    place.set(result);
    set_z(Exec::r(c), result == 0);
  }
};

template <class Dst, class Src>
struct Load {
  static std::string key() { return spelling("LD", {Dst::name, Src::name}); }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    const auto dst = Dst::bind(c);
    const auto src = Src::bind(c);
    dst.set(src.get());
  }
};

template <class First, class Second>
struct Exchange {
  static std::string key() { return spelling("EX", {First::name, Second::name}); }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    const auto first = First::bind(c);
    const auto second = Second::bind(c);
    const auto value = first.get();
    first.set(second.get());
    second.set(value);
  }
};

template <class Place>
[[gnu::always_inline]] inline void push_place(Running& c) {
  const auto value = Place::bind(c).get();
  if constexpr (sizeof(value) == 1) {
    push8(c, value);
  } else {
    push16(c, value);
  }
}
template <class Place>
[[gnu::always_inline]] inline void pop_place(Running& c) {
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
  [[gnu::always_inline]] static void run(Running& c, const Slot&) { push_place<Place>(c); }
};
template <class Place>
struct Pop {
  static std::string key() { return spelling("POP", {Place::name}); }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) { pop_place<Place>(c); }
};

// PUSH ALL = BA HL IX IY BR; ALE adds EP and IP.  POP takes them back in
// reverse.
template <bool Extended>
struct PushAll {
  static std::string key() { return Extended ? "PUSH ALE" : "PUSH ALL"; }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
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
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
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
[[gnu::always_inline]] inline void push_return(Running& c) {
  push8(c, Exec::r(c).cb);
  push16(c, static_cast<uint16_t>(c.pc));
}
// Jumps to the popped address plus `skip`.
[[gnu::always_inline]] inline void pop_return(Running& c, unsigned skip) {
  R& r = Exec::r(c);
  const uint16_t pc = pop16(c);
  r.cb = pop8(c);
  keep_bank(r);
  Exec::map_code(c);
  Exec::jump(c, (pc + skip) & 0xFFFFu);
}

// A relative offset counts from the instruction's last byte, i.e. from the
// next instruction's address minus one.
template <int Bits>
[[gnu::always_inline]] inline uint16_t relative_target(Running& c) {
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
  [[gnu::always_inline]] static void run(Running& c, const Slot& slot) {
    const uint16_t target = relative_target<Bits>(c);
    R& r = Exec::r(c);
    if (!Cond::holds(r)) {
      keep_bank(r);
      Exec::not_taken(c, slot);
      return;
    }
    if constexpr (Call) push_return(c);
    Exec::jump(c, target);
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
  [[gnu::always_inline]] static void run(Running& c, const Slot& slot) {
    const uint16_t target = relative_target<8>(c);
    R& r = Exec::r(c);
    --r.b;
    set_z(r, r.b == 0);
    if (r.b == 0) {
      keep_bank(r);
      Exec::not_taken(c, slot);
      return;
    }
    Exec::jump(c, target);
    take_bank(r);
  }
};

[[gnu::always_inline]] inline uint16_t vector_word(Running& c, uint8_t vector) {
  return read_word(c, vector);
}

struct JumpHL {
  static std::string key() { return "JP HL"; }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    R& r = Exec::r(c);
    Exec::jump(c, r.hl());
    take_bank(r);
  }
};
struct JumpVector {
  static std::string key() { return "JP [kk]"; }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    const uint8_t vector = fetch(c);
    R& r = Exec::r(c);
    Exec::jump(c, vector_word(c, vector));
    take_bank(r);
  }
};
struct CallIndirect {
  static std::string key() { return "CALL [hhll]"; }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    const uint16_t target = read_word(c, AtAbsolute::address(c));
    push_return(c);
    R& r = Exec::r(c);
    Exec::jump(c, target);
    take_bank(r);
  }
};
struct SoftwareInterrupt {
  static std::string key() { return "INT [kk]"; }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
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
  [[gnu::always_inline]] static void run(Running& c, const Slot&) {
    if constexpr (PopsSC) Exec::r(c).sc = pop8(c);
    pop_return(c, Skip);
  }
};
using Ret = Return<"RET", false, 0>;
using Rete = Return<"RETE", true, 0>;
using Rets = Return<"RETS", false, 2>;

// ---------------------------------------------------------- the rest

template <Name Mnemonic, void (*Effect)(Running&)>
struct Plain {
  static std::string key() { return std::string(Mnemonic.view()); }
  [[gnu::always_inline]] static void run(Running& c, const Slot&) { Effect(c); }
};
void no_effect(Running&) {}
[[gnu::always_inline]] inline void stop_halted(Running& c) { Exec::stop(c, Stop::Halt); }
[[gnu::always_inline]] inline void stop_sleeping(Running& c) { Exec::stop(c, Stop::Sleep); }
[[gnu::always_inline]] inline void pack(Running& c) {
  R& r = Exec::r(c);
  r.a = static_cast<uint8_t>((r.b & 0x0F) << 4 | (r.a & 0x0F));
}
[[gnu::always_inline]] inline void unpack(Running& c) {
  R& r = Exec::r(c);
  r.b = r.a >> 4;
  r.a &= 0x0F;
}
[[gnu::always_inline]] inline void sign_extend(Running& c) {
  R& r = Exec::r(c);
  r.b = r.a & 0x80 ? 0xFF : 0x00;
}
[[gnu::always_inline]] inline void multiply(Running& c) {
  R& r = Exec::r(c);
  const auto product = static_cast<uint16_t>(r.l * r.a);
  r.set_hl(product);
  set_flags(r, kZCVN, static_cast<uint8_t>((product == 0 ? Z : 0) | (product & 0x8000 ? N : 0)));
}
// L <- HL / A, H <- remainder.  A quotient above FFh sets V (and N) and
// leaves HL; A = 0 raises the zero-division exception.
[[gnu::always_inline]] inline void divide(Running& c) {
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

// ------------------------------------------------------------ the forms
// Every form, in one list: a form's place in it is the number its slots
// hold, and the run has one label per form.

template <class... Ts>
struct List {};

template <class... Lists>
struct ConcatOf;
template <>
struct ConcatOf<> {
  using type = List<>;
};
template <class... As>
struct ConcatOf<List<As...>> {
  using type = List<As...>;
};
template <class... As, class... Bs, class... Rest>
struct ConcatOf<List<As...>, List<Bs...>, Rest...> {
  using type = typename ConcatOf<List<As..., Bs...>, Rest...>::type;
};
template <class... Lists>
using Concat = typename ConcatOf<Lists...>::type;

// Form<Dst, Src> for every destination and source.
template <template <class, class> class Form, class Dst, class Srcs>
struct RowOf;
template <template <class, class> class Form, class Dst, class... Srcs>
struct RowOf<Form, Dst, List<Srcs...>> {
  using type = List<Form<Dst, Srcs>...>;
};
template <template <class, class> class Form, class Dsts, class Srcs>
struct PairsOf;
template <template <class, class> class Form, class... Dsts, class Srcs>
struct PairsOf<Form, List<Dsts...>, Srcs> {
  using type = Concat<typename RowOf<Form, Dsts, Srcs>::type...>;
};
template <template <class, class> class Form, class Dsts, class Srcs>
using Pairs = typename PairsOf<Form, Dsts, Srcs>::type;

// Form<Op, Dst, Src> for every operation, destination and source.
template <template <class, class, class> class Form, class Op>
struct WithOp {
  template <class Dst, class Src>
  using type = Form<Op, Dst, Src>;
};
template <template <class, class, class> class Form, class Ops, class Dsts, class Srcs>
struct OpPairsOf;
template <template <class, class, class> class Form, class... Ops, class Dsts, class Srcs>
struct OpPairsOf<Form, List<Ops...>, Dsts, Srcs> {
  using type = Concat<Pairs<WithOp<Form, Ops>::template type, Dsts, Srcs>...>;
};
template <template <class, class, class> class Form, class Ops, class Dsts, class Srcs>
using OpPairs = typename OpPairsOf<Form, Ops, Dsts, Srcs>::type;

// Each<F, List<Ts...>>: the lists F<T> gives, one after the other.
template <template <class> class F, class Ts>
struct EachOf;
template <template <class> class F, class... Ts>
struct EachOf<F, List<Ts...>> {
  using type = Concat<F<Ts>...>;
};
template <template <class> class F, class Ts>
using Each = typename EachOf<F, Ts>::type;

using MemHL = Mem8<AtHL>;
using MemIX = Mem8<AtIX>;
using MemIY = Mem8<AtIY>;
using MemBR = Mem8<AtBR>;
using MemAbs = Mem8<AtAbsolute>;
using MemIXd = Mem8<AtIXd>;
using MemIYd = Mem8<AtIYd>;
using MemIXL = Mem8<AtIXL>;
using MemIYL = Mem8<AtIYL>;
using Word = List<BA, HL, IX, IY, SP>;

template <class Place>
using IncDec = List<Unary<Inc, Place>, Unary<Dec, Place>>;
template <class Place>
using IncDec16 = List<Step16<"INC", 1, Place>, Step16<"DEC", -1, Place>>;
using AluOps = List<Add, Adc, Sub, Sbc, And, Or, Xor, Cp>;
using ArithmeticForms =
    Concat<OpPairs<Alu8, AluOps, List<A>,
                   List<A, B, Imm8, MemHL, MemBR, MemAbs, MemIX, MemIY, MemIXd, MemIYd, MemIXL, MemIYL>>,
           OpPairs<Alu8, AluOps, List<MemHL>, List<A, Imm8, MemIX, MemIY>>,
           OpPairs<Alu8, AluOps, List<B, L, H, BR, SC, MemBR>, List<Imm8>>,
           OpPairs<Alu8, List<Bit>, List<A, B, MemHL, MemBR>, List<B, Imm8>>,
           OpPairs<Alu16, List<Add, Adc, Sub, Sbc, Cp>, Word, List<BA, HL, IX, IY, Imm16>>,
           Each<IncDec, List<A, B, L, H, BR, MemBR, MemHL>>, Each<IncDec16, Word>>;

template <class Op>
using OnShiftPlaces = List<Unary<Op, A>, Unary<Op, B>, Unary<Op, MemBR>, Unary<Op, MemHL>>;
using ShiftForms = Concat<
    Each<OnShiftPlaces, List<UnaryOp<"SLA", sla>, UnaryOp<"SLL", sll>, UnaryOp<"SRA", sra>,
                             UnaryOp<"SRL", srl>, UnaryOp<"RL", rl>, UnaryOp<"RLC", rlc>, UnaryOp<"RR", rr>,
                             UnaryOp<"RRC", rrc>, UnaryOp<"CPL", cpl>, UnaryOp<"NEG", neg>>>,
    List<Unary<UnaryOp<"SWAP", swap_nibbles>, A>, Unary<UnaryOp<"SWAP", swap_nibbles>, MemHL>>>;

using Registers8 = List<A, B, L, H>;
using LoadForms =
    Concat<Pairs<Load, Registers8,
                 List<A, B, L, H, Imm8, MemBR, MemHL, MemIX, MemIY, MemAbs, MemIXd, MemIYd, MemIXL, MemIYL>>,
           Pairs<Load, List<MemHL, MemIX, MemIY, MemBR>,
                 List<A, B, L, H, Imm8, MemBR, MemHL, MemIX, MemIY, MemIXd, MemIYd, MemIXL, MemIYL>>,
           Pairs<Load, List<MemAbs, MemIXd, MemIYd, MemIXL, MemIYL>, Registers8>,
           Pairs<Load, List<A>, List<BR, SC, NB, EP, XP, YP>>,
           Pairs<Load, List<BR, SC, NB, EP, XP, YP>, List<A, Imm8>>,
           Pairs<Load, Word,
                 List<BA, HL, IX, IY, SP, PC, Imm16, Mem16<AtAbsolute>, Mem16<AtHL>, Mem16<AtIX>, Mem16<AtIY>,
                      Mem16<AtSPd>>>,
           Pairs<Load, List<Mem16<AtAbsolute>, Mem16<AtHL>, Mem16<AtIX>, Mem16<AtIY>, Mem16<AtSPd>>, Word>,
           List<Exchange<BA, HL>, Exchange<BA, IX>, Exchange<BA, IY>, Exchange<BA, SP>, Exchange<A, B>,
                Exchange<A, MemHL>>>;

template <class Place>
using PushPop = List<Push<Place>, Pop<Place>>;
using StackForms = Concat<Each<PushPop, List<A, B, L, H, BR, EP, SC, BA, HL, IX, IY, IP>>,
                          List<PushAll<false>, PushAll<true>, PopAll<false>, PopAll<true>>>;

template <class Cond>
using BranchesOn = List<Jrs<Cond>, Jrl<Cond>, Cars<Cond>, Carl<Cond>>;
using BranchForms = Concat<
    Each<BranchesOn, List<Always, Condition<"C", flag_is<C, true>>, Condition<"NC", flag_is<C, false>>,
                          Condition<"Z", flag_is<Z, true>>, Condition<"NZ", flag_is<Z, false>>,
                          Condition<"LT", lt>, Condition<"LE", le>, Condition<"GT", gt>, Condition<"GE", ge>,
                          Condition<"V", flag_is<V, true>>, Condition<"NV", flag_is<V, false>>,
                          Condition<"P", flag_is<N, false>>, Condition<"M", flag_is<N, true>>,
                          Condition<"F0", pin_is<0, true>>, Condition<"F1", pin_is<1, true>>,
                          Condition<"F2", pin_is<2, true>>, Condition<"F3", pin_is<3, true>>,
                          Condition<"NF0", pin_is<0, false>>, Condition<"NF1", pin_is<1, false>>,
                          Condition<"NF2", pin_is<2, false>>, Condition<"NF3", pin_is<3, false>>>>,
    List<Djr, JumpHL, JumpVector, CallIndirect, SoftwareInterrupt, Ret, Rete, Rets>>;

// The holes of the maps: not executed, reported.
template <int Length>
struct Undocumented {
  static std::string key() { return ""; }  // no table row has it
  [[gnu::always_inline]] static void run(Running& c, const Slot&) { Exec::report_undocumented(c, Length); }
};
using UndocumentedBase = Undocumented<1>;
using UndocumentedPrefixed = Undocumented<2>;

using Forms = Concat<List<UndocumentedBase, UndocumentedPrefixed>, ArithmeticForms, ShiftForms, LoadForms,
                     StackForms, BranchForms, List<Nop, Halt, Slp, Pack, Upck, Sep, Mlt, Div>>;

// The form of a number, by overload resolution on an indexed base.
template <size_t Index, class Form>
struct Numbered {
  using type = Form;
};
template <class Sequence, class Forms>
struct NumberedForms;
template <size_t... Indexes, class... Ts>
struct NumberedForms<std::index_sequence<Indexes...>, List<Ts...>> : Numbered<Indexes, Ts>... {
  static constexpr size_t count = sizeof...(Ts);
};
template <class Forms>
struct Numbering;
template <class... Ts>
struct Numbering<List<Ts...>> {
  using type = NumberedForms<std::index_sequence_for<Ts...>, List<Ts...>>;
};
using AllForms = Numbering<Forms>::type;
template <size_t Index, class Form>
Numbered<Index, Form> numbered(const Numbered<Index, Form>&);
template <size_t Index>
using NthForm = typename decltype(numbered<Index>(std::declval<AllForms>()))::type;
constexpr size_t kForms = AllForms::count;

// The key of each form to its number.
class Registry {
 public:
  Registry() { add_all(Forms{}); }
  // kNoForm when no form has the key.
  uint16_t find(const std::string& key) const {
    auto found = forms_.find(key);
    return found == forms_.end() ? kNoForm : found->second;
  }
  static constexpr uint16_t kNoForm = 0xFFFF;

 private:
  template <class... Ts>
  void add_all(List<Ts...>) {
    const std::array<std::string, sizeof...(Ts)> keys = {Ts::key()...};
    for (size_t number = 0; number < keys.size(); ++number) add(keys[number], static_cast<uint16_t>(number));
  }
  void add(const std::string& key, uint16_t number) {
    if (key.empty()) return;
    if (!forms_.emplace(key, number).second) throw std::logic_error("two executors for " + key);
  }
  std::unordered_map<std::string, uint16_t> forms_;
};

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

// The numbers past the forms: the prefixes.
constexpr uint16_t kPrefixCE = kForms;
constexpr uint16_t kPrefixCF = kForms + 1;

Dispatch build_dispatch() {
  constexpr uint16_t undocumented_base = 0;
  constexpr uint16_t undocumented_prefixed = 1;
  static_assert(std::is_same_v<NthForm<undocumented_base>, UndocumentedBase> &&
                std::is_same_v<NthForm<undocumented_prefixed>, UndocumentedPrefixed>);
  Dispatch d;
  d.base.fill({undocumented_base, 0, 0, 1});
  d.ce.fill({undocumented_prefixed, 0, 0, 2});
  d.cf.fill({undocumented_prefixed, 0, 0, 2});
  d.base[0xCE] = {kPrefixCE, 0, 0, 0};
  d.base[0xCF] = {kPrefixCF, 0, 0, 0};
  const Registry registry;
  for (const isa::Instruction& row : isa::instructions()) {
    const uint16_t form = registry.find(form_key(row));
    if (form == Registry::kNoForm) {
      d.missing.push_back(&row);
      continue;
    }
    auto& map = row.prefix == isa::Prefix::None ? d.base : row.prefix == isa::Prefix::CE ? d.ce : d.cf;
    map[row.opcode] = {form, static_cast<uint8_t>(row.cycles), static_cast<uint8_t>(row.cycles_not_taken),
                       static_cast<uint8_t>(row.length)};
  }
  return d;
}

// What the run does at the label of a form's number: its executor, inlined
// so that the run's state stays in host registers, or for a prefix the
// slot of the second opcode.  Returns whether the slot changed to one that
// must run.  Each label has a Running of its own, made from the run's
// locals and copied back: with one Running for the whole run the compiler
// keeps it in memory.
struct Locals {
  uint32_t& pc;
  uint64_t& cycles;
  uintptr_t& code;
  uint32_t& end;
};
template <size_t Number>
[[gnu::always_inline]] inline bool run_numbered(Cpu& cpu, const Locals& run, const Slot*& slot) {
  if constexpr (Number < kForms) {
    Running c{cpu, run.pc, run.cycles, run.code, run.end};
    NthForm<Number>::run(c, *slot);
    run.pc = c.pc;
    run.cycles = c.cycles;
    run.code = c.code;
    run.end = c.end;
    return false;
  } else if constexpr (Number == kPrefixCE || Number == kPrefixCF) {
    Running c{cpu, run.pc, run.cycles, run.code, run.end};
    const Dispatch& d = Exec::table(cpu);
    slot = &(Number == kPrefixCE ? d.ce : d.cf)[fetch(c)];
    run.pc = c.pc;
    return true;
  } else {
    __builtin_unreachable();
  }
}
static_assert(kForms + 2 <= 1024, "more forms than labels in run_instructions");

}  // namespace

// The run's labels: one for each number a slot can hold, named by its five
// base-4 digits.
#define ZEM_FORM_NUMBER(a, b, c, d, e) ((a)*256 + (b)*64 + (c)*16 + (d)*4 + (e))
#define ZEM_DIGITS4(F, a, b, c, d) F(a, b, c, d, 0) F(a, b, c, d, 1) F(a, b, c, d, 2) F(a, b, c, d, 3)
#define ZEM_DIGITS16(F, a, b, c) \
  ZEM_DIGITS4(F, a, b, c, 0)     \
  ZEM_DIGITS4(F, a, b, c, 1) ZEM_DIGITS4(F, a, b, c, 2) ZEM_DIGITS4(F, a, b, c, 3)
#define ZEM_DIGITS64(F, a, b) \
  ZEM_DIGITS16(F, a, b, 0)    \
  ZEM_DIGITS16(F, a, b, 1) ZEM_DIGITS16(F, a, b, 2) ZEM_DIGITS16(F, a, b, 3)
#define ZEM_DIGITS256(F, a) \
  ZEM_DIGITS64(F, a, 0)     \
  ZEM_DIGITS64(F, a, 1) ZEM_DIGITS64(F, a, 2) ZEM_DIGITS64(F, a, 3)
#define ZEM_DIGITS1024(F) \
  ZEM_DIGITS256(F, 0)     \
  ZEM_DIGITS256(F, 1) ZEM_DIGITS256(F, 2) ZEM_DIGITS256(F, 3)
#define ZEM_FORM_ADDRESS(a, b, c, d, e) &&form_##a##b##c##d##e,
// After a form's executor: its cycles, and in a burst the next
// instruction's fetch and `next` to its form while the burst goes on.
#define ZEM_AFTER_FORM(next)                                                      \
  cycles += slot->cycles;                                                         \
  if constexpr (Burst) {                                                          \
    ++cpu.instructions_;                                                          \
    if (cycles < cpu.burst_until_ && pc != cpu.stop_pc_ && pc < end) [[likely]] { \
      slot = &maps.base[code_byte(code, pc++)];                                   \
      next;                                                                       \
    }                                                                             \
  }
// A form's executor, then the next instruction's dispatch, repeated in
// every form so that each has a jump of its own to the next one.
#define ZEM_FORM_LABEL(a, b, c, d, e)                                                                \
  form_##a##b##c##d##e                                                                               \
      : if (run_numbered<ZEM_FORM_NUMBER(a, b, c, d, e)>(cpu, run, slot)) goto* kLabels[slot->form]; \
  ZEM_AFTER_FORM(goto* kLabels[slot->form])                                                          \
  goto done;
// Clang's optimizer takes a quarter of an hour over those thousand labels
// that each jump to every other (with the fuzzers' instrumentation; minutes
// without), so there the run is one switch in a loop.
#define ZEM_FORM_CASE(a, b, c, d, e)                                            \
  case ZEM_FORM_NUMBER(a, b, c, d, e):                                          \
    if (run_numbered<ZEM_FORM_NUMBER(a, b, c, d, e)>(cpu, run, slot)) continue; \
    break;

// Instructions from the processor's PC and cycle count: one, its bytes at
// `code` + PC, or a burst until the cycle limit, the stop address, the end
// of PC's half or something that calls look_again().  The dispatch jumps
// through a table of the labels of the form's executors (execute() counts
// the instruction of a run of one).
template <bool Burst>
[[gnu::flatten]] void Exec::run_instructions(Cpu& cpu, uintptr_t code) {
  const Dispatch& maps = *cpu.dispatch_;
  if constexpr (Burst) cpu.burst_until_ = cpu.cycle_limit_;
  uint32_t pc = cpu.regs_.pc;
  uint64_t cycles = cpu.cycles_;
  uint32_t end = cpu.code_[pc >> 15].end;
  const Locals run{pc, cycles, code, end};
  const Slot* slot = &maps.base[code_byte(code, pc++)];
#if defined(__clang__)
  for (;;) {
    switch (slot->form) {
      ZEM_DIGITS1024(ZEM_FORM_CASE)
      default: __builtin_unreachable();
    }
    ZEM_AFTER_FORM(continue)
    break;
  }
#else
  static const void* const kLabels[] = {ZEM_DIGITS1024(ZEM_FORM_ADDRESS)};
  goto* kLabels[slot->form];
  ZEM_DIGITS1024(ZEM_FORM_LABEL)
done:
#endif
  cpu.regs_.pc = static_cast<uint16_t>(pc);
  cpu.cycles_ = cycles;
}
#undef ZEM_FORM_LABEL
#undef ZEM_FORM_CASE
#undef ZEM_AFTER_FORM
#undef ZEM_FORM_ADDRESS
#undef ZEM_DIGITS1024
#undef ZEM_DIGITS256
#undef ZEM_DIGITS64
#undef ZEM_DIGITS16
#undef ZEM_DIGITS4
#undef ZEM_FORM_NUMBER

const Dispatch& dispatch() {
  static const Dispatch built = build_dispatch();
  return built;
}

}  // namespace kit::sim::detail

namespace kit::sim {

void Cpu::run_burst() { detail::Exec::run_instructions<true>(*this, code_[regs_.pc >> 15].base); }
void Cpu::execute_from(uintptr_t code_base) { detail::Exec::run_instructions<false>(*this, code_base); }

}  // namespace kit::sim
