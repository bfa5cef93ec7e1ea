/*
 * Turns one source line into a ParsedLine: labels first, then one directive or instruction.
 * LineParser takes the labels and the first word straight from the characters, and dispatch
 * chooses a parse method by that word; operands are then read from tokens, while $jis text is left
 * untokenized. Expressions go into the shared ExprPool as nodes, and the line keeps their indices
 * in `values`. The scope in ParsedLine carries over from line to line, so lines have to be parsed
 * in source order. The first fault goes through fail(), which empties the statement and mutes
 * later messages.
 */
#include "kit/asm88/statement.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "kit/asm88/operand_match.h"
#include "kit/base/text.h"

namespace kit::asm88 {

using object::SectionKind;

namespace {

using Form = ParsedOperand::Form;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

using base::to_upper;

// Token ranges split at the commas outside brackets and parentheses.
struct Range {
  size_t begin, end;
  bool empty() const { return begin == end; }
  size_t size() const { return end - begin; }
};

// No tokens give no ranges, while a comma at either end or two in a row give an empty one, which
// callers have to report: `1,` is two tokens and yields [0,1) and [2,2).
std::vector<Range> split_at_commas(const std::vector<Token>& tokens) {
  std::vector<Range> ranges;
  if (tokens.empty()) return ranges;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    switch (tokens[i].kind) {
      case TokenKind::LeftParen:
      case TokenKind::LeftBracket: ++depth; break;
      case TokenKind::RightParen:
      case TokenKind::RightBracket: --depth; break;
      case TokenKind::Comma:
        if (depth == 0) {
          ranges.push_back({start, i});
          start = i + 1;
        }
        break;
      default: break;
    }
  }
  ranges.push_back({start, tokens.size()});
  return ranges;
}

// Joins the token texts without blanks and puts the quotes back round strings, so a message may be
// spaced differently from the source.
std::string spelled(const std::vector<Token>& tokens, Range range) {
  std::string text;
  for (size_t i = range.begin; i < range.end; ++i) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::String) {
      text += '"' + token.text + '"';
    } else {
      text += token.text;
    }
  }
  return text;
}

bool is_word(const Token& token, std::string_view word) {
  return token.kind == TokenKind::Identifier && to_upper(token.text) == word;
}

// Reads one line.  Errors are reported once, at the first fault.
class LineParser {
 public:
  LineParser(std::string_view text, Diagnostics& diagnostics, ExprPool& pool, SymbolNamer& namer,
             ParsedLine& line)
      : text_(text),
        diagnostics_(diagnostics),
        pool_(pool),
        namer_(namer),
        line_(line),
        statement_(line.statement) {}

  void run() {
    read_labels();
    // An ordinary label opens a new span for local labels, starting on its own line.
    for (const std::string& label : line_.labels) {
      // Counted before the statement is parsed, so its operands already see the new scope: coming
      // in with scope 4, `loop: jr 1$` looks for 1$ in scope 5.
      if (!is_local_label(label)) ++line_.scope;
    }
    skip_blanks();
    if (at_end_of_statement()) return;
    const std::string word = read_word();
    if (word.empty()) {
      fail("Syntax error at " + shown_char(text_[at_]));
      return;
    }
    dispatch(word);
  }

 private:
  // The early return keeps the first message. Kind and values are reset so that nothing parsed so
  // far is assembled, but the labels and line_.scope stay as they were.
  void fail(const std::string& message) {
    if (statement_.failed) return;
    statement_.failed = true;
    statement_.kind = StatementKind::Empty;
    line_.values.clear();
    diagnostics_.error(line_.where, message);
  }

