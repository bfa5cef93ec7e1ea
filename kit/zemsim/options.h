// zemsim's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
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
  int png_scale = 4;
  bool trace = false;
  bool events = false;
  bool stats = false;
  bool debug = false;        // debugger commands from standard input
  std::string debug_script;  // debugger commands from this file
  bool live = false;         // play it in the terminal
  double speed = 1.0;        // --live: times the device's speed; 0 for --speed max
  bool help = false;
};

// Reads the arguments (without the program name); on an error returns
// nothing and sets `error`.
std::optional<Options> parse_options(const std::vector<std::string>& arguments, std::string& error);

}  // namespace kit::zemsim
