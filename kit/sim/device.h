// The virtual device: the processor, page 0's system area, the LCD and its
// text screen, the keyboard script, the timer, the random generator and the
// beeper, with the device services done by the host when a program executes
// INT [kk] on a service vector.
//
// Page 0 holds the vectors (0000h-00FFh; the services' at 0040h-0078h, the
// return address SYSRET = 0100h in the word at 00FEh), the system ROM
// (0100h-0FFFh), the system RAM and stack (1000h-DFFFh, SP starts at E000h)
// and the I/O area (F000h-FFFFh: the graphics switch in bit 4 of F005h, the
// LCD's video RAM at F800h-F97Fh).  Images load into the user card RAM of
// page 10h and nowhere else; the slot of user application N is the 4 bytes at
// 100210h + 4 * (N - 1), the start address low byte first.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "kit/services/services.h"
#include "kit/sim/cpu.h"
#include "kit/sim/keys.h"
#include "kit/sim/memory.h"
#include "kit/sim/screen.h"
#include "kit/sim/srecord.h"

namespace kit::sim {

namespace system_area {
constexpr uint16_t kResetVector = 0x0000;
constexpr uint16_t kZeroDivisionVector = 0x0002;
constexpr uint16_t kReturnVector = services::address::kSysretVector;  // holds kSystemReturn
constexpr uint16_t kSystemReturn = 0x0100;                            // reaching it ends the run
constexpr uint16_t kZeroDivisionStop = 0x0102;
constexpr uint16_t kRomFirst = 0x0100;
constexpr uint16_t kRomLast = 0x0FFF;
constexpr uint16_t kRomTrap = 0x0104;  // where the vectors without a handler lead
constexpr uint16_t kStackTop = 0xE000;
constexpr uint32_t kGraphPort = services::address::kGraphPort;
constexpr uint8_t kGraphBit = 0x10;
constexpr uint32_t kCardRamFirst = 0x100000;  // page 10h: all an image may write
constexpr uint32_t kCardRamLast = 0x10FFFF;
constexpr uint32_t kFirstSlot = 0x100210;
constexpr int kUsers = 4;
}  // namespace system_area

// How a run ended; the values are zemsim's exit statuses.
enum class Outcome : int {
  Returned = 0,       // the program returned through the word at 00FEh
  CommandLine = 1,    // a bad option or key script (zemsim only)
  BadImage = 2,       // the file is no S-record image
  EmptySlot = 3,      // the user application's slot holds no start address
  Undocumented = 4,   // an undocumented opcode
  ZeroDivision = 5,   // DIV with A = 0
  CycleLimit = 6,     // the cycle limit was reached
  KeysExhausted = 7,  // a service waited for a key after the script's last
  SystemFault = 8,    // an INT or a jump to an address of the system with no handler
  Halted = 9,         // HALT or SLP: nothing on the device would wake it
  OutputFailed = 10,  // an output file could not be written (zemsim only)
};

struct RunResult {
  Outcome outcome = Outcome::Returned;
  std::string message;         // empty for Returned
  std::optional<uint32_t> at;  // the physical address of the instruction at fault, where known
};

// Keys from somewhere else than the script (a keyboard), asked for once the
// script is used up.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // For the services that wait: the next key; nothing ends the run.
  virtual std::optional<uint8_t> wait_key() = 0;
  // For the services that poll: a key or 0, taken when `take`.
  virtual uint8_t poll(bool take) = 0;
};

// Told of the moments of a run worth a picture.  Called from inside the
// run: an observer reads the device but does not change it.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // The LCD's frame `frame` has come (the bus cycle frame *
  // Device::kCyclesPerFrame is reached or passed); a host service that takes
  // time (WAIT) passes several frames at once.
  virtual void frame_passed(uint64_t frame) = 0;
  // A service is about to wait for a key: once for each GetChar, ReadKey,
  // InKeyS and Input call, whether the key is there already or not.
  virtual void waiting_for_key(const char* service) = 0;
};

class Device : private InterruptHook, private IoPort {
 public:
  // One tick of the wait timer: 1/32 s of the 2 MHz bus.
  static constexpr uint64_t kCyclesPerTick = 62'500;
  static constexpr uint64_t kCyclesPerSecond = 32 * kCyclesPerTick;
  // The LCD shows its video RAM anew 32 times a second, once a tick.
  static constexpr uint64_t kCyclesPerFrame = kCyclesPerTick;

  Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  Memory& memory() { return memory_; }
  Cpu& cpu() { return cpu_; }
  const Cpu& cpu() const { return cpu_; }
  Lcd& lcd() { return lcd_; }
  const Lcd& lcd() const { return lcd_; }
  TextScreen& text_screen() { return text_; }
  const TextScreen& text_screen() const { return text_; }

