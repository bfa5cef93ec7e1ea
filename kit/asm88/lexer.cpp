/*
 * Splits a statement's operand text into tokens, and separately finds where its comment begins.
 * tokenize() wraps a Scanner whose run() loop picks a scan method by the next character; that
 * method appends a token and moves `at` past it, or sets the error and ends the scan.
 * quoted_length() serves both the scanner and strip_comment(), so the two agree on which
 * semicolons lie inside quotes.
 */
#include "kit/asm88/lexer.h"

#include <cctype>

namespace kit::asm88 {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 is above every base used here, so the digit >= base test also rejects characters that are
  // no digits at all.
  return 99;
}

// Digits of `base` to a value; false when a digit does not belong or the
// value needs more than 32 bits.
bool digits_value(std::string_view digits, int base, int64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (char c : digits) {
    int digit = digit_value(c);
    if (digit >= base) return false;
    value = value * base + digit;
    // Checking after each digit keeps value small enough that the next multiplication cannot
    // overflow int64_t, however long the text is.
    if (value > 0xFFFFFFFFLL) return false;
  }
  return true;
}

// A number token's text: 12, 0ffh, 0x1f, 1010b, 17o / 17q.
bool number_value(std::string_view text, int64_t& value) {
  // The prefix is tested before the suffix letters, since a hex number may end in b: 0x1b is 27,
  // not a binary number.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    return digits_value(text.substr(2), 16, value);
  }
  // The last letter alone picks the base, so 1bh is hex 27 while 101b is binary 5. A body with a
  // wrong digit, as in 12b, fails and is not tried in another base.
  const char last = static_cast<char>(std::tolower(static_cast<unsigned char>(text.back())));
  std::string_view body = text.substr(0, text.size() - 1);
  if (last == 'h') return digits_value(body, 16, value);
  if (last == 'b') return digits_value(body, 2, value);
  if (last == 'o' || last == 'q') return digits_value(body, 8, value);
  return digits_value(text, 10, value);
}

// The length of quoted text starting at `at`, quotes included; 0 when the
// closing quote is missing.  'x' is always three characters, so `'''` and
// `';'` are characters.
size_t quoted_length(std::string_view text, size_t at) {
  const char quote = text[at];
  if (quote == '\'' && at + 2 < text.size() && text[at + 2] == '\'') return 3;
  size_t close = text.find(quote, at + 1);
  return close == std::string_view::npos ? 0 : close - at + 1;
}

struct Scanner {
  std::string_view text;
  std::vector<Token>& tokens;
  std::string& error;
  size_t at = 0;

  bool scan_quoted() {
    size_t length = quoted_length(text, at);
    if (length == 0) {
      error = std::string("Missing closing ") + text[at];
      return false;
    }
    std::string contents(text.substr(at + 1, length - 2));
    // One character in single quotes becomes a number, so 'A' is 65, while "A" in double quotes
    // stays a string. The unsigned cast keeps bytes from 0x80 up positive.
    if (text[at] == '\'' && contents.size() <= 1) {
      // '' stands for the character 0.
      int64_t value = contents.empty() ? 0 : static_cast<unsigned char>(contents[0]);
      tokens.push_back(
          Token{TokenKind::Number, std::string(text.substr(at, length)), value, static_cast<uint32_t>(at)});
    } else {
      tokens.push_back(Token{TokenKind::String, contents, 0, static_cast<uint32_t>(at)});
    }
    at += length;
    return true;
  }

  bool scan_number() {
    size_t end = at;
    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end]))) ++end;
    std::string_view word = text.substr(at, end - at);
    // A $ right after the digits makes a local label and is checked first, so 12$ is one token and
    // not 12 followed by the location $.
    if (end < text.size() && text[end] == '$') {
      for (char c : word) {
        if (!is_digit(c)) {
          error = "Bad local label " + std::string(word) + "$";
          return false;
        }
      }
      tokens.push_back(Token{TokenKind::LocalLabel, std::string(word) + "$", 0, static_cast<uint32_t>(at)});
      at = end + 1;
      return true;
    }
    int64_t value = 0;
    if (!number_value(word, value)) {
      error = "Bad number " + std::string(word);
      return false;
    }
    tokens.push_back(Token{TokenKind::Number, std::string(word), value, static_cast<uint32_t>(at)});
    at = end;
    return true;
  }

  void scan_name() {
    size_t end = at + 1;
    while (end < text.size() && is_name_char(text[end])) ++end;
    tokens.push_back(
        Token{TokenKind::Identifier, std::string(text.substr(at, end - at)), 0, static_cast<uint32_t>(at)});
    at = end;
  }

  bool scan_punctuation() {
    const char c = text[at];
    TokenKind kind = TokenKind::Operator;
    switch (c) {
      case '(': kind = TokenKind::LeftParen; break;
      case ')': kind = TokenKind::RightParen; break;
      case '[': kind = TokenKind::LeftBracket; break;
      case ']': kind = TokenKind::RightBracket; break;
      case ',': kind = TokenKind::Comma; break;
      case ':': kind = TokenKind::Colon; break;
      case '#': kind = TokenKind::Hash; break;
      case '$': kind = TokenKind::Dollar; break;
      case '+':
      case '-':
      case '*':
      case '/':
      case '%':
      case '&':
      case '|':
      case '^':
      case '~': break;
      case '<':
      case '>':
        // Only the doubled forms are operators; a single < or > falls through to the error.
        if (at + 1 < text.size() && text[at + 1] == c) {
          tokens.push_back(Token{TokenKind::Operator, std::string(2, c), 0, static_cast<uint32_t>(at)});
          at += 2;
          return true;
        }
        [[fallthrough]];
      default: error = "Unexpected character " + shown_char(c); return false;
    }
    tokens.push_back(Token{kind, std::string(1, c), 0, static_cast<uint32_t>(at)});
    ++at;
    return true;
  }

  bool run() {
    while (at < text.size()) {
      const char c = text[at];
      if (is_blank(c)) {
        ++at;
      } else if (c == ';') {
        // scan_quoted() consumes quoted text whole, so a semicolon seen here starts the comment.
        return true;
      } else if (c == '"' || c == '\'') {
        if (!scan_quoted()) return false;
      } else if (is_digit(c)) {
        if (!scan_number()) return false;
      } else if (is_name_start(c)) {
        scan_name();
      } else if (!scan_punctuation()) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace

std::string shown_char(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return std::string("'") + c + "'";
  static const char* digits = "0123456789ABCDEF";
  return std::string(1, digits[byte >> 4]) + digits[byte & 15] + "h";
}

bool is_name_start(char c) {
  // isalpha is undefined for a negative char, hence the cast.
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '@';
}

bool is_name_char(char c) { return is_name_start(c) || is_digit(c) || c == '$'; }

// After a failure, tokens still holds what was read before the bad text. A success does not clear
// error, so go by the return value.
bool tokenize(std::string_view text, std::vector<Token>& tokens, std::string& error) {
  tokens.clear();
  Scanner scanner{text, tokens, error};
  return scanner.run();
}

std::string_view strip_comment(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const char c = text[at];
    if (c == ';') return text.substr(0, at);
    if (c == '"' || c == '\'') {
      size_t length = quoted_length(text, at);
      // Without a closing quote the comment's start cannot be told, so the text stays whole and
      // tokenize() can report the quote.
      if (length == 0) return text;
      at += length;
    } else {
      ++at;
    }
  }
  return text;
}

}  // namespace kit::asm88
