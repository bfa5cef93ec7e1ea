#include "compiler/line_checks.h"

#include <array>
#include <cstring>
#include <string>

#include "compiler/dispatch.h"
#include "core/text.h"
#include "frontend/names.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace line_checks_detail {

// The warning's text made in one string of the size it needs.
void warn_text_ignored(CompileContext& ctx, std::string_view left) {
  constexpr std::string_view kIgnored = "text after the end of the statement is ignored: ";
  std::string message;
  message.reserve(kIgnored.size() + left.size());
  message.append(kIgnored).append(left);
  ctx.warn(std::move(message));
}

// The condition's operands and form word, then a label after GOTO or GOSUB.
// A handler that read the form word says so by four operands read (THEN)
// or five (the label after GOTO or GOSUB).
void warn_after_condition(CompileContext& ctx, const char* rest, StatementResult read) {
  bool then = false;
  Cursor left = nullptr;
  if (read.end != nullptr && read.operands_read > 3) {
    then = read.operands_read == 4;
    left = skip_separators(read.end);
  } else {
    Cursor form = after_statement_operands(rest, 3, read);
    // Byte by byte: nothing after the line's NUL is read, and the rest of
    // the line is not measured.
    then = form[0] == 'T' && form[1] == 'H' && form[2] == 'E' && form[3] == 'N';
    // Going on from the form word scans no operand twice.
    left = after_operands(form, then ? 1 : 2);
  }
  if (*left == '\0') return;
  if (then) {
    ctx.warn(std::string("text after THEN is ignored: ") + left + " (THEN ends its line; the block follows)");
  } else {
    warn_left_over(ctx, left);
  }
}

// Text is left after the operands.  PRINT's semicolon belongs to its item:
// without it the operands may end sooner, never later, so only text left
// over is looked at again.
void warn_text_left_over(CompileContext& ctx, const char* rest, int operands, Cursor left) {
  const size_t size = std::strlen(left);
  if (left[size - 1] != ';') {
    warn_text_ignored(ctx, std::string_view(left, size));
    return;
  }
  std::string text(rest, static_cast<size_t>(left + size - 1 - rest));
  warn_left_over(ctx, after_operands(text.c_str(), operands));
}

// From where the expression's first operand ends: an operator and the
// second operand, and nothing after them.
void warn_after_first_operand(CompileContext& ctx, Cursor cursor) {
  // The cursor is past the separators, at a word or a byte that ends one.
  if (is_token_separator(static_cast<unsigned char>(*cursor))) return;
  // An operator is one byte, and a byte after the first that ends a word
  // ends it there.
  if (!is_operator_char(*cursor) || !is_token_separator(static_cast<unsigned char>(cursor[1]))) {
    Cursor after = cursor;
    const std::string_view word = next_operand(after);
    ctx.warn("text after the value is ignored: " + std::string(cursor) + " (" + std::string(word) +
             " is no operator)");
    return;
  }
  // The second operand, from where the operator ends.
  warn_left_over(ctx, after_operands(cursor + 1, 1));
}

void warn_constant_too_large(CompileContext& ctx, const AssignmentTarget& target, std::string_view token) {
  uint16_t number = constant_value(token);
  if (number > 255) {
    ctx.warn(strf("%s does not fit in the byte %s (0 to 255): it is stored as %u", std::string(token).c_str(),
                  std::string(target.token).c_str(), number & 0xffu));
  }
}

void warn_literal_too_long(CompileContext& ctx, const AssignmentTarget& target, std::string_view token,
                           int room) {
  size_t length = expanded_length(literal_text(token));
  if (static_cast<int>(length) > room) {
    ctx.warn(strf("the text has %zu characters, but %s holds %d: the rest is cut off", length,
                  std::string(target.token).c_str(), room));
  }
}

}  // namespace line_checks_detail

using namespace line_checks_detail;

void warn_text_after_value(CompileContext& ctx, const char* value, int function_operands) {
  if (function_operands >= 0) {
    // The function's name, then its arguments.
    warn_left_over(ctx, after_operands(value, 1 + function_operands));
    return;
  }
  warn_after_first_operand(ctx, after_operands(value, 1));
}

void warn_value_too_large(CompileContext& ctx, const AssignmentTarget& target, const char* value) {
  Cursor cursor = value;
  std::string_view token = next_operand(cursor);
  if (*skip_separators(cursor) != '\0') return;  // an expression: its value is known only when it runs
  warn_token_too_large(ctx, target, token);
}

}  // namespace zem
