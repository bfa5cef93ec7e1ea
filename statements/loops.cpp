#include "statements/loops.h"

#include <string>

#include "codegen/array.h"
#include "codegen/emit.h"
#include "core/text.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// Loads a byte operand of the given kind into reg: an array element through
// its subscripts, anything else as format_operand writes it.
void load_byte(CompileContext& ctx, std::string_view token, OperandKind kind, std::string_view reg) {
  if (kind == ArrayElement) {
    access_array_element(ctx, token, reg);
  } else {
    emit_load_operand(ctx, reg, token, kind);
  }
}

bool is_byte_in_memory(OperandKind kind) { return kind == ByteVariable || kind == ArrayElement; }

bool is_word(OperandKind kind) { return kind == WordConstant || kind == WordVariable; }

// A start or end of the loop, classified once for its warning and its load.
struct Bound {
  std::string_view token;
  OperandKind kind;
};

Bound read_bound(Cursor& cursor) {
  std::string_view token = next_operand(cursor);
  return {token, classify_operand(token)};
}

// A byte loop's constant start or end above 255: the start is cut to a
// byte, and the count ends at 255, where it wraps.
void warn_byte_bound(CompileContext& ctx, std::string_view variable, Bound bound, bool end) {
  if (!ctx.options.warnings || bound.kind != WordConstant) return;
  ctx.warn(strf("%.*s does not fit in the byte %.*s (0 to 255): %s", static_cast<int>(bound.token.size()),
                bound.token.data(), static_cast<int>(variable.size()), variable.data(),
                end ? "the loop ends after 255" : "the loop starts at its low byte"));
}

// Loads the start into the counter: a, or ba in a word loop, where a byte
// variable or array element gets a zero high byte.  A word start of a byte
// loop is loaded whole and stored by its low byte, as an assignment is.
void load_start(CompileContext& ctx, Bound start, bool word) {
  if (word && is_byte_in_memory(start.kind)) {
    load_byte(ctx, start.token, start.kind, "a");
    emit_load_immediate(ctx.out, "b", "0");
  } else if (word || is_word(start.kind)) {
    emit_load_operand(ctx, "ba", start.token, start.kind);
  } else {
    load_byte(ctx, start.token, start.kind, "a");
  }
}

// The loop's test, with the variable in a (ba in a word loop): leave when
// end < variable, unsigned.  The end is read at every pass.  A word end
// makes a byte loop compare words; a byte end of a word loop is widened.
void emit_end_test(CompileContext& ctx, Bound end, bool word, int16_t exit) {
  Output& out = ctx.out;
  if (!word && !is_word(end.kind)) {
    emit_load(out, "b", "a");
    load_byte(ctx, end.token, end.kind, "a");
    emit_line(out, "\tcp\ta,b");
  } else {
    if (!word) emit_load_immediate(out, "b", "0");
    if (is_byte_in_memory(end.kind)) {
      load_byte(ctx, end.token, end.kind, "l");
      emit_load_immediate(out, "h", "0");
    } else {
      emit_load_operand(ctx, "hl", end.token, end.kind);
    }
    emit_line(out, "\tcp\thl,ba");
  }
  emit_jump(out, "jr", "c", exit);
}

}  // namespace

// FOR var = start TO end
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_for(CompileContext& ctx, const char* rest) {
  if (ctx.for_depth >= kMaxForDepth) return ErrorCode::NextWithoutFor;
  // The loop's two labels: its head, and its exit one above.
  int16_t head = ctx.labels.for_;
  ForLevel& level = ctx.for_stack[static_cast<size_t>(ctx.for_depth)];
  level.head = head;
  level.line = ctx.line_number;
  ctx.labels.for_ = static_cast<int16_t>(ctx.labels.for_ + 2);

  Cursor cursor = rest;
  std::string_view variable = next_operand(cursor);
  const OperandKind kind = classify_operand(variable);
  TableEntry index = enter_used_variable(ctx, variable, kind);
  if (index.failed()) return index.error;
  if (next_operand(cursor) != "=") return ErrorCode::SyntaxError;
  const Bound start = read_bound(cursor);

  // An existing entry keeps its kind, so the table decides the width.
  const VariableEntry& entry = ctx.symbols.variables()[static_cast<size_t>(index.index)];
  level.word = entry.kind == WordVariable;
  // Such as [_I], made in the room the level kept from its last loop.
  level.variable.assign(1, '[').append(entry.name).push_back(']');
  Output& out = ctx.out;

  // The head is reached with the variable in the counter, from here and
  // from NEXT.
  if (!level.word) warn_byte_bound(ctx, variable, start, false);
  load_start(ctx, start, level.word);
  char head_digits[emit_detail::kLabelDigits];
  out.write("\tld\t", level.variable, level.word ? std::string_view(",ba\n") : std::string_view(",a\n"),
            emit_detail::label_digits(head_digits, head), "$:\n");
  if (next_operand(cursor) != "TO") return ErrorCode::SyntaxError;
  const Bound end = read_bound(cursor);
  if (!level.word) warn_byte_bound(ctx, variable, end, true);
  emit_end_test(ctx, end, level.word, head + 1);
  ++ctx.for_depth;
  // The variable, "=", the start, "TO" and the end.  An empty start fails
  // at "TO"; an empty end leaves the cursor where "TO" ends; the variable
  // is empty only before a comma that starts the line, which the check
  // steps over.
  if (variable.empty()) return ErrorCode::None;
  return StatementResult::read_up_to(cursor, end.token.empty() ? 4 : 5);
}

// NEXT (a variable name after it is not read): count the variable up and go
// back to the test, unless it went past 255 (65535) to 0, which only the
// pass with the highest value of the width does.
StatementResult compile_next(CompileContext& ctx, const char*) {
  if (ctx.for_depth < 1) return ErrorCode::NextWithoutFor;
  --ctx.for_depth;
  const ForLevel& level = ctx.for_stack[static_cast<size_t>(ctx.for_depth)];
  const std::string_view counter = level.word ? std::string_view("ba") : std::string_view("a");
  // The five lines in one piece: the two labels are the only numbers.
  char head_digits[emit_detail::kLabelDigits];
  char exit_digits[emit_detail::kLabelDigits];
  ctx.out.write("\tld\t", counter, ",", level.variable, "\n\tinc\t", counter, "\n\tld\t", level.variable, ",",
                counter, "\n\tjr\tnz,", emit_detail::label_digits(head_digits, level.head), "$\n",
                emit_detail::label_digits(exit_digits, level.head + 1), "$:\n");
  return ErrorCode::None;
}

}  // namespace zem
