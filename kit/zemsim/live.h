// zemsim --live: the program runs at the device's speed (or a multiple, or
// as fast as it goes) in the terminal, the LCD drawn in braille characters
// (2 x 4 dots each: 48 x 8 characters), a status line below it, and the
// keyboard as the device's keys.  The terminal is restored on every way
// out: the quit key, the program's end, a fault, SIGINT, SIGTERM, SIGHUP.
#pragma once

#include <optional>
#include <string>

#include "kit/sim/device.h"
#include "kit/zemsim/program_map.h"

namespace kit::zemsim {

struct LiveOptions {
  double speed = 1.0;       // times the device's 2 million bus cycles a second; 0: as fast as it goes
  uint64_t max_cycles = 0;  // 0: no limit
};

struct LiveResult {
  std::optional<sim::RunResult> run;  // nothing after the quit key or a signal
  int signal = 0;                     // the signal that ended it, or 0
};

// Runs the started device in the terminal on standard input and output.
// Fails (with `error`) when standard input is no terminal.
std::optional<LiveResult> run_live(sim::Device& device, const ProgramMap* map, const LiveOptions& options,
                                   std::string& error);

// One frame as the terminal shows it: the LCD in braille inside a frame,
// the status line, the text screen as the LCD shows it, the keys' help.
std::string live_frame(const sim::Device& device, const std::string& status);

// The device's key for the bytes a terminal sends for one key press
// (arrows as ESC [ A..D); nothing for bytes that are no device key.
// `used` tells how many bytes it took.
std::optional<uint8_t> terminal_key(const std::string& bytes, size_t& used);

}  // namespace kit::zemsim
