#include "compiler/dispatch.h"

#include <array>
#include <vector>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "codegen/expression.h"
#include "compiler/line_checks.h"
#include "frontend/names.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// The rows of a keyword table by the first byte of their keyword, each
// bucket in the table's search order.
template <typename Row>
class RowIndex {
 public:
  explicit RowIndex(const Row* table) {
    for (const Row* row = table; !row->keyword.empty(); ++row) {
      buckets_[static_cast<unsigned char>(row->keyword[0])].push_back(row);
    }
  }

  // The first row whose keyword is the word, as a search of the table finds it.
  const Row* find(std::string_view word) const {
    if (word.empty()) return nullptr;
    for (const Row* row : buckets_[static_cast<unsigned char>(word[0])]) {
      if (row->keyword == word) return row;
    }
    return nullptr;
  }

 private:
  std::array<std::vector<const Row*>, 256> buckets_;
};

const StatementRow* find_statement(std::string_view word) {
  static const RowIndex<StatementRow> index(kStatementTable);
  return index.find(word);
}

// "\tld\t[label],reg": stores the register into the target.
void emit_store_to_target(CompileContext& ctx, const AssignmentTarget& target, std::string_view reg) {
  const auto& entry = ctx.symbols.variables()[static_cast<size_t>(target.entry)];
  ctx.out.write("\tld\t[", entry.name, "],", reg, "\n");
}

// Writes the value left by the right-hand side into the target.
ErrorCode store_into_target(CompileContext& ctx, const AssignmentTarget& target, ValueType value) {
  if (value == ValueType::Stored) {
    // Already written, or refused: a constant or literal takes nothing.
    bool assignable = target.kind == ByteVariable || target.kind == WordVariable ||
                      target.kind == StringVariable || target.kind == ArrayElement;
    return assignable ? ErrorCode::None : ErrorCode::TypeMismatch;
  }
  bool number = value == ValueType::Byte || value == ValueType::Word;
  switch (target.kind) {
    case ByteVariable:
      if (!number) return ErrorCode::TypeMismatch;
      emit_store_to_target(ctx, target, "a");
      return ErrorCode::None;
    case WordVariable:
      if (!number) return ErrorCode::TypeMismatch;
      ctx.symbols.note_store(target.entry, 2);
      if (value == ValueType::Byte) emit_load_immediate(ctx.out, "b", "0");
      emit_store_to_target(ctx, target, "ba");
      return ErrorCode::None;
    case StringVariable:
      if (value != ValueType::String) return ErrorCode::TypeMismatch;
      load_operand_address(ctx, target.token, "ix");
      load_string_room(ctx, target, "b");
      call_runtime(ctx, "__strcpy");
      return ErrorCode::None;
    case ArrayElement:
      if (!number) return ErrorCode::TypeMismatch;
      access_array_element(ctx, target.token, "");
      return ErrorCode::None;
    default: return ErrorCode::TypeMismatch;  // constants and literals cannot be assigned to
  }
}

// target = right-hand side
ErrorCode compile_assignment(CompileContext& ctx, std::string_view token, const char* rest) {
  OperandKind kind = classify_operand(token);
  TableEntry entry = enter_used_variable(ctx, token, kind);
  if (entry.failed()) return entry.error;
  AssignmentTarget target{std::string(token), kind, entry.index};
  Cursor cursor = skip_blanks(rest + 1);
  Cursor after_first = cursor;
  std::string_view first = next_operand(after_first);
  ValueResult value = ErrorCode::None;
  const FunctionRow* function = find_function(first);
  const char* right = cursor;
  if (function) {
    value = function->handler(ctx, target, after_first);
  } else {
    value = compile_expression(ctx, target, first, after_first);
  }
  if (value.failed()) return value.error;
  ErrorCode stored = store_into_target(ctx, target, value.type);
  if (stored == ErrorCode::None && ctx.options.warnings) {
    if (function) {
      warn_text_after_value(ctx, right, function->operands);
    } else {
      warn_after_expression(ctx, target, right, first);
    }
  }
  return stored;
}

}  // namespace

const FunctionRow* find_function(std::string_view word) {
  static const RowIndex<FunctionRow> index(kFunctionTable);
  return index.find(word);
}

ErrorCode compile_line(CompileContext& ctx, const char* line) {
  Cursor cursor = line;
  std::string_view word = next_word_view(cursor);
  if (!word.empty() && word.back() == ':') {
    if (ctx.keeps_uses()) {
      std::string_view text(word.data(), word.size() - 1);
      ctx.uses.note_label_definition(label_name(text), text, ctx.line_number);
    }
    emit_line(ctx.out, label_name(word));
    if (*cursor) {
      ctx.warn("text after the label " + std::string(word) + " is ignored: " + cursor +
               " (a label line holds only the label)");
    }
    return ErrorCode::None;
  }
  ctx.operand_error = ErrorCode::None;
  ErrorCode result = compile_statement(ctx, word, cursor);
  // A table that filled up while an operand was formatted fails the line
  // all the same.
  if (result == ErrorCode::None) result = ctx.operand_error;
  return result;
}

ErrorCode compile_statement(CompileContext& ctx, std::string_view word, const char* rest) {
  if (const StatementRow* row = find_statement(word)) {
    StatementResult result = row->handler(ctx, rest);
    if (result.error == ErrorCode::None && ctx.options.warnings) {
      warn_text_after_statement(ctx, rest, row->operands, result);
    }
    return result.error;
  }
  if (*rest != '=') return ErrorCode::SyntaxError;
  return compile_assignment(ctx, word, rest);
}

}  // namespace zem
