#include "frontend/scanner.h"

#include <cstring>

namespace zem {

namespace {

// A character constant is three bytes, whatever they are: the backquote,
// the character and the closing backquote.
constexpr int kCharacterConstantBytes = 3;

void upper_case_outside_quotes(char* p) {
  bool in_literal = false;
  for (; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\\' || is_lead_byte(c)) {
      // The byte after an escape or a lead byte is never examined.
      if (p[1] == '\0') return;
      ++p;
    } else if (c == '"') {
      in_literal = !in_literal;
    } else if (!in_literal && c == '`') {
      // The character and the closing backquote stay as written.
      for (int i = 1; i < kCharacterConstantBytes && p[1]; ++i) ++p;
    } else if (!in_literal && c >= 'a' && c <= 'z') {
      *p = static_cast<char>(c - 'a' + 'A');
    }
  }
}

// Where the comment starts (an apostrophe outside a literal or a character
// constant), or the end.
const char* comment_start(const char* p) {
  while (*p) {
    if (*p == '"') {
      p = skip_string_literal(p);
    } else if (*p == '`') {
      for (int i = 0; i < kCharacterConstantBytes && *p; ++i) ++p;
    } else if (*p == '\'') {
      break;
    } else {
      ++p;
    }
  }
  return p;
}

std::string scan_token(Cursor& cursor) {
  Cursor start = skip_blanks(cursor);
  cursor = token_end(start);
  return std::string(start, cursor);
}

}  // namespace

Cursor token_end(Cursor p) {
  if (*p == '"') {
    p = skip_string_literal(p);
  } else if (*p == '`') {
    for (int i = 0; i < kCharacterConstantBytes && *p; ++i) ++p;
  } else {
    bool in_brackets = false;
    while (*p) {
      unsigned char c = static_cast<unsigned char>(*p);
      if (!in_brackets && is_token_separator(c)) break;
      if (c == '[') {
        in_brackets = true;
      } else if (c == ']') {
        in_brackets = false;
      }
      ++p;
    }
  }
  return p;
}

void prepare_line(std::string& line) {
  line.resize(strlen(line.c_str()));
  upper_case_outside_quotes(line.data());
  size_t first = 0;
  while (first < line.size() && is_blank(static_cast<unsigned char>(line[first]))) ++first;
  line.erase(0, first);
  if (line.empty()) return;
  size_t end = static_cast<size_t>(comment_start(line.c_str()) - line.c_str());
  while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= 0x20) --end;
  line.resize(end);
}

Cursor skip_blanks(Cursor p) {
  while (*p && is_blank(static_cast<unsigned char>(*p))) ++p;
  return p;
}

Cursor skip_blanks_commas(Cursor p) {
  while (*p && (is_blank(static_cast<unsigned char>(*p)) || *p == ',')) ++p;
  return p;
}

Cursor skip_string_literal(Cursor p) {
  ++p;
  while (*p && *p != '"') {
    if (*p == '\\') {
      ++p;
      if (!*p) return p;
    }
    ++p;
  }
  return *p == '"' ? p + 1 : p;
}

std::string next_word(Cursor& cursor) {
  std::string token = scan_token(cursor);
  cursor = skip_blanks(cursor);
  return token;
}

std::string next_operand(Cursor& cursor) {
  std::string token = scan_token(cursor);
  cursor = skip_blanks_commas(cursor);
  return token;
}

}  // namespace zem
