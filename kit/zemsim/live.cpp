/*
 * Plays the device in the terminal: run_live checks and switches the terminal, then LiveRun's loop
 * runs a frame of cycles, draws, reads the keyboard and sleeps until the wall clock has caught up.
 * The device asks Keyboard for keys, and a program that waits for one stays inside wait_key, in
 * the middle of a frame; Keyboard therefore calls back into LiveRun to keep the picture and the
 * debugger prompt alive. Signals only set g_signal, which the loops look at, so that they leave by
 * the normal way and TerminalMode's destructor restores the terminal.
 */
#include "kit/zemsim/live.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "kit/sim/screen.h"
#include "kit/zemsim/debugger.h"

namespace kit::zemsim {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kDeviceCyclesPerSecond = 2e6;
constexpr uint64_t kFrameCycles = sim::Device::kCyclesPerTick;  // the LCD is drawn 32 times a device second
// How long one look at the keyboard may block while paused or while the program waits for a key;
// with no input the screen is redrawn about once in this time.
constexpr int kPollMilliseconds = 30;
// The terminal is drawn at most this often, however fast the device runs.
constexpr std::chrono::milliseconds kDrawInterval{16};

// The keys the terminal keeps for zemsim itself.
constexpr char kQuitKey = 0x11;   // Ctrl-Q
constexpr char kPauseKey = 0x10;  // Ctrl-P
constexpr char kStepKey = 0x0E;   // Ctrl-N
constexpr char kPromptKey = ':';  // while paused: a debugger command
constexpr size_t kMessageLines = 7;

// The only state the handler touches: volatile sig_atomic_t is a type that a handler may write
// while the normal code reads it.
volatile std::sig_atomic_t g_signal = 0;

// Does nothing but note the number, since stdio calls are not allowed in a signal handler;
// Keyboard::stopping turns the note into the end of the run.
extern "C" void note_signal(int number) { g_signal = number; }

// Raw input without echo, no cursor, the alternate screen; all undone by
// the destructor, which every way out of run_live passes.
class TerminalMode {
 public:
  TerminalMode() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    // Without ICANON bytes arrive at once instead of a line at a time. ISIG stays as it was, so
    // Ctrl-C normally still comes as SIGINT rather than as a byte.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // With IXON the terminal driver would swallow Ctrl-Q as flow control and the quit key would
    // never arrive. Without ICRNL Enter arrives as '\r', which terminal_key and the prompt both
    // take.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    // With VMIN and VTIME both 0 a read returns at once with whatever is there; the waiting is
    // done by poll, which has a timeout.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    active_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    for (int number : {SIGINT, SIGTERM, SIGHUP}) {
      struct sigaction action {};
      action.sa_handler = note_signal;
      sigemptyset(&action.sa_mask);
      // The earlier handlers are kept, so the destructor can hand them back to the rest of the
      // program.
      sigaction(number, &action, &previous_[index(number)]);
    }
    std::fputs("\x1b[?1049h\x1b[?25l\x1b[2J", stdout);
    std::fflush(stdout);
  }
  // The handlers go back last: a signal that comes during the restoring is then only noted, and
  // does not end the process with the terminal half restored.
  ~TerminalMode() {
    std::fputs("\x1b[?25h\x1b[?1049l", stdout);
    std::fflush(stdout);
    if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &previous_[index(number)], nullptr);
  }
  TerminalMode(const TerminalMode&) = delete;
  TerminalMode& operator=(const TerminalMode&) = delete;

  bool active() const { return active_; }

 private:
  static int index(int number) { return number == SIGINT ? 0 : number == SIGTERM ? 1 : 2; }

  termios saved_{};
  bool active_ = false;
  struct sigaction previous_[3]{};
};

