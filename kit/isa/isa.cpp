/*
 * Turns the tab-separated instruction table into rows and answers lookups by mnemonic and by
 * opcode. parse_table passes each data line to parse_row, which reads the operands first, then
 * resolves the encoding's placeholders against them, and finally cross-checks the result. The
 * public lookups share one Table, built from the built-in text on first use and constant
 * afterwards, so the references and pointers they return stay valid. Malformed text throws
 * TableError with the line number.
 */
#include "kit/isa/isa.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <memory>

#include "kit/base/hex.h"
#include "kit/base/text.h"

namespace kit::isa {

extern const std::string_view kTableText;

namespace {

using base::to_upper;
using base::trim;

constexpr size_t kColumns = 8;  // prefix opcode mnemonic operands length cycles flags notes

// Empty pieces are kept: `a,,b` gives three parts and an empty text gives one empty part. The
// column count depends on this, and callers for which empty means none must test for it first.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// No word stands in both this list and the condition list, so parse_operand may try them in either
// order.
constexpr std::array<std::string_view, 20> kRegisterWords = {"A",  "B",  "L",  "H",  "BA",  "HL", "IX",
                                                             "IY", "SP", "BR", "SC", "NB",  "CB", "EP",
                                                             "XP", "YP", "IP", "PC", "ALL", "ALE"};
constexpr std::array<std::string_view, 20> kConditionWords = {"C",  "NC", "Z",   "NZ",  "LT",  "LE", "GT",
                                                              "GE", "V",  "NV",  "P",   "M",   "F0", "F1",
                                                              "F2", "F3", "NF0", "NF1", "NF2", "NF3"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// How a placeholder of the operand text becomes a field.
struct FieldForm {
  std::string_view text;
  OperandKind kind;
  int bits;
};

// The operand text must match a form exactly. `bits` later tells check_row how many encoding bytes
// to expect, one for 8 and two for 16.
constexpr std::array<FieldForm, 12> kFieldForms = {{
    {"#nn", OperandKind::Immediate, 8},
    {"#hh", OperandKind::Immediate, 8},
    {"#bb", OperandKind::Immediate, 8},
    {"#pp", OperandKind::Immediate, 8},
    {"#mmnn", OperandKind::Immediate, 16},
    {"[hhll]", OperandKind::Absolute, 16},
    {"[kk]", OperandKind::Vector, 8},
    {"[BR:ll]", OperandKind::BrOffset, 8},
    {"[IX+dd]", OperandKind::IndexDisp, 8},
    {"[IY+dd]", OperandKind::IndexDisp, 8},
    {"[SP+dd]", OperandKind::IndexDisp, 8},
    {"rr", OperandKind::Relative, 8},
}};

// Tries the forms with a field first, then the bracketed registers, then plain words. An operand
// starts as a Register with no field, so a register word needs only its name set.
Operand parse_operand(std::string_view text, int line) {
  Operand operand;
  operand.text = std::string(text);
  if (text == "qqrr") {
    operand.kind = OperandKind::Relative;
    operand.bits = 16;
    return operand;
  }
  for (const FieldForm& form : kFieldForms) {
    if (text != form.text) continue;
    operand.kind = form.kind;
    operand.bits = form.bits;
    // Skips the bracket and takes two letters: `[IX+dd]` gives `IX`.
    if (form.kind == OperandKind::IndexDisp) operand.name = std::string(text.substr(1, 2));
    return operand;
  }
  if (text == "[HL]" || text == "[IX]" || text == "[IY]") {
    operand.kind = OperandKind::Indirect;
    operand.name = std::string(text.substr(1, 2));
    return operand;
  }
  if (text == "[IX+L]" || text == "[IY+L]") {
    operand.kind = OperandKind::IndexL;
    operand.name = std::string(text.substr(1, 2));
    return operand;
  }
  operand.name = std::string(text);
  if (contains(kRegisterWords, text)) return operand;
  if (contains(kConditionWords, text)) {
    operand.kind = OperandKind::Condition;
    return operand;
  }
  // An unknown form stops the parse instead of passing as a register, so a new operand form needs
  // an entry above.
  throw TableError("line " + std::to_string(line) + ": unknown operand form '" + std::string(text) + "'");
}

// Takes exactly two digits: `CE` gives 12 * 16 + 14 = 206. A text of another length is given -1
// for both digits, so it fails with the same message as a bad digit.
int hex_byte(std::string_view text, int line, std::string_view what) {
  const int high = text.size() == 2 ? base::hex_digit(text[0]) : -1;
  const int low = text.size() == 2 ? base::hex_digit(text[1]) : -1;
  if (high < 0 || low < 0) {
    throw TableError("line " + std::to_string(line) + ": bad " + std::string(what) + " '" +
                     std::string(text) + "'");
  }
  return high * 16 + low;
}

int small_number(std::string_view text, int line, std::string_view what) {
  // At most three digits, so the result is 0 to 999 and stoi cannot overflow. Signs and blanks are
  // refused.
  if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      })) {
    throw TableError("line " + std::to_string(line) + ": bad " + std::string(what) + " '" +
                     std::string(text) + "'");
  }
  return std::stoi(std::string(text));
}

