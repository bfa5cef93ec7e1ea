// Operand classes and their assembler texts.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/glyph_set.h"
#include "core/symbol_tables.h"
#include "core/text.h"
#include "frontend/scanner.h"

namespace zem {

// True when the first byte is #, %, $, a backquote or a digit.
bool is_constant_token(std::string_view token);
// The constant's 16-bit value; an empty token counts as 65535.
uint16_t constant_value(std::string_view token);

namespace operand_detail {
// What a token's byte says of its class, met where its leading name
// characters end: a name character carries the name on.
inline constexpr uint8_t kNameGoesOn = 0xff;
inline constexpr std::array<uint8_t, 256> kKindAfterName = [] {
  std::array<uint8_t, 256> kinds{};
  for (size_t c = 0; c < kinds.size(); ++c) {
    kinds[c] = is_name_char(static_cast<unsigned char>(c)) ? kNameGoesOn : static_cast<uint8_t>(ByteVariable);
  }
  kinds['$'] = StringVariable;
  kinds['%'] = WordVariable;
  kinds['['] = ArrayElement;
  return kinds;
}();
// The same for the first byte, which may also begin a constant or a literal.
inline constexpr uint8_t kConstantStart = 0xfe;
inline constexpr std::array<uint8_t, 256> kKindAtStart = [] {
  std::array<uint8_t, 256> kinds = kKindAfterName;
  for (unsigned char c : std::string_view("#%$`0123456789")) kinds[c] = kConstantStart;
  kinds['"'] = StringLiteral;
  return kinds;
}();
// The class of a constant's token: one or two decimal digits, a character,
// a byte or word of all ones and a single hex digit are told by the first
// byte and the size; the rest is weighed.
OperandKind constant_kind(std::string_view token);
}  // namespace operand_detail

// Inline: every operand is classified, most of them by a few table looks.
inline OperandKind classify_operand(std::string_view token) {
  namespace detail = operand_detail;
  if (token.empty()) return ByteVariable;
  const uint8_t start = detail::kKindAtStart[static_cast<unsigned char>(token[0])];
  if (start == detail::kConstantStart) {
    // One or two bytes are a byte's constant, but for % (all ones).
    if (token.size() <= 2 && token[0] != '%') return ByteConstant;
    return detail::constant_kind(token);
  }
  if (start != detail::kNameGoesOn) return static_cast<OperandKind>(start);
  for (size_t i = 1; i < token.size(); ++i) {
    const uint8_t kind = detail::kKindAfterName[static_cast<unsigned char>(token[i])];
    if (kind != detail::kNameGoesOn) return static_cast<OperandKind>(kind);
  }
  return ByteVariable;
}
// An underscore and the token's leading name characters (suffix and
// subscript dropped); a token that begins with an underscore keeps it alone.
std::string variable_label(std::string_view token);

// The same label in two parts, (prefix + name), without a copy: operands
// are formatted for almost every line.
struct VariableLabel {
  std::string_view prefix;  // "_", or empty for a name that begins with one
  std::string_view name;
};
// Inline: it is met on nearly every operand, where the call cost as much as the scan.
inline VariableLabel variable_label_parts(std::string_view token) {
  size_t i = 0;
  while (i < token.size() && is_name_char(static_cast<unsigned char>(token[i]))) ++i;
  std::string_view name = token.substr(0, i);
  if (!name.empty() && name[0] == '_') return {std::string_view(), name};
  return {"_", name};
}

// The text of a literal token between its quotes, escapes as written.
std::string_view literal_text(std::string_view token);
// The characters of the expression operators, by byte.
inline constexpr std::array<bool, 256> kOperatorChars = [] {
  std::array<bool, 256> chars{};
  for (unsigned char c : std::string_view("+-*/%&|^<>=")) chars[c] = true;
  return chars;
}();
inline bool is_operator_char(char c) { return kOperatorChars[static_cast<unsigned char>(c)]; }

// The variable's label, noting the use in ctx.uses; a name met before as
// another kind is warned about once.
std::string use_variable(CompileContext& ctx, std::string_view token);
// The same for a token of a known kind: an array named alone (PUT@, SETPATTERN).
std::string use_variable(CompileContext& ctx, std::string_view token, OperandKind kind);
namespace operand_detail {
// The use noted, when uses are kept and it is not known already.  The label
// is told by the size of the token's leading name characters, so that the
// call passes its arguments in registers.
void note_kept_variable_use(CompileContext& ctx, std::string_view token, size_t name_size, OperandKind kind);

// Where an operator right after the token's leading name characters (and
// a $ or % after them) stands, or 0 when none does.
inline size_t operator_after_name(std::string_view token, size_t name_end) {
  size_t i = name_end;
  if (i < token.size() && (token[i] == '$' || token[i] == '%')) ++i;
  if (i == 0 || i >= token.size() || !is_operator_char(token[i])) return 0;
  return i;
}
// A label that begins with an underscore is written by the compiler.
inline bool is_underscored(std::string_view token, size_t name_size) {
  return name_size != 0 && token[0] == '_';
}
// Every label begins with one underscore, the prefix or the name's own:
// the label's name part after it.
inline std::string_view label_after_underscore(std::string_view token, size_t name_size) {
  return is_underscored(token, name_size) ? std::string_view(token.data() + 1, name_size - 1)
                                          : std::string_view(token.data(), name_size);
}
// Whether the use needs nothing noted or warned: a name met lately as this
// kind, with no operator after it to warn about.  Then `id` is its number.
// Nearly every use is such, and takes no call.
[[gnu::always_inline]] inline bool is_known_use(const CompileContext& ctx, std::string_view token,
                                                size_t name_size, OperandKind kind, uint32_t& id) {
  if (name_size < token.size() && ctx.options.warnings && !is_underscored(token, name_size) &&
      operator_after_name(token, name_size) != 0) {
    return false;
  }
  return ctx.uses.knows_variable_use(label_after_underscore(token, name_size), kind, id);
}
}  // namespace operand_detail
// Notes the use of a variable operand of that kind as use_variable does;
// `label` is variable_label_parts(token).
// Inline: under -w the test is all there is to do, and a name met lately
// as the same kind needs no call, on nearly every operand.
inline void note_variable_use(CompileContext& ctx, VariableLabel label, std::string_view token,
                              OperandKind kind) {
  if (!ctx.keeps_uses()) return;
  uint32_t id = 0;
  if (operand_detail::is_known_use(ctx, token, label.name.size(), kind, id)) return;
  operand_detail::note_kept_variable_use(ctx, token, label.name.size(), kind);
}
// use_variable's use noted, then the variable's entry in ctx.symbols, found
// or made without sizes.
TableEntry enter_used_variable(CompileContext& ctx, std::string_view token, OperandKind kind);
// A jump target's assembler name, noting the use in ctx.uses.
std::string use_label(CompileContext& ctx, std::string_view text);

// The token as an assembler operand: an immediate, [label] or #label.  A
// string literal is entered in the string table each time it is formatted.
std::string format_operand(CompileContext& ctx, std::string_view token);

// The pieces of the operand texts that are not spelled out in the token.
namespace operand_detail {
inline constexpr size_t kDigits = 16;
// "#" and a constant's value in decimal, or "#0", the hex digits and "h".
std::string_view number_text(char (&buffer)[kDigits], std::string_view token);
// True for one to four decimal digits, the first no zero unless it is
// alone: a value below 10000 written as to_chars writes it.
inline bool is_short_decimal(std::string_view token) {
  const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
  const char* p = token.data();
  // Tested from the sizes met most, one digit and two.
  switch (token.size()) {
    case 1: return digit(p[0]);
    case 2: return p[0] != '0' && digit(p[0]) && digit(p[1]);
    case 3: return p[0] != '0' && digit(p[0]) && digit(p[1]) && digit(p[2]);
    case 4: return p[0] != '0' && digit(p[0]) && digit(p[1]) && digit(p[2]) && digit(p[3]);
    default: return false;
  }
}
// "#" and the one to four digits, copied as two overlapping pairs rather
// than by a call for so few bytes.
inline std::string_view copied_decimal_text(char (&buffer)[kDigits], std::string_view digits) {
  const size_t size = digits.size();
  buffer[0] = '#';
  if (size == 1) {
    buffer[1] = digits[0];
  } else {
    std::memcpy(buffer + 1, digits.data(), 2);
    std::memcpy(buffer + size - 1, digits.data() + size - 2, 2);
  }
  return std::string_view(buffer, size + 1);
}
// constant_text for the constants other than short decimals; apart, so that
// the short decimal's path saves no registers for its calls.
[[gnu::noinline]] std::string_view other_constant_text(char (&buffer)[kDigits], CompileContext& ctx,
                                                       std::string_view token);
// The same for a decimal or hex constant's token, warned about as
// warn_operator_without_blanks does: digits that are all the token need
// no warning, so they are read once.  Inline: most constants are short
// decimals, copied where the operand is written.
inline std::string_view constant_text(char (&buffer)[kDigits], CompileContext& ctx, std::string_view token) {
  if (token[0] != '$' && is_short_decimal(token)) return copied_decimal_text(buffer, token);
  return other_constant_text(buffer, ctx, token);
}
// A literal's text between its quotes and its entry number in the string
// table (entered now) in three digits or more, with "\t;\"" after it.
struct LiteralEntry {
  std::string_view text;
  std::string_view number;
};
LiteralEntry literal_entry(char (&buffer)[kDigits], CompileContext& ctx, std::string_view token,
                           GlyphSet::Use use);
void warn_operator_without_blanks(CompileContext& ctx, std::string_view token);

// A literal's entry in the string table, named `label` followed by the
// entry's number: "#_STR007\t;\"text\"".
template <typename Sink>
decltype(auto) literal_pieces(CompileContext& ctx, std::string_view token, std::string_view label,
                              GlyphSet::Use use, Sink&& sink) {
  char buffer[kDigits];
  const LiteralEntry entry = literal_entry(buffer, ctx, token, use);
  return sink("#", label, entry.number, entry.text, "\"");
}
}  // namespace operand_detail

// Hands the token's operand text (what format_operand returns, with the
// same uses noted) to `sink` in pieces, sink(piece, ...), and returns what
// it returns: written straight into a line, the text needs no string.
template <typename Sink>
decltype(auto) with_operand_text(CompileContext& ctx, std::string_view token, OperandKind kind, Sink&& sink) {
  char buffer[operand_detail::kDigits];
  switch (kind) {
    case ByteConstant:
    case WordConstant:
      switch (token[0]) {
        // Neither a character nor a name after # is read as a name with an
        // operator after it.
        case '#': return sink(token);
        case '%': operand_detail::warn_operator_without_blanks(ctx, token); return sink("#", token.substr(1));
        case '`': return sink("#'", token.size() > 1 && token[1] != '\0' ? token.substr(1, 1) : "", "'");
        default: return sink(operand_detail::constant_text(buffer, ctx, token));
      }
    case ByteVariable:
    case WordVariable: {
      const VariableLabel label = variable_label_parts(token);
      note_variable_use(ctx, label, token, kind);
      return sink(label.prefix.empty() ? std::string_view("[") : std::string_view("[_"), label.name, "]");
    }
    case StringLiteral: return operand_detail::literal_pieces(ctx, token, "_STR", GlyphSet::Use::Plain, sink);
    case StringVariable:
    case ArrayElement: break;
  }
  const VariableLabel label = variable_label_parts(token);
  note_variable_use(ctx, label, token, kind);
  return sink(label.prefix.empty() ? std::string_view("#") : std::string_view("#_"), label.name);
}

// The same for a token whose class is known: `kind` is classify_operand(token).
std::string format_operand(CompileContext& ctx, std::string_view token, OperandKind kind);
// A string literal that GPRINTS draws, under -O: its entry in the string
// table under the drawn text's label, which the glyph table may rewrite.
std::string format_drawn_text(CompileContext& ctx, std::string_view token);
// Where the token's subscript list opens, or npos.  The bracket follows a
// name of a few bytes: a loop finds it sooner than a call of the library's
// search.
inline size_t subscript_bracket(std::string_view token) {
  for (size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '[') return i;
  }
  return std::string_view::npos;
}

