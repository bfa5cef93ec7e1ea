/*
 * Turns a token range into a tree of pool nodes, and later computes that tree's value. Parser
 * descends from binary(0) through the precedence levels to unary() and primary(), and appends a
 * node only after its operands, so children have lower indices than their parent. Evaluation is a
 * separate recursive walk that asks SymbolValues for symbols and the current place, so one tree
 * can be evaluated again as symbols become known. Failures travel in return values: kNoNode with a
 * message in the caller's string, or an Evaluation whose status is not Ok.
 */
#include "kit/asm88/expression.h"
#include <algorithm>

#include <array>
#include <cctype>
#include <limits>

#include "kit/base/text.h"
#include "kit/isa/isa.h"

namespace kit::asm88 {

namespace {

// Parentheses and unary operators nest at most this deep, so a hostile line
// cannot exhaust the stack.
constexpr int kDepthLimit = 64;
// And are at most this long, which bounds the depth of the tree as well.
constexpr size_t kTokenLimit = 1000;

struct FunctionName {
  const char* name;
  Op op;
};
constexpr std::array<FunctionName, 4> kFunctions = {
    {{"pod", Op::Pod}, {"lod", Op::Lod}, {"boc", Op::Boc}, {"loc", Op::Loc}}};

// The match ignores case and is tried before a name is looked at, so an operand spelled POD is
// read as the operator and never reaches the namer.
bool function_op(const Token& token, Op& op) {
  if (token.kind != TokenKind::Identifier) return false;
  const std::string name = base::to_lower(token.text);
  for (const FunctionName& function : kFunctions) {
    if (name == function.name) {
      op = function.op;
      return true;
    }
  }
  return false;
}

// Binary operators by precedence level, lowest first.
struct BinaryOp {
  const char* text;
  Op op;
  int level;
};
constexpr std::array<BinaryOp, 10> kBinaryOps = {{
    {"|", Op::Or, 0},
    {"^", Op::Xor, 1},
    {"&", Op::And, 2},
    {"<<", Op::Shl, 3},
    {">>", Op::Shr, 3},
    {"+", Op::Add, 4},
    {"-", Op::Sub, 4},
    {"*", Op::Mul, 5},
    {"/", Op::Div, 5},
    {"%", Op::Mod, 5},
}};
// Has to equal the highest level in kBinaryOps: binary() stops descending here, so an operator
// given level 6 would never be matched.
constexpr int kTopLevel = 5;

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, size_t begin, size_t end, std::string& error, ExprPool& pool,
         SymbolNamer& namer, int scope)
      : tokens_(tokens), at_(begin), end_(end), error_(error), pool_(pool), namer_(namer), scope_(scope) {}

  NodeIndex parse() {
    if (at_ >= end_) return fail("Missing expression");
    // A chain such as 1+1+1 adds nothing to depth_, yet each operator makes the tree one level
    // deeper on its left side, and evaluate() recurses along it.
    if (end_ - at_ > kTokenLimit) return fail("Expression too long");
    const size_t first_node = pool_.nodes.size();
    NodeIndex expr = binary(0);
    if (expr != kNoNode && at_ < end_) expr = fail("Unexpected " + tokens_[at_].text + " in expression");
    if (expr == kNoNode) pool_.nodes.resize(first_node);  // a failed line keeps no nodes
    return expr;
  }

 private:
  NodeIndex fail(const std::string& message) {
    // The first message wins, so a later failure cannot replace the one that stopped the parse.
    if (error_.empty()) error_ = message;
    return kNoNode;
  }

  // Returns an index and not a reference, because push_back may move the nodes; pool_[node] looks
  // the place up afresh.
  NodeIndex make_node(Expr::Kind kind) {
    Expr node;
    node.kind = kind;
    pool_.nodes.push_back(node);
    return static_cast<NodeIndex>(pool_.nodes.size() - 1);
  }

  const BinaryOp* binary_op_here(int level) const {
    if (at_ >= end_ || tokens_[at_].kind != TokenKind::Operator) return nullptr;
    for (const BinaryOp& op : kBinaryOps) {
      if (op.level == level && tokens_[at_].text == op.text) return &op;
    }
    return nullptr;
  }

