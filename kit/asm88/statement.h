// One source line as the assembler sees it: its labels and the directive or
// instruction after them, with operands parsed and the instruction's table
// row chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kit/asm88/diagnostics.h"
#include "kit/asm88/expression.h"
#include "kit/isa/isa.h"
#include "kit/object/object_file.h"

namespace kit::asm88 {

// An instruction operand as written.
struct ParsedOperand {
  enum class Form {
    Word,        // a register or condition word
    Immediate,   // #expr
    Memory,      // [expr]: [hhll], or [kk] for JP and INT
    BrOffset,    // [BR:expr]
    Indirect,    // [HL] [IX] [IY]
    IndexDisp,   // [IX+expr] [IY-expr] [SP+expr]
    IndexL,      // [IX+L] [IY+L]
    Expression,  // a branch target
  };
  Form form = Form::Expression;
  std::string word;  // Word: the word in upper case; the base register of the bracketed register forms
  ExprPtr expr;      // the value; a condition word standing for a branch target gets one as well
  std::string text;  // as written, for messages
};

struct DataItem {
  ExprPtr expr;       // a value
  std::string bytes;  // or a string's bytes
};

enum class StatementKind {
  Empty,        // blank, comment, labels only
  Instruction,  // a row of the table
  Branch,       // generic jr / car: the short row, grown to the long one by distance
  Bytes,        // db list
  Words,        // dw list
  Reserve,      // db [n] / dw [n]: room without contents
  Text,         // $jis
  Equ,
  Org,
  Section,  // code / data
  External,
  End,
};

struct Statement {
  size_t line = 0;  // index of the source line
  Location where;
  int scope = 0;                    // the span between two ordinary labels that local labels belong to
  std::vector<std::string> labels;  // as written: names and N$
  StatementKind kind = StatementKind::Empty;

  const isa::Instruction* row = nullptr;       // Instruction; Branch: the short form
  const isa::Instruction* long_row = nullptr;  // Branch: the long form, or none for conditions without one
  std::vector<ParsedOperand> operands;         // Instruction, Branch

  std::vector<DataItem> items;                              // Bytes, Words
  ExprPtr expr;                                             // Reserve: the count; Equ, Org: the value
  uint32_t unit = 1;                                        // Reserve: bytes per counted item
  std::string text;                                         // Text: its bytes; Equ: the name defined
  object::SectionKind section = object::SectionKind::Code;  // Section
  std::vector<std::string> names;                           // External

  // Set while assembling.
  bool failed = false;     // an error was reported for the line: it emits nothing more
  bool long_form = false;  // Branch: grown to the long row
  object::SectionKind placed_in = object::SectionKind::Code;
  uint32_t address = 0;  // its offset in `placed_in`
  uint32_t size = 0;
};

// Parses one line; errors go to `diagnostics` and leave the statement Empty
// with `failed` set.
Statement parse_statement(const std::string& text, Location where, Diagnostics& diagnostics);

// Every expression of the statement, for resolving their symbols.
std::vector<Expr*> statement_expressions(Statement& statement);

bool is_local_label(const std::string& name);

}  // namespace kit::asm88
