// The S1C88 processor (maximum mode: CB is pushed on calls), executing from
// a Memory.  Every documented opcode runs through an executor chosen once
// from the instruction table (kit/isa).  The run is a jump through a table
// of the executors (all inlined into it, so that PC, the cycle count and the
// code base stay in host registers), each followed by three compares: with
// the cycle count at which the run must look at its state again, the
// program counter's stop address and the end of its half of the logical
// space, and by the fetch and the jump to the next one.
//
// Addressing:
//  - code: logical 0000h-7FFFh is bank 0; 8000h-FFFFh is bank CB, physical
//    CB * 8000h + (PC & 7FFFh).  A taken branch, call, return or interrupt
//    copies NB into CB; a conditional branch not taken copies CB into NB.
//    A written NB lasts for one instruction: unless that one is a branch,
//    NB falls back to CB, as tested chips do.
//  - data: [HL], [hhll] and [BR:ll] are in page EP, the IX forms in page XP,
//    the IY forms in page YP; dd and L are signed and added modulo 64K inside
//    the page, as is the +1 of a word's high byte.
//  - the stack ([SP+dd] too) and the vectors [kk] are in page 0.
//
// Typical use by a device:
//   Memory memory;  Cpu cpu(memory);
//   ... load the image, cpu.reset() or set the registers ...
//   cpu.set_interrupt_hook(&services);    // INT [kk] services
//   cpu.set_stop_address(bank, address);  // where the program ends
//   cpu.set_cycle_limit(limit);
//   switch (cpu.run()) { ... }
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "kit/isa/isa.h"
#include "kit/sim/memory.h"

namespace kit::sim {

// Bits of SC.
namespace flag {
constexpr uint8_t Z = 0x01;
constexpr uint8_t C = 0x02;
constexpr uint8_t V = 0x04;
constexpr uint8_t N = 0x08;
constexpr uint8_t D = 0x10;   // decimal (BCD) mode of 8-bit ADD ADC SUB SBC NEG
constexpr uint8_t U = 0x20;   // unpacked mode: low nibbles only
constexpr uint8_t I0 = 0x40;  // interrupt level, low bit
constexpr uint8_t I1 = 0x80;  // interrupt level, high bit
}  // namespace flag

struct Registers {
  uint8_t a = 0, b = 0, l = 0, h = 0;
  uint16_t ix = 0, iy = 0, sp = 0;
  uint16_t pc = 0;  // logical
  uint8_t br = 0, sc = 0;
  uint8_t nb = 0, cb = 0;  // new and current code bank
  uint8_t ep = 0, xp = 0, yp = 0;
  uint8_t cc = 0;  // the F0-F3 input pins in bits 0-3; read by the F/NF conditions only

  uint16_t ba() const { return static_cast<uint16_t>(b << 8 | a); }
  uint16_t hl() const { return static_cast<uint16_t>(h << 8 | l); }
  void set_ba(uint16_t value) {
    a = static_cast<uint8_t>(value);
    b = static_cast<uint8_t>(value >> 8);
  }
  void set_hl(uint16_t value) {
    l = static_cast<uint8_t>(value);
    h = static_cast<uint8_t>(value >> 8);
  }
};

// Why the processor stopped.  Each leaves the registers consistent so that
// run() or step() can go on from there.
enum class Stop : uint8_t {
  None,          // running, or ready to run
  Halt,          // HALT executed; PC is after it
  Sleep,         // SLP executed; PC is after it
  StopAddress,   // PC reached the stop address (before executing there)
  CycleLimit,    // the cycle counter reached the limit
  Undocumented,  // an undocumented opcode: not executed; PC is at it
  ZeroDivision,  // DIV with A = 0: the exception through vector 0002h has been taken
  Requested,     // a hook called request_stop()
};

const char* stop_name(Stop stop);

// What an undocumented opcode was and where.
struct UndocumentedOpcode {
  uint16_t pc = 0;        // logical address of its first byte
  uint8_t bank = 0;       // CB at the time
  uint32_t physical = 0;  // physical address of its first byte
  uint8_t bytes[2] = {0, 0};
  uint8_t length = 0;  // 1, or 2 after a CE/CF prefix
};

class Cpu;

// The device side of INT [kk].  Called with PC already past the INT.
class InterruptHook {
 public:
  virtual ~InterruptHook() = default;
  // Return true when the host performed the service itself: execution goes
  // on after the INT as if the service had returned with RETE (nothing is
  // pushed, CB stays, NB becomes CB).  Return false to let the processor
  // take the interrupt through the vector word at 0000kk.  The hook may
  // change registers and memory, add cycles, or request a stop.
  virtual bool software_interrupt(Cpu& cpu, uint8_t vector) = 0;
};

namespace detail {
// One opcode's executor (the number of its form) and its bus cycles (taken
// / not taken).
struct alignas(8) Slot {  // 8 bytes: an index scales to it
  uint16_t form = 0;
  uint8_t cycles = 0;
  uint8_t cycles_not_taken = 0;
  uint8_t length = 0;  // the instruction's bytes; 0 for a prefix (the second slot tells)
};
struct Dispatch;
struct Exec;
}  // namespace detail

class Cpu {
 public:
  explicit Cpu(Memory& memory);

