// Tokens of an assembler statement's operand field.  A `;` outside quotes
// ends the field: the rest is a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kit::asm88 {

enum class TokenKind {
  Number,      // 12, 0ffh, 0x1F, 101b, 17o; and 'c' character constants
  Identifier,  // names, register and condition words, pod lod boc loc
  LocalLabel,  // 12$
  String,      // "text", or 'text' of other than one character
  Dollar,      // $, the current location
  Hash,        // # before an immediate
  Operator,    // + - * / % & | ^ ~ << >>
  LeftParen,
  RightParen,
  LeftBracket,
  RightBracket,
  Comma,
  Colon,
};

struct Token {
  TokenKind kind;
  std::string text;   // as written; a string's contents without the quotes
  int64_t value = 0;  // numbers and characters
  uint32_t at = 0;    // where it starts in the text split (a string: its opening quote)
};

// Letters, digits and _ ? @ $ continue a name; a name starts with a letter
// or _ ? @.
bool is_name_start(char c);
bool is_name_char(char c);

// A character for a message: 'x' when printable, else its code, e.g. 89h.
std::string shown_char(char c);

// Splits `text` into tokens up to its comment.  Returns false with a message
// in `error` for a character or number that cannot be read.
bool tokenize(std::string_view text, std::vector<Token>& tokens, std::string& error);

// The text before the comment (a `;` outside quotes), trailing blanks kept.
std::string_view strip_comment(std::string_view text);

}  // namespace kit::asm88
