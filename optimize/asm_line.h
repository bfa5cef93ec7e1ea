// One line of the assembler text as the optimizer sees it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

enum class LineKind : uint8_t {
  Instruction,  // "\tmnemonic\toperands"
  Label,        // "name:" with or without an instruction after it
  Other,        // blank lines, comments, directives: never rewritten or dropped
};

// Registers and flags as bits, so that what a line reads and writes are sets.
using RegisterSet = uint32_t;
namespace reg {
inline constexpr RegisterSet A = 1 << 0, B = 1 << 1, L = 1 << 2, H = 1 << 3, IX = 1 << 4, IY = 1 << 5,
                             BR = 1 << 6, EP = 1 << 7, XP = 1 << 8, YP = 1 << 9, SP = 1 << 10;
inline constexpr RegisterSet FlagZ = 1 << 11, FlagC = 1 << 12, FlagV = 1 << 13, FlagN = 1 << 14;
inline constexpr RegisterSet Flags = FlagZ | FlagC | FlagV | FlagN;
inline constexpr RegisterSet All = (1 << 15) - 1;
}  // namespace reg

// What running one instruction does to the registers, for the question
// "is this register read again before it is written?".
struct Effects {
  RegisterSet reads = 0;
  RegisterSet writes = 0;
  enum class Flow : uint8_t {
    Next,     // goes on to the next line
    Branch,   // a conditional jump: the next line or `target`
    Jump,     // always to `target`
    Unknown,  // a call, a service, a return, anything not modelled: all may be read
  } flow = Flow::Next;
  std::string target;  // the label a branch or jump goes to
};

struct AsmLine {
  std::string text;
  long source_line = 0;
  LineKind kind = LineKind::Other;
  std::string label;                  // of a Label line
  std::string mnemonic;               // lower case; of an Instruction, or the instruction after a label
  std::vector<std::string> operands;  // as written: labels are case-sensitive
};

AsmLine parse_line(std::string_view text, long source_line);
// The effects of a line's instruction (a Label line's, if it has one).
Effects effects_of(const AsmLine& line);
// An unconditional jump or return: the next line is reached only through a label.
bool ends_flow(const AsmLine& line);

}  // namespace zem
