// The S1C88 instruction table: one row for each of the 608 documented
// opcodes, made from s1c88-isa.tsv at build time and parsed once, on first
// use.  The assembler encodes from it; a simulator or a disassembler decodes
// with it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kit::isa {

enum class Prefix : uint8_t { None, CE, CF };

// The operand forms of the manual's syntax.
enum class OperandKind : uint8_t {
  Register,   // A B L H BA HL IX IY SP BR SC NB EP XP YP IP PC, and ALL / ALE of PUSH and POP
  Condition,  // C NC Z NZ LT LE GT GE V NV P M F0..F3 NF0..NF3
  Immediate,  // #nn #hh #bb #pp (8 bits) and #mmnn (16 bits)
  Absolute,   // [hhll]: a 16-bit address in page EP
  Vector,     // [kk]: a vector in page 0
  BrOffset,   // [BR:ll]
  Indirect,   // [HL] [IX] [IY]
  IndexDisp,  // [IX+dd] [IY+dd] [SP+dd]: signed 8-bit displacement
  IndexL,     // [IX+L] [IY+L]
  Relative,   // rr (8 bits) and qqrr (16 bits): a branch distance
};

struct Operand {
  OperandKind kind = OperandKind::Register;
  // Register or condition name, or the base register of Indirect, IndexDisp
  // and IndexL; upper case.  Empty for the other kinds.
  std::string name;
  int bits = 0;      // width of the field it puts into the encoding; 0 when none
  std::string text;  // as the table writes it, e.g. "#nn", "[IX+dd]"
};

// One byte of an encoding: a fixed byte, or one byte of an operand's field.
struct EncodingByte {
  bool fixed = true;
  uint8_t value = 0;    // the fixed byte
  uint8_t operand = 0;  // index of the operand whose field this is
  uint8_t part = 0;     // 0 = low byte, 1 = high byte of a 16-bit field
  std::string field;    // the placeholder: nn mm ll hh dd rr qq kk bb pp
};

struct Instruction {
  Prefix prefix = Prefix::None;
  uint8_t opcode = 0;    // the byte after the prefix, or the first byte
  std::string mnemonic;  // upper case
  std::vector<Operand> operands;
  int length = 0;
  int cycles = 0;            // bus cycles (maximum mode); a branch taken
  int cycles_not_taken = 0;  // the same as `cycles` except for conditional branches and calls
  std::string flags;         // as the table gives them, e.g. "Z C V N", "-"
  std::string notes;         // the remarks after the encoding
  std::vector<EncodingByte> encoding;

  std::string operand_text() const;  // "A,#nn"; "" without operands
};

// A malformed table row; the message names the line.
struct TableError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses table text in the data file's format.  Throws TableError.
std::vector<Instruction> parse_table(std::string_view text);

// The built-in table, in data file order.
const std::vector<Instruction>& instructions();

// Rows of a mnemonic, any case; empty when there is no such instruction.
const std::vector<const Instruction*>& find_mnemonic(std::string_view mnemonic);

// The row of an opcode: `second` is looked at only when `first` is the CE or
// CF prefix.  nullptr for an undocumented opcode.
const Instruction* decode(uint8_t first, uint8_t second);

// Register and condition words of the operand syntax, any case.  CB counts
// as a register word although no operand names it.
bool is_register_word(std::string_view word);
bool is_condition_word(std::string_view word);

}  // namespace kit::isa
