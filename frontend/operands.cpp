#include "frontend/operands.h"

#include <array>
#include <charconv>
#include <cstring>

#include "core/context.h"
#include "core/text.h"
#include "frontend/names.h"
#include "frontend/numbers.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// Where a literal token's text ends: at its closing quote, or the token's
// end when it has none.
size_t literal_end(std::string_view token) {
  // Most literals have no escape before their closing quote: two library
  // searches find that faster than a loop over each byte.
  const size_t quote = token.find('"', 1);
  if (token.substr(0, quote).find('\\', 1) == std::string_view::npos) return std::min(quote, token.size());
  size_t i = 1;
  while (i < token.size() && token[i] != '"') {
    if (token[i] == '\\') ++i;
    ++i;
  }
  return std::min(i, token.size());
}

// The pieces one after the other in a string made once.
struct Concatenation {
  template <typename... Pieces>
  std::string operator()(const Pieces&... pieces) const {
    std::string text;
    text.reserve((size_t{0} + ... + std::string_view(pieces).size()));
    (text.append(std::string_view(pieces)), ...);
    return text;
  }
};

}  // namespace

bool is_constant_token(std::string_view token) {
  return !token.empty() &&
         operand_detail::kKindAtStart[static_cast<unsigned char>(token[0])] == operand_detail::kConstantStart;
}

uint16_t constant_value(std::string_view token) {
  if (token.empty()) return 65535;
  switch (token[0]) {
    case '#': return 255;
    case '%': return 65535;
    case '$': return parse_modulo_65536(token.substr(1), 16);
    case '`': return token.size() > 1 ? static_cast<unsigned char>(token[1]) : 0;
    default: return parse_modulo_65536(token, 10);
  }
}

