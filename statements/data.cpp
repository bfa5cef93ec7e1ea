#include "statements/data.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "codegen/array.h"
#include "codegen/emit.h"
#include "frontend/labels.h"
#include "frontend/names.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// The one word that READ and RESTORE work through: the address of the next
// value to read.
constexpr std::string_view kDataPointer = kDataPointerLabel;
constexpr std::string_view kDataPointerMemory = "[_DATAPTR]";

// A full table refuses it again on the next line, as it would the first time.
bool enter_data_pointer(CompileContext& ctx) {
  if (!ctx.data_pointer_entered) {
    ctx.data_pointer_entered = !ctx.symbols.add_variable(WordVariable, kDataPointer, 0, 0).failed();
  }
  return ctx.data_pointer_entered;
}

// The text of subscript n of a declaration without the closing bracket, or
// empty when it has none.  The bracket sticks to a number or name (10]) but
// stands alone after a character constant.
std::string subscript_token(std::string_view declaration, int n) {
  size_t bracket = declaration.find('[');
  if (bracket == std::string_view::npos) return std::string();
  std::string list(declaration.substr(bracket + 1));
  Cursor cursor = list.c_str();
  std::string subscript;
  for (int i = 0; i <= n; ++i) {
    subscript = next_operand(cursor);
    if (!subscript.empty() && subscript.back() == ']') subscript.pop_back();
    if (subscript.empty()) return std::string();
  }
  return subscript;
}

// A declared bound n is entered as n + 1 (indices 0 to n); a missing one
// as 0.  A bound must be a number written in the source, since the size is
// fixed when the program is compiled.
ErrorCode declared_size(std::string_view declaration, int n, int16_t& size) {
  std::string token = subscript_token(declaration, n);
  size = 0;
  if (token.empty()) return ErrorCode::None;
  char first = token[0];
  if (!is_digit(static_cast<unsigned char>(first)) && first != '$' && first != '`') {
    return ErrorCode::IllegalFunctionCall;
  }
  int value = constant_value(token) + 1;
  if (value > INT16_MAX) return ErrorCode::SubscriptOutOfRange;
  size = static_cast<int16_t>(value);
  return ErrorCode::None;
}

// How one kind of data row starts and what it holds.
struct DataRow {
  std::string_view start;
  bool holds_words;
};

constexpr DataRow kByteRow = {"\tdb\t", false};
constexpr DataRow kWordRow = {"\tdw\t", true};

// The constant's immediate without its number sign, written straight into
// the row: 1, 0ffh, 'A', or a symbol.
void write_data_item(CompileContext& ctx, std::string_view item, OperandKind kind) {
  with_operand_text(ctx, item, kind, [&](std::string_view first, const auto&... rest) {
    ctx.out.write(first.substr(1), std::string_view(rest)...);
  });
}

// Writes the row piece by piece: a bad item leaves the row as far as it
// got, without its line end.
ErrorCode compile_data_row(CompileContext& ctx, const char* rest, const DataRow& row) {
  if (!enter_data_pointer(ctx)) return ErrorCode::IllegalFunctionCall;
  Output& out = ctx.out;
  out.write(row.start);
  Cursor cursor = rest;
  std::string_view item = next_operand(cursor);
  if (item.empty()) return ErrorCode::IllegalFunctionCall;
  while (!item.empty()) {
    OperandKind kind = classify_operand(item);
    if (kind != ByteConstant && !(row.holds_words && kind == WordConstant)) {
      return ErrorCode::IllegalFunctionCall;
    }
    write_data_item(ctx, item, kind);
    item = next_operand(cursor);
    if (!item.empty()) out.write(",");
  }
  out.write("\n");
  return ErrorCode::None;
}

// A byte or word variable read from the data, its label made once for the
// index of read targets, the store and the note of its use.
void read_variable(CompileContext& ctx, std::string_view target, OperandKind kind) {
  const bool word = kind == WordVariable;
  const std::string label = variable_label(target);
  ctx.uses.note_read_target(label, kind);
  if (int entry = word ? ctx.symbols.find_variable(label) : -1; entry >= 0) ctx.symbols.note_store(entry, 2);
  note_variable_use(ctx, variable_label_parts(target), target, kind);
  const std::string_view reg = word ? std::string_view("ba") : std::string_view("a");
  ctx.out.write("\tld\t", reg, ",[ix]\n\tld\t[", label, "],", reg,
                word ? std::string_view("\n\tadd\tix,#2\n") : std::string_view("\n\tinc\tix\n"));
}

}  // namespace

// DIM name[n] | name[rows,n] | name$[n] | name$[rows,n]
StatementResult compile_dim(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string_view declaration = next_operand(cursor);
  OperandKind kind = classify_operand(declaration);
  if (kind != StringVariable && kind != ArrayElement) return ErrorCode::TypeMismatch;
  // One declaration a line: a second one would be read as a size.
  if (*cursor != '\0') return ErrorCode::SyntaxError;
  int16_t first = 0;
  int16_t second = 0;
  ErrorCode result = declared_size(declaration, 0, first);
  if (result == ErrorCode::None) result = declared_size(declaration, 1, second);
  if (result != ErrorCode::None) return result;
  return ctx.symbols.add_variable(kind, use_variable(ctx, declaration), first, second).error;
}

// DATA constant [, constant ...]
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_data(CompileContext& ctx, const char* rest) {
  return compile_data_row(ctx, rest, kByteRow);
}

// DATA% constant [, constant ...]
StatementResult compile_data_word(CompileContext& ctx, const char* rest) {
  return compile_data_row(ctx, rest, kWordRow);
}

// READ target [, target ...]
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_read(CompileContext& ctx, const char* rest) {
  if (!enter_data_pointer(ctx)) return ErrorCode::OutOfMemory;
  Cursor cursor = rest;
  std::string_view target = next_operand(cursor);
  if (target.empty()) return ErrorCode::OutOfMemory;
  Output& out = ctx.out;
  emit_load(out, "ix", kDataPointerMemory);
  while (!target.empty()) {
    const OperandKind kind = classify_operand(target);
    switch (kind) {
      case ByteVariable:
      case WordVariable: read_variable(ctx, target, kind); break;
      case ArrayElement:
        // The element store changes iy and hl; ix keeps the data pointer.
        emit_load(out, "a", "[ix]");
        access_array_element(ctx, target, "");
        emit_line(out, "\tinc\tix");
        break;
      default: return ErrorCode::OutOfMemory;  // a constant or a string cannot be read into
    }
    target = next_operand(cursor);
  }
  emit_load(out, kDataPointerMemory, "ix");
  return ErrorCode::None;
}

// RESTORE label
StatementResult compile_restore(CompileContext& ctx, const char* rest) {
  // Without a label the pointer would be set to the undefined label "_".
  if (*rest == '\0') return ErrorCode::SyntaxError;
  if (!enter_data_pointer(ctx)) return ErrorCode::OutOfMemory;
  const std::string_view label = rest;  // measured once for the note and the line
  note_label_target(ctx, label);
  ctx.out.write("\tld\thl,#_", label, "\n");
  emit_load(ctx.out, kDataPointerMemory, "hl");
  return ErrorCode::None;
}

}  // namespace zem