  // The reset state: NB = CB = 01h, EP = XP = YP = 0, SC = I1 I0 set and
  // the other flags clear, PC = the word at 000000h.  The registers the
  // processor leaves undefined are set to 0.  Counters and stops are cleared;
  // hooks, the stop address and the cycle limit stay.
  void reset();

  Registers& regs() { return regs_; }
  const Registers& regs() const { return regs_; }
  Memory& memory() { return *memory_; }
  const Memory& memory() const { return *memory_; }

  // Executes one instruction and returns its bus cycles; afterwards stop()
  // tells whether it stopped the processor.  Returns 0 without executing
  // while stop() is not None (clear_stop() goes on), when PC is at the stop
  // address or when the cycle limit is reached.
  int step();
  // Runs until something stops the processor and returns why.  Clears the
  // previous stop first, so after Halt, Sleep, ZeroDivision, Requested or a
  // raised cycle limit it simply goes on.
  Stop run();

  Stop stop() const { return stop_; }
  bool running() const { return stop_ == Stop::None; }
  // From a hook: the run ends after the current instruction.
  void request_stop() { stop_with(Stop::Requested); }
  // Forgets the last stop, e.g. before stepping on after one.
  void clear_stop() { stop_ = Stop::None; }

  uint64_t cycles() const { return cycles_; }
  // Time a host service takes.
  void add_cycles(uint64_t count) {
    cycles_ += count;
    host_cycles_ += count;
  }
  uint64_t instructions() const { return instructions_; }
  // Stops with CycleLimit once cycles() >= limit (an absolute count).
  void set_cycle_limit(uint64_t limit) {
    cycle_limit_ = limit;
    look_again();
  }
  void clear_cycle_limit() { set_cycle_limit(std::numeric_limits<uint64_t>::max()); }
  uint64_t cycle_limit() const { return cycle_limit_; }

  // Stops with StopAddress when PC reaches `address`; for an address of the
  // banked area (8000h and above) only while CB is `bank`.
  void set_stop_address(uint8_t bank, uint16_t address);
  void clear_stop_address() {
    stop_pc_ = kNoStopAddress;
    look_again();
  }

  void set_interrupt_hook(InterruptHook* hook) { hook_ = hook; }

  // A hardware interrupt through the vector word at 0000`vector`: level 1-3
  // is an IRQ, taken when it is above the level in I1 I0; level 4 is the
  // NMI, always taken.  Held off for the instruction after a write of NB or
  // SC.  When taken: pushes CB, PC, SC, sets I1 I0 to the level (3 for the
  // NMI), jumps with CB <- NB, and ends a Halt or Sleep stop.  Returns
  // whether it was taken.
  bool interrupt(uint8_t vector, int level);
  bool interrupts_held() const { return hold_until_ == instructions_; }