// One braille character for the 2 x 4 dots from (x, y).
std::string braille(const sim::Lcd& lcd, int x, int y) {
  // Unicode's order of the braille dots: the bits run down the left column, then the right, for
  // three rows, and the fourth row, added later, has the two top bits.
  static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  int bits = 0;
  for (int dy = 0; dy < 4; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      if (lcd.dot(x + dx, y + dy)) bits |= kBit[dy][dx];
    }
  }
  // The code points U+2800 to U+28FF all take three bytes in UTF-8. With the top left and bottom
  // right dots set, bits is 0x01 | 0x80 = 0x81, the point U+2881, and the bytes are E2 A2 81.
  const unsigned point = 0x2800u + static_cast<unsigned>(bits);
  return {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
          static_cast<char>(0x80 | (point & 0x3F))};
}

// The piece is a string and not a char because a line-drawing character is several bytes in UTF-8.
std::string repeated(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

// The keyboard: bytes read from the terminal at each frame, device keys
// kept until the program asks, zemsim's own keys noted.
class Keyboard : public sim::KeySource {
 public:
  using Redraw = void (*)(void* context);

  // Only stores the context: LiveRun builds this member while it is itself still under
  // construction, so the callback must not be made from here.
  Keyboard(Redraw redraw, void* context) : redraw_(redraw), context_(context) {}

  // Reads what the terminal has, waiting up to `milliseconds`.
  void read_terminal(int milliseconds) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A timeout, and a poll cut short by a signal, both leave with nothing read; the caller's loop
    // then checks stopping() again.
    if (::poll(&input, 1, milliseconds) <= 0) return;
    char buffer[64];
    const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
    if (count <= 0) {
      // Poll reported something to read, so zero bytes mean the end of the input, as after a
      // hangup. That ends the run like the quit key; a failed read (a negative count) does not.
      closed_ = count == 0;
      return;
    }
    pending_.append(buffer, static_cast<size_t>(count));
    while (!pending_.empty()) {
      const char first = pending_[0];
      // While a command is typed, the bytes belong to the prompt, so Ctrl-P and Ctrl-N have no
      // effect there. Only the quit key still gets through.
      if (prompting_ && first != kQuitKey) {
        take_prompt_byte();
        continue;
      }
      // While the program plays, ':' is not special: it falls through to terminal_key and reaches
      // the device as an ordinary key.
      if (first == kPromptKey && paused_) {
        prompting_ = true;
        prompt_.clear();
        pending_.erase(0, 1);
        continue;
      }
      // These are noted, not acted on, because this may run deep inside a device service. Two
      // Ctrl-P in one read cancel out, and two Ctrl-N count as one step.
      if (first == kQuitKey || first == kPauseKey || first == kStepKey) {
        if (first == kQuitKey) quit_ = true;
        if (first == kPauseKey) paused_ = !paused_;
        if (first == kStepKey) step_ = true;
        pending_.erase(0, 1);
        continue;
      }
      size_t used = 1;
      if (std::optional<uint8_t> key = terminal_key(pending_, used)) keys_.push_back(*key);
      // Bytes that give no device key are dropped here too. terminal_key takes at least one byte,
      // so the loop comes to an end.
      pending_.erase(0, used);
    }
  }

  bool prompting() const { return prompting_; }
  const std::string& prompt() const { return prompt_; }
  // A debugger command typed after ':' and ended by Enter.
  std::optional<std::string> take_command() {
    if (commands_.empty()) return std::nullopt;
    std::string command = std::move(commands_.front());
    commands_.pop_front();
    return command;
  }
  void set_paused(bool paused) { paused_ = paused; }

  // Called by the device from within a frame, and returns only with a key or at the end of the
  // run. Until then this loop stands in for LiveRun's: it draws and reads the terminal. Keys typed
  // ahead are handed out first, even when a stop has been asked for; returning nothing tells the
  // device that no key will come.
  std::optional<uint8_t> wait_key() override {
    waiting_ = true;
    while (keys_.empty()) {
      if (stopping()) {
        waiting_ = false;
        return std::nullopt;
      }
      redraw_(context_);
      read_terminal(kPollMilliseconds);
    }
    waiting_ = false;
    const uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
  }

  // 0 stands for no key. Without `take` the key stays at the front of the queue, so the next call
  // sees it again.
  uint8_t poll(bool take) override {
    if (keys_.empty()) return 0;
    const uint8_t key = keys_.front();
    if (take) keys_.pop_front();
    return key;
  }

  bool stopping() const { return quit_ || closed_ || g_signal != 0; }
  bool quit() const { return quit_ || closed_; }
  bool paused() const { return paused_; }
  // Inside a service that waits for a key.
  bool waiting() const { return waiting_; }
  // Reading clears the flag, so one press gives one step.
  bool take_step() {
    const bool step = step_;
    step_ = false;
    return step;
  }

 private:
  Redraw redraw_;
  void* context_;
  // Bytes not yet interpreted; read_terminal fills it and empties it within the same call.
  std::string pending_;
  std::deque<uint8_t> keys_;
  bool quit_ = false;
  bool closed_ = false;
  bool paused_ = false;
  bool step_ = false;
  bool waiting_ = false;
  bool prompting_ = false;
  std::string prompt_;
  std::deque<std::string> commands_;

  // The command line: Enter runs it, Esc drops it, Backspace edits it.
  void take_prompt_byte() {
    const char c = pending_[0];
    pending_.erase(0, 1);
    if (c == '\r' || c == '\n') {
      // An empty line is queued like any other. Commands wait in a queue because one read can
      // bring several lines, and they run in the order typed.
      commands_.push_back(prompt_);
      prompting_ = false;
    } else if (c == 0x1B) {
      prompting_ = false;
      if (pending_.size() >= 2 && pending_[0] == '[') pending_.erase(0, 2);  // an arrow: dropped too
    } else if (c == 0x7F || c == 0x08) {
      if (!prompt_.empty()) prompt_.pop_back();
    } else if (c >= 0x20 && c < 0x7F) {
      // Only printable ASCII gets in, so each character is one byte and Backspace's pop_back
      // removes a whole one.
      prompt_ += c;
    }
  }
};

