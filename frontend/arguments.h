// Reading the operands of a statement and the argument list of a built-in
// function.  A function's text starts right after its name: "(6)", "(X,Y)",
// "(B$,3)".
#pragma once

#include <cstddef>
#include <string_view>

#include "frontend/scanner.h"

namespace zem {

// Steps over the opening parenthesis.  False when the text does not begin
// with one (the function was written without its argument list), so that
// no argument is read from the text after the name.
inline bool open_argument_list(Cursor& cursor) {
  if (*cursor != '(') return false;
  ++cursor;
  return true;
}

// True when an argument stands at the cursor, before the closing
// parenthesis and the end of the line.
inline bool argument_follows(Cursor cursor) {
  cursor = skip_blanks(cursor);
  return *cursor != '\0' && *cursor != ')';
}

// Reads the next N operand tokens, as views into the line; false as soon as
// one is empty, so that a statement with a missing operand fails before it
// writes anything.
template <size_t N>
bool read_operands(Cursor& cursor, std::string_view (&tokens)[N]) {
  for (std::string_view& token : tokens) {
    token = next_operand(cursor);
    if (token.empty()) return false;
  }
  return true;
}

}  // namespace zem
