#include "statements/conditionals.h"

#include <string>
#include <string_view>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "codegen/expression.h"
#include "core/text.h"
#include "frontend/labels.h"
#include "frontend/names.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// What follows the condition.
enum class IfForm { Goto, Gosub, Then };

// Whether `x op c` holds, by where x lies from c: below, at or above it.
struct Outcomes {
  bool below;
  bool equal;
  bool above;
};

// One comparison operator, known by the first two characters of its token.
// The ordering tests are unsigned, on the carry of left minus right; "<="
// and ">" compare the operands the other way round (A <= B as B >= A, A > B
// as B < A), which holds for every value, where adding one to B would wrap.
struct Relation {
  std::string_view token;
  bool swap_operands;
  std::string_view jump_if_true;   // condition of the GOTO / GOSUB jump
  std::string_view jump_if_false;  // condition of the jump over a THEN block
  bool strings_allowed;            // __strcmp tells equal from different only
  Outcomes holds;
};

constexpr Relation kRelations[] = {
    {"=", false, "z", "nz", true, {false, true, false}},
    {"<>", false, "nz", "z", true, {true, false, true}},
    {"<", false, "c", "nc", false, {true, false, false}},
    {"<=", true, "nc", "c", false, {true, true, false}},
    {"=<", true, "nc", "c", false, {true, true, false}},
    {">=", false, "nc", "c", false, {false, true, true}},
    {"=>", false, "nc", "c", false, {false, true, true}},
    {">", true, "c", "nc", false, {false, false, true}},
};

// A relation's first two characters as one number, the second 0 when
// there is only one: the operator of every condition is looked up.
constexpr unsigned relation_code(std::string_view op) {
  if (op.empty()) return 0;
  return static_cast<unsigned char>(op[0]) |
         (op.size() > 1 ? static_cast<unsigned>(static_cast<unsigned char>(op[1])) << 8 : 0u);
}

const Relation* find_relation(std::string_view op) {
  if (op.empty()) return nullptr;
  const unsigned code = relation_code(op);
  for (const Relation& relation : kRelations) {
    if (relation_code(relation.token) == code) return &relation;
  }
  return nullptr;
}

// Whether the text begins with the four characters; byte by byte, so that
// nothing after the text's NUL is read.
bool begins_with_four(const char* text, const char (&four)[5]) {
  return text[0] == four[0] && text[1] == four[1] && text[2] == four[2] && text[3] == four[3];
}

// The form word is known by its first four characters: GOSU is GOSUB.
bool find_form(const char* text, IfForm& form) {
  if (begins_with_four(text, "GOTO")) {
    form = IfForm::Goto;
  } else if (begins_with_four(text, "GOSU")) {
    form = IfForm::Gosub;
  } else if (begins_with_four(text, "THEN")) {
    form = IfForm::Then;
  } else {
    return false;
  }
  return true;
}

void emit_comparison(CompileContext& ctx, ValueType width) {
  switch (width) {
    case ValueType::Byte: emit_line(ctx.out, "\tcp\ta,b"); break;
    case ValueType::Word: emit_line(ctx.out, "\tcp\tba,hl"); break;
    default:
      // Leaves the zero flag set when the strings at ix and iy are equal.
      call_runtime(ctx, "__strcmp");
      break;
  }
}

IfLevel& innermost_level(CompileContext& ctx) { return ctx.if_stack[static_cast<size_t>(ctx.if_depth - 1)]; }

// Ends the branch just compiled (shared by ELSEIF and ELSE): a jump to the
// chain's new end label, then the place where the last false condition
// lands.  After an ELSEIF branch the chain's old end label comes first:
// earlier branches arrive there and go on to the new one.
void close_branch(CompileContext& ctx) {
  IfLevel& level = innermost_level(ctx);
  int16_t new_end = ctx.labels.if_++;
  char end_digits[emit_detail::kLabelDigits];
  char pending_digits[emit_detail::kLabelDigits];
  const std::string_view end = emit_detail::label_digits(end_digits, new_end);
  const std::string_view pending = emit_detail::label_digits(pending_digits, level.pending_label);
  if (level.in_elseif) {
    char elseif_digits[emit_detail::kLabelDigits];
    ctx.out.write(pending, "$:\n\tjr\t", end, "$\n",
                  emit_detail::label_digits(elseif_digits, level.elseif_label), "$:\n");
    level.in_elseif = false;
  } else {
    ctx.out.write("\tjr\t", end, "$\n", pending, "$:\n");
  }
  level.pending_label = new_end;
}