// Owns the loop, the clock and the screen of one run. keyboard_ holds a pointer to this object for
// its callback, so the object has to stay where it was built.
class LiveRun {
 public:
  LiveRun(sim::Device& device, const ProgramMap* map, const LiveOptions& options)
      : device_(device), map_(map), options_(options), keyboard_(&LiveRun::redraw_now, this) {
    if (map_) {
      debugger_ = std::make_unique<Debugger>(device_, *map_, messages_);
      debugger_->run_in_frames(options_.max_cycles);
    }
  }

  // The loop has two states. Paused, it draws, waits briefly for keys and runs steps and commands;
  // playing, it runs one frame per turn. It ends by the keyboard or a signal, by a debugger
  // command that sets quit_, or by the end of the program, and only the last fills result.run.
  LiveResult run() {
    device_.set_key_source(&keyboard_);
    device_.begin_run();
    restart_clock();
    LiveResult result;
    while (!keyboard_.stopping() && !quit_) {
      if (keyboard_.paused()) {
        draw();
        keyboard_.read_terminal(kPollMilliseconds);
        if (keyboard_.take_step()) {
          if (std::optional<sim::RunResult> end = debugger_ ? run_command("step") : step()) {
            result.run = end;
            break;
          }
        }
        while (std::optional<std::string> command = keyboard_.take_command()) {
          if (std::optional<sim::RunResult> end = run_command(*command)) result.run = end;
          if (result.run) break;
        }
        if (result.run) break;
        // Time spent paused must not count as time the device owes; otherwise it would race after
        // every pause until it had caught up.
        restart_clock();
        continue;
      }
      if (std::optional<sim::RunResult> end = run_frame()) {
        result.run = end;
        break;
      }
      // At speed 1 a frame lasts 1/32 s, or 31 ms, so every frame is drawn; at a high speed many
      // frames pass between two drawings.
      if (Clock::now() - drawn_at_ >= kDrawInterval) draw();
      keyboard_.read_terminal(0);
      keep_pace();
    }
    // keyboard_ goes away with this object while the device lives on, so the device must not keep
    // the pointer.
    device_.set_key_source(nullptr);
    // To leave the service, wait_key returned nothing, which the device reports as keys run out.
    // Any other outcome is the program's own and is kept.
    if (result.run && keyboard_.stopping() && result.run->outcome == sim::Outcome::KeysExhausted) {
      result.run.reset();  // the quit key or a signal while the program waited for a key
    }
    if (g_signal != 0) result.signal = g_signal;
    draw();
    return result;
  }

