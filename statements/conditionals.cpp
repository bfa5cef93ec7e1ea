#include "statements/conditionals.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "codegen/array.h"
#include "codegen/calls.h"
#include "codegen/emit.h"
#include "codegen/expression.h"
#include "frontend/names.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// What follows the condition.
enum class IfForm { Goto, Gosub, Then };

// One comparison operator, known by the first two characters of its token.
// The ordering tests are unsigned, on the carry of left minus right; "<="
// and ">" compare the operands the other way round (A <= B as B >= A, A > B
// as B < A), which holds for every value, where adding one to B would wrap.
struct Relation {
  std::string_view token;
  bool swap_operands;
  const char* jump_if_true;   // condition of the GOTO / GOSUB jump
  const char* jump_if_false;  // condition of the jump over a THEN block
  bool strings_allowed;       // __strcmp tells equal from different only
};

constexpr Relation kRelations[] = {
    {"=", false, "z", "nz", true},   {"<>", false, "nz", "z", true}, {"<", false, "c", "nc", false},
    {"<=", true, "nc", "c", false},  {"=<", true, "nc", "c", false}, {">=", false, "nc", "c", false},
    {"=>", false, "nc", "c", false}, {">", true, "c", "nc", false},
};

const Relation* find_relation(std::string_view op) {
  std::string_view key = op.substr(0, 2);
  for (const Relation& relation : kRelations) {
    if (relation.token == key) return &relation;
  }
  return nullptr;
}

// The form word is known by its first four characters: GOSU is GOSUB.
bool find_form(const char* text, IfForm& form) {
  if (std::strncmp(text, "GOTO", 4) == 0) {
    form = IfForm::Goto;
  } else if (std::strncmp(text, "GOSU", 4) == 0) {
    form = IfForm::Gosub;
  } else if (std::strncmp(text, "THEN", 4) == 0) {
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

// An ELSEIF level is never the bottom one, since ELSEIF needs an open
// level below the one it opens; the depth test keeps a stray mark from
// closing past the bottom of the stack.
bool innermost_is_elseif_level(CompileContext& ctx) {
  return ctx.if_depth >= 2 && innermost_level(ctx).elseif_level == 1;
}

// Ends the branch just compiled (shared by ELSEIF and ELSE): a jump to the
// chain's new end label, then the place where the last false condition
// lands.  An ELSEIF level is closed into its parent on the way.
void close_branch(CompileContext& ctx) {
  Output& out = ctx.out;
  int16_t new_end = ctx.labels.if_;
  if (innermost_is_elseif_level(ctx)) {
    int16_t false_target = innermost_level(ctx).pending_label;
    --ctx.if_depth;
    // The chain's old end label: earlier branches arrive here and go on.
    emit_line(out, label_definition(innermost_level(ctx).pending_label));
    emit_line(out, "\tjr\t" + label_reference(new_end));
    emit_line(out, label_definition(false_target));
  } else {
    emit_line(out, "\tjr\t" + label_reference(new_end));
    emit_line(out, label_definition(innermost_level(ctx).pending_label));
  }
  innermost_level(ctx).pending_label = new_end;
  ++ctx.labels.if_;
}

}  // namespace

// IF left op right GOTO label | GOSUB label | THEN
ErrorCode compile_if(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string left = next_operand(cursor);
  std::string op = next_operand(cursor);
  std::string right = next_operand(cursor);
  IfForm form;
  if (!find_form(cursor, form)) return ErrorCode::SyntaxError;
  next_operand(cursor);  // the form word itself
  std::string label = next_operand(cursor);
  const Relation* relation = find_relation(op);
  if (relation == nullptr) return ErrorCode::SyntaxError;
  // The stack holds 16 open levels: a 17th is refused before anything is
  // written, as a full table is.
  if (form == IfForm::Then && ctx.if_depth >= kMaxIfDepth) return ErrorCode::OutOfMemory;

  if (relation->swap_operands) std::swap(left, right);
  ValueType left_width = load_left_operand(ctx, left);
  ValueResult loaded = load_right_operand(ctx, right, left_width);
  if (loaded.failed()) return loaded.error;
  ValueType width = loaded.type;
  emit_comparison(ctx, width);

  IfLevel* level = nullptr;
  if (form == IfForm::Then) {
    level = &ctx.if_stack[static_cast<size_t>(ctx.if_depth)];
    level->pending_label = ctx.labels.if_++;
    level->elseif_level = 0;
  }
  if (width == ValueType::String && !relation->strings_allowed) return ErrorCode::TypeMismatch;

  if (level != nullptr) {
    emit_line(ctx.out,
              std::string("\tjr\t") + relation->jump_if_false + "," + label_reference(level->pending_label));
    ++ctx.if_depth;
  } else {
    const char* mnemonic = form == IfForm::Goto ? "jr" : "car";
    emit_line(ctx.out,
              std::string("\t") + mnemonic + "\t" + relation->jump_if_true + "," + label_name(label));
  }
  return ErrorCode::None;
}

// ELSEIF left op right THEN
ErrorCode compile_elseif(CompileContext& ctx, const char* rest) {
  if (ctx.if_depth < 1) return ErrorCode::ElseWithoutIf;
  close_branch(ctx);
  int16_t depth = ctx.if_depth;
  ErrorCode result = compile_if(ctx, rest);
  // Only a level that was really opened is marked.  A GOTO or GOSUB form,
  // or a condition that failed, opens none: the lines after it then belong
  // to the chain like those after ELSE.
  if (ctx.if_depth > depth) innermost_level(ctx).elseif_level = 1;
  return result;
}

// ELSE
ErrorCode compile_else(CompileContext& ctx, const char*) {
  if (ctx.if_depth < 1) return ErrorCode::ElseWithoutIf;
  close_branch(ctx);
  innermost_level(ctx).elseif_level = 0;
  return ErrorCode::None;
}

// ENDIF
ErrorCode compile_endif(CompileContext& ctx, const char*) {
  if (ctx.if_depth < 1) return ErrorCode::EndifWithoutIf;
  if (innermost_is_elseif_level(ctx)) {
    // The false target of the last ELSEIF condition.
    emit_line(ctx.out, label_definition(innermost_level(ctx).pending_label));
    --ctx.if_depth;
  }
  IfLevel& level = innermost_level(ctx);
  emit_line(ctx.out, label_definition(level.pending_label));
  level.elseif_level = 0;
  --ctx.if_depth;
  return ErrorCode::None;
}

}  // namespace zem