// The parts of an IF or ELSEIF line.
// The texts are views into the line.
struct IfLine {
  std::string_view left;
  std::string_view right;
  std::string_view label;  // the GOTO or GOSUB target
  IfForm form = IfForm::Then;
  const Relation* relation = nullptr;
  std::string_view op;  // as written
  // The operands' classes, found once for the check and the loads.
  OperandKind left_kind = ByteVariable;
  OperandKind right_kind = ByteVariable;
  Cursor condition_end = nullptr;  // after the right operand, where the form word is looked for
  Cursor form_end = nullptr;       // after the form word
  Cursor label_end = nullptr;      // after the label, or the word after THEN

  // The operands read, for the check of the text after the line: the
  // condition's three and the form word, and after GOTO or GOSUB the label.
  StatementResult read_condition() const {
    // A right operand or relation that is empty fails the line; the left
    // one is empty only before a comma that starts the line, which the
    // check steps over.
    if (left.empty()) return ErrorCode::None;
    if (form == IfForm::Then) return StatementResult::read_up_to(form_end, 4);
    // An empty label is a separator the check steps over differently.
    if (label.empty()) return StatementResult::read_up_to(condition_end, 3);
    return StatementResult::read_up_to(label_end, 5);
  }
};

// Whether `x op c` holds for the relation.
bool relation_holds(const Relation& relation, long x, long c) {
  if (x < c) return relation.holds.below;
  return x == c ? relation.holds.equal : relation.holds.above;
}

// A variable compared with a constant the variable's width cannot reach or
// always passes (IF A > 255 with a byte A): the relation is the same for
// every value, which the points at both ends and around the constant show,
// since each relation changes at most twice, around the constant.
void warn_constant_condition(CompileContext& ctx, const IfLine& line) {
  if (!ctx.options.warnings) return;
  const std::string_view left = line.left;
  const std::string_view right = line.right;
  const OperandKind left_kind = line.left_kind;
  const Relation& relation = *line.relation;
  if (left_kind != ByteVariable && left_kind != WordVariable) return;
  if (line.right_kind != ByteConstant && line.right_kind != WordConstant) return;
  long top = left_kind == ByteVariable ? 255 : 65535;
  long c = constant_value(right);
  // Values below, at and above the constant all occur, and no relation
  // holds for all three or for none.
  if (c > 0 && c < top) return;
  bool any_true = false;
  bool any_false = false;
  for (long x : {0L, top, c - 1, c, c + 1}) {
    if (x < 0 || x > top) continue;
    (relation_holds(relation, x, c) ? any_true : any_false) = true;
  }
  if (any_true && any_false) return;
  const std::string left_text(left);
  ctx.warn(strf("%s %s %s %s: %s is %s (0 to %ld)", left_text.c_str(), std::string(line.op).c_str(),
                std::string(right).c_str(), any_true ? "always holds" : "never holds", left_text.c_str(),
                left_kind == ByteVariable ? "a byte" : "a word", top));
}

ErrorCode read_if_line(const char* rest, IfLine& line) {
  Cursor cursor = rest;
  line.left = next_operand(cursor);
  std::string_view op = next_operand(cursor);
  line.right = next_operand(cursor);
  line.left_kind = classify_operand(line.left);
  line.right_kind = classify_operand(line.right);
  line.condition_end = cursor;
  if (!find_form(cursor, line.form)) return ErrorCode::SyntaxError;
  next_operand(cursor);  // the form word itself
  line.form_end = cursor;
  line.label = next_operand(cursor);
  line.label_end = cursor;
  line.relation = find_relation(op);
  line.op = op;
  return line.relation == nullptr ? ErrorCode::SyntaxError : ErrorCode::None;
}