  // Each level reads an operand from the next higher level, then loops while its own operators
  // follow. For 10-3-2 the loop makes 10-3 the left operand of the second minus, giving 5. For
  // 2+3*4, level 4 reads 2 and gets 3*4 from level 5 as its right operand, giving 14.
  NodeIndex binary(int level) {
    NodeIndex left = level == kTopLevel ? unary() : binary(level + 1);
    while (left != kNoNode) {
      const BinaryOp* op = binary_op_here(level);
      if (!op) break;
      ++at_;
      const NodeIndex right = level == kTopLevel ? unary() : binary(level + 1);
      if (right == kNoNode) return kNoNode;
      const NodeIndex node = make_node(Expr::Kind::Binary);
      pool_[node].op = op->op;
      pool_[node].left = left;
      pool_[node].right = right;
      left = node;
    }
    return left;
  }

  bool unary_op_here(Op& op) const {
    if (at_ >= end_) return false;
    const Token& token = tokens_[at_];
    if (token.kind == TokenKind::Operator) {
      if (token.text == "-") {
        op = Op::Neg;
      } else if (token.text == "+") {
        op = Op::Plus;
      } else if (token.text == "~") {
        op = Op::Not;
      } else {
        return false;
      }
      return true;
    }
    return function_op(token, op);
  }

  // The operand comes from unary() and not binary(), so prefix operators bind tighter than the
  // binary ones: pod sym+1 is (pod sym)+1, whereas pod(sym+1) applies the function to the sum.
  NodeIndex unary() {
    Op op;
    if (!unary_op_here(op)) return primary();
    // depth_ is not restored on this path, which has no effect because kNoNode ends the whole
    // parse.
    if (++depth_ > kDepthLimit) return fail("Expression nested too deeply");
    ++at_;
    const NodeIndex operand = unary();
    --depth_;
    if (operand == kNoNode) return kNoNode;
    const NodeIndex node = make_node(Expr::Kind::Unary);
    pool_[node].op = op;
    pool_[node].left = operand;
    return node;
  }

  NodeIndex primary() {
    if (at_ >= end_) return fail("Missing operand at the end of the expression");
    const Token& token = tokens_[at_];
    switch (token.kind) {
      case TokenKind::Number: {
        ++at_;
        const NodeIndex node = make_node(Expr::Kind::Number);
        pool_[node].number = static_cast<uint32_t>(token.value);
        // Plain decimal digits may name a label that begins with a digit
        // (`100:`); the assembler decides once it knows the labels.
        pool_[node].symbol = static_cast<uint32_t>(at_ - 1);  // the token, for the statement's parser
        return node;
      }
      case TokenKind::Identifier:
        if (isa::is_register_word(token.text)) return fail("Register " + token.text + " in an expression");
        [[fallthrough]];
      case TokenKind::LocalLabel: {
        ++at_;
        const bool local = token.kind == TokenKind::LocalLabel;
        const uint32_t name = local ? namer_.local(token.text) : namer_.plain(token.text);
        const NodeIndex node = make_node(Expr::Kind::Symbol);
        pool_[node].local = local;
        pool_[node].symbol = name;
        // A symbol node has no operands, so left is free to hold the scope; a tree walk must check
        // kind before following left as an index.
        pool_[node].left = static_cast<uint32_t>(scope_);
        return node;
      }
      case TokenKind::Dollar: ++at_; return make_node(Expr::Kind::Here);
      case TokenKind::LeftParen: return parenthesized();
      case TokenKind::String: return fail("A string is no number: \"" + token.text + "\"");
      default: return fail("Unexpected " + token.text + " in expression");
    }
  }

  NodeIndex parenthesized() {
    if (++depth_ > kDepthLimit) return fail("Expression nested too deeply");
    ++at_;
    const NodeIndex inner = binary(0);
    --depth_;
    if (inner == kNoNode) return kNoNode;
    if (at_ >= end_ || tokens_[at_].kind != TokenKind::RightParen) return fail("Missing )");
    ++at_;
    return inner;
  }

  const std::vector<Token>& tokens_;
  size_t at_;
  size_t end_;
  std::string& error_;
  ExprPool& pool_;
  SymbolNamer& namer_;
  int scope_;
  int depth_ = 0;
};

// ------------------------------------------------------------ evaluation

// Arithmetic wraps like the machine's instead of overflowing.
int64_t wrap(uint64_t value) { return static_cast<int64_t>(value); }

Evaluation failure(const std::string& message) {
  Evaluation result;
  result.status = Evaluation::Status::Error;
  result.error = message;
  return result;
}