 private:
  // While a service waits for a key: a command typed meanwhile, the picture.
  static void redraw_now(void* context) {
    auto* live = static_cast<LiveRun*>(context);
    while (std::optional<std::string> command = live->keyboard_.take_command()) live->run_command(*command);
    // The flag is taken even though the step is refused; left set, it would cause a step later,
    // when the program is paused outside the wait.
    if (live->keyboard_.take_step()) live->messages_ << "the program waits for a key: type one first\n";
    live->draw();
  }

  // A command typed while paused: continue plays on (with the debugger's
  // breakpoints and watches), quit quits, the others go to the debugger.
  std::optional<sim::RunResult> run_command(const std::string& line) {
    const std::string word = line.substr(0, line.find(' '));
    if (word == "continue" || word == "c" || word == "run" || word == "r") {
      // Continuing is no more than ending the pause, since run's loop then plays frames again;
      // that is why these words also work without a debugger.
      keyboard_.set_paused(false);
      return std::nullopt;
    }
    if (!debugger_) {
      messages_ << "no debugger: there is no debug file beside the image\n";
      return std::nullopt;
    }
    // Inside the service that waits, the processor cannot run a command's
    // instructions.
    const bool runs = word == "step" || word == "s" || word == "next" || word == "n" || word == "finish";
    if (runs && keyboard_.waiting()) {
      messages_ << "the program waits for a key: type one first\n";
      return std::nullopt;
    }
    if (!debugger_->command(line)) quit_ = true;
    return debugger_->result();
  }

  // One frame's cycles; the run's end, if it came.
  std::optional<sim::RunResult> run_frame() {
    sim::Cpu& cpu = device_.cpu();
    // The limit stops the cpu after one frame, or at max_cycles if that is nearer. At cycle
    // 1,990,000 with max_cycles 2,000,000, it is 2,000,000 when a frame is longer than 10,000
    // cycles.
    uint64_t limit = cpu.cycles() + kFrameCycles;
    if (options_.max_cycles > 0) limit = std::min(limit, options_.max_cycles);
    cpu.set_cycle_limit(limit);
    if (debugger_) {
      const Debugger::FrameEnd end = debugger_->run_frame();
      // A stop by the debugger turns into a pause, so the next turn of the loop takes commands.
      if (end == Debugger::FrameEnd::Stopped) keyboard_.set_paused(true);
      return end == Debugger::FrameEnd::Ended ? debugger_->result() : std::nullopt;
    }
    const sim::Stop stop = device_.resume();
    // Reaching the limit normally means just the end of the frame; it is the end of the run only
    // when max_cycles has been reached.
    if (stop == sim::Stop::CycleLimit && (options_.max_cycles == 0 || cpu.cycles() < options_.max_cycles)) {
      return std::nullopt;
    }
    // The outcome is asked for with the run's own limit in place, not that of a frame.
    if (stop == sim::Stop::CycleLimit) cpu.set_cycle_limit(options_.max_cycles);
    return device_.outcome(stop);
  }

  // While paused: to the next source line, or one instruction without one.
  std::optional<sim::RunResult> step() {
    sim::Cpu& cpu = device_.cpu();
    // The last frame's limit is still set and could stop the step at once, so only the run's own
    // limit is kept.
    cpu.clear_cycle_limit();
    if (options_.max_cycles > 0) cpu.set_cycle_limit(options_.max_cycles);
    const std::optional<SourcePlace> start = map_ ? map_->place(pc()) : std::nullopt;
    for (int count = 0; count < 1'000'000; ++count) {
      const sim::Stop stop = device_.step_instruction();
      if (stop != sim::Stop::None) return device_.outcome(stop);
      if (!map_) break;
      const std::optional<SourcePlace> now = map_->place(pc());
      if (now && !map_->in_routine(pc()) && (!start || !(*now == *start))) break;
    }
    return std::nullopt;
  }

  uint32_t pc() const { return device_.cpu().code_address(device_.cpu().regs().pc); }