// The operand text of subscript n (0 or 1), or empty when there is none.
std::string array_index_operand(CompileContext& ctx, std::string_view token, int n);
// An operand's text kept where it is made: most are a few bytes, held
// without a string; a longer one (a long literal's) is kept in one.
class OperandText {
 public:
  template <typename... Pieces>
  void assign(const Pieces&... pieces) {
    size_ = (size_t{0} + ... + std::string_view(pieces).size());
    if (size_ <= kShortBytes) {
      char* p = short_;
      ((copy_bytes(p, std::string_view(pieces).data(), std::string_view(pieces).size()),
        p += std::string_view(pieces).size()),
       ...);
      return;
    }
    long_.clear();
    (long_.append(std::string_view(pieces)), ...);
  }
  std::string_view view() const { return size_ <= kShortBytes ? std::string_view(short_, size_) : long_; }
  bool empty() const { return size_ == 0; }

 private:
  static constexpr size_t kShortBytes = 48;
  char short_[kShortBytes];
  size_t size_ = 0;
  std::string long_;
};

// The operand texts of an array element's two subscripts, each empty when
// there is none; the first is formatted first.
struct Subscripts {
  OperandText first;
  OperandText second;
};
Subscripts array_subscript_operands(CompileContext& ctx, std::string_view token);
// The decimal row size of the array or string variable, registering it with
// its default size when it is new.
std::string row_size_text(CompileContext& ctx, std::string_view token);
// The same as a number (0 when the table is full).
int row_size(CompileContext& ctx, std::string_view token);

// True for the subscript texts of a constant zero: "#0" and "#00h".
bool is_constant_zero(std::string_view operand_text);

}  // namespace zem
