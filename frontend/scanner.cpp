#include "frontend/scanner.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text.h"

namespace zem {

namespace {

// A character constant is three bytes, whatever they are: the backquote,
// the character and the closing backquote.
constexpr int kCharacterConstantBytes = 3;

Cursor skip_character_constant(Cursor p) {
  for (int i = 0; i < kCharacterConstantBytes && *p; ++i) ++p;
  return p;
}

// What the line preparation looks at in a byte; most bytes are Plain.
enum class ByteClass : unsigned char { Plain, Lower, Skip, Quote, Backquote, Apostrophe, End };

constexpr std::array<ByteClass, 256> make_byte_classes() {
  std::array<ByteClass, 256> classes{};
  for (int c = 'a'; c <= 'z'; ++c) classes[c] = ByteClass::Lower;
  for (int c = 0; c < 256; ++c) {
    if (is_lead_byte(static_cast<unsigned char>(c))) classes[c] = ByteClass::Skip;
  }
  classes['\\'] = ByteClass::Skip;
  classes['"'] = ByteClass::Quote;
  classes['`'] = ByteClass::Backquote;
  classes['\0'] = ByteClass::End;
  classes['\''] = ByteClass::Apostrophe;
  return classes;
}

constexpr std::array<ByteClass, 256> kByteClasses = make_byte_classes();

ByteClass byte_class(const char* p) { return kByteClasses[static_cast<unsigned char>(*p)]; }

// A Plain or Lower byte upper-cased, 0 for every other class: the one-pass
// loop over the common line looks up each byte once.
constexpr std::array<unsigned char, 256> make_plain_upper() {
  std::array<unsigned char, 256> upper{};
  for (int c = 0; c < 256; ++c) {
    if (kByteClasses[c] == ByteClass::Plain) upper[c] = static_cast<unsigned char>(c);
    if (kByteClasses[c] == ByteClass::Lower) upper[c] = static_cast<unsigned char>(c - 'a' + 'A');
  }
  return upper;
}

constexpr std::array<unsigned char, 256> kPlainUpper = make_plain_upper();

// Sixteen marked bytes and sixteen unmarked: the block from 16 - n marks
// the first n bytes.
constexpr char kMarksThenNone[2 * kBlockBytes] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1, -1, -1};

ByteBlock first_bytes(size_t n) { return load_block(kMarksThenNone + kBlockBytes - n); }

// The bytes the block pass leaves to the slower one: the control bytes (the
// NUL among them), every byte from 80h (lead bytes among them), the quotes,
// the backquote and the backslash.
ByteBlock other_bytes(ByteBlock block) {
  return (block < 0x20) | (block == '"') | (block == '\'') | (block == '\\') | (block == '`');
}

// Shifted so that 'a' becomes the smallest signed byte, the lower-case
// letters are the 26 smallest: one addition and one comparison.  The sum
// wraps, so it is taken on unsigned bytes, where wrapping is defined.
ByteBlock lower_case_letters(ByteBlock block) {
  using UnsignedBlock = unsigned char __attribute__((vector_size(kBlockBytes)));
  const UnsignedBlock shifted = std::bit_cast<UnsignedBlock>(block) + static_cast<unsigned char>(128 - 'a');
  return std::bit_cast<ByteBlock>(shifted) < static_cast<signed char>(-128 + ('z' - 'a' + 1));
}

// Upper-cases the common bytes from p on, a block at a time, and returns
// the first other byte.  A NUL must follow, with room for a whole block
// after every byte before it.
char* upper_case_common_blocks(char* p) {
  for (;;) {
    ByteBlock block = load_block(p);
    const size_t common = bytes_before_mark(other_bytes(block));
    block ^= lower_case_letters(block) & first_bytes(common) & ('a' - 'A');
    std::memcpy(p, &block, kBlockBytes);
    if (common < kBlockBytes) return p + common;
    p += kBlockBytes;
  }
}

// Just after the literal or character constant at p when both scans below
// would take it the same way (a literal without escapes and high bytes, a
// character constant before the line's end); p itself otherwise, and for
// any other byte.  The same room as above is needed.
char* common_quoted_end(char* p) {
  if (*p == '`') return p[1] != '\0' && p[2] != '\0' ? p + kCharacterConstantBytes : p;
  if (*p != '"') return p;
  for (char* q = p + 1;; q += kBlockBytes) {
    const ByteBlock block = load_block(q);
    // The NUL and every byte from 80h are at most zero as signed bytes.
    const size_t plain = bytes_before_mark((block <= 0) | (block == '"') | (block == '\\'));
    if (plain < kBlockBytes) return q[plain] == '"' ? q + plain + 1 : p;
  }
}

// Upper-cases [p, end): the byte after an escape or a lead byte is never
// examined, and quoted text and character constants stay as written.
void upper_case_outside_quotes(char* p, const char* end) {
  bool in_literal = false;
  for (; p < end; ++p) {
    const ByteClass kind = byte_class(p);
    if (kind == ByteClass::Plain) continue;
    switch (kind) {
      case ByteClass::Plain:
      case ByteClass::Apostrophe:
      case ByteClass::End: break;
      case ByteClass::Lower:
        if (!in_literal) *p = static_cast<char>(*p - 'a' + 'A');
        break;
      case ByteClass::Skip:
        if (p + 1 >= end) return;
        ++p;
        break;
      case ByteClass::Quote: in_literal = !in_literal; break;
      case ByteClass::Backquote:
        // The character and the closing backquote stay as written.
        if (!in_literal) {
          for (int i = 1; i < kCharacterConstantBytes && p + 1 < end; ++i) ++p;
        }
        break;
    }
  }
}

// Where the comment starts (an apostrophe outside a literal or a character
// constant), or the end.  A lead byte is not skipped here, unlike in the
// upper-casing.
const char* comment_start(const char* p) {
  for (;;) {
    while (byte_class(p) == ByteClass::Plain) ++p;
    switch (byte_class(p)) {
      case ByteClass::End: return p;
      case ByteClass::Plain:
      case ByteClass::Lower:
      case ByteClass::Skip: ++p; break;
      case ByteClass::Quote: p = skip_string_literal(p); break;
      case ByteClass::Backquote: p = skip_character_constant(p); break;
      case ByteClass::Apostrophe: return p;
    }
  }
}

// Just after the first closing bracket from p on, or at the NUL.
Cursor skip_brackets(Cursor p) {
  while (*p && *p != ']') ++p;
  return *p ? p + 1 : p;
}

}  // namespace

