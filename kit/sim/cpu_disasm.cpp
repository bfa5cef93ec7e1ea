/*
 * Turns the bytes of one instruction into assembler text. disassemble() finds the table row from
 * the first two bytes, then appends each operand as operand_text() formats it from the raw field
 * that field_value() gathers. Bytes without a row become a DB line. The reported length comes from
 * the row, so it can exceed the number of bytes passed in.
 */
#include "kit/sim/cpu_disasm.h"

#include "kit/base/hex.h"

namespace kit::sim {

namespace {

uint8_t byte_at(std::span<const uint8_t> bytes, size_t index) {
  return index < bytes.size() ? bytes[index] : 0;
}

// The value of an operand's field, assembled from its encoding bytes.
unsigned field_value(const isa::Instruction& row, size_t operand, std::span<const uint8_t> bytes) {
  unsigned value = 0;
  for (size_t i = 0; i < row.encoding.size(); ++i) {
    const isa::EncodingByte& byte = row.encoding[i];
    // `part` is the byte's place in the value: 23h at part 0 and 81h at part 1 give 8123h,
    // whatever their order in the encoding.
    if (!byte.fixed && byte.operand == operand) value |= unsigned{byte_at(bytes, i)} << (8 * byte.part);
  }
  return value;
}

std::string signed_displacement(unsigned field) {
  // The low 8 bits are taken as signed, so FBh prints as "-05h". Holding the result in an int lets
  // -128 be negated, giving "-80h".
  const int dd = static_cast<int8_t>(field);
  return (dd < 0 ? "-" : "+") + hex_number(static_cast<unsigned>(dd < 0 ? -dd : dd), 2);
}

std::string operand_text(const isa::Instruction& row, size_t index, std::span<const uint8_t> bytes,
                         uint16_t address) {
  const isa::Operand& operand = row.operands[index];
  const unsigned field = field_value(row, index, bytes);
  switch (operand.kind) {
    case isa::OperandKind::Register:
    case isa::OperandKind::Condition:
    case isa::OperandKind::Indirect:
    case isa::OperandKind::IndexL: return operand.text;
    case isa::OperandKind::Immediate: return "#" + hex_number(field, operand.bits / 4);
    case isa::OperandKind::Absolute: return "[" + hex_number(field, 4) + "]";
    case isa::OperandKind::Vector: return "[" + hex_number(field, 2) + "]";
    case isa::OperandKind::BrOffset: return "[BR:" + hex_number(field, 2) + "]";
    case isa::OperandKind::IndexDisp: return "[" + operand.name + signed_displacement(field) + "]";
    case isa::OperandKind::Relative: {
      // Offsets count from the instruction's last byte.
      const int offset = operand.bits == 8 ? static_cast<int8_t>(field) : static_cast<int16_t>(field);
      // A two-byte branch at 8100h with offset 10h gives 8100h + 2 - 1 + 10h = 8111h. The cast
      // wraps targets past FFFFh.
      return hex_number(static_cast<uint16_t>(address + row.length - 1 + offset), 4);
    }
  }
  return operand.text;
}

}  // namespace

std::string hex_number(unsigned value, int digits) {
  std::string text = base::hex(value, digits);
  if (text[0] >= 'A') text.insert(text.begin(), '0');
  return text + "h";
}

Disassembly disassemble(std::span<const uint8_t> bytes, uint16_t address) {
  Disassembly out;
  const uint8_t first = byte_at(bytes, 0);
  out.row = isa::decode(first, byte_at(bytes, 1));
  if (!out.row) {
    // CEh and CFh select another opcode map, so the byte after them belongs to the unknown opcode
    // and is skipped with it.
    out.length = first == 0xCE || first == 0xCF ? 2 : 1;
    out.text = "DB " + hex_number(first, 2);
    if (out.length == 2) out.text += "," + hex_number(byte_at(bytes, 1), 2);
    return out;
  }
  out.length = out.row->length;
  out.text = out.row->mnemonic;
  for (size_t i = 0; i < out.row->operands.size(); ++i) {
    out.text += i == 0 ? ' ' : ',';
    out.text += operand_text(*out.row, i, bytes, address);
  }
  return out;
}

}  // namespace kit::sim
