// The linker's command file: option lines (`-cd -o prog.a`,
// `+code -p0x101000 +data -p0x104000`) and lines naming one object or
// library each, in the order they are to be placed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/object/object_file.h"

namespace kit::link88 {

struct Command {
  enum class Kind { Output, Location, Input } kind = Kind::Input;
  std::string name;  // Output: the absolute file; Input: an object or library
  object::SectionKind section = object::SectionKind::Code;  // Location: which one it moves
  uint32_t address = 0;                                     // Location: where it now is
  int line = 0;
};

struct CommandError {
  int line = 0;
  std::string message;
};

// The commands of the text; a bad line adds to `errors` and the rest is
// still read, so that every fault is reported and the output name known.
std::vector<Command> parse_commands(const std::string& text, std::vector<CommandError>& errors);

// "0x101000", "101000h" or decimal; nullopt unless it is a 24-bit address.
std::optional<uint32_t> parse_address(const std::string& text);

}  // namespace kit::link88