// Writes the comparison and its jump: to the label when it holds (GOTO,
// GOSUB), or over the block when it does not (THEN).  The THEN form draws
// the number of that label into false_label, also when the operands then
// turn out to be strings that cannot be ordered.
ErrorCode compile_condition(CompileContext& ctx, const IfLine& line, int16_t& false_label) {
  const Relation& relation = *line.relation;
  // The operands in the order they are loaded.
  const bool swap = relation.swap_operands;
  ValueType left_width =
      load_left_operand(ctx, swap ? line.right : line.left, swap ? line.right_kind : line.left_kind);
  ValueResult loaded = load_right_operand(ctx, swap ? line.left : line.right, left_width,
                                          swap ? line.left_kind : line.right_kind);
  if (loaded.failed()) return loaded.error;
  ValueType width = loaded.type;
  emit_comparison(ctx, width);

  if (line.form == IfForm::Then) false_label = ctx.labels.if_++;
  if (width == ValueType::String && !relation.strings_allowed) return ErrorCode::TypeMismatch;

  if (line.form == IfForm::Then) {
    emit_jump(ctx.out, "jr", relation.jump_if_false, false_label);
  } else {
    const std::string_view mnemonic =
        line.form == IfForm::Goto ? std::string_view("jr") : std::string_view("car");
    note_label_target(ctx, line.label);
    ctx.out.write("\t", mnemonic, "\t", relation.jump_if_true, ",_", line.label, "\n");
  }
  return ErrorCode::None;
}

}  // namespace

// IF left op right GOTO label | GOSUB label | THEN
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_if(CompileContext& ctx, const char* rest) {
  IfLine line;
  ErrorCode read = read_if_line(rest, line);
  if (read != ErrorCode::None) return read;
  warn_constant_condition(ctx, line);
  // The stack holds 16 open blocks: a 17th is refused before anything is
  // written, as a full table is.
  if (line.form == IfForm::Then && ctx.if_depth >= kMaxIfDepth) return ErrorCode::OutOfMemory;
  int16_t false_label = 0;
  ErrorCode result = compile_condition(ctx, line, false_label);
  if (result == ErrorCode::None && line.form == IfForm::Then) {
    ctx.if_stack[static_cast<size_t>(ctx.if_depth)] = IfLevel{false_label, false, 0, ctx.line_number};
    ++ctx.if_depth;
  }
  if (result != ErrorCode::None) return result;
  return line.read_condition();
}

// ELSEIF left op right THEN
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] StatementResult compile_elseif(CompileContext& ctx, const char* rest) {
  if (ctx.if_depth < 1) return ErrorCode::ElseWithoutIf;
  close_branch(ctx);
  IfLine line;
  ErrorCode read = read_if_line(rest, line);
  if (read != ErrorCode::None) return read;
  warn_constant_condition(ctx, line);
  // The branch belongs to the open block and takes no level of its own.
  int16_t false_label = 0;
  ErrorCode result = compile_condition(ctx, line, false_label);
  // Only a THEN form whose condition compiled opens a branch.  After a GOTO
  // or GOSUB form, or a condition that failed, the lines belong to the
  // chain like those after ELSE.
  if (result == ErrorCode::None && line.form == IfForm::Then) {
    IfLevel& level = innermost_level(ctx);
    level.in_elseif = true;
    level.elseif_label = false_label;
  }
  if (result != ErrorCode::None) return result;
  return line.read_condition();
}

// ELSE
StatementResult compile_else(CompileContext& ctx, const char*) {
  if (ctx.if_depth < 1) return ErrorCode::ElseWithoutIf;
  close_branch(ctx);
  return ErrorCode::None;
}

// ENDIF
StatementResult compile_endif(CompileContext& ctx, const char*) {
  if (ctx.if_depth < 1) return ErrorCode::EndifWithoutIf;
  IfLevel& level = innermost_level(ctx);
  // The false target of the last ELSEIF condition, then the chain's end.
  if (level.in_elseif) emit_label_definition(ctx.out, level.elseif_label);
  emit_label_definition(ctx.out, level.pending_label);
  level.in_elseif = false;
  --ctx.if_depth;
  return ErrorCode::None;
}

}  // namespace zem
