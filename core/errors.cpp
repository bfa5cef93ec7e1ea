#include "core/errors.h"

namespace zem {

std::string_view error_message(int code) {
  switch (code) {
    case SyntaxError: return "Syntax error";
    case IllegalFunctionCall: return "Illegual function call";
    case NextWithoutFor: return "Next without for error";
    case SubscriptOutOfRange: return "Subscript out of range";
    case OutOfMemory: return "Out of memory";
    case ElseWithoutIf: return "Else without if error";
    case EndifWithoutIf: return "Endif without if error";
    case TypeMismatch: return "Type mismatch error";
    case FutureNotAvailable: return "Future not available";
    default: return "Unknown error";
  }
}

}  // namespace zem
