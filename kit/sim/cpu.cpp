#include "kit/sim/cpu.h"

#include <cstdio>

#include "kit/sim/cpu_disasm.h"
#include "kit/sim/cpu_dispatch.h"

namespace kit::sim {

const char* stop_name(Stop stop) {
  switch (stop) {
    case Stop::None: return "running";
    case Stop::Halt: return "HALT";
    case Stop::Sleep: return "SLP";
    case Stop::StopAddress: return "stop address reached";
    case Stop::CycleLimit: return "cycle limit reached";
    case Stop::Undocumented: return "undocumented opcode";
    case Stop::ZeroDivision: return "division by zero";
    case Stop::Requested: return "stop requested";
  }
  return "?";
}

Cpu::Cpu(Memory& memory) : memory_(&memory), store_(memory.store()), dispatch_(&detail::dispatch()) {
  code_[0] = {reinterpret_cast<uintptr_t>(store_), kLowerEnd};
  reset();
}

void Cpu::reset() {
  regs_ = Registers{};
  regs_.nb = 0x01;
  regs_.cb = regs_.nb;
  regs_.sc = flag::I1 | flag::I0;
  regs_.pc = memory_->peek_word(0x000000);
  stop_ = Stop::None;
  cycles_ = 0;
  instructions_ = 0;
  hold_until_ = std::numeric_limits<uint64_t>::max();
  nb_kept_until_ = std::numeric_limits<uint64_t>::max();
  undocumented_ = UndocumentedOpcode{};
  map_code();
}

// One instruction with everything a burst takes for granted: its cycles
// as the slot counts them (what a hook added is not), and NB falling back to
// CB unless the instruction wrote it.
int Cpu::execute() {
  const uint64_t cycles_before = cycles_;
  const uint64_t host_before = host_cycles_;
  map_code();
  execute_copied();
  ++instructions_;
  if (regs_.nb != regs_.cb && nb_kept_until_ != instructions_) [[unlikely]] {
    regs_.nb = regs_.cb;
  }
  map_code();
  return static_cast<int>(cycles_ - cycles_before - (host_cycles_ - host_before));
}

// The instruction's bytes are read through the memory (and so the I/O
// port), in order and only as many as it has, into the scratch bytes past
// the store; the handler then fetches them from there.  No handler touches
// data before it has fetched all its bytes, so the port sees the same reads
// in the same order, and an instruction at FFFDh-FFFFh goes on at 0000h.
void Cpu::execute_copied() {
  uint8_t* scratch = store_ + Memory::kSize;
  const uint16_t pc = regs_.pc;
  auto read_code = [&](int index) {
    scratch[index] = memory_->read(code_address(static_cast<uint16_t>(pc + index)));
    return scratch[index];
  };
  const uint8_t opcode = read_code(0);
  int length = dispatch_->base[opcode].length;
  if (length == 0) {  // a prefix: the second opcode's slot has the length
    const auto& map = opcode == 0xCE ? dispatch_->ce : dispatch_->cf;
    length = map[read_code(1)].length;
    for (int i = 2; i < length; ++i) read_code(i);
  } else {
    for (int i = 1; i < length; ++i) read_code(i);
  }
  execute_from(reinterpret_cast<uintptr_t>(scratch) - pc);
}

// Instructions until the cycle limit, the stop address, the end of PC's half or
// something that calls look_again(), in kit/sim/cpu_execute.cpp.  NB equals
// CB at the start, and only an instruction that writes NB (which calls
// look_again()) makes them differ, so the fallback of NB to CB has nothing
// to do in a burst.

// A stop an instruction reported (HALT, an undocumented opcode, ...) takes
// precedence; it is seen first.
void Cpu::check_stops() {
  if (stop_ != Stop::None) return;
  if (regs_.pc == stop_pc_ && (regs_.pc < 0x8000 || regs_.cb == stop_bank_)) {
    stop_ = Stop::StopAddress;
    return;
  }
  if (cycles_ >= cycle_limit_) stop_ = Stop::CycleLimit;
}

int Cpu::step() {
  check_stops();
  if (stop_ != Stop::None) return 0;
  const int cycles = execute();
  check_stops();
  return cycles;
}

// Bursts while NB equals CB; an instruction with a new bank pending runs on
// its own, through execute().
Stop Cpu::run() {
  stop_ = Stop::None;
  check_stops();
  while (stop_ == Stop::None) {
    map_code();
    if (regs_.nb != regs_.cb || !burst_may_run()) [[unlikely]] {
      execute();
    } else {
      run_burst();
    }
    check_stops();
  }
  return stop_;
}

void Cpu::set_stop_address(uint8_t bank, uint16_t address) {
  stop_pc_ = address;
  stop_bank_ = bank;
  look_again();
}

// INT, exceptions and interrupts: CB, PC (the return address) and SC go on
// the stack, SC lowest, and the vector word in page 0 is the target.
void Cpu::take_interrupt(uint8_t vector) {
  Memory& m = *memory_;
  auto push = [&](uint8_t value) { m.write(--regs_.sp, value); };
  push(regs_.cb);
  push(static_cast<uint8_t>(regs_.pc >> 8));
  push(static_cast<uint8_t>(regs_.pc));
  push(regs_.sc);
  const uint8_t low = m.read(vector);
  regs_.pc = static_cast<uint16_t>(m.read(vector + 1u) << 8 | low);
  regs_.cb = regs_.nb;
  map_code();
}

bool Cpu::interrupt(uint8_t vector, int level) {
  const int current = regs_.sc >> 6;
  const bool nmi = level >= 4;
  if (interrupts_held() || (!nmi && level <= current)) return false;
  take_interrupt(vector);
  regs_.sc = static_cast<uint8_t>((regs_.sc & 0x3F) | (nmi ? 3 : level) << 6);
  if (stop_ == Stop::Halt || stop_ == Stop::Sleep) stop_ = Stop::None;
  return true;
}

std::string Cpu::register_text() const {
  const Registers& r = regs_;
  const char* letters = "UDNVCZ";
  char flags[7];
  for (int i = 0; i < 6; ++i) flags[i] = r.sc & (0x20 >> i) ? letters[i] : '-';
  flags[6] = '\0';
  char line[160];
  std::snprintf(
      line, sizeof line,
      "BA=%04X HL=%04X IX=%04X IY=%04X SP=%04X BR=%02X SC=%02X[I%d %s] NB=%02X CB=%02X EP=%02X XP=%02X "
      "YP=%02X",
      r.ba(), r.hl(), r.ix, r.iy, r.sp, r.br, r.sc, r.sc >> 6, flags, r.nb, r.cb, r.ep, r.xp, r.yp);
  return line;
}

std::string Cpu::trace_line() const {
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i) bytes[i] = memory_->peek(code_address(static_cast<uint16_t>(regs_.pc + i)));
  const Disassembly d = disassemble(bytes, regs_.pc);
  std::string hex;
  for (int i = 0; i < d.length; ++i) {
    char byte[4];
    std::snprintf(byte, sizeof byte, "%02X ", bytes[i]);
    hex += byte;
  }
  char line[96];
  std::snprintf(line, sizeof line, "%06X  %-12s%-22s ", code_address(regs_.pc), hex.c_str(), d.text.c_str());
  return line + register_text();
}

std::vector<const isa::Instruction*> Cpu::rows_without_executor() { return detail::dispatch().missing; }

}  // namespace kit::sim
