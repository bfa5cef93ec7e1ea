#include "kit/asm88/statement.h"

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
  LineParser(const std::string& text, Location where, Diagnostics& diagnostics)
      : text_(text), diagnostics_(diagnostics) {
    statement_.where = where;
  }

  Statement run() {
    read_labels();
    skip_blanks();
    if (at_end_of_statement()) return std::move(statement_);
    const std::string word = read_word();
    if (word.empty()) {
      fail("Syntax error at " + shown_char(text_[at_]));
      return std::move(statement_);
    }
    dispatch(word);
    return std::move(statement_);
  }

 private:
  void fail(const std::string& message) {
    if (statement_.failed) return;
    statement_.failed = true;
    statement_.kind = StatementKind::Empty;
    diagnostics_.error(statement_.where, message);
  }

  void skip_blanks() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
  }

  bool at_end_of_statement() const { return at_ >= text_.size() || text_[at_] == ';'; }

  // A name or N$ at the current place, or "".
  std::string label_word() const {
    size_t end = at_;
    if (end < text_.size() && is_digit(text_[end])) {
      // N$ is a local label; plain digits (`100:`) an ordinary one, as the
      // compiler writes a source label that begins with a digit.
      while (end < text_.size() && is_digit(text_[end])) ++end;
      if (end < text_.size() && text_[end] == '$') return text_.substr(at_, end + 1 - at_);
      return text_.substr(at_, end - at_);
    }
    if (end >= text_.size() || !is_name_start(text_[end])) return "";
    while (end < text_.size() && is_name_char(text_[end])) ++end;
    return text_.substr(at_, end - at_);
  }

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
      statement_.labels.push_back(name);
    }
  }

  // The directive or mnemonic: letters, digits, _ ? @ $ (so `$jis` is one).
  std::string read_word() {
    size_t end = at_;
    while (end < text_.size() && (is_name_char(text_[end]))) ++end;
    std::string word = text_.substr(at_, end - at_);
    at_ = end;
    return word;
  }

  // `name equ value`: the word after the first one is `equ`.
  bool equ_follows() const {
    size_t at = at_;
    while (at < text_.size() && is_blank(text_[at])) ++at;
    if (at == at_ || text_.size() - at < 3 || to_upper(std::string_view(text_).substr(at, 3)) != "EQU") {
      return false;
    }
    return at + 3 == text_.size() || is_blank(text_[at + 3]) || text_[at + 3] == ';';
  }

  bool tokenize_rest() {
    std::string error;
    if (!tokenize(std::string_view(text_).substr(at_), tokens_, error)) {
      fail(error);
      return false;
    }
    return true;
  }

  void dispatch(const std::string& word) {
    const std::string folded = to_upper(word);
    if (folded == "$JIS") return parse_text();
    if (equ_follows()) {
      if (!statement_.labels.empty()) return fail("A label cannot stand before '" + word + " equ'");
      skip_blanks();
      at_ += 3;
      return parse_equ(word);
    }
    if (folded == "INCLUDE") return fail("include is the preprocessor's: run spp88 on the source first");
    if (!tokenize_rest()) return;
    if (folded == "EQU") {
      if (statement_.labels.size() != 1) return fail("equ needs one name before it");
      std::string name = statement_.labels.front();
      statement_.labels.clear();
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

  ExprPtr expression(Range range) {
    std::string error;
    ExprPtr expr = parse_expression(tokens_, range.begin, range.end, error);
    if (!expr) fail(error);
    return expr;
  }

  // $jis text: one blank or tab separates the directive from the text; every
  // byte after it is the text, leading blanks included.
  void parse_text() {
    if (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
    statement_.kind = StatementKind::Text;
    statement_.text = text_.substr(at_);
  }

  void parse_equ(const std::string& name) {
    if (is_local_label(name)) return fail("A local label cannot be defined by equ");
    if (!tokenize_rest()) return;
    if (tokens_.empty()) return fail("equ needs a value");
    statement_.expr = expression({0, tokens_.size()});
    if (!statement_.expr) return;
    statement_.kind = StatementKind::Equ;
    statement_.text = name;
  }

  void parse_section(SectionKind kind) {
    if (!tokens_.empty()) return fail("code and data take no operand");
    statement_.kind = StatementKind::Section;
    statement_.section = kind;
  }

  void parse_external() {
    std::vector<Range> ranges = split_at_commas(tokens_);
    if (ranges.empty()) return fail("external needs the names it declares");
    for (Range range : ranges) {
      if (range.size() != 1 || tokens_[range.begin].kind != TokenKind::Identifier) {
        return fail("external takes names: '" + spelled(tokens_, range) + "' is none");
      }
      if (isa::is_register_word(tokens_[range.begin].text)) {
        return fail("Register " + tokens_[range.begin].text + " cannot be a symbol");
      }
      statement_.names.push_back(tokens_[range.begin].text);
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
      if (tokens_[i].kind == TokenKind::RightBracket && --depth == 0) return i + 1 == ranges[0].end;
    }
    return false;
  }

  void parse_data(uint32_t unit) {
    const char* name = unit == 1 ? "db" : "dw";
    std::vector<Range> ranges = split_at_commas(tokens_);
    if (ranges.empty()) return fail(std::string(name) + " needs values");
    if (is_reservation(ranges)) {
      statement_.expr = expression({ranges[0].begin + 1, ranges[0].end - 1});
      if (!statement_.expr) return;
      statement_.kind = StatementKind::Reserve;
      statement_.unit = unit;
      return;
    }
    for (Range range : ranges) {
      if (range.empty()) return fail(std::string("Missing value in ") + name + " list");
      DataItem item;
      if (range.size() == 1 && tokens_[range.begin].kind == TokenKind::String) {
        if (unit != 1) return fail("dw takes no strings");
        item.bytes = tokens_[range.begin].text;
      } else {
        item.expr = expression(range);
        if (!item.expr) return;
      }
      statement_.items.push_back(std::move(item));
    }
    statement_.kind = unit == 1 ? StatementKind::Bytes : StatementKind::Words;
  }

  void parse_org() {
    if (tokens_.empty()) return fail("org needs an address");
    statement_.expr = expression({0, tokens_.size()});
    if (statement_.expr) statement_.kind = StatementKind::Org;
  }

  void parse_end() {
    if (!tokens_.empty()) return fail("end takes no operand");
    statement_.kind = StatementKind::End;
  }

  std::optional<ParsedOperand> bracketed_operand(Range range, ParsedOperand operand) {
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
    if (!operand.expr) return std::nullopt;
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
      if (!operand.expr) return std::nullopt;
      return operand;
    }
    if (first.kind == TokenKind::LeftBracket) return bracketed_operand(range, std::move(operand));
    if (range.size() == 1 && first.kind == TokenKind::Identifier &&
        (isa::is_register_word(first.text) || isa::is_condition_word(first.text))) {
      operand.form = Form::Word;
      operand.word = to_upper(first.text);
      return operand;
    }
    operand.form = Form::Expression;
    operand.expr = expression(range);
    if (!operand.expr) return std::nullopt;
    return operand;
  }

  bool parse_operands() {
    for (Range range : split_at_commas(tokens_)) {
      std::optional<ParsedOperand> operand = instruction_operand(range);
      if (!operand) return false;
      statement_.operands.push_back(std::move(*operand));
    }
    return true;
  }

  std::string operands_text() const { return spelled(tokens_, {0, tokens_.size()}); }

  void parse_instruction(const std::string& mnemonic) {
    if (!parse_operands()) return;
    statement_.row = match_instruction(mnemonic, statement_.operands);
    if (!statement_.row) return fail(mismatch_message(mnemonic, operands_text()));
    bind_branch_target(*statement_.row);
    statement_.kind = StatementKind::Instruction;
  }

  void parse_branch(bool call) {
    if (!parse_operands()) return;
    const std::string name = call ? "car" : "jr";
    const size_t count = statement_.operands.size();
    if (count == 2 && statement_.operands[0].form != Form::Word) {
      return fail("Unknown condition " + statement_.operands[0].text + " for " + name);
    }
    statement_.row = match_instruction(call ? "CARS" : "JRS", statement_.operands);
    if (!statement_.row) return fail(mismatch_message(call ? "CAR" : "JR", operands_text()));
    statement_.long_row = match_instruction(call ? "CARL" : "JRL", statement_.operands);
    bind_branch_target(*statement_.row);
    statement_.kind = StatementKind::Branch;
  }

  // A condition word where the row wants a branch target is a label's name
  // (`jrs z` jumps to a label z).
  void bind_branch_target(const isa::Instruction& row) {
    for (size_t i = 0; i < row.operands.size(); ++i) {
      ParsedOperand& operand = statement_.operands[i];
      if (row.operands[i].kind != isa::OperandKind::Relative || operand.expr) continue;
      operand.expr = std::make_unique<Expr>();
      operand.expr->kind = Expr::Kind::Symbol;
      operand.expr->name = operand.text;
    }
  }

  const std::string& text_;
  Diagnostics& diagnostics_;
  Statement statement_;
  size_t at_ = 0;
  std::vector<Token> tokens_;
};

}  // namespace

bool is_local_label(const std::string& name) {
  return !name.empty() && name.back() == '$' && is_digit(name[0]);
}

Statement parse_statement(const std::string& text, Location where, Diagnostics& diagnostics) {
  return LineParser(text, where, diagnostics).run();
}

std::vector<Expr*> statement_expressions(Statement& statement) {
  std::vector<Expr*> exprs;
  if (statement.expr) exprs.push_back(statement.expr.get());
  for (ParsedOperand& operand : statement.operands) {
    if (operand.expr) exprs.push_back(operand.expr.get());
  }
  for (DataItem& item : statement.items) {
    if (item.expr) exprs.push_back(item.expr.get());
  }
  return exprs;
}

}  // namespace kit::asm88