Evaluation success(Value value) {
  Evaluation result;
  result.value = std::move(value);
  return result;
}

AddressFunction function_of(Op op) {
  switch (op) {
    case Op::Pod: return AddressFunction::Pod;
    case Op::Lod: return AddressFunction::Lod;
    case Op::Boc: return AddressFunction::Boc;
    case Op::Loc: return AddressFunction::Loc;
    default: return AddressFunction::None;
  }
}

const char* op_text(Op op) {
  switch (op) {
    case Op::Neg: return "-";
    case Op::Plus: return "+";
    case Op::Not: return "~";
    case Op::Pod: return "pod";
    case Op::Lod: return "lod";
    case Op::Boc: return "boc";
    case Op::Loc: return "loc";
    case Op::Mul: return "*";
    case Op::Div: return "/";
    case Op::Mod: return "%";
    case Op::Add: return "+";
    case Op::Sub: return "-";
    case Op::Shl: return "<<";
    case Op::Shr: return ">>";
    case Op::And: return "&";
    case Op::Xor: return "^";
    case Op::Or: return "|";
  }
  return "?";
}

Evaluation not_relocatable(Op op) {
  return failure(std::string("A relocatable value cannot take the operator ") + op_text(op) +
                 "; only symbol + or - constant can be relocated");
}

// Plus leaves even a relocatable value as it is. An address function on a relocatable operand is
// only recorded in the value, as the final address is not known here, and a second one is refused
// because Value holds just one. On an absolute operand the function is computed at once, so
// nesting works there.
Evaluation evaluate_unary(Op op, Value operand) {
  if (op == Op::Plus) return success(std::move(operand));
  if (!operand.absolute()) {
    AddressFunction function = function_of(op);
    if (function == AddressFunction::None || operand.function != AddressFunction::None) {
      return not_relocatable(op);
    }
    operand.function = function;
    return success(std::move(operand));
  }
  const int64_t x = operand.offset;
  switch (op) {
    case Op::Neg: return success(Value::number(wrap(0 - static_cast<uint64_t>(x))));
    case Op::Not: return success(Value::number(~x));
    default: return success(Value::number(apply_address_function(function_of(op), x)));
  }
}

// Two places can be subtracted only if their unknown base cancels out: the same section or the
// same imported symbol, with no address function on either. Offsets 0x30 and 0x10 in one section
// give the plain number 0x20.
bool same_base(const Value& a, const Value& b) {
  if (a.base != b.base || a.function != AddressFunction::None || b.function != AddressFunction::None) {
    return false;
  }
  return a.base == Value::Base::Section ? a.section == b.section : a.symbol == b.symbol;
}

Evaluation evaluate_relocatable_sum(Op op, Value left, const Value& right) {
  // A Value's constant sits inside its address function, so lod(sym)+1 has no representation and
  // is refused.
  const bool plain = left.function == AddressFunction::None && right.function == AddressFunction::None;
  if (op == Op::Add && plain && (left.absolute() || right.absolute())) {
    // The base comes from whichever side is relocatable, so 4+sym and sym+4 both give sym with
    // offset 4.
    Value sum = left.absolute() ? right : left;
    sum.offset = wrap(static_cast<uint64_t>(left.offset) + static_cast<uint64_t>(right.offset));
    return success(std::move(sum));
  }
  if (op == Op::Sub && plain && right.absolute()) {
    left.offset = wrap(static_cast<uint64_t>(left.offset) - static_cast<uint64_t>(right.offset));
    return success(std::move(left));
  }
  if (op == Op::Sub && same_base(left, right)) {
    return success(
        Value::number(wrap(static_cast<uint64_t>(left.offset) - static_cast<uint64_t>(right.offset))));
  }
  return not_relocatable(op);
}

