/*
 * Simulates a small handheld device around a CPU core: it lays out the system area in memory,
 * loads a program image, runs it, and carries out the system services that the program calls by
 * software interrupt. A caller loads an image, picks a start address with start_user or start_at,
 * then calls run, or begin_run followed by step_instruction. During a run the CPU calls back into
 * software_interrupt and io_write, and services take arguments and leave results in the shared CPU
 * registers. A service that cannot go on records a fault and requests a stop, which outcome_of
 * turns into the result of the run. Timers, frames and log lines all take their time from the
 * CPU's cycle count.
 */
#include "kit/sim/device.h"

#include <algorithm>
#include <ostream>

#include "kit/base/hex.h"

namespace kit::sim {

namespace {

// A number as the messages write it: upper-case hex digits and an h.
std::string hex(uint32_t value, int digits) { return base::hex(value, digits) + "h"; }

// A key's code for the event log, with the character where it has one.
std::string key_text(uint8_t code) {
  // Code 41h gives "41h 'A'", while 0Dh lies outside the printable range and gives just "0Dh".
  std::string text = hex(code, 2);
  if (code >= 0x20 && code <= 0x7E) text += std::string(" '") + static_cast<char>(code) + "'";
  return text;
}

bool ends_input(uint8_t code) {
  return code == key::kEnter || code == key::kEscape || code == key::kUp || code == key::kDown;
}

constexpr uint8_t kRomTrapByte = 0xFC;  // FC FC is INT [0FCh]: the system's trap
constexpr uint8_t kTrapVector = 0xFC;

}  // namespace

// Both hooks receive this object's address, so the Device has to stay where it is while the CPU
// and memory use them.
Device::Device() : cpu_(memory_), lcd_(memory_), text_(lcd_) {
  cpu_.set_interrupt_hook(this);
  memory_.attach_io(this);
  power_on();
}

// Small seeds differ in few bits; mixing them first makes the first numbers
// of nearby seeds unrelated.
void Device::set_seed(uint32_t seed) {
  // The additions, shifts and odd multiplications are reversible, so different seeds stay
  // different until the last line. Exactly one seed, 61C88647h, mixes to 0.
  uint32_t x = seed + 0x9E3779B9u;
  x = (x ^ (x >> 16)) * 0x85EBCA6Bu;
  x = (x ^ (x >> 13)) * 0xC2B2AE35u;
  x ^= x >> 16;
  // Zero must be replaced because the shifts and XORs in random() would turn it into zero again
  // for good.
  random_state_ = x != 0 ? x : 0x2545F491u;
}

// Vectors are in place before the CPU is reset, and SP is set after it so that the reset cannot
// undo it. Queued keys are dropped, and since load() ends here, a key script has to be given after
// loading. The random state, the beep and click counts and the cycle limit are left as they were.
void Device::power_on() {
  write_system_area();
  text_.clear();
  cpu_.reset();
  cpu_.regs().sp = system_area::kStackTop;
  keys_ = KeyQueue(std::vector<KeyStroke>{});
  key_mode_ = 0;
  cursor_shown_ = false;
  timer_start_value_ = 0;
  timer_start_cycle_ = 0;
  fault_.reset();
}

void Device::write_system_area() {
  using namespace system_area;
  // With every ROM byte set to the trap, a stray jump to any address in it runs an INT that
  // software_interrupt recognises.
  for (uint32_t address = kRomFirst; address <= kRomLast; ++address) memory_.poke(address, kRomTrapByte);
  // Each two-byte vector first points at the trap. The three special vectors follow the loop,
  // which would otherwise overwrite them.
  for (uint16_t vector = 0; vector < 0x100; vector += 2) memory_.poke_word(vector, kRomTrap);
  memory_.poke_word(kResetVector, kSystemReturn);
  memory_.poke_word(kZeroDivisionVector, kZeroDivisionStop);
  memory_.poke_word(kReturnVector, kSystemReturn);
  memory_.poke(kGraphPort, 0);
}

bool Device::load(const SRecordImage& image, SRecordError& error) {
  using namespace system_area;
  // Every chunk is checked before anything is stored, so a refused image leaves memory and
  // processor untouched.
  for (const SRecordChunk& chunk : image.chunks) {
    // The sum is 64 bits wide so that a chunk near the top of the 32-bit range cannot wrap into
    // the allowed one. At 10FFF0h, 16 bytes end at 10FFFFh and pass; 17 bytes are refused. An
    // empty chunk has no last byte and is skipped whatever its address.
    const uint64_t last = uint64_t{chunk.address} + chunk.bytes.size() - 1;
    if (chunk.bytes.empty() || (chunk.address >= kCardRamFirst && last <= kCardRamLast)) continue;
    error = {chunk.line, "the record writes at " + hex(chunk.address, 6) +
                             ", outside the user card RAM (100000h-10FFFFh) where an image is loaded"};
    return false;
  }
  image.load_into(memory_);
  power_on();
  return true;
}

bool Device::start_user(int user, std::string& error) {
  if (user < 1 || user > system_area::kUsers) {
    error = "there is no user application " + std::to_string(user) + " (1 to 4)";
    return false;
  }
  // Slots are 4 bytes apart and users count from 1, so user 3 has its slot 8 bytes after the
  // first.
  const uint32_t slot = system_area::kFirstSlot + 4u * static_cast<uint32_t>(user - 1);
  // The address is stored low byte first: 34h 12h 10h gives 101234h.
  const uint32_t start =
      memory_.peek(slot) | memory_.peek(slot + 1) << 8 | uint32_t{memory_.peek(slot + 2)} << 16;
  // The fourth byte plays no part in the address; it just keeps a slot with start address 0 from
  // counting as empty when it is non-zero.
  if (start == 0 && memory_.peek(slot + 3) == 0) {
    error = "the slot of user application " + std::to_string(user) + " at " + hex(slot, 6) +
            " is empty: the image has no program for it";
    return false;
  }
  start_at(start);
  return true;
}

// Splits a physical address into a 32 KB bank and a 16-bit PC. Below 8000h the PC is the address
// itself and the bank is 0; above, the PC points into the upper half, where the bank is seen.
// 101234h becomes bank 20h and PC 9234h.
void Device::start_at(uint32_t physical) {
  Registers& r = cpu_.regs();
  const uint8_t bank = static_cast<uint8_t>(physical >> 15);
  // Both bank registers get the value, so the current bank and the one held in NB agree from the
  // first instruction.
  r.nb = r.cb = bank;
  r.pc = static_cast<uint16_t>(physical < 0x8000 ? physical : 0x8000 | (physical & 0x7FFF));
  r.sp = system_area::kStackTop;
  r.ep = r.xp = r.yp = 0;
}

RunResult Device::run() {
  begin_run();
  return outcome_of(run_cpu());
}

// Has to precede the first step_instruction, as it sets the stop address and the limit. The limit
// is compared with the CPU's total cycle count, not with the cycles of this run, and 0 means no
// limit.
void Device::begin_run() {
  cpu_.set_stop_address(0, system_area::kSystemReturn);
  if (cycle_limit_ > 0) {
    cpu_.set_cycle_limit(cycle_limit_);
  } else {
    cpu_.clear_cycle_limit();
  }
  // Frames already over are not reported again: at 2.5 frames' worth of cycles this gives 2, and
  // the next report is frame 3.
  frames_passed_ = cpu_.cycles() / kCyclesPerFrame;
  fault_.reset();
}

Stop Device::step_instruction() {
  cpu_.clear_stop();
  // No trace line is written at the return address or once the limit is reached, because no
  // further instruction of the program is due there.
  if (trace_ && cpu_.regs().pc != system_area::kSystemReturn && cpu_.cycles() < cpu_.cycle_limit()) {
    *trace_ << cpu_.trace_line() << '\n';
  }
  cpu_.step();
  if (observer_) report_frames();
  return cpu_.stop();
}

// With an observer, the run stops at each frame time under the limit the
// caller set, which is back in place when it returns.
Stop Device::run_cpu() {
  if (!observer_) return run_processor();
  const uint64_t limit = cpu_.cycle_limit();
  for (;;) {
    // Counting from whole frames rather than from the present cycle keeps frame times on exact
    // multiples, even when an instruction overshoots one.
    const uint64_t next_frame = (frames_passed_ + 1) * kCyclesPerFrame;
    cpu_.set_cycle_limit(std::min(limit, next_frame));
    const Stop stop = run_processor();
    // The caller's limit is restored before the observer is called and before outcome_of quotes it
    // in its message.
    cpu_.set_cycle_limit(limit);
    report_frames();
    // A cycle-limit stop below the caller's limit was just a frame boundary, so the loop goes on;
    // any other stop ends the run.
    if (stop != Stop::CycleLimit || cpu_.cycles() >= limit) return stop;
  }
}

// Loops because one step can cross several frames, as when the Wait service adds many cycles at
// once. The counter is raised before the call, so the observer gets the number of the frame just
// completed.
void Device::report_frames() {
  while ((frames_passed_ + 1) * kCyclesPerFrame <= cpu_.cycles()) observer_->frame_passed(++frames_passed_);
}

// With a trace, one instruction at a time, each line written before it runs.
Stop Device::run_processor() {
  if (!trace_) return cpu_.run();
  cpu_.clear_stop();
  while (cpu_.running()) {
    const Registers& r = cpu_.regs();
    const bool at_end = r.pc == system_area::kSystemReturn || cpu_.cycles() >= cpu_.cycle_limit();
    if (!at_end) *trace_ << cpu_.trace_line() << '\n';
    cpu_.step();
  }
  return cpu_.stop();
}

RunResult Device::outcome_of(Stop stop) {
  switch (stop) {
    case Stop::StopAddress: return {Outcome::Returned, "", std::nullopt};
    case Stop::CycleLimit:
      return {Outcome::CycleLimit,
              "the cycle limit of " + std::to_string(cpu_.cycle_limit()) + " bus cycles was reached",
              cpu_.code_address(cpu_.regs().pc)};
    case Stop::Undocumented: {
      const UndocumentedOpcode& u = cpu_.undocumented();
      std::string bytes = hex(u.bytes[0], 2);
      if (u.length > 1) bytes += " " + hex(u.bytes[1], 2);
      return {Outcome::Undocumented, "undocumented opcode " + bytes + " at " + hex(u.physical, 6),
              u.physical};
    }
    case Stop::ZeroDivision: {
      // The exception pushed the address after the DIV (2 bytes) and CB.
      const uint16_t sp = cpu_.regs().sp;
      // The return address lies one byte above SP, with the bank above it. A stored 9236h with
      // bank 20h puts the DIV at 9234h, which is physical 101234h; an address below 8000h is used
      // without the bank.
      const uint16_t after = memory_.peek_word(sp + 1u);
      const uint8_t bank = memory_.peek(static_cast<uint16_t>(sp + 3));
      const uint16_t at = static_cast<uint16_t>(after - 2);
      const uint32_t physical = at & 0x8000 ? uint32_t{bank} << 15 | (at & 0x7FFF) : at;
      return {Outcome::ZeroDivision, "division by zero: DIV with A = 0 at " + hex(physical, 6), physical};
    }
    case Stop::Halt:
    case Stop::Sleep:
      return {Outcome::Halted,
              std::string(stop == Stop::Halt ? "HALT" : "SLP") +
                  " executed: the device has no interrupt that would wake the processor",
              std::nullopt};
    case Stop::Requested:
      // A stop requested by fault() carries its own outcome; without a recorded fault the request
      // came from elsewhere.
      if (fault_) return *fault_;
      return {Outcome::SystemFault, "the run was stopped", std::nullopt};
    case Stop::None: break;
  }
  return {Outcome::SystemFault, std::string("the processor stopped: ") + stop_name(stop), std::nullopt};
}

// A service's fault: the INT [kk] that called it is the 2 bytes before PC.
void Device::fault(Outcome outcome, std::string message) {
  fault_ =
      RunResult{outcome, std::move(message), cpu_.code_address(static_cast<uint16_t>(cpu_.regs().pc - 2))};
  cpu_.request_stop();
}

void Device::event(const std::string& text) {
  if (events_) *events_ << "cycle " << cpu_.cycles() << ": " << text << '\n';
}

// Returns true when the interrupt has been dealt with here, including by a fault, and false to let
// the CPU go through the vector. Services are looked up first, since their vectors may still hold
// the trap address written at power-on.
bool Device::software_interrupt(Cpu& cpu, uint8_t vector) {
  if (const services::ServiceInfo* service = services::service_at(vector)) {
    serve(service->service);
    return true;
  }
  const uint32_t at = cpu.code_address(static_cast<uint16_t>(cpu.regs().pc - 2));
  // The vector alone is not enough: the INT must also lie in ROM, or a program's own INT [FCh]
  // would be reported as a run into the ROM.
  if (vector == kTrapVector && at >= system_area::kRomFirst && at <= system_area::kRomLast) {
    fault(Outcome::SystemFault, "the program ran into the system ROM (" + hex(at, 6) +
                                    "): a jump there, or an interrupt through a vector without a handler");
    return true;
  }
  if (memory_.peek_word(vector) == system_area::kRomTrap) {
    fault(Outcome::SystemFault,
          "INT [" + hex(vector, 2) + "] at " + hex(at, 6) + ": no service and no handler at this vector");
    return true;
  }
  return false;  // the program installed a handler of its own
}

void Device::io_write(uint32_t address, uint8_t value) {
  if (address == system_area::kGraphPort) {
    // The old value is read before the store, so the event appears when the graphics bit changes
    // and not when the same state is written again.
    const uint8_t old = memory_.peek(address);
    if ((old ^ value) & system_area::kGraphBit) {
      event(std::string("graphics screen ") + (value & system_area::kGraphBit ? "on" : "off"));
    }
  }
  memory_.poke(address, value);
}

uint8_t Device::timer_value() const {
  // Division drops the unfinished tick. Started at 10, the timer reads 7 after three full ticks
  // and stays at 0 from the tenth on.
  const uint64_t ticks = (cpu_.cycles() - timer_start_cycle_) / kCyclesPerTick;
  return ticks >= timer_start_value_ ? 0 : static_cast<uint8_t>(timer_start_value_ - ticks);
}

uint8_t Device::poll_key(bool take) {
  // Scripted keys come first; the live source is asked once the script is empty.
  if (key_source_ && keys_.empty()) return key_source_->poll(take);
  return keys_.poll(take);
}

// Takes a scripted key first, then asks the live source if there is one. An empty result means a
// fault is already recorded and the stop requested, so the calling service must return without
// touching its registers.
std::optional<uint8_t> Device::wait_key(const char* service, bool first_of_call) {
  // Input waits for many keys in one call and passes first_of_call just for the first, so the
  // observer hears of each service call once.
  if (observer_ && first_of_call) observer_->waiting_for_key(service);
  std::optional<uint8_t> code = keys_.wait_key();
  if (!code && key_source_) {
    code = key_source_->wait_key();
    if (!code) {
      fault(Outcome::KeysExhausted, std::string(service) + " waits for a key, but the keyboard was closed");
      return std::nullopt;
    }
  }
  if (!code) {
    fault(Outcome::KeysExhausted, std::string(service) + " waits for a key, but the key script is used up");
    return std::nullopt;
  }
  event(std::string(service) + ": key " + key_text(*code));
  return code;
}

// --- the services ---

// A service of the data file without its case here stops the build.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
void Device::serve(services::Service service) {
  using services::Service;
  switch (service) {
    case Service::ClearScreen: return clear_screen();
    case Service::ScrollUp: return scroll_up();
    case Service::ScrollDown: return scroll_down();
    case Service::ScrollLeft: return scroll_left();
    case Service::ScrollRight: return scroll_right();
    case Service::CursorOn: return cursor_on();
    case Service::CursorOff: return cursor_off();
    case Service::PowerSaveUnock: return power_save_unlock();
    case Service::PowerSaveLock: return power_save_lock();
    case Service::Beep: return beep();
    case Service::Click: return click();
    case Service::KeyMode: return set_key_mode();
    case Service::Wait: return wait();
    case Service::WaitTimerReset: return wait_timer_reset();
    case Service::PutChar2: return put_char();
    case Service::PutNum22: return put_number();
    case Service::PutStr2: return put_string();
    case Service::GetPos: return get_position();
    case Service::Locate: return locate();
    case Service::Pset: return pset();
    case Service::GetChar: return get_char();
    case Service::ReadKey: return read_key();
    case Service::SenseKey: return sense_key();
    case Service::InKey: return in_key();
    case Service::InKeyS: return in_key_wait();
    case Service::WaitTimer: return wait_timer();
    case Service::Random: return random();
    case Service::Point: return point();
    case Service::Input: return input();
  }
}
#pragma GCC diagnostic pop

void Device::clear_screen() { text_.clear(); }
void Device::scroll_up() { text_.scroll_up(); }
void Device::scroll_down() { text_.scroll_down(); }
void Device::scroll_left() { text_.scroll_left(); }
void Device::scroll_right() { text_.scroll_right(); }

void Device::cursor_on() {
  cursor_shown_ = true;
  event("cursor on");
}

void Device::cursor_off() {
  cursor_shown_ = false;
  event("cursor off");
}

void Device::power_save_unlock() { event("power save unlocked (the device may switch itself off)"); }
void Device::power_save_lock() { event("power save locked (the device stays on)"); }
void Device::beep() {
  ++beeps_;
  event("beep");
}

void Device::click() {
  ++clicks_;
  event("click");
}

void Device::set_key_mode() {
  key_mode_ = cpu_.regs().a;
  const std::string names = services::key_bit_names(key_mode_);
  event("key mode " + hex(key_mode_, 2) + (names.empty() ? "" : " (" + names + ")"));
}

void Device::wait() {
  const uint8_t ticks = cpu_.regs().a;
  event("wait " + std::to_string(ticks) + " ticks");
  // Waiting executes no instructions; the clock jumps ahead, which also moves the wait timer and
  // the frame count.
  cpu_.add_cycles(uint64_t{ticks} * kCyclesPerTick);
}

void Device::wait_timer_reset() {
  timer_start_value_ = cpu_.regs().a;
  timer_start_cycle_ = cpu_.cycles();
  event("wait timer set to " + std::to_string(timer_start_value_));
}

void Device::put_char() { text_.put_char(cpu_.regs().a); }

void Device::put_number() {
  const Registers& r = cpu_.regs();
  // Bit 7 of B alone selects the flag: 80h gives true, 7Fh gives false.
  text_.put_number(r.a, (r.b & 0x80) != 0);
}

void Device::put_string() {
  uint16_t offset = cpu_.regs().ix;
  // The count ends a string that has no zero byte after 65536 characters, when the 16-bit offset
  // has wrapped and visited each address once.
  for (int count = 0; count < 0x10000; ++count, ++offset) {
    const uint8_t code = memory_.read(xp_address(offset));
    if (code == 0) break;
    text_.put_char(code);
  }
}

void Device::get_position() {
  Registers& r = cpu_.regs();
  r.h = static_cast<uint8_t>(text_.row());
  r.l = static_cast<uint8_t>(text_.column());
}

void Device::locate() {
  const Registers& r = cpu_.regs();
  text_.locate(r.h, r.l);
  // The position is read back from the text screen, so the log shows where the cursor really is,
  // not what was asked for.
  event("locate row " + std::to_string(text_.row()) + ", column " + std::to_string(text_.column()));
}

void Device::pset() {
  const Registers& r = cpu_.regs();
  lcd_.set_dot(r.l, r.h, r.a != 0);
}

void Device::get_char() {
  if (auto code = wait_key("GetChar")) cpu_.regs().a = *code;
}

void Device::read_key() {
  if (auto code = wait_key("ReadKey")) cpu_.regs().a = *code;
}

void Device::in_key_wait() {
  if (auto code = wait_key("InKeyS")) cpu_.regs().a = *code;
}

// Polls without taking the key, whereas in_key takes it. Neither waits.
void Device::sense_key() { cpu_.regs().a = poll_key(false); }

void Device::in_key() {
  const uint8_t code = poll_key(true);
  if (code != 0) event("InKey: key " + key_text(code));
  cpu_.regs().a = code;
}

void Device::wait_timer() { cpu_.regs().a = timer_value(); }

// xorshift32: the high byte of each new state.
void Device::random() {
  uint32_t x = random_state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  random_state_ = x;
  cpu_.regs().a = static_cast<uint8_t>(x >> 24);
}

void Device::point() {
  Registers& r = cpu_.regs();
  r.a = lcd_.dot(r.l, r.h) ? 1 : 0;
}

// Types into the buffer at XP:IX (BA bytes, the text and its terminating
// zero) at the position H, L, echoing each key, until a key that ends the
// input; that key is returned in A.
void Device::input() {
  Registers& r = cpu_.regs();
  // A size of 0 or above 256 counts as 256. One byte is kept for the terminating zero, so BA = 5
  // accepts four characters and BA = 1 accepts none.
  const unsigned buffer_size = r.ba() == 0 || r.ba() > 256 ? 256 : r.ba();
  const unsigned capacity = buffer_size - 1;
  text_.locate(r.h, r.l);
  std::string typed;
  for (bool first = true;; first = false) {
    std::optional<uint8_t> code = wait_key("Input", first);
    // With the keys used up, neither the buffer nor A is changed.
    if (!code) return;
    if (ends_input(*code)) {
      r.a = *code;
      break;
    }
    if (*code == key::kBackSpace) {
      if (!typed.empty()) {
        typed.pop_back();
        text_.back_space();
      }
    } else if (*code >= 0x20 && typed.size() < capacity) {
      typed.push_back(static_cast<char>(*code));
      text_.put_char(*code);
    }
  }
  // Runs one past the text to write the zero. The buffer is filled here in one go, so corrections
  // made while typing never reach memory, and bytes after the zero keep their old contents.
  for (size_t i = 0; i <= typed.size(); ++i) {
    memory_.write(xp_address(static_cast<uint16_t>(r.ix + i)),
                  i < typed.size() ? static_cast<uint8_t>(typed[i]) : 0);
  }
  event("Input: \"" + typed + "\" ended by " + key_text(r.a));
}

}  // namespace kit::sim
