#include "codegen/array.h"

#include "codegen/emit.h"
#include "frontend/operands.h"

namespace zem {

namespace {

bool has_subscript(std::string_view token) { return subscript_bracket(token) != std::string_view::npos; }

// "\tld\t<reg>,#<label>": the variable's address, its use noted.  Each
// spelling of the label is its own write, so that its fixed part is
// copied at a known size.
template <typename Register>
void load_variable_label(CompileContext& ctx, Register reg, std::string_view token, OperandKind kind) {
  const VariableLabel label = variable_label_parts(token);
  note_variable_use(ctx, label, token, kind);
  if (label.prefix.empty()) {
    ctx.out.write("\tld\t", reg, ",#", label.name, "\n");
  } else {
    ctx.out.write("\tld\t", reg, ",#_", label.name, "\n");
  }
}

}  // namespace

// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] void access_array_element(CompileContext& ctx, std::string_view token,
                                           std::string_view reg) {
  Output& out = ctx.out;
  const Subscripts subscripts = array_subscript_operands(ctx, token);
  const std::string_view first = subscripts.first.view();
  const std::string_view second = subscripts.second.view();
  std::string_view element;
  if (!second.empty() && !is_constant_zero(first)) {
    // hl = first * row size + the array's address
    emit_line(out, "\tpush\ta");
    emit_load(out, "l", first);
    emit_load_number(out, "a", row_size(ctx, token));
    emit_line(out, "\tmlt");
    emit_line(out, "\tpop\ta");
    with_operand_text(ctx, token, ArrayElement, [&](const auto&... pieces) {
      out.write("\tadd\thl,", std::string_view(pieces)..., "\n");
    });
    if (is_constant_zero(second)) {
      element = "[hl]";
    } else {
      emit_load(out, "iy", "hl");
      emit_load(out, "l", second);
      element = "[iy+l]";
    }
  } else {
    const std::string_view index = second.empty() ? first : second;
    load_variable_label(ctx, emit_detail::SizedName<2>{"iy"}, token, ArrayElement);
    if (is_constant_zero(index)) {
      element = "[iy]";
    } else {
      emit_load(out, "l", index);
      element = "[iy+l]";
    }
  }
  if (reg.empty()) {
    emit_load(out, element, "a");
  } else {
    emit_load(out, reg, element);
  }
}

namespace {

template <typename Register>
void load_address_into(CompileContext& ctx, std::string_view token, Register reg, OperandKind kind) {
  Output& out = ctx.out;
  load_variable_label(ctx, reg, token, kind);
  if (!has_subscript(token)) return;
  std::string row = array_index_operand(ctx, token, 0);
  if (is_constant_zero(row)) return;
  emit_load(out, "l", row);
  emit_load_number(out, "a", row_size(ctx, token));
  emit_line(out, "\tmlt");
  out.write("\tadd\t", reg, ",hl\n");
}

}  // namespace

void load_operand_address(CompileContext& ctx, std::string_view token, std::string_view reg) {
  load_address_into(ctx, token, reg, classify_operand(token));
}

void load_operand_address(CompileContext& ctx, std::string_view token, std::string_view reg,
                          OperandKind kind) {
  load_address_into(ctx, token, reg, kind);
}

namespace array_detail {

void load_pair_address(CompileContext& ctx, std::string_view token, const char* reg, OperandKind kind) {
  load_address_into(ctx, token, emit_detail::SizedName<2>{reg}, kind);
}

}  // namespace array_detail

bool has_row_offset(CompileContext& ctx, std::string_view token) {
  return has_subscript(token) && !is_constant_zero(array_index_operand(ctx, token, 0));
}

namespace {

// The row's subscript as an operand, "#0" for the first row.
std::string row_operand(CompileContext& ctx, std::string_view token) {
  std::string row = array_index_operand(ctx, token, 0);
  return row.empty() || is_constant_zero(row) ? "#0" : row;
}

}  // namespace

bool same_label(VariableLabel a, VariableLabel b) {
  if (a.prefix.size() + a.name.size() != b.prefix.size() + b.name.size()) return false;
  if (a.prefix == b.prefix) return a.name == b.name;
  // One label's underscore is its prefix, the other's the first byte of its name.
  const VariableLabel& whole = a.prefix.empty() ? a : b;
  const VariableLabel& split = a.prefix.empty() ? b : a;
  return whole.name.substr(split.prefix.size()) == split.name;
}

bool same_string(CompileContext& ctx, std::string_view a, std::string_view b) {
  if (classify_operand(a) != StringVariable || classify_operand(b) != StringVariable) return false;
  if (!same_label(variable_label_parts(a), variable_label_parts(b))) return false;
  // Without a subscript both are the first row, and no subscript needs formatting.
  if (!has_subscript(a) && !has_subscript(b)) return true;
  return row_operand(ctx, a) == row_operand(ctx, b);
}

void load_string_operand(CompileContext& ctx, std::string_view token, std::string_view reg) {
  const OperandKind kind = classify_operand(token);
  if (kind == StringVariable) {
    load_operand_address(ctx, token, reg, kind);
  } else {
    emit_load_operand(ctx, reg, token, kind);
  }
}

}  // namespace zem
