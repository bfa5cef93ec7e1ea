#include "codegen/expression.h"

#include <string>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// Loads a lone operand of that class into its result register.
ValueType load_single(CompileContext& ctx, std::string_view token, OperandKind kind) {
  switch (kind) {
    case ByteConstant:
    case ByteVariable: emit_load_operand(ctx, "a", token, kind); return ValueType::Byte;
    case WordConstant:
    case WordVariable: emit_load_operand(ctx, "ba", token, kind); return ValueType::Word;
    case StringLiteral: emit_load_operand(ctx, "iy", token, kind); return ValueType::String;
    case StringVariable: load_operand_address(ctx, token, "iy", kind); return ValueType::String;
    case ArrayElement: access_array_element(ctx, token, "a"); return ValueType::Byte;
  }
  return ValueType::Byte;
}

}  // namespace

// Loads the first of two operands; strings go to ix.
ValueType load_left_operand(CompileContext& ctx, std::string_view token) {
  return load_left_operand(ctx, token, classify_operand(token));
}

ValueType load_left_operand(CompileContext& ctx, std::string_view token, OperandKind kind) {
  switch (kind) {
    case StringLiteral: emit_load_operand(ctx, "ix", token, kind); return ValueType::String;
    case StringVariable: load_operand_address(ctx, token, "ix", kind); return ValueType::String;
    default: return load_single(ctx, token, kind);
  }
}

// Loads the second operand beside the first, widening bytes next to words.
// The width after it, or Type mismatch.
ValueResult load_right_operand(CompileContext& ctx, std::string_view token, ValueType state) {
  return load_right_operand(ctx, token, state, classify_operand(token));
}

ValueResult load_right_operand(CompileContext& ctx, std::string_view token, ValueType state,
                               OperandKind kind) {
  Output& out = ctx.out;
  bool is_string = kind == StringLiteral || kind == StringVariable;
  if (is_string != (state == ValueType::String)) return ErrorCode::TypeMismatch;
  switch (kind) {
    case ByteConstant:
    case ByteVariable:
      if (state == ValueType::Byte) {
        emit_load_operand(ctx, "b", token, kind);
      } else {
        emit_load_operand(ctx, "l", token, kind);
        emit_load_immediate(out, "h", "0");
      }
      return state;
    case WordConstant:
    case WordVariable:
      if (state == ValueType::Byte) emit_load_immediate(out, "b", "0");
      emit_load_operand(ctx, "hl", token, kind);
      return ValueType::Word;
    case ArrayElement:
      if (state == ValueType::Byte) {
        access_array_element(ctx, token, "b");
      } else {
        access_array_element(ctx, token, "l");
        emit_load_immediate(out, "h", "0");
      }
      return state;
    case StringLiteral: emit_load_operand(ctx, "iy", token, kind); return state;
    case StringVariable: load_operand_address(ctx, token, "iy", kind); return state;
  }
  return state;
}

namespace {

// A bitwise operator on the two words in ba and hl, a byte at a time.
void emit_word_bitwise(Output& out, const char* op_line) {
  emit_line(out, "\tpush\tb");
  emit_load(out, "b", "l");
  emit_line(out, op_line);
  emit_load(out, "l", "a");
  emit_line(out, "\tpop\ta");
  emit_load(out, "b", "h");
  emit_line(out, op_line);
  emit_load(out, "b", "a");
  emit_load(out, "a", "l");
}

// The quotient or the remainder in ba: of the words ba and hl by the run-time
// routine (its quotient in ba, remainder in hl), of the bytes a and b by DIV
// (quotient l, remainder h).
void emit_divide(CompileContext& ctx, bool words, bool remainder) {
  Output& out = ctx.out;
  if (words) {
    call_runtime(ctx, "__divword");
    if (remainder) emit_load(out, "ba", "hl");
    return;
  }
  emit_load(out, "l", "a");
  emit_load_immediate(out, "h", "0");
  emit_load(out, "a", "b");
  emit_line(out, "\tdiv");
  emit_load(out, "a", remainder ? std::string_view("h") : std::string_view("l"));
  emit_load_immediate(out, "b", "0");
}

// A string operand's text as format_operand makes it, its use noted: a
// variable's address ("#" and its label) is kept in its parts, written
// only where it is needed.
struct StringOperandText {
  bool by_label = false;
  VariableLabel label;
  std::string text;  // when not by_label