Evaluation evaluate_absolute(Op op, int64_t a, int64_t b) {
  const uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
  switch (op) {
    case Op::Add: return success(Value::number(wrap(ua + ub)));
    case Op::Sub: return success(Value::number(wrap(ua - ub)));
    case Op::Mul: return success(Value::number(wrap(ua * ub)));
    case Op::Div:
    case Op::Mod:
      if (b == 0) return failure("Division by zero");
      // The true quotient, 2 to the power 63, does not fit in int64_t, and C++ leaves both the
      // division and the remainder undefined here. The wrapped quotient is a itself, and the
      // remainder is 0.
      if (a == std::numeric_limits<int64_t>::min() && b == -1) {
        return success(Value::number(op == Op::Div ? a : 0));
      }
      return success(Value::number(op == Op::Div ? a / b : a % b));
    // C++ leaves shift counts outside 0 to 63 undefined, so they are given the result of shifting
    // every bit out: 0 here, and for the right shift below -1 when the value is negative.
    case Op::Shl: return success(Value::number(b < 0 || b > 63 ? 0 : wrap(ua << b)));
    case Op::Shr: return success(Value::number(b < 0 || b > 63 ? (a < 0 ? -1 : 0) : a >> b));
    case Op::And: return success(Value::number(a & b));
    case Op::Xor: return success(Value::number(a ^ b));
    case Op::Or: return success(Value::number(a | b));
    default: return failure("Bad operator");
  }
}

Evaluation evaluate_binary(Op op, Value left, Value right) {
  if (left.absolute() && right.absolute()) return evaluate_absolute(op, left.offset, right.offset);
  if (op == Op::Add || op == Op::Sub) return evaluate_relocatable_sum(op, std::move(left), right);
  return not_relocatable(op);
}

Evaluation evaluate_symbol(const Expr& expr, SymbolValues& symbols) {
  Value value;
  switch (symbols.value_of(expr.symbol, value)) {
    case SymbolValues::Status::Known: return success(value);
    // Kept apart from Error so that a caller can evaluate again once more symbols have values; the
    // message is there if it gives up instead.
    case SymbolValues::Status::NotYet: {
      Evaluation result;
      result.status = Evaluation::Status::NotYet;
      result.error = "Symbol " + symbols.name_of(expr.symbol) + " has no value (it depends on itself)";
      return result;
    }
    case SymbolValues::Status::Undefined: break;
  }
  return failure("Undefined symbol " + symbols.name_of(expr.symbol));
}

}  // namespace

NodeIndex parse_expression(const std::vector<Token>& tokens, size_t begin, size_t end, std::string& error,
                           ExprPool& pool, SymbolNamer& namer, int scope) {
  // fail() keeps the first message, so text left from an earlier call would hide this call's
  // error.
  error.clear();
  return Parser(tokens, begin, end, error, pool, namer, scope).parse();
}

// For 0x012345, Pod gives 1, Lod 0x2345, Boc 2 and Loc 0xA345. Boc counts 32 KiB banks; Loc keeps
// the low 15 bits and sets bit 15 for any bank but 0, so 0x1234 stays 0x1234.
int64_t apply_address_function(AddressFunction function, int64_t address) {
  const int64_t bank = (address >> 15) & 0xFF;
  switch (function) {
    case AddressFunction::None: return address;
    case AddressFunction::Pod: return (address >> 16) & 0xFF;
    case AddressFunction::Lod: return address & 0xFFFF;
    case AddressFunction::Boc: return bank;
    case AddressFunction::Loc: return (address & 0x7FFF) | (bank != 0 ? 0x8000 : 0);
  }
  return address;
}

Evaluation evaluate(const ExprPool& pool, NodeIndex root, SymbolValues& symbols) {
  const Expr& expr = pool[root];
  switch (expr.kind) {
    case Expr::Kind::Number: return success(Value::number(int64_t{expr.number}));
    case Expr::Kind::Here: return success(symbols.here());
    case Expr::Kind::Symbol: return evaluate_symbol(expr, symbols);
    case Expr::Kind::Unary: {
      Evaluation operand = evaluate(pool, expr.left, symbols);
      if (!operand.ok()) return operand;
      return evaluate_unary(expr.op, operand.value);
    }
    case Expr::Kind::Binary: {
      Evaluation left = evaluate(pool, expr.left, symbols);
      Evaluation right = evaluate(pool, expr.right, symbols);
      // Both sides are evaluated before either status is checked, so an Error on the right is
      // returned even when the left is only NotYet. Testing the left side alone first would hide a
      // definite error behind a value that may still come.
      if (left.status == Evaluation::Status::Error) return left;
      if (right.status == Evaluation::Status::Error) return right;
      if (!left.ok()) return left;
      if (!right.ok()) return right;
      return evaluate_binary(expr.op, left.value, right.value);
    }
    case Expr::Kind::Bytes: break;
  }
  return failure("Bad expression");
}

}  // namespace kit::asm88