// The placeholders of an encoding: which operand holds them and which byte
// of its field they are.  A 16-bit field is written low byte first: nn mm,
// ll hh, rr qq.
struct Placeholder {
  std::string_view name;
  std::string_view in_operand;  // the operand text that carries it, within brackets or after '#'
  uint8_t part;
};

// A name may occur more than once, since its operand decides the meaning: `ll` is the low byte of
// `[hhll]` or the whole field of `[BR:ll]`.
constexpr std::array<Placeholder, 14> kPlaceholders = {{
    {"nn", "#nn", 0},
    {"nn", "#mmnn", 0},
    {"mm", "#mmnn", 1},
    {"ll", "[hhll]", 0},
    {"hh", "[hhll]", 1},
    {"ll", "[BR:ll]", 0},
    {"hh", "#hh", 0},
    {"dd", "+dd]", 0},
    {"rr", "rr", 0},
    {"rr", "qqrr", 0},
    {"qq", "qqrr", 1},
    {"kk", "[kk]", 0},
    {"bb", "#bb", 0},
    {"pp", "#pp", 0},
}};

bool operand_carries(const Operand& operand, const Placeholder& placeholder) {
  // Displacement operands differ in their base register, so they are matched by kind instead of by
  // text.
  if (placeholder.in_operand == "+dd]") return operand.kind == OperandKind::IndexDisp;
  return operand.text == placeholder.in_operand;
}

// With operands `[BR:ll],#nn`, `ll` resolves to operand 0 and `nn` to operand 1. The first operand
// that fits wins; if two operands used the same placeholder, both bytes would point to the first,
// and check_row would refuse the row.
EncodingByte field_byte(std::string_view name, const std::vector<Operand>& operands, int line) {
  for (const Placeholder& placeholder : kPlaceholders) {
    if (placeholder.name != name) continue;
    for (size_t i = 0; i < operands.size(); ++i) {
      if (!operand_carries(operands[i], placeholder)) continue;
      EncodingByte byte;
      byte.fixed = false;
      byte.operand = static_cast<uint8_t>(i);
      byte.part = placeholder.part;
      byte.field = std::string(name);
      return byte;
    }
  }
  throw TableError("line " + std::to_string(line) + ": no operand holds the field '" + std::string(name) +
                   "'");
}

// Placeholders are written in lower case, fixed bytes in upper-case hex.
bool is_placeholder(std::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(),
                                       [](char c) { return std::islower(static_cast<unsigned char>(c)); });
}

