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
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/asm88/lexer.h"
#include "kit/object/object_file.h"

namespace kit::asm88 {

enum class AddressFunction : uint8_t { None, Pod, Lod, Boc, Loc };

struct Value {
  enum class Base : uint8_t { Absolute, Section, External };
  Base base = Base::Absolute;
  object::SectionKind section = object::SectionKind::Code;  // Base::Section
  std::string symbol;                                       // Base::External: the imported name
  int64_t offset = 0;  // the number, the offset in the section, or the constant added to the symbol
  AddressFunction function = AddressFunction::None;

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

struct Expr {
  enum class Kind : uint8_t { Number, Symbol, Here, Unary, Binary };
  Kind kind = Kind::Number;
  Op op = Op::Add;     // Unary, Binary
  int64_t number = 0;  // Number
  std::string name;    // Symbol: as written; Number: its digits when it was plain decimal
  bool local = false;  // Symbol: a local label N$
  std::string key;     // Symbol: the symbol table key, set when references are resolved
  std::unique_ptr<Expr> left, right;
};
using ExprPtr = std::unique_ptr<Expr>;

// Parses tokens [begin, end) as one expression; nullptr with a message in
// `error` when they are not one.
ExprPtr parse_expression(const std::vector<Token>& tokens, size_t begin, size_t end, std::string& error);

// What an evaluation needs from the assembler.
class SymbolValues {
 public:
  enum class Status { Known, NotYet, Undefined };
  virtual ~SymbolValues() = default;
  // NotYet: defined later by a value not computed so far (a forward
  // reference while sizes are being settled, or a circular definition).
  virtual Status value_of(const Expr& symbol, Value& value) = 0;
  virtual Value here() = 0;  // `$`: the start of the current statement
};

struct Evaluation {
  enum class Status { Ok, NotYet, Error };
  Status status = Status::Ok;
  Value value;
  std::string error;

  bool ok() const { return status == Status::Ok; }
};

Evaluation evaluate(const Expr& expr, SymbolValues& symbols);

// Calls `visit` on every symbol node of the expression.
void for_each_symbol(Expr& expr, const std::function<void(Expr&)>& visit);

// The address functions on a 24-bit physical address.
int64_t apply_address_function(AddressFunction function, int64_t address);

}  // namespace kit::asm88
