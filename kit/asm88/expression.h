// Expressions of operands and directives: numbers, symbols, `$`, the
// operators + - * / % & | ^ ~ << >> and the address functions pod lod boc
// loc, with the usual precedence (| lowest, then ^, &, shifts, + -, * / %,
// unary operators highest).
//
// A value is absolute, or relocatable: an offset in one of this file's
// sections, or an imported symbol plus a constant, optionally inside one
// address function.  Only symbol ± constant can be relocated (and the
// difference of two places in one section, which is absolute); anything
// else involving a relocatable value is an error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/asm88/lexer.h"
#include "kit/object/object_file.h"

namespace kit::asm88 {

enum class AddressFunction : uint8_t { None, Pod, Lod, Boc, Loc };

// A symbol of the assembler's table, by its index there.
using SymbolId = uint32_t;
constexpr SymbolId kNoSymbol = UINT32_MAX;

struct Value {
  enum class Base : uint8_t { Absolute, Section, External };
  Base base = Base::Absolute;
  object::SectionKind section = object::SectionKind::Code;  // Base::Section
  AddressFunction function = AddressFunction::None;
  SymbolId symbol = kNoSymbol;  // Base::External: the imported symbol
  int64_t offset = 0;           // the number, the offset in the section, or the constant added to the symbol

  bool absolute() const { return base == Base::Absolute; }
  static Value number(int64_t n) {
    Value v;
    v.offset = n;
    return v;
  }
};

enum class Op : uint8_t {
  Neg,
  Plus,
  Not,
  Pod,
  Lod,
  Boc,
  Loc,
  Mul,
  Div,
  Mod,
  Add,
  Sub,
  Shl,
  Shr,
  And,
  Xor,
  Or
};

// Expressions live as nodes in one pool, each naming its operands by index,
// so a source of many lines keeps a few bytes per operand.
using NodeIndex = uint32_t;
constexpr NodeIndex kNoNode = UINT32_MAX;

struct Expr {
  // Bytes: no value but a string of a db list: `number` bytes from offset
  // `symbol` in its line.
  enum class Kind : uint8_t { Number, Symbol, Here, Unary, Binary, Bytes };
  Kind kind = Kind::Number;
  Op op = Op::Add;     // Unary, Binary
  bool local = false;  // Symbol: a local label N$
  bool named = false;  // Number: plain decimal digits, whose name is in `symbol`
  // Symbol: the symbol once resolved; before, what the parser's namer gave
  // for the name as written.  Number: the symbol of its digits when
  // `named`; straight from the parser, the index of its token.
  uint32_t symbol = kNoSymbol;
  uint32_t left = kNoNode, right = kNoNode;  // Unary: left; Binary: both.  Symbol: left is the scope
  uint32_t number = 0;                       // Number: a number token is at most 32 bits
};

// Gives a symbol's name as written a number for the expression to keep.
class SymbolNamer {
 public:
  virtual ~SymbolNamer() = default;
  virtual uint32_t plain(std::string_view name) = 0;
  virtual uint32_t local(std::string_view name) = 0;  // N$
};

struct ExprPool {
  std::vector<Expr> nodes;
  Expr& operator[](NodeIndex index) { return nodes[index]; }
  const Expr& operator[](NodeIndex index) const { return nodes[index]; }
};

// Parses tokens [begin, end) as one expression into `pool`; kNoNode with a
// message in `error` when they are not one.  `scope` goes with local labels.
NodeIndex parse_expression(const std::vector<Token>& tokens, size_t begin, size_t end, std::string& error,
                           ExprPool& pool, SymbolNamer& namer, int scope);

// What an evaluation needs from the assembler.
class SymbolValues {
 public:
  enum class Status { Known, NotYet, Undefined };
  virtual ~SymbolValues() = default;
  // NotYet: defined later by a value not computed so far (a forward
  // reference while sizes are being settled, or a circular definition).
  virtual Status value_of(SymbolId symbol, Value& value) = 0;
  virtual std::string name_of(SymbolId symbol) = 0;
  virtual Value here() = 0;  // `$`: the start of the current statement
};

struct Evaluation {
  enum class Status { Ok, NotYet, Error };
  Status status = Status::Ok;
  Value value;
  std::string error;

  bool ok() const { return status == Status::Ok; }
};

Evaluation evaluate(const ExprPool& pool, NodeIndex root, SymbolValues& symbols);

// Calls `visit` on every symbol node of the expression, the node before its operands.
template <typename Visit>
void for_each_symbol(ExprPool& pool, NodeIndex root, const Visit& visit) {
  Expr& node = pool[root];
  if (node.kind == Expr::Kind::Symbol) {
    visit(node);
  } else if (node.kind == Expr::Kind::Unary) {
    for_each_symbol(pool, node.left, visit);
  } else if (node.kind == Expr::Kind::Binary) {
    for_each_symbol(pool, node.left, visit);
    for_each_symbol(pool, node.right, visit);
  }
}

// The address functions on a 24-bit physical address.
int64_t apply_address_function(AddressFunction function, int64_t address);

}  // namespace kit::asm88
