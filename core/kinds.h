// The kinds of operands and of the values compiled code leaves behind.
#pragma once

namespace zem {

// The class of one operand token.
enum OperandKind : int {
  ByteConstant = 0,   // a constant below 256
  WordConstant = 1,   // a constant of 256 or more
  ByteVariable = 2,   // a plain name, and anything that fits no other class
  WordVariable = 3,   // a name followed by a percent sign
  StringLiteral = 4,  // a token beginning with a double quote
  StringVariable = 5, // a name followed by a dollar sign
  ArrayElement = 6,   // a name followed by a subscript list in brackets
};

// What compiled code leaves behind.
enum ValueType : int {
  ValueByte = 0,    // in register a
  ValueWord = 1,    // in ba
  ValueString = 2,  // the string's address in iy
  ValueStored = 9,  // already written into the assignment target
};

}  // namespace zem