// "enc CE,05,nn; remarks" -> the encoding bytes; `notes` gets the remarks.
std::vector<EncodingByte> parse_encoding(std::string_view column, const std::vector<Operand>& operands,
                                         int line, std::string& notes) {
  if (column.substr(0, 4) != "enc ") {
    throw TableError("line " + std::to_string(line) + ": the notes do not start with the encoding");
  }
  size_t end = column.find(';');
  // The start is known to be `enc `, so `end` is at least 4 and the subtraction cannot wrap. In
  // `enc CE,05,nn; x` the semicolon is at 12, which leaves the 8 characters `CE,05,nn`.
  std::string_view bytes = column.substr(4, end == std::string_view::npos ? std::string_view::npos : end - 4);
  notes = end == std::string_view::npos ? "" : std::string(trim(column.substr(end + 1)));
  std::vector<EncodingByte> encoding;
  for (std::string_view token : split(trim(bytes), ',')) {
    token = trim(token);
    // Case decides: `CE` is a fixed byte, but `ce` counts as a placeholder, and field_byte refuses
    // it because no field has that name.
    if (!is_placeholder(token)) {
      EncodingByte byte;
      byte.value = static_cast<uint8_t>(hex_byte(token, line, "encoding byte"));
      encoding.push_back(byte);
    } else {
      encoding.push_back(field_byte(token, operands, line));
    }
  }
  return encoding;
}

// Every field byte present exactly once, the bytes as long as the row says,
// and the prefix and opcode where the encoding puts them.
void check_row(const Instruction& row, int line) {
  const std::string where = "line " + std::to_string(line) + ": ";
  if (static_cast<int>(row.encoding.size()) != row.length) {
    throw TableError(where + "encoding and length differ");
  }
  size_t at = 0;
  if (row.prefix != Prefix::None) {
    const uint8_t prefix = row.prefix == Prefix::CE ? 0xCE : 0xCF;
    // Element 0 exists, because split returns at least one token and each token gives a byte or
    // throws.
    if (!row.encoding[0].fixed || row.encoding[0].value != prefix) {
      throw TableError(where + "encoding lacks the prefix");
    }
    at = 1;
  }
  // The bound matters when a prefixed row has only one encoding byte: `at` is then 1, just past
  // the end.
  if (at >= row.encoding.size() || !row.encoding[at].fixed || row.encoding[at].value != row.opcode) {
    throw TableError(where + "encoding lacks the opcode");
  }
  for (size_t i = 0; i < row.operands.size(); ++i) {
    const Operand& operand = row.operands[i];
    // Zero for operands without a field, so registers and conditions ask for nothing in the
    // encoding.
    const int parts = operand.bits / 8;
    for (int part = 0; part < parts; ++part) {
      auto count = std::count_if(row.encoding.begin(), row.encoding.end(), [&](const EncodingByte& byte) {
        return !byte.fixed && byte.operand == i && byte.part == part;
      });
      if (count != 1) throw TableError(where + "field of operand " + operand.text + " not encoded once");
    }
  }
}

// `3/2` gives 3 cycles taken and 2 not taken; a single number fills both. Without a slash, the
// first substr takes the whole text.
void parse_cycles(std::string_view text, int line, Instruction& row) {
  size_t slash = text.find('/');
  row.cycles = small_number(text.substr(0, slash), line, "cycle count");
  row.cycles_not_taken = slash == std::string_view::npos
                             ? row.cycles
                             : small_number(text.substr(slash + 1), line, "cycle count");
}

Prefix parse_prefix(std::string_view text, int line) {
  if (text == "none") return Prefix::None;
  if (text == "CE") return Prefix::CE;
  if (text == "CF") return Prefix::CF;
  throw TableError("line " + std::to_string(line) + ": unknown prefix '" + std::string(text) + "'");
}

