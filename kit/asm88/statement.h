// One source line as the assembler sees it: its labels and the directive or
// instruction after them, with operands parsed and the instruction's table
// row chosen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
  NodeIndex expr = kNoNode;  // the value; a condition word standing for a branch target gets one as well
  std::string text;          // as written, for messages
};

enum class StatementKind : uint8_t {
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

// A row of the instruction table by its index, so a statement keeps two bytes for it.
using RowIndex = uint16_t;
constexpr RowIndex kNoRow = UINT16_MAX;
const isa::Instruction& row_at(RowIndex index);

// One statement as the assembler keeps it for every pass: a few dozen
// bytes.  Its labels and values are a span of the assembler's list of
// numbers (see ParsedLine); its text stays in the source.
struct Statement {
  uint32_t line = 0;   // index of the source line
  uint32_t first = 0;  // where its labels, then its values, start in the assembler's list
  uint32_t label_count = 0;
  uint32_t value_count = 0;
  // Equ: the symbol defined; Text: where its bytes start in the line;
  // Section: 1 for data, 0 for code.
  uint32_t name = kNoSymbol;
  RowIndex row = kNoRow;       // Instruction; Branch: the short form
  RowIndex long_row = kNoRow;  // Branch: the long form, or none for conditions without one
  StatementKind kind = StatementKind::Empty;
  uint8_t unit = 1;  // Reserve: bytes per counted item

  // Set while assembling.
  bool failed : 1 = false;     // an error was reported for the line: it emits nothing more
  bool long_form : 1 = false;  // Branch: grown to the long row
  // What the listing shows, from the last pass.
  bool listed : 1 = false;     // it has a listing line (an org only when it moved the location)
  bool placed : 1 = false;     // it has an address: it emits or reserves something
  bool relocated : 1 = false;  // a field is completed by the linker
  bool equ_known : 1 = false;  // an equ line: the value it gives is shown
  bool in_data : 1 = false;    // placed in the data section, else in code
  uint32_t address = 0;        // its offset in its section
  uint32_t size = 0;
  uint32_t emitted = 0;  // where its bytes start among those the last pass emitted

  object::SectionKind placed_in() const {
    return in_data ? object::SectionKind::Data : object::SectionKind::Code;
  }
  object::SectionKind section() const {  // Section
    return name == 1 ? object::SectionKind::Data : object::SectionKind::Code;
  }
};

// A line as the parser gives it, before the assembler keeps its statement.
struct ParsedLine {
  Statement statement;
  Location where;
  int scope = 0;                    // the span between two ordinary labels that local labels belong to
  std::vector<std::string> labels;  // as written: names and N$
  // Instruction, Branch: one per operand (kNoNode for one without a value);
  // Bytes, Words: one per item (a string is a Bytes node); Reserve: the
  // count; Equ, Org: the value.
  std::vector<NodeIndex> values;
  std::string name;                // Equ: the name defined
  std::vector<std::string> names;  // External
};

// Parses one line into `line` (its scope is the one before the line).
// Errors go to `diagnostics` and leave the statement Empty with `failed`
// set and no values.
void parse_statement(std::string_view text, Location where, Diagnostics& diagnostics, ExprPool& pool,
                     SymbolNamer& namer, ParsedLine& line);

bool is_local_label(std::string_view name);

}  // namespace kit::asm88
