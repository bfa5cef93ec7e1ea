// The compiler's error codes and their fixed messages.
#pragma once

#include <string_view>

namespace zem {

// Error codes returned by every compile routine (all negative).
enum ErrorCode : int {
  SyntaxError = -1,
  IllegalFunctionCall = -2,
  NextWithoutFor = -3,
  SubscriptOutOfRange = -4,
  OutOfMemory = -5,
  ElseWithoutIf = -6,
  EndifWithoutIf = -7,
  TypeMismatch = -8,
  FutureNotAvailable = -99,
  FileNotFound = -100,
};

// The fixed message of an ErrorCode; "Unknown error" for any other value.
std::string_view error_message(int code);

}  // namespace zem