namespace scanner_detail {

Cursor token_end_from(Cursor start, Cursor p) {
  for (;;) {
    TokenByte kind;
    while ((kind = kTokenBytes[static_cast<unsigned char>(*p)]) == TokenByte::Continues) ++p;
    switch (kind) {
      case TokenByte::Continues:
      case TokenByte::Ends: return p;
      case TokenByte::OpensBrackets: p = skip_brackets(p + 1); break;
      // Only a token's first byte opens a literal or a character constant.
      case TokenByte::Quote:
        if (p == start) return skip_string_literal(p);
        ++p;
        break;
      case TokenByte::Backquote:
        if (p == start) return skip_character_constant(p);
        ++p;
        break;
    }
  }
}

}  // namespace scanner_detail

namespace {

// From the first byte the block pass leaves (a quote, an escape, a lead
// byte, a control byte, a comment or the NUL) both scans go on as they
// would from the start of the line.  Returns where the comment starts, or
// the NUL.
[[gnu::noinline]] char* prepare_from_other_byte(char* p) {
  for (char* after; (after = common_quoted_end(p)) != p;) p = upper_case_common_blocks(after);
  for (unsigned char upper; (upper = kPlainUpper[static_cast<unsigned char>(*p)]) != 0; ++p) {
    *p = static_cast<char>(upper);
  }
  // Upper-casing never changes where the comment starts, so only the bytes
  // before it are upper-cased.
  char* end = const_cast<char*>(comment_start(p));
  upper_case_outside_quotes(p, end);
  return end;
}

}  // namespace

// The rare ways out of prepare are its tail calls, so that its common path
// keeps everything in scratch registers.
void PreparedLine::grow_and_prepare(std::string_view raw) {
  text_.resize(raw.size() + kBlockBytes + 1);
  prepare(raw);
}

void PreparedLine::finish_from_other_byte(char* first, char* other) {
  end_at(first, prepare_from_other_byte(other));
}

void PreparedLine::end_at(char* first, char* end) {
  while (end > first && static_cast<unsigned char>(end[-1]) <= 0x20) --end;
  *end = '\0';
  first_ = first;
  size_ = static_cast<size_t>(end - first);
}

void PreparedLine::prepare_terminated(char* text) {
  char* first = text;
  while (is_blank(static_cast<unsigned char>(*first))) ++first;
  // Most lines hold no quote, escape, lead byte, control byte or comment:
  // the block pass upper-cases them up to the NUL, and only the others take
  // the slower way.
  char* end = upper_case_common_blocks(first);
  if (*end != '\0') [[unlikely]] {
    return finish_from_other_byte(first, end);
  }
  end_at(first, end);
}

void PreparedLine::prepare(std::string_view raw) {
  // The line end would go with the blanks at the end: it is never copied,
  // and the common bytes run up to the NUL.
  if (!raw.empty() && raw.back() == '\n') raw.remove_suffix(1);
  // A block may be read from any byte up to the NUL added after the copy.
  if (text_.size() < raw.size() + kBlockBytes + 1) [[unlikely]] {
    return grow_and_prepare(raw);
  }
  char* text = text_.data();
  copy_bytes(text, raw.data(), raw.size());
  text[raw.size()] = '\0';  // the line ends at its first NUL
  prepare_terminated(text);
}

void PreparedLine::prepare_in_place(char* line, size_t size) {
  line[size - 1] = '\0';
  prepare_terminated(line);
}

void prepare_line(std::string& line) {
  PreparedLine prepared;
  prepared.prepare(line);
  line.assign(prepared.view());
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

std::string next_word(Cursor& cursor) { return std::string(next_word_view(cursor)); }

std::string_view next_word_view(Cursor& cursor) {
  std::string_view token = scanner_detail::scan_token(cursor);
  cursor = skip_blanks(cursor);
  return token;
}

}  // namespace zem