  std::string whole() const {
    return by_label ? "#" + std::string(label.prefix) + std::string(label.name) : text;
  }
};

StringOperandText string_operand_text(CompileContext& ctx, std::string_view token) {
  const OperandKind kind = classify_operand(token);
  if (kind != StringVariable && kind != ArrayElement) return {false, {}, format_operand(ctx, token, kind)};
  const VariableLabel label = variable_label_parts(token);
  note_variable_use(ctx, label, token, kind);
  return {true, label, {}};
}

bool same_operand_text(const StringOperandText& a, const StringOperandText& b) {
  if (a.by_label && b.by_label) return same_label(a.label, b.label);
  return a.whole() == b.whole();
}

// "\tld\t<reg>,<text>"
void emit_load_text(Output& out, std::string_view reg, const StringOperandText& operand) {
  if (!operand.by_label) {
    emit_load(out, reg, operand.text);
    return;
  }
  out.write("\tld\t", reg, operand.label.prefix.empty() ? std::string_view(",#") : std::string_view(",#_"),
            operand.label.name, "\n");
}

// Writes the concatenation of the strings at ix and iy into the target, cut
// to its room.
ValueResult emit_concatenation(CompileContext& ctx, const AssignmentTarget& assignment,
                               std::string_view first, std::string_view second) {
  Output& out = ctx.out;
  // A number's name holds no string address to write through.
  if (assignment.kind == ByteVariable || assignment.kind == WordVariable) return ErrorCode::TypeMismatch;
  const StringOperandText target = string_operand_text(ctx, assignment.token);
  const StringOperandText right = string_operand_text(ctx, second);
  // The copy and the append keep b, so one load serves every call below.
  load_string_room(ctx, assignment, "b");
  if (same_operand_text(target, right)) {
    // The target is the right operand: build the result in the work buffer.
    emit_load(out, "hl", "iy");
    emit_load(out, "iy", "ix");
    TableEntry entry = ctx.symbols.add_variable(ArrayElement, kWorkStringLabel, 128, 0);
    if (entry.failed()) return entry.error;
    emit_load_immediate(out, "ix", kWorkStringLabel);
    call_runtime(ctx, "__strcpy");
    emit_load(out, "iy", "hl");
    call_runtime(ctx, "__strcat");
    if (same_string(ctx, assignment.token, second)) {
      emit_load(out, "ix", "hl");
    } else {
      load_operand_address(ctx, assignment.token, "ix");  // another row of the same array
    }
    emit_load_immediate(out, "iy", kWorkStringLabel);
    call_runtime(ctx, "__strcpy");
    return ValueType::Stored;
  }
  if (!same_string(ctx, assignment.token, first)) {
    // Copy the left operand into the target, then append.  A row's address
    // needs hl, so the right operand waits on the stack.
    if (has_row_offset(ctx, assignment.token)) {
      emit_line(out, "\tpush\tiy");
      emit_load(out, "iy", "ix");
      load_operand_address(ctx, assignment.token, "ix");
      call_runtime(ctx, "__strcpy");
      emit_line(out, "\tpop\tiy");
    } else {
      emit_load(out, "hl", "iy");
      emit_load(out, "iy", "ix");
      emit_load_text(out, "ix", target);
      call_runtime(ctx, "__strcpy");
      emit_load(out, "iy", "hl");
    }
  }
  call_runtime(ctx, "__strcat");
  return ValueType::Stored;
}

ValueResult emit_operator(CompileContext& ctx, const AssignmentTarget& target, char op, ValueType state,
                          std::string_view first, std::string_view second) {
  Output& out = ctx.out;
  if (state == ValueType::String) {
    if (op == '+') return emit_concatenation(ctx, target, first, second);
    if (std::string_view("-*/%&^|").find(op) != std::string_view::npos) return ErrorCode::TypeMismatch;
    return state;
  }
  bool words = state == ValueType::Word;
  switch (op) {
    case '+':
      emit_line(out, words ? std::string_view("\tadd\tba,hl") : std::string_view("\tadd\ta,b"));
      return state;
    case '-':
      emit_line(out, words ? std::string_view("\tsub\tba,hl") : std::string_view("\tsub\ta,b"));
      return state;
    case '*':
      if (words) {
        call_runtime(ctx, "__mulword");
        return state;
      }
      emit_load(out, "l", "b");
      emit_line(out, "\tmlt");
      emit_load(out, "ba", "hl");
      return ValueType::Word;  // a byte product is a full word
    case '/': emit_divide(ctx, words, false); return state;
    case '%': emit_divide(ctx, words, true); return state;
    case '&':
    case '^':
    case '|': {
      const char* line = op == '&' ? "\tand\ta,b" : op == '^' ? "\txor\ta,b" : "\tor\ta,b";
      if (words) {
        emit_word_bitwise(out, line);
      } else {
        emit_line(out, line);
      }
      return state;
    }
    default: return state;  // no operator code: the first operand is the value
  }
}

}  // namespace

ValueResult compile_expression(CompileContext& ctx, const AssignmentTarget& target, const char* text) {
  Cursor cursor = text;
  std::string_view first = next_operand(cursor);
  const char* second_end = nullptr;
  return compile_expression(ctx, target, first, cursor, second_end);
}

// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] ValueResult compile_expression(CompileContext& ctx, const AssignmentTarget& target,
                                                std::string_view first, const char* rest,
                                                const char*& second_end) {
  Cursor cursor = rest;
  second_end = nullptr;
  std::string_view op = next_operand(cursor);
  if (op.empty()) return load_single(ctx, first, classify_operand(first));
  std::string_view second = next_operand(cursor);
  if (op.size() == 1 && !second.empty()) second_end = cursor;
  ValueType left = load_left_operand(ctx, first);
  ValueResult state = load_right_operand(ctx, second, left);
  if (state.failed()) return state;
  return emit_operator(ctx, target, op[0], state.type, first, second);
}

}  // namespace zem
