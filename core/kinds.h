// The kinds of operands and of the values compiled code leaves behind.
#pragma once

#include "core/errors.h"

namespace zem {

// The class of one operand token.
enum OperandKind : int {
  ByteConstant = 0,    // a constant below 256
  WordConstant = 1,    // a constant of 256 or more
  ByteVariable = 2,    // a plain name, and anything that fits no other class
  WordVariable = 3,    // a name followed by a percent sign
  StringLiteral = 4,   // a token beginning with a double quote
  StringVariable = 5,  // a name followed by a dollar sign
  ArrayElement = 6,    // a name followed by a subscript list in brackets
};

// What compiled code leaves behind.
enum class ValueType {
  Byte,    // in register a
  Word,    // in ba
  String,  // the string's address in iy
  Stored,  // already written into the assignment target
};

// What compiling a value gave: its type, or the error that stopped it.
struct ValueResult {
  ValueResult(ValueType value_type) : type(value_type) {}  // NOLINT: either converts
  ValueResult(ErrorCode failure) : error(failure) {}       // NOLINT: either converts
  bool failed() const { return error != ErrorCode::None; }

  ErrorCode error = ErrorCode::None;
  ValueType type = ValueType::Byte;
};

}  // namespace zem