  void restart_clock() {
    wall_start_ = Clock::now();
    cycles_start_ = device_.cpu().cycles();
  }

  void keep_pace() {
    if (options_.speed <= 0) return;
    // Counted from the last restart and not frame by frame, so small errors of the sleeps do not
    // add up. At speed 2, 4,000,000 cycles are due 1 s after the start. When the host is late
    // there is no sleep until it has caught up.
    const double device_seconds = static_cast<double>(device_.cpu().cycles() - cycles_start_) /
                                  (kDeviceCyclesPerSecond * options_.speed);
    const auto due = wall_start_ + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(device_seconds));
    if (due > Clock::now()) std::this_thread::sleep_until(due);
  }

  std::string status() {
    const uint64_t cycles = device_.cpu().cycles();
    char time[96];
    std::snprintf(time, sizeof time, "%.1f s", static_cast<double>(cycles) / kDeviceCyclesPerSecond);
    std::string text = std::string(time) + (keyboard_.paused() ? "  PAUSED" : "");
    if (options_.speed <= 0) {
      text += "  speed max";
    } else {
      char speed[32];
      std::snprintf(speed, sizeof speed, "  speed %gx", options_.speed);
      text += speed;
    }
    // A mark for each beep and click of the last half second of the device.
    if (device_.beeps() != beeps_seen_) beep_cycle_ = cycles;
    if (device_.clicks() != clicks_seen_) click_cycle_ = cycles;
    beeps_seen_ = device_.beeps();
    clicks_seen_ = device_.clicks();
    // Half a device second is 1,000,000 cycles: a beep first seen at cycle 3,000,000 is shown
    // until just before 4,000,000.
    const uint64_t recent = static_cast<uint64_t>(kDeviceCyclesPerSecond / 2);
    // The count is tested as well because beep_cycle_ starts at 0, which would show a beep in the
    // first half second. The blanks are as wide as the words, so the text after them does not
    // jump.
    text += beeps_seen_ > 0 && cycles - beep_cycle_ < recent ? "  BEEP" : "      ";
    text += clicks_seen_ > 0 && cycles - click_cycle_ < recent ? "  click" : "       ";
    text += "  beeps " + std::to_string(beeps_seen_) + " clicks " + std::to_string(clicks_seen_);
    // While a service waits for a key, PC is past its INT [kk].
    if (map_) text += "  " + map_->describe_address(keyboard_.waiting() ? pc() - 2 : pc());
    // A line that wrapped on an 80 column terminal would push everything below it down a row.
    if (text.size() > 79) text.resize(79);
    return text;
  }

  // The debugger's last answers, below the picture.
  std::string message_lines() {
    std::vector<std::string> lines;
    std::istringstream in(messages_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    if (lines.size() > kMessageLines) {
      // Of 10 lines the first 3 go; the rest is written back, so the stream does not grow over a
      // long session.
      lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(kMessageLines));
      std::string kept;
      for (const std::string& line : lines) kept += line + "\n";
      messages_.str(kept);
      // str() leaves the write position at the start, where the next answer would overwrite the
      // kept lines.
      messages_.seekp(0, std::ios::end);
    }
    std::string out = keyboard_.prompting()
                          ? "debug> " + keyboard_.prompt() + "\x1b[K\n"
                          : std::string(keyboard_.paused() && debugger_ ? "(paused)" : "") + "\x1b[K\n";
    // Missing lines are written as empty ones, so the block keeps its height and older text is
    // erased.
    for (size_t i = 0; i < kMessageLines; ++i) {
      std::string line = i < lines.size() ? lines[i] : "";
      if (line.size() > 79) line.resize(79);
      out += line + "\x1b[K\n";
    }
    return out;
  }

  void draw() {
    drawn_at_ = Clock::now();
    const std::string frame = live_frame(device_, status()) + message_lines();
    // Moves to the top left and draws over the old picture instead of clearing it, which would
    // flicker; each line erases its own rest.
    std::fputs("\x1b[H", stdout);
    std::fputs(frame.c_str(), stdout);
    std::fflush(stdout);
  }

  sim::Device& device_;
  const ProgramMap* map_;
  LiveOptions options_;
  Keyboard keyboard_;
  std::ostringstream messages_;
  // Writes into messages_, so it is declared after it and destroyed before it. Null when there is
  // no map.
  std::unique_ptr<Debugger> debugger_;
  bool quit_ = false;
  Clock::time_point wall_start_;
  Clock::time_point drawn_at_;
  uint64_t cycles_start_ = 0;
  uint64_t beeps_seen_ = 0, clicks_seen_ = 0;
  uint64_t beep_cycle_ = 0, click_cycle_ = 0;
};

}  // namespace