  // Valid after Stop::Undocumented.
  const UndocumentedOpcode& undocumented() const { return undocumented_; }

  // The physical address of a logical code address under the current CB.
  uint32_t code_address(uint16_t logical) const {
    return logical & 0x8000 ? (uint32_t{regs_.cb} << 15) | (logical & 0x7FFFu) : logical;
  }

  // One --trace line for the instruction at PC, before it runs: physical
  // address, bytes, mnemonic with operands, then the registers.  Reads
  // memory without touching the I/O port.
  std::string trace_line() const;
  // The registers as one line: "BA=... HL=... ... SC=.. [flags]".
  std::string register_text() const;

  // Documented rows of the instruction table that have no executor; empty
  // unless the dispatch is incomplete.
  static std::vector<const isa::Instruction*> rows_without_executor();

 private:
  friend struct detail::Exec;
  static constexpr uint32_t kNoStopAddress = 0x10000;  // no 16-bit PC equals it

  // Code is read straight from the store, through the host base of the
  // half of the logical space PC is in; the executors' fetches never call
  // out and never wrap.  A burst runs only instructions that begin below
  // their half's end, so that all their bytes lie in that half and outside
  // the I/O area (4 bytes at most).  Any other instruction runs on its own
  // through execute_copied().
  struct CodeHalf {
    // Added to a logical address of the half to give the host address of
    // its byte in store_.  An integer, as the upper half's base may lie
    // before the store.
    uintptr_t base = 0;
    uint32_t end = 0;  // a burst runs instructions from below here
  };
  static constexpr uint32_t kLowerEnd = 0x8000 - 3;
  static constexpr uint32_t kUpperEnd = 0x10000 - 3;
  static constexpr uint32_t kIoWindow = Memory::kIoFirst - 3;
  bool burst_may_run() const { return regs_.pc < code_[regs_.pc >> 15].end; }
  // After CB changed, and whenever the registers may have been changed from
  // outside (run(), step()).
  void map_code() {
    code_[1].base = reinterpret_cast<uintptr_t>(store_) + (uintptr_t{regs_.cb} << 15) - 0x8000u;
    code_[1].end = regs_.cb == 1 ? kIoWindow : kUpperEnd;
  }
  // The instruction at PC, from the registers and the cycle count, its
  // bytes read through the memory (and so the I/O port) first.
  void execute_copied();
  void execute_from(uintptr_t code_base);  // one instruction, its bytes at code_base + PC
  int execute();
  void run_burst();
  void check_stops();
  void stop_with(Stop why) {
    stop_ = why;
    look_again();
  }
  // Ends the current burst of run() after this instruction, so that the
  // run looks at the stops, the limit and the new bank before it goes on.
  void look_again() { burst_until_ = 0; }
  void take_interrupt(uint8_t vector);  // push CB PC SC, jump through 0000vector
  void hold_interrupts() { hold_until_ = instructions_ + 1; }
  void keep_new_bank() {
    nb_kept_until_ = instructions_ + 1;
    look_again();
  }

  Memory* memory_;
  uint8_t* store_;
  CodeHalf code_[2];  // the lower and the upper half of the logical space
  const detail::Dispatch* dispatch_;
  Registers regs_;
  Stop stop_ = Stop::None;
  uint64_t cycles_ = 0;
  uint64_t cycle_limit_ = std::numeric_limits<uint64_t>::max();
  uint64_t burst_until_ = 0;  // a burst of run() goes on while cycles_ is below
  // Not beside cycles_: the compiler would add the two with vector
  // instructions that cost more than two additions.
  uint64_t instructions_ = 0;
  uint64_t host_cycles_ = 0;  // of cycles_, those add_cycles() added
  uint64_t hold_until_ = std::numeric_limits<uint64_t>::max();
  uint64_t nb_kept_until_ = std::numeric_limits<uint64_t>::max();
  uint32_t stop_pc_ = kNoStopAddress;
  uint8_t stop_bank_ = 0;
  InterruptHook* hook_ = nullptr;
  UndocumentedOpcode undocumented_;
};

}  // namespace kit::sim
