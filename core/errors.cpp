/*
 * Maps each error code to fixed text; the views point at string literals, so they stay valid for
 * the whole run.
 */
#include "core/errors.h"

namespace zem {

std::string_view error_message(ErrorCode code) {
  switch (code) {
    case ErrorCode::SyntaxError: return "Syntax error";
    case ErrorCode::IllegalFunctionCall: return "Illegual function call";
    case ErrorCode::NextWithoutFor: return "Next without for error";
    case ErrorCode::SubscriptOutOfRange: return "Subscript out of range";
    case ErrorCode::OutOfMemory: return "Out of memory";
    case ErrorCode::ElseWithoutIf: return "Else without if error";
    case ErrorCode::EndifWithoutIf: return "Endif without if error";
    case ErrorCode::TypeMismatch: return "Type mismatch error";
    case ErrorCode::FutureNotAvailable: return "Future not available";
    // None, FileNotFound and WriteError have no case above and end here, as does a number cast to
    // ErrorCode.
    default: return "Unknown error";
  }
}

}  // namespace zem
