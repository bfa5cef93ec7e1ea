#include "compiler/dispatch.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "codegen/expression.h"
#include "compiler/line_checks.h"
#include "frontend/labels.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

uint64_t load_bytes(const char* p, size_t count) {
  uint64_t bytes = 0;
  std::memcpy(&bytes, p, count);
  return bytes;
}

// Two texts of the same size, at most 16 bytes, compared by two
// overlapping loads (or three bytes): a keyword is looked up for every line.
bool same_short_text(const char* a, const char* b, size_t size) {
  if (size >= 8) {
    return load_bytes(a, 8) == load_bytes(b, 8) && load_bytes(a + size - 8, 8) == load_bytes(b + size - 8, 8);
  }
  if (size >= 4) {
    return load_bytes(a, 4) == load_bytes(b, 4) && load_bytes(a + size - 4, 4) == load_bytes(b + size - 4, 4);
  }
  return a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1];
}

// The rows of a keyword table by their keyword's first byte and size, each
// group in the table's search order, in one array: a word meets the few
// rows, most often none or one, that can be it.
template <typename Row>
class RowIndex {
 public:
  static constexpr size_t kLongestKeyword = 16;

  explicit RowIndex(const Row* table) {
    for (const Row* row = table; !row->keyword.empty(); ++row) {
      if (row->keyword.size() > kLongestKeyword) throw std::logic_error("a keyword is longer than 16 bytes");
      ++ends_[group(row->keyword)];
      rows_.push_back(nullptr);
    }
    // Each group's end, then the rows placed from there backwards.
    for (size_t g = 1; g < ends_.size(); ++g) ends_[g] = static_cast<uint16_t>(ends_[g] + ends_[g - 1]);
    std::array<uint16_t, kGroups> next = ends_;
    for (size_t i = rows_.size(); i-- > 0;) rows_[--next[group(table[i].keyword)]] = table + i;
  }

  // The first row whose keyword is the word, as a search of the table finds it.
  const Row* find(std::string_view word) const {
    if (word.empty()) return nullptr;
    const size_t g = group(word);
    for (size_t i = g == 0 ? 0 : ends_[g - 1]; i < ends_[g]; ++i) {
      const Row* row = rows_[i];
      if (row->keyword.size() == word.size() &&
          same_short_text(row->keyword.data(), word.data(), word.size())) {
        return row;
      }
    }
    return nullptr;
  }

 private:
  // Keywords of up to 15 bytes that begin with a letter never share a group.
  static constexpr size_t kGroups = 1024;
  static size_t group(std::string_view word) {
    return ((size_t{static_cast<unsigned char>(word[0])} << 4) + (word.size() & 15)) % kGroups;
  }

  std::array<uint16_t, kGroups> ends_{};  // where the rows of each group end
  std::vector<const Row*> rows_;
};

// The keyword tables are constant-initialized, so they are complete before
// these are made.
const RowIndex<StatementRow> kStatementIndex(kStatementTable);
const RowIndex<FunctionRow> kFunctionIndex(kFunctionTable);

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
  AssignmentTarget target{token, kind, entry.index};
  Cursor cursor = skip_blanks(rest + 1);
  Cursor after_first = cursor;
  std::string_view first = next_operand(after_first);
  ValueResult value = ErrorCode::None;
  const FunctionRow* function = find_function(first);
  const char* right = cursor;
  const char* second_end = nullptr;
  if (function) {
    value = function->handler(ctx, target, after_first);
  } else {
    value = compile_expression(ctx, target, first, after_first, second_end);
  }
  if (value.failed()) return value.error;
  ErrorCode stored = store_into_target(ctx, target, value.type);
  if (stored == ErrorCode::None && ctx.options.warnings) {
    if (function) {
      warn_text_after_function(ctx, after_first, function->operands);
    } else {
      warn_after_expression(ctx, target, right, first, second_end);
    }
  }
  return stored;
}

}  // namespace

const StatementRow* find_statement(std::string_view word) { return kStatementIndex.find(word); }

const FunctionRow* find_function(std::string_view word) { return kFunctionIndex.find(word); }

// Flattened: the dispatch, the assignment and the check after a statement
// are one body with the line's first word, run for every line.
[[gnu::flatten]] ErrorCode compile_line(CompileContext& ctx, const char* line) {
  // A prepared line starts at its first word.
  Cursor cursor = token_end(line);
  const std::string_view word(line, static_cast<size_t>(cursor - line));
  cursor = skip_blanks(cursor);
  if (!word.empty() && word.back() == ':') [[unlikely]] {
    // Apart from the statements' path, which then keeps no room for the
    // label's strings.
    const auto compile_label_line =
        [](CompileContext & ctx, std::string_view word, Cursor rest) __attribute__((noinline)) {
      note_label_defined(ctx, std::string_view(word.data(), word.size() - 1));
      ctx.out.write("_", word, "\n");  // the label's name, "_" and the word
      if (*rest) {
        ctx.warn("text after the label " + std::string(word) + " is ignored: " + rest +
                 " (a label line holds only the label)");
      }
    };
    compile_label_line(ctx, word, cursor);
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
    // Nothing after the keyword leaves nothing to warn about (ELSE, NEXT, CLS).
    if (result.error == ErrorCode::None && ctx.options.warnings && *rest != '\0') {
      warn_text_after_statement(ctx, rest, row->operands, result);
    }
    return result.error;
  }
  if (*rest != '=') return ErrorCode::SyntaxError;
  return compile_assignment(ctx, word, rest);
}

}  // namespace zem
