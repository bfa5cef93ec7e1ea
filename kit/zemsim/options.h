// zemsim's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sim/keys.h"

namespace kit::zemsim {

// The most a key file may hold: a million keys is far more than any run
// takes, and each key costs more memory than its byte of script.
constexpr size_t kKeyFileByteLimit = size_t{1} << 20;

struct Options {
  std::string image;
  int user = 1;
  std::vector<sim::KeyStroke> keys;
  uint64_t max_cycles = 1'000'000'000;  // 500 s of the device; 0: no limit
  bool max_cycles_given = false;        // --live has no limit unless one is given
  uint32_t seed = 1;
  bool screen = false;
  bool dots = false;
  std::string png;
  int png_scale = 4;            // the snapshots' PNGs and the GIF too
  std::string snapshot_folder;  // --snapshot-on-wait
  std::string gif;              // --gif
  double gif_hold = 1.0;        // seconds the GIF shows a wait for a key, and the end
  bool trace = false;
  bool events = false;
  bool stats = false;
  bool debug = false;        // debugger commands from standard input
  std::string debug_script;  // debugger commands from this file
  bool live = false;         // play it in the terminal
  double speed = 1.0;        // --live: times the device's speed; 0 for --speed max
  bool help = false;
};

// Whether the option (as "--name" or "-u", without "=value") takes the
// next argument as its value; zemrun asks, to find the image among them.
bool option_takes_value(std::string_view name);

// Reads the arguments (without the program name); on an error returns
// nothing and sets `error`.
std::optional<Options> parse_options(const std::vector<std::string>& arguments, std::string& error);

}  // namespace kit::zemsim
