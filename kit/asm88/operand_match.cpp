/*
 * Finds the instruction table row whose operand patterns accept the parsed operands one for one.
 * Rows are tried in the order find_mnemonic gives them and the first fit wins; nullptr means that
 * none fits. Only forms and names are compared, so the value of an expression plays no part in the
 * choice.
 */
#include "kit/asm88/operand_match.h"

#include "kit/base/text.h"

namespace kit::asm88 {

namespace {

using Form = ParsedOperand::Form;
using Kind = isa::OperandKind;

bool fits(const isa::Operand& pattern, const ParsedOperand& operand) {
  switch (pattern.kind) {
    case Kind::Register:
    // Names are compared exactly, so the operand's word must already have the table's spelling and
    // case.
    case Kind::Condition: return operand.form == Form::Word && operand.word == pattern.name;
    case Kind::Immediate: return operand.form == Form::Immediate;
    case Kind::Absolute:
    case Kind::Vector: return operand.form == Form::Memory;
    case Kind::BrOffset: return operand.form == Form::BrOffset;
    case Kind::Indirect: return operand.form == Form::Indirect && operand.word == pattern.name;
    case Kind::IndexDisp: return operand.form == Form::IndexDisp && operand.word == pattern.name;
    case Kind::IndexL: return operand.form == Form::IndexL && operand.word == pattern.name;
    case Kind::Relative:
      // A condition word may name a label; a register word never does.
      return operand.form == Form::Expression ||
             (operand.form == Form::Word && isa::is_condition_word(operand.word));
  }
  // Reached only by a kind without a case above; such a pattern fits no operand.
  return false;
}

bool row_fits(const isa::Instruction& row, const std::vector<ParsedOperand>& operands) {
  // Equal counts let one index serve both lists; two empty lists fit.
  if (row.operands.size() != operands.size()) return false;
  for (size_t i = 0; i < operands.size(); ++i) {
    if (!fits(row.operands[i], operands[i])) return false;
  }
  return true;
}

}  // namespace

const isa::Instruction* match_instruction(const std::string& mnemonic,
                                          const std::vector<ParsedOperand>& operands) {
  for (const isa::Instruction* row : isa::find_mnemonic(mnemonic)) {
    if (row_fits(*row, operands)) return row;
  }
  return nullptr;
}

std::string mismatch_message(const std::string& mnemonic, const std::string& operands) {
  const std::string lower = base::to_lower(mnemonic);
  if (operands.empty()) return "Invalid operands: " + lower + " needs operands";
  return "Invalid operands for " + lower + ": " + operands;
}

}  // namespace kit::asm88