namespace {

// True for one to four digits of the base, the first no zero unless it is
// alone: the text of its own value, below 65536, as to_chars writes it
// (hex letters aside, which it writes in lower case).
bool is_value_text(std::string_view digits, int base) {
  if (digits.empty() || digits.size() > 4 || (digits[0] == '0' && digits.size() > 1)) return false;
  for (char c : digits) {
    const bool digit = is_digit(static_cast<unsigned char>(c)) ||
                       (base == 16 && ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')));
    if (!digit) return false;
  }
  return true;
}

}  // namespace

namespace {

bool is_decimal_digit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// Whether the constant's value is 256 or more: three or four decimal digits
// that are the value's own text are weighed as they stand, not parsed.
bool is_word_value(std::string_view token) {
  const char* p = token.data();
  if (token.size() == 3 && p[0] != '0' && is_decimal_digit(p[0]) && is_decimal_digit(p[1]) &&
      is_decimal_digit(p[2])) {
    return (p[0] - '0') * 100 + (p[1] - '0') * 10 + (p[2] - '0') >= 256;
  }
  if (token.size() == 4 && p[0] != '0' && is_decimal_digit(p[0]) && is_decimal_digit(p[1]) &&
      is_decimal_digit(p[2]) && is_decimal_digit(p[3])) {
    return true;
  }
  return constant_value(token) >= 256;
}

}  // namespace

namespace operand_detail {

OperandKind constant_kind(std::string_view token) {
  switch (token[0]) {
    case '#':
    case '`': return ByteConstant;
    case '%': return WordConstant;
    case '$':
      if (token.size() <= 2) return ByteConstant;
      // Hex digits that are their value's own text need no parse.
      if (is_value_text(token.substr(1), 16)) return token.size() > 3 ? WordConstant : ByteConstant;
      break;
    default:
      if (token.size() <= 2) return ByteConstant;
  }
  return is_word_value(token) ? WordConstant : ByteConstant;
}

}  // namespace operand_detail

namespace {

std::string label_text(VariableLabel label) {
  std::string text;
  text.reserve(label.prefix.size() + label.name.size());
  text += label.prefix;
  text += label.name;
  return text;
}

}  // namespace

std::string variable_label(std::string_view token) { return label_text(variable_label_parts(token)); }

namespace {

const char* kind_word(OperandKind kind) {
  switch (kind) {
    case WordVariable: return "a word";
    case StringVariable: return "a string";
    case ArrayElement: return "an array";
    default: return "a byte";
  }
}

}  // namespace

std::string_view literal_text(std::string_view token) { return token.substr(1, literal_end(token) - 1); }

namespace operand_detail {

namespace {

// "#0", the hex digits of a value's own text lowered, and "h".
std::string_view hex_value_text(char (&buffer)[kDigits], std::string_view digits) {
  char* p = buffer;
  *p++ = '#';
  *p++ = '0';
  // Setting bit 5 lowers a hex letter and keeps a digit.
  for (char c : digits) *p++ = static_cast<char>(c | 0x20);
  *p++ = 'h';
  return std::string_view(buffer, static_cast<size_t>(p - buffer));
}

// A hex constant, or digits that are not the text of their own value.
[[gnu::noinline]] std::string_view other_number_text(char (&buffer)[kDigits], std::string_view token) {
  const int base = token[0] == '$' ? 16 : 10;
  if (base == 16 && is_value_text(token.substr(1), base)) return hex_value_text(buffer, token.substr(1));
  char* p = buffer;
  *p++ = '#';
  if (base == 16) *p++ = '0';
  p = std::to_chars(p, buffer + sizeof buffer, constant_value(token), base).ptr;
  if (base == 16) *p++ = 'h';
  return std::string_view(buffer, static_cast<size_t>(p - buffer));
}

// Whether the byte after a constant's digits leaves them its value and
// needs no warning: it neither continues a name nor begins an operator.
bool ends_digits_plainly(char c) {
  return !is_name_char(static_cast<unsigned char>(c)) && c != '$' && c != '%' && !is_operator_char(c);
}

// The text of a constant that is a short decimal with such a byte after
// it (the parenthesis of "LEFT$(S$, 3)"), or a hex value's own text
// ($F005): neither is parsed, and neither warns.  Empty for the others.
std::string_view plain_constant_text(char (&buffer)[kDigits], std::string_view token) {
  if (token[0] == '$') {
    const std::string_view digits = token.substr(1);
    return is_value_text(digits, 16) ? hex_value_text(buffer, digits) : std::string_view();
  }
  size_t digits = 0;
  while (digits < token.size() && digits <= 4 && is_digit(static_cast<unsigned char>(token[digits]))) {
    ++digits;
  }
  if (digits == 0 || digits == token.size() || !ends_digits_plainly(token[digits]) ||
      !is_short_decimal(token.substr(0, digits))) {
    return std::string_view();
  }
  return copied_decimal_text(buffer, token.substr(0, digits));
}

}  // namespace

std::string_view number_text(char (&buffer)[kDigits], std::string_view token) {
  // Most constants are short decimal numbers written as their value is:
  // copied, not parsed again.
  if (token[0] != '$' && is_short_decimal(token)) return copied_decimal_text(buffer, token);
  if (const std::string_view plain = plain_constant_text(buffer, token); !plain.empty()) return plain;
  return other_number_text(buffer, token);
}

std::string_view other_constant_text(char (&buffer)[kDigits], CompileContext& ctx, std::string_view token) {
  if (const std::string_view plain = plain_constant_text(buffer, token); !plain.empty()) return plain;
  warn_operator_without_blanks(ctx, token);
  return other_number_text(buffer, token);
}

LiteralEntry literal_entry(char (&buffer)[kDigits], CompileContext& ctx, std::string_view token,
                           GlyphSet::Use use) {
  const size_t end = literal_end(token);
  const std::string_view text = token.substr(1, end - 1);
  if (end >= token.size()) {
    ctx.warn(std::string(token) + " has no closing quote: the text runs to the end of the line");
  }
  TableEntry entry = ctx.symbols.add_string(text, ctx.options.merge_strings);
  int index = entry.index;
  if (entry.failed()) {
    // The string table is full: the statement fails with this code.
    ctx.note_operand_error(entry.error);
    index = static_cast<int>(kMaxStrings);
  } else if (ctx.options.optimize) {
    ctx.glyphs.note_text(index, use);
  }
  char* p = buffer;
  if (index < 1000) {
    // The table's numbers have three digits.
    *p++ = static_cast<char>('0' + index / 100);
    *p++ = static_cast<char>('0' + index / 10 % 10);
    *p++ = static_cast<char>('0' + index % 10);
  } else {
    p = std::to_chars(p, buffer + sizeof buffer, index).ptr;
  }
  for (char c : std::string_view("\t;\"")) *p++ = c;
  return {text, std::string_view(buffer, static_cast<size_t>(p - buffer))};
}

}  // namespace operand_detail

namespace {

using operand_detail::is_known_use;
using operand_detail::is_underscored;
using operand_detail::label_after_underscore;
using operand_detail::operator_after_name;

// The warning itself, out of the way of the check that almost always passes.
[[gnu::noinline]] void warn_operator_at(CompileContext& ctx, std::string_view token, size_t i) {
  std::string written(token.substr(0, token.find(']')));
  std::string name(token.substr(0, i));
  ctx.warn(written + " reads as " + name + ": write blanks around the operator (" + name + " " + token[i] +
           " " + written.substr(i + 1) + ")");
}

// A name or decimal number with an operator right after it (A+B, 1+2) is
// read as the name or number alone: the check from where the token's
// leading name characters end.
void warn_operator_after_name(CompileContext& ctx, std::string_view token, size_t name_end) {
  if (!ctx.options.warnings) return;
  if (const size_t i = operator_after_name(token, name_end); i != 0) warn_operator_at(ctx, token, i);
}

}  // namespace

void operand_detail::warn_operator_without_blanks(CompileContext& ctx, std::string_view token) {
  if (!ctx.options.warnings) return;
  size_t i = 0;
  if (!token.empty() && token[0] == '_') return;  // an assembler label, written by the compiler
  while (i < token.size() && is_name_char(static_cast<unsigned char>(token[i]))) ++i;
  warn_operator_after_name(ctx, token, i);
}

std::string use_variable(CompileContext& ctx, std::string_view token) {
  return use_variable(ctx, token, classify_operand(token));
}

namespace {

// The warning of a name used as two kinds, out of the way of the uses
// that need none.
[[gnu::noinline]] void warn_kind_clash(CompileContext& ctx, const KindClash& clash, OperandKind kind) {
  ctx.warn(strf("%s is %s, but line %ld uses %s as %s: both are one storage, so one overwrites the other",
                clash.later.text.c_str(), kind_word(kind), clash.first.line, clash.first.text.c_str(),
                kind_word(clash.first.kind)));
}

// The use of a variable whose label's name part is the token's first
// name_size bytes; returns the variable's number in ctx.uses.
[[gnu::noinline]] uint32_t note_labelled_use(CompileContext& ctx, std::string_view token, size_t name_size,
                                             OperandKind kind) {
  // Most tokens are the name alone, with nothing after it to check.
  if (!is_underscored(token, name_size) && name_size < token.size()) {
    warn_operator_after_name(ctx, token, name_size);
  }
  uint32_t id = 0;
  if (const KindClash* clash = ctx.uses.note_variable(label_after_underscore(token, name_size), token, kind,
                                                      ctx.line_number, id)) {
    warn_kind_clash(ctx, *clash, kind);
  }
  return id;
}

// The variable's entry in ctx.symbols, found or made without sizes.
TableEntry enter_variable(CompileContext& ctx, VariableLabel parts, OperandKind kind) {
  // The label's underscore is the prefix or the name's own.
  return ctx.symbols.add_variable_after_underscore(kind,
                                                   parts.prefix.empty() ? parts.name.substr(1) : parts.name);
}

}  // namespace

std::string use_variable(CompileContext& ctx, std::string_view token, OperandKind kind) {
  const VariableLabel parts = variable_label_parts(token);
  // Neither a warning nor a tool's message will be said: nothing to keep.
  if (ctx.keeps_uses()) note_labelled_use(ctx, token, parts.name.size(), kind);
  return label_text(parts);
}

void operand_detail::note_kept_variable_use(CompileContext& ctx, std::string_view token, size_t name_size,
                                            OperandKind kind) {
  note_labelled_use(ctx, token, name_size, kind);
}

TableEntry enter_used_variable(CompileContext& ctx, std::string_view token, OperandKind kind) {
  const VariableLabel parts = variable_label_parts(token);
  if (!ctx.keeps_uses()) return enter_variable(ctx, parts, kind);
  // The use's record keeps the entry it found, so that a name met again
  // costs one lookup, not two.
  uint32_t use = 0;
  if (!is_known_use(ctx, token, parts.name.size(), kind, use)) {
    use = note_labelled_use(ctx, token, parts.name.size(), kind);
  }
  if (const int known = ctx.uses.variable_entry(use); known >= 0) return {ErrorCode::None, known};
  const TableEntry entry = enter_variable(ctx, parts, kind);
  if (!entry.failed()) ctx.uses.set_variable_entry(use, entry.index);
  return entry;
}

std::string use_label(CompileContext& ctx, std::string_view text) {
  std::string label = label_name(text);
  if (!ctx.keeps_uses()) return label;
  ctx.uses.note_label_use(label, text, ctx.line_number);
  return label;
}

std::string format_operand(CompileContext& ctx, std::string_view token) {
  return format_operand(ctx, token, classify_operand(token));
}

std::string format_operand(CompileContext& ctx, std::string_view token, OperandKind kind) {
  return with_operand_text(ctx, token, kind, Concatenation());
}

std::string format_drawn_text(CompileContext& ctx, std::string_view token) {
  return operand_detail::literal_pieces(ctx, token, kDrawnTextLabel, GlyphSet::Use::Drawn, Concatenation());
}

namespace {

// The next subscript of the list at the cursor, or empty at its end.  A
// closing bracket alone is the end, as after a character constant, whose
// token stops after its second backquote.
std::string_view next_subscript(Cursor& cursor) {
  std::string_view subscript = next_operand(cursor);
  return subscript == "]" ? std::string_view() : subscript;
}

// The token's subscript list (what follows its bracket) ended by a NUL in
// a copy of its own, so that the scan stops where the token ends.  A list
// of a few bytes, as nearly all are, is copied into `short_copy` on the
// caller's stack, a longer one into `long_copy`.
constexpr size_t kShortList = 64;
Cursor subscript_list(std::string_view token, size_t bracket, char (&short_copy)[kShortList],
                      std::string& long_copy) {
  const std::string_view list = token.substr(bracket + 1);
  if (list.size() < kShortList) {
    copy_bytes(short_copy, list.data(), list.size());
    short_copy[list.size()] = '\0';
    return short_copy;
  }
  long_copy.assign(list);
  return long_copy.c_str();
}

// The subscript's operand text, kept in `text`.
void format_subscript(CompileContext& ctx, std::string_view subscript, OperandText& text) {
  with_operand_text(ctx, subscript, classify_operand(subscript),
                    [&](const auto&... pieces) { text.assign(pieces...); });
}

}  // namespace

std::string array_index_operand(CompileContext& ctx, std::string_view token, int n) {
  size_t bracket = subscript_bracket(token);
  if (bracket == std::string_view::npos) return std::string();
  char short_copy[kShortList];
  std::string long_copy;
  Cursor cursor = subscript_list(token, bracket, short_copy, long_copy);
  std::string_view subscript;
  for (int i = 0; i <= n; ++i) {
    subscript = next_subscript(cursor);
    if (subscript.empty()) return std::string();
  }
  return format_operand(ctx, subscript);
}

// Flattened: the scan of the list and both subscripts' texts are one body
// rather than a call each.
[[gnu::flatten]] Subscripts array_subscript_operands(CompileContext& ctx, std::string_view token) {
  Subscripts operands;
  size_t bracket = subscript_bracket(token);
  if (bracket == std::string_view::npos) return operands;
  char short_copy[kShortList];
  std::string long_copy;
  Cursor cursor = subscript_list(token, bracket, short_copy, long_copy);
  std::string_view first = next_subscript(cursor);
  if (first.empty()) return operands;
  format_subscript(ctx, first, operands.first);
  std::string_view second = next_subscript(cursor);
  if (!second.empty()) format_subscript(ctx, second, operands.second);
  return operands;
}

int row_size(CompileContext& ctx, std::string_view token) {
  // The same entry as for the label variable_label(token) makes, found
  // without making it.
  TableEntry entry = enter_variable(ctx, variable_label_parts(token), classify_operand(token));
  if (entry.failed()) {
    // The variable table is full: no row size exists to be named.
    ctx.note_operand_error(entry.error);
    return 0;
  }
  return ctx.symbols.variables()[static_cast<size_t>(entry.index)].row_size;
}

std::string row_size_text(CompileContext& ctx, std::string_view token) {
  return std::to_string(row_size(ctx, token));
}

bool is_constant_zero(std::string_view operand_text) {
  return operand_text == "#0" || operand_text == "#00h";
}

}  // namespace zem