// The order matters: the encoding needs the operands to resolve its placeholders, and check_row
// needs the finished row. Prefix, opcode, length and cycles are not trimmed, so stray blanks there
// are errors.
Instruction parse_row(std::string_view text, int line) {
  std::vector<std::string_view> columns = split(text, '\t');
  if (columns.size() != kColumns) {
    throw TableError("line " + std::to_string(line) + ": expected " + std::to_string(kColumns) + " columns");
  }
  Instruction row;
  row.prefix = parse_prefix(columns[0], line);
  row.opcode = static_cast<uint8_t>(hex_byte(columns[1], line, "opcode"));
  row.mnemonic = to_upper(trim(columns[2]));
  if (row.mnemonic.empty()) throw TableError("line " + std::to_string(line) + ": no mnemonic");
  std::string_view operands = trim(columns[3]);
  // Without this test, an empty column would split into one empty operand, which parse_operand
  // refuses.
  if (!operands.empty()) {
    for (std::string_view operand : split(operands, ',')) {
      row.operands.push_back(parse_operand(trim(operand), line));
    }
  }
  row.length = small_number(columns[4], line, "length");
  parse_cycles(columns[5], line, row);
  row.flags = std::string(trim(columns[6]));
  row.encoding = parse_encoding(trim(columns[7]), row.operands, line, row.notes);
  check_row(row, line);
  return row;
}

// The parsed table and its two indexes.
struct Table {
  // Both indexes point into this vector, so it must not change once they are built. A copied Table
  // would still point into the rows of the original.
  std::vector<Instruction> rows;
  std::map<std::string, std::vector<const Instruction*>, std::less<>> by_mnemonic;
  // The first index is the numeric value of Prefix. Slots no row fills stay null, which is how
  // decode reports an unknown opcode.
  std::array<std::array<const Instruction*, 256>, 3> by_opcode{};  // none, CE, CF

  explicit Table(std::string_view text) : rows(parse_table(text)) {
    for (const Instruction& row : rows) {
      by_mnemonic[row.mnemonic].push_back(&row);
      by_opcode[static_cast<size_t>(row.prefix)][row.opcode] = &row;
    }
  }
};

// The static is built on the first call, once even with several threads. If parsing throws, the
// error reaches the caller and the next call tries again.
const Table& table() {
  static const Table built_in(kTableText);
  return built_in;
}

}  // namespace

std::string Instruction::operand_text() const {
  std::string text;
  for (const Operand& operand : operands) {
    if (!text.empty()) text += ',';
    text += operand.text;
  }
  return text;
}

std::vector<Instruction> parse_table(std::string_view text) {
  std::vector<Instruction> rows;
  std::array<std::array<bool, 256>, 3> seen{};
  int line = 0;
  for (std::string_view row_text : split(text, '\n')) {
    // Counted before anything is skipped, so messages give the line in the text, comments and
    // blanks included.
    ++line;
    if (!row_text.empty() && row_text.back() == '\r') row_text.remove_suffix(1);
    // The blank test comes first because front() must not be called on an empty line.
    if (trim(row_text).empty() || row_text.front() == '#') continue;
    if (row_text.substr(0, 7) == "prefix\t") continue;  // the column names
    Instruction row = parse_row(row_text, line);
    // Opcodes are tracked per prefix: the same byte under none, CE and CF makes three different
    // instructions. Refusing repeats also means that no row overwrites another in `by_opcode`.
    bool& taken = seen[static_cast<size_t>(row.prefix)][row.opcode];
    if (taken) throw TableError("line " + std::to_string(line) + ": opcode given twice");
    taken = true;
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::vector<Instruction>& instructions() { return table().rows; }

const std::vector<const Instruction*>& find_mnemonic(std::string_view mnemonic) {
  // Static, so that a reference to it can be returned for an unknown mnemonic.
  static const std::vector<const Instruction*> none;
  const auto& index = table().by_mnemonic;
  auto found = index.find(to_upper(mnemonic));
  return found == index.end() ? none : found->second;
}

const Instruction* decode(uint8_t first, uint8_t second) {
  const auto& index = table().by_opcode;
  // The indexes 1 and 2 are the values of Prefix::CE and Prefix::CF, so reordering that enum would
  // break this lookup.
  if (first == 0xCE) return index[1][second];
  if (first == 0xCF) return index[2][second];
  return index[0][first];
}

bool is_register_word(std::string_view word) {
  const std::string folded = to_upper(word);
  return contains(kRegisterWords, folded);
}

bool is_condition_word(std::string_view word) { return contains(kConditionWords, to_upper(word)); }

}  // namespace kit::isa
