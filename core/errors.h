// The compiler's error codes and their fixed messages.
#pragma once

#include <cstdint>
#include <string_view>

namespace zem {

// Why a line (or the whole compilation) failed.  The values are the 16-bit
// results the compiler has always returned; the exit status keeps their low
// 8 bits, so Syntax error ends a run with 255.
enum class ErrorCode : int16_t {
  None = 0,
  SyntaxError = -1,
  IllegalFunctionCall = -2,
  NextWithoutFor = -3,
  SubscriptOutOfRange = -4,
  OutOfMemory = -5,
  ElseWithoutIf = -6,
  EndifWithoutIf = -7,
  TypeMismatch = -8,
  FutureNotAvailable = -99,
  FileNotFound = -100,  // the source cannot be opened or the output created
  WriteError = -101,    // the output could not be written whole
};

// The fixed message of an ErrorCode; "Unknown error" for any other value.
std::string_view error_message(ErrorCode code);

}  // namespace zem