  void skip_blanks() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
  }

  bool at_end_of_statement() const { return at_ >= text_.size() || text_[at_] == ';'; }

  // A name or N$ at the current place, or "".
  std::string label_word() const {
    // This only looks: at_ stays put, and the result may just as well be a mnemonic, since
    // read_labels decides by the colon.
    size_t end = at_;
    if (end < text_.size() && is_digit(text_[end])) {
      // N$ is a local label; plain digits (`100:`) an ordinary one, as the
      // compiler writes a source label that begins with a digit.
      while (end < text_.size() && is_digit(text_[end])) ++end;
      if (end < text_.size() && text_[end] == '$') return std::string(text_.substr(at_, end + 1 - at_));
      return std::string(text_.substr(at_, end - at_));
    }
    if (end >= text_.size() || !is_name_start(text_[end])) return "";
    while (end < text_.size() && is_name_char(text_[end])) ++end;
    return std::string(text_.substr(at_, end - at_));
  }

  // Takes `name :` as often as it occurs. In `a: db 1` the second round reads `db`, finds no colon
  // and puts at_ back to where that round began, so the mnemonic is still there for read_word.
  void read_labels() {
    for (;;) {
      const size_t start = at_;
      skip_blanks();
      std::string name = label_word();
      at_ += name.size();
      skip_blanks();
      if (name.empty() || at_ >= text_.size() || text_[at_] != ':') {
        at_ = start;
        return;
      }
      ++at_;
      line_.labels.push_back(name);
    }
  }

  // The directive or mnemonic: letters, digits, _ ? @ $ (so `$jis` is one).
  std::string read_word() {
    size_t end = at_;
    while (end < text_.size() && (is_name_char(text_[end]))) ++end;
    std::string word(text_.substr(at_, end - at_));
    at_ = end;
    return word;
  }

  // `name equ value`: the word after the first one is `equ`.
  bool equ_follows() const {
    size_t at = at_;
    while (at < text_.size() && is_blank(text_[at])) ++at;
    // If at equals at_, no blank came between the words. The character after `equ` must end the
    // word as well, so `x equate` is no definition.
    if (at == at_ || text_.size() - at < 3 || to_upper(text_.substr(at, 3)) != "EQU") {
      return false;
    }
    return at + 3 == text_.size() || is_blank(text_[at + 3]) || text_[at + 3] == ';';
  }

  bool tokenize_rest() {
    std::string error;
    // at_ is not moved, so the rest can be tokenized again from the same place, as parse_equ does
    // after `name: equ`. string_item adds tokens_at_ to a token's own offset.
    tokens_at_ = at_;
    if (!tokenize(text_.substr(at_), tokens_, error)) {
      fail(error);
      return false;
    }
    return true;
  }

  // The order of the tests matters. $jis comes first because its text may hold anything, even an
  // `equ`. The equ test runs before the directives and mnemonics, so `org equ 5` defines a symbol
  // org.
  void dispatch(const std::string& word) {
    const std::string folded = to_upper(word);
    if (folded == "$JIS") return parse_text();
    if (equ_follows()) {
      if (!line_.labels.empty()) return fail("A label cannot stand before '" + word + " equ'");
      skip_blanks();
      at_ += 3;
      return parse_equ(word);
    }
    if (folded == "INCLUDE") return fail("include is the preprocessor's: run spp88 on the source first");
    if (!tokenize_rest()) return;
    if (folded == "EQU") {
      // This is the form with a colon, `name: equ 5`, where read_labels has already taken the name
      // as a label.
      if (line_.labels.size() != 1) return fail("equ needs one name before it");
      std::string name = line_.labels.front();
      line_.labels.clear();
      if (!is_local_label(name)) --line_.scope;  // the name is no label: it opens no span
      return parse_equ(name);
    }
    if (folded == "CODE" || folded == "DATA") {
      return parse_section(folded == "CODE" ? SectionKind::Code : SectionKind::Data);
    }
    if (folded == "EXTERNAL") return parse_external();
    if (folded == "DB" || folded == "DW") return parse_data(folded == "DB" ? 1 : 2);
    if (folded == "ORG") return parse_org();
    if (folded == "END") return parse_end();
    if (folded == "JR" || folded == "CAR") return parse_branch(folded == "CAR");
    if (!isa::find_mnemonic(folded).empty()) return parse_instruction(folded);
    fail("Unknown mnemonic " + word);
  }

  // When this returns kNoNode the error has been reported, so callers just return.
  NodeIndex expression(Range range) {
    std::string error;
    const NodeIndex expr =
        parse_expression(tokens_, range.begin, range.end, error, pool_, namer_, line_.scope);
    if (expr == kNoNode) fail(error);
    return expr;
  }

  // The one value of a directive.
  bool single_value(Range range) {
    const NodeIndex expr = expression(range);
    if (expr == kNoNode) return false;
    line_.values.push_back(expr);
    return true;
  }

  // $jis text: one blank or tab separates the directive from the text; every
  // byte after it is the text, leading blanks included.
  void parse_text() {
    // `$jis` followed by two blanks gives a text that starts with one blank, and no semicolon is
    // looked for. `name` becomes the offset in the line: 5 for `$jis abc`.
    if (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    statement_.kind = StatementKind::Text;
    statement_.name = static_cast<uint32_t>(at_);
  }

  void parse_equ(const std::string& name) {
    if (is_local_label(name)) return fail("A local label cannot be defined by equ");
    if (!tokenize_rest()) return;
    if (tokens_.empty()) return fail("equ needs a value");
    if (!single_value({0, tokens_.size()})) return;
    statement_.kind = StatementKind::Equ;
    line_.name = name;
  }

  void parse_section(SectionKind kind) {
    if (!tokens_.empty()) return fail("code and data take no operand");
    statement_.kind = StatementKind::Section;
    statement_.name = kind == SectionKind::Data ? 1 : 0;
  }

  void parse_external() {
    std::vector<Range> ranges = split_at_commas(tokens_);
    if (ranges.empty()) return fail("external needs the names it declares");
    for (Range range : ranges) {
      // An empty range from a stray comma has size 0 and is refused by the first test, before its
      // token would be read.
      if (range.size() != 1 || tokens_[range.begin].kind != TokenKind::Identifier) {
        return fail("external takes names: '" + spelled(tokens_, range) + "' is none");
      }
      if (isa::is_register_word(tokens_[range.begin].text)) {
        return fail("Register " + tokens_[range.begin].text + " cannot be a symbol");
      }
      line_.names.push_back(tokens_[range.begin].text);
    }
    statement_.kind = StatementKind::External;
  }

  // db [n] / dw [n]: one operand, wholly in brackets.
  bool is_reservation(const std::vector<Range>& ranges) const {
    if (ranges.size() != 1 || ranges[0].size() < 2) return false;
    if (tokens_[ranges[0].begin].kind != TokenKind::LeftBracket) return false;
    int depth = 0;
    for (size_t i = ranges[0].begin; i < ranges[0].end; ++i) {
      if (tokens_[i].kind == TokenKind::LeftBracket) ++depth;
      // The first bracket has to close at the last token: `[4]` reserves, but `[4]+1` closes early
      // and is taken as a value.
      if (tokens_[i].kind == TokenKind::RightBracket && --depth == 0) return i + 1 == ranges[0].end;
    }
    return false;
  }

  void parse_data(uint32_t unit) {
    const char* name = unit == 1 ? "db" : "dw";
    std::vector<Range> ranges = split_at_commas(tokens_);
    if (ranges.empty()) return fail(std::string(name) + " needs values");
    if (is_reservation(ranges)) {
      // Strips the brackets: `db [4]` has tokens 0 to 2, and the range {1, 2} leaves the 4.
      if (!single_value({ranges[0].begin + 1, ranges[0].end - 1})) return;
      statement_.kind = StatementKind::Reserve;
      statement_.unit = static_cast<uint8_t>(unit);
      return;
    }
    for (Range range : ranges) {
      if (range.empty()) return fail(std::string("Missing value in ") + name + " list");
      // Only a string standing alone is an item of bytes; inside a longer item it goes to the
      // expression parser with the other tokens.
      if (range.size() == 1 && tokens_[range.begin].kind == TokenKind::String) {
        if (unit != 1) return fail("dw takes no strings");
        line_.values.push_back(string_item(tokens_[range.begin]));
      } else if (!single_value(range)) {
        return;
      }
    }
    statement_.kind = unit == 1 ? StatementKind::Bytes : StatementKind::Words;
  }

  // A string's bytes stay in the line: the node says where.
  NodeIndex string_item(const Token& token) {
    Expr node;
    node.kind = Expr::Kind::Bytes;
    // For `db "AB"` the rest starts at 2 and the quote is 1 into it, so the bytes start at 2 + 1 +
    // 1 = 4, and number is 2.
    node.symbol = static_cast<uint32_t>(tokens_at_ + token.at + 1);
    node.number = static_cast<uint32_t>(token.text.size());
    pool_.nodes.push_back(node);
    return static_cast<NodeIndex>(pool_.nodes.size() - 1);
  }

  void parse_org() {
    if (tokens_.empty()) return fail("org needs an address");
    if (single_value({0, tokens_.size()})) statement_.kind = StatementKind::Org;
  }

  void parse_end() {
    if (!tokens_.empty()) return fail("end takes no operand");
    statement_.kind = StatementKind::End;
  }

  // The tests run from the narrow shapes to the widest: a lone base register, BR with a colon, a
  // base register with a sign, and last a plain address, which takes whatever the others left,
  // `[sp]` included.
  std::optional<ParsedOperand> bracketed_operand(Range range, ParsedOperand operand) {
    // A lone `[` is its own last token and fails here, so the inner range below cannot run
    // backwards.
    if (tokens_[range.end - 1].kind != TokenKind::RightBracket) {
      fail("Missing ] in " + operand.text);
      return std::nullopt;
    }
    Range inner{range.begin + 1, range.end - 1};
    if (inner.empty()) {
      fail("Empty brackets");
      return std::nullopt;
    }
    const Token& first = tokens_[inner.begin];
    const std::string base = first.kind == TokenKind::Identifier ? to_upper(first.text) : "";
    if (inner.size() == 1 && (base == "HL" || base == "IX" || base == "IY")) {
      operand.form = Form::Indirect;
      operand.word = base;
      return operand;
    }
    if (base == "BR" && inner.size() >= 2 && tokens_[inner.begin + 1].kind == TokenKind::Colon) {
      operand.form = Form::BrOffset;
      operand.expr = expression({inner.begin + 2, inner.end});
    } else if ((base == "IX" || base == "IY" || base == "SP") && inner.size() >= 2 &&
               tokens_[inner.begin + 1].kind == TokenKind::Operator &&
               (tokens_[inner.begin + 1].text == "+" || tokens_[inner.begin + 1].text == "-")) {
      operand.word = base;
      // Only with exactly three tokens and a plus is L the register; `[ix-l]` and `[ix+l+1]` go on
      // as displacement expressions.
      if (inner.size() == 3 && tokens_[inner.begin + 1].text == "+" &&
          is_word(tokens_[inner.begin + 2], "L")) {
        operand.form = Form::IndexL;
        return operand;
      }
      // The sign belongs to the displacement: [ix-2] is a displacement of -2.
      operand.form = Form::IndexDisp;
      operand.expr = expression({inner.begin + 1, inner.end});
    } else {
      operand.form = Form::Memory;
      operand.expr = expression(inner);
    }
    if (operand.expr == kNoNode) return std::nullopt;
    return operand;
  }

  std::optional<ParsedOperand> instruction_operand(Range range) {
    ParsedOperand operand;
    operand.text = spelled(tokens_, range);
    if (range.empty()) {
      fail("Missing operand");
      return std::nullopt;
    }
    const Token& first = tokens_[range.begin];
    if (first.kind == TokenKind::Hash) {
      operand.form = Form::Immediate;
      operand.expr = expression({range.begin + 1, range.end});
      if (operand.expr == kNoNode) return std::nullopt;
      return operand;
    }
    if (first.kind == TokenKind::LeftBracket) return bracketed_operand(range, std::move(operand));
    // A register or condition word counts only when it is the whole operand; in a longer one it is
    // left to the expression parser.
    if (range.size() == 1 && first.kind == TokenKind::Identifier &&
        (isa::is_register_word(first.text) || isa::is_condition_word(first.text))) {
      operand.form = Form::Word;
      operand.word = to_upper(first.text);
      return operand;
    }
    operand.form = Form::Expression;
    operand.expr = expression(range);
    if (operand.expr == kNoNode) return std::nullopt;
    return operand;
  }

  bool parse_operands() {
    for (Range range : split_at_commas(tokens_)) {
      std::optional<ParsedOperand> operand = instruction_operand(range);
      if (!operand) return false;
      operands_.push_back(std::move(*operand));
    }
    return true;
  }

  // The operands' values, for the assembler to keep.
  void keep_operand_values() {
    // kNoNode is pushed too, so an index in values matches the operand's position.
    for (const ParsedOperand& operand : operands_) line_.values.push_back(operand.expr);
  }

  std::string operands_text() const { return spelled(tokens_, {0, tokens_.size()}); }

  void parse_instruction(const std::string& mnemonic) {
    if (!parse_operands()) return;
    const isa::Instruction* row = match_instruction(mnemonic, operands_);
    if (!row) return fail(mismatch_message(mnemonic, operands_text()));
    statement_.row = index_of(row);
    // Binding comes before keeping: keep_operand_values copies the node indices, and a target
    // bound later would be missing from them.
    bind_branch_target(*row);
    keep_operand_values();
    statement_.kind = StatementKind::Instruction;
  }

  void parse_branch(bool call) {
    if (!parse_operands()) return;
    const std::string name = call ? "car" : "jr";
    const size_t count = operands_.size();
    // With two operands the first has to be a condition word. Caught here, it is named alone in
    // the message instead of the whole operand list.
    if (count == 2 && operands_[0].form != Form::Word) {
      return fail("Unknown condition " + operands_[0].text + " for " + name);
    }
    const isa::Instruction* row = match_instruction(call ? "CARS" : "JRS", operands_);
    if (!row) return fail(mismatch_message(call ? "CAR" : "JR", operands_text()));
    statement_.row = index_of(row);
    // Both rows are matched against the operands as written, before bind_branch_target changes
    // them. Without a long form long_row stays kNoRow and the branch is still accepted.
    const isa::Instruction* long_row = match_instruction(call ? "CARL" : "JRL", operands_);
    if (long_row) statement_.long_row = index_of(long_row);
    bind_branch_target(*row);
    keep_operand_values();
    // Works on line_.values, so it has to follow keep_operand_values.
    name_decimal_targets();
    statement_.kind = StatementKind::Branch;
  }

  static RowIndex index_of(const isa::Instruction* row) {
    // Works only for a pointer into the table of isa::instructions(), since the index is the
    // distance from its first row.
    return static_cast<RowIndex>(row - isa::instructions().data());
  }

  // A condition word where the row wants a branch target is a label's name
  // (`jrs z` jumps to a label z).
  void bind_branch_target(const isa::Instruction& row) {
    // The row's operands and operands_ are walked by one index, so the row must be one that was
    // matched against these operands.
    for (size_t i = 0; i < row.operands.size(); ++i) {
      ParsedOperand& operand = operands_[i];
      if (row.operands[i].kind != isa::OperandKind::Relative || operand.expr != kNoNode) continue;
      Expr node;
      node.kind = Expr::Kind::Symbol;
      node.symbol = namer_.plain(operand.text);
      node.left = static_cast<uint32_t>(line_.scope);
      pool_.nodes.push_back(node);
      operand.expr = static_cast<NodeIndex>(pool_.nodes.size() - 1);
    }
  }

  // A branch target of plain decimal digits may name a label that begins
  // with a digit (`100:`); the assembler decides once it knows the labels.
  void name_decimal_targets() {
    for (NodeIndex value : line_.values) {
      if (value == kNoNode || pool_[value].kind != Expr::Kind::Number) continue;
      Expr& node = pool_[value];
      // Up to here the symbol field of a Number node is an index into tokens_, which means nothing
      // once the line is done. It is replaced in either case: `jr 100` gets the symbol for a name
      // 100, and a number written with anything but decimal digits gets kNoSymbol.
      const std::string& digits = tokens_[node.symbol].text;
      node.named = std::all_of(digits.begin(), digits.end(), [](char c) { return is_digit(c); });
      node.symbol = node.named ? namer_.plain(digits) : kNoSymbol;
    }
  }

  std::string_view text_;
  Diagnostics& diagnostics_;
  ExprPool& pool_;
  SymbolNamer& namer_;
  ParsedLine& line_;
  Statement& statement_;
  size_t at_ = 0;
  size_t tokens_at_ = 0;  // where the tokens' text starts in the line
  std::vector<Token> tokens_;
  std::vector<ParsedOperand> operands_;
};

}  // namespace

// There is no range check: kNoRow must be ruled out before the call.
const isa::Instruction& row_at(RowIndex index) { return isa::instructions()[index]; }

bool is_local_label(std::string_view name) {
  // Tests the two ends only: `12$` is local, `a$` and `$` are not.
  return !name.empty() && name.back() == '$' && is_digit(name[0]);
}

void parse_statement(std::string_view text, Location where, Diagnostics& diagnostics, ExprPool& pool,
                     SymbolNamer& namer, ParsedLine& line) {
  // The vectors keep their room from line to line.
  line.statement = Statement{};
  // line.scope is not reset: it comes in from the line before, and run() counts on from it.
  line.where = where;
  line.labels.clear();
  line.values.clear();
  line.name.clear();
  line.names.clear();
  LineParser(text, diagnostics, pool, namer, line).run();
}

}  // namespace kit::asm88
