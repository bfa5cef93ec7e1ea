// One S1C88 instruction as text, from the instruction table: the trace of
// the simulator and any listing use it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "kit/isa/isa.h"

namespace kit::sim {

struct Disassembly {
  int length = 1;
  const isa::Instruction* row = nullptr;  // nullptr for an undocumented opcode
  std::string text;                       // "LD A,[IX+05h]", "JRS NZ,8123h"; "DB 0CEh,64h" when undocumented
};

// Decodes the instruction whose first bytes are `bytes` (four are always
// enough; missing ones count as 0) at logical address `address`, which
// gives the targets of relative branches.
Disassembly disassemble(std::span<const uint8_t> bytes, uint16_t address);

// A number as the assembler writes it: hexadecimal with a trailing h and a
// leading 0 before a letter, e.g. "12h", "0FFh", "0FF00h".
std::string hex_number(unsigned value, int digits);

}  // namespace kit::sim
