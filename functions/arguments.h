// Reading the argument list of a built-in function.  The function text
// starts right after the function name: "(6)", "(X,Y)", "(B$,3)".
#pragma once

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

}  // namespace zem