// `bytes` must not be empty. `used` stays within its length, so the caller can erase that many.
std::optional<uint8_t> terminal_key(const std::string& bytes, size_t& used) {
  used = 1;
  // Unsigned, so that bytes from 0x80 up are not negative; they match nothing below and are
  // dropped one at a time.
  const unsigned char first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1B) {
    if (bytes.size() >= 3 && (bytes[1] == '[' || bytes[1] == 'O')) {
      used = 3;
      switch (bytes[2]) {
        case 'A': return sim::key::kUp;
        case 'B': return sim::key::kDown;
        case 'C': return sim::key::kRight;
        case 'D': return sim::key::kLeft;
        default: break;
      }
      // Another sequence (a function key): its bytes up to the final letter.
      while (used < bytes.size() && !(bytes[used - 1] >= 0x40 && bytes[used - 1] <= 0x7E && used > 2)) ++used;
      // For ESC [ 1 5 ~ `used` grows from 3 to 5, where the ~ ends the sequence, so its digits are
      // not taken for typed keys.
      return std::nullopt;
    }
    // Takes the ESC alone: a letter right behind it is the next key.
    return sim::key::kEscape;
  }
  if (first == '\r' || first == '\n') return sim::key::kEnter;
  if (first == 0x7F || first == 0x08) return sim::key::kBackSpace;
  if (first == '\t') return sim::key::kTab;
  if (first >= 0x20 && first < 0x7F) return first;
  return std::nullopt;
}

std::string live_frame(const sim::Device& device, const std::string& status) {
  const sim::Lcd& lcd = device.lcd();
  constexpr int kColumns = sim::lcd::kWidth / 2;
  std::string out = "\u250C" + repeated("\u2500", kColumns) + "\u2510\x1b[K\n";
  // The steps of 4 and 2 are the dots of one braille character, so the LCD's height and width must
  // be multiples of them, or dots outside it would be asked for.
  for (int y = 0; y < sim::lcd::kHeight; y += 4) {
    out += "\u2502";
    for (int x = 0; x < sim::lcd::kWidth; x += 2) out += braille(lcd, x, y);
    out += "\u2502\x1b[K\n";
  }
  out += "\u2514" + repeated("\u2500", kColumns) + "\u2518\x1b[K\n";
  out += status + "\x1b[K\n";
  std::string text = device.text_screen().shown_text();
  size_t start = 0;
  // Expects kRows lines ended by newlines; `start` moves behind each one.
  for (int row = 0; row < sim::TextScreen::kRows; ++row) {
    const size_t end = text.find('\n', start);
    out += "text| " + text.substr(start, end - start) + "\x1b[K\n";
    start = end + 1;
  }
  out += "Ctrl-Q quit  Ctrl-P pause/resume  paused: Ctrl-N step, : a command\x1b[K\n";
  return out;
}

std::optional<LiveResult> run_live(sim::Device& device, const ProgramMap* map, const LiveOptions& options,
                                   std::string& error) {
  // Tested before TerminalMode is built, so that no escape sequences end up in a redirected
  // output.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "--live needs a terminal on standard input and output";
    return std::nullopt;
  }
  // A signal noted in an earlier run would end this one at once.
  g_signal = 0;
  TerminalMode mode;
  if (!mode.active()) {
    error = "--live cannot set the terminal's mode";
    return std::nullopt;
  }
  // The LiveRun is destroyed at the end of this statement and `mode` after it, so nothing is drawn
  // once the terminal is restored.
  return LiveRun(device, map, options).run();
}

}  // namespace kit::zemsim
