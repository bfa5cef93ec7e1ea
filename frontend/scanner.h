// Source line preparation and the token scanner.  A cursor is a position in
// a NUL-terminated line; every scanner routine stops at the NUL.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zem {

using Cursor = const char*;

// Blanks by byte: every token is preceded by a skip over them.
inline constexpr std::array<bool, 256> kBlanks = [] {
  std::array<bool, 256> blanks{};
  for (int c = 0x09; c <= 0x0d; ++c) blanks[c] = true;
  blanks[0x20] = true;
  return blanks;
}();
constexpr bool is_blank(unsigned char c) { return kBlanks[c]; }
constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Name characters by byte, looked up once rather than compared four times:
// every operand is scanned for them several times.
inline constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> chars{};
  for (int c = 0; c < 256; ++c) {
    chars[c] = is_digit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
  }
  return chars;
}();
constexpr bool is_name_char(unsigned char c) { return kNameChars[c]; }
// The first byte of a two-byte Shift-JIS character.
constexpr bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc); }
constexpr bool is_token_separator(unsigned char c) { return c <= 0x20 || c == ',' || c == '(' || c == ')'; }

// A source line made ready for the statements: upper-cased outside quotes
// and backquotes, without its comment and the blanks at both ends, cut at
// its first NUL byte.  The buffer is kept from one line to the next.
class PreparedLine {
 public:
  PreparedLine() : text_(1), first_(text_.data()) {}  // an empty line until the first is prepared
  void prepare(std::string_view raw);
  // The same where the line lies, without a copy: its size bytes end with
  // the line end, which becomes the NUL, and a block of bytes follows them,
  // which may be read and written back unchanged.  The line then holds
  // while those bytes do.
  void prepare_in_place(char* line, size_t size);
  // NUL-terminated.
  const char* c_str() const { return first_; }
  std::string_view view() const { return std::string_view(first_, size_); }
  bool empty() const { return size_ == 0; }

 private:
  [[gnu::noinline]] void grow_and_prepare(std::string_view raw);
  // Prepares the NUL-terminated text, with a block of room after its NUL.
  [[gnu::always_inline]] inline void prepare_terminated(char* text);
  // From a quote, an escape, a lead byte, a control byte or a comment on.
  [[gnu::noinline]] void finish_from_other_byte(char* first, char* other);
  // The line runs from first to end, less the blanks before end.
  [[gnu::always_inline]] inline void end_at(char* first, char* end);
  std::vector<char> text_;  // the copied line, with room for a block after it
  const char* first_;       // in text_ or where the line was prepared in place
  size_t size_ = 0;
};

// The same in place.
void prepare_line(std::string& line);

// The NUL is neither a blank nor a comma, so the line's end stops both
// skips.  Inline: most skips step over one blank or none.
inline Cursor skip_blanks(Cursor p) {
  while (is_blank(static_cast<unsigned char>(*p))) ++p;
  return p;
}
// What the scan skips after an operand: one lookup a byte.
inline constexpr std::array<bool, 256> kBlanksCommas = [] {
  std::array<bool, 256> skipped = kBlanks;
  skipped[','] = true;
  return skipped;
}();
inline Cursor skip_blanks_commas(Cursor p) {
  while (kBlanksCommas[static_cast<unsigned char>(*p)]) ++p;
  return p;
}
// From an opening double quote to just after the closing one, or to the NUL.
Cursor skip_string_literal(Cursor p);

// The next token; the cursor moves past it and the blanks after it.
std::string next_word(Cursor& cursor);
// The same as a view into the line, which outlives it.
std::string_view next_word_view(Cursor& cursor);

namespace scanner_detail {

// What a byte does to the token it meets: most continue it; a blank, a
// control byte, the NUL, a comma or a parenthesis ends it, and an opening
// bracket makes everything up to the closing one part of it.  A quote or a
// backquote that starts a token makes it a literal or a character constant.
enum class TokenByte : unsigned char { Continues, Ends, OpensBrackets, Quote, Backquote };

constexpr std::array<TokenByte, 256> make_token_bytes() {
  std::array<TokenByte, 256> bytes{};
  for (int c = 0; c < 256; ++c) {
    if (is_token_separator(static_cast<unsigned char>(c))) bytes[c] = TokenByte::Ends;
  }
  bytes['['] = TokenByte::OpensBrackets;
  bytes['"'] = TokenByte::Quote;
  bytes['`'] = TokenByte::Backquote;
  return bytes;
}

constexpr std::array<TokenByte, 256> kTokenBytes = make_token_bytes();

// The token that starts at start goes on from p, a bracket, a quote or a
// backquote.
[[gnu::noinline]] Cursor token_end_from(Cursor start, Cursor p);

// Most tokens are bytes that continue them up to a separator: that part
// is inlined into the scans, the rest is taken apart.
[[gnu::always_inline]] inline Cursor common_token_end(Cursor p) {
  const Cursor start = p;
  TokenByte kind;
  while ((kind = kTokenBytes[static_cast<unsigned char>(*p)]) == TokenByte::Continues) ++p;
  if (kind == TokenByte::Ends) [[likely]] {
    return p;
  }
  return token_end_from(start, p);
}

[[gnu::always_inline]] inline std::string_view scan_token(Cursor& cursor) {
  Cursor start = skip_blanks(cursor);
  cursor = common_token_end(start);
  return std::string_view(start, static_cast<size_t>(cursor - start));
}

}  // namespace scanner_detail

// Where the token that starts at p ends (p itself at a separator).
inline Cursor token_end(Cursor p) { return scanner_detail::common_token_end(p); }

// The next token as a view into the line; the cursor also moves over the
// commas after it.  Inline: the statements read most of their operands
// through it, and most are a few bytes.
inline std::string_view next_operand(Cursor& cursor) {
  std::string_view token = scanner_detail::scan_token(cursor);
  cursor = skip_blanks_commas(cursor);
  return token;
}

}  // namespace zem