  void set_keys(const std::vector<KeyStroke>& strokes) { keys_ = KeyQueue(strokes); }
  // nullptr: the script alone.  The source must outlive its use.
  void set_key_source(KeySource* source) { key_source_ = source; }
  void set_seed(uint32_t seed);
  void set_event_log(std::ostream* log) { events_ = log; }
  void set_trace(std::ostream* trace) { trace_ = trace; }
  // 0: no limit.
  void set_cycle_limit(uint64_t limit) { cycle_limit_ = limit; }
  // nullptr: none.  The observer must outlive its use.  With one, a run
  // stops at each frame time to tell it (about 0.1 % more host instructions).
  void set_observer(RunObserver* observer) { observer_ = observer; }

  // The device as it is switched on: the system area written, the LCD and
  // the text screen clear, the processor reset.
  void power_on();
  // Loads the image, then sets the device up as it is switched on, so the
  // system area is the system's whatever happens.  A data record outside
  // the user card RAM (page 10h) refuses the image: nothing is loaded and
  // `error` names the record's line.
  bool load(const SRecordImage& image, SRecordError& error);
  // Starts user application `user` (1-4) from its slot: NB = CB = the
  // bank of its start address, PC = the logical address.  Fills `error` and
  // returns false for an empty slot.
  bool start_user(int user, std::string& error);
  // Starts at a physical address directly (tests, or a slot-less image).
  void start_at(uint32_t physical);
  RunResult run();
  // The same run in pieces, for a debugger: begin_run() once, then
  // resume() (up to the next stop) or step_instruction() (one instruction),
  // each returning the processor's stop; Stop::None means it can go on,
  // anything else means what outcome() makes of it (a debugger's own
  // breakpoint opcode shows as Stop::Undocumented first).
  void begin_run();
  Stop resume() { return run_cpu(); }
  Stop step_instruction();
  RunResult outcome(Stop stop) { return outcome_of(stop); }

  bool graphics_shown() const {
    return (memory_.peek(system_area::kGraphPort) & system_area::kGraphBit) != 0;
  }
  uint8_t key_mode() const { return key_mode_; }
  bool cursor_shown() const { return cursor_shown_; }
  uint64_t beeps() const { return beeps_; }
  uint64_t clicks() const { return clicks_; }
  // The value the wait timer shows now.
  uint8_t timer_value() const;

 private:
  bool software_interrupt(Cpu& cpu, uint8_t vector) override;
  uint8_t io_read(uint32_t address) override { return memory_.peek(address); }
  void io_write(uint32_t address, uint8_t value) override;

  void write_system_area();
  Stop run_cpu();
  Stop run_processor();
  void report_frames();
  RunResult outcome_of(Stop stop);
  void fault(Outcome outcome, std::string message);
  void event(const std::string& text);
  std::optional<uint8_t> wait_key(const char* service, bool first_of_call = true);
  uint8_t poll_key(bool take);
  uint32_t xp_address(uint16_t offset) const { return uint32_t{cpu_.regs().xp} << 16 | offset; }

  // The services: serve() calls the one of the data file's row, and each
  // of the others does one service.
  void serve(services::Service service);
  void clear_screen();
  void scroll_up();
  void scroll_down();
  void scroll_left();
  void scroll_right();
  void cursor_on();
  void cursor_off();
  void power_save_unlock();
  void power_save_lock();
  void beep();
  void click();
  void set_key_mode();
  void wait();
  void wait_timer_reset();
  void put_char();
  void put_number();
  void put_string();
  void get_position();
  void locate();
  void pset();
  void get_char();
  void read_key();
  void sense_key();
  void in_key();
  void in_key_wait();
  void wait_timer();
  void random();
  void point();
  void input();

  Memory memory_;
  Cpu cpu_;
  Lcd lcd_;
  TextScreen text_;
  KeyQueue keys_;
  KeySource* key_source_ = nullptr;
  uint64_t beeps_ = 0;
  uint64_t clicks_ = 0;
  uint32_t random_state_ = 1;
  uint8_t key_mode_ = 0;
  bool cursor_shown_ = false;
  uint8_t timer_start_value_ = 0;
  uint64_t timer_start_cycle_ = 0;
  uint64_t cycle_limit_ = 0;
  std::ostream* events_ = nullptr;
  std::ostream* trace_ = nullptr;
  RunObserver* observer_ = nullptr;
  uint64_t frames_passed_ = 0;  // the frames told to the observer
  std::optional<RunResult> fault_;
};

}  // namespace kit::sim
