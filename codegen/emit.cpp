#include "codegen/emit.h"

#include "frontend/operands.h"

namespace zem {

namespace {

using emit_detail::SizedName;

// "\tld\t<destination>,[<label>]": a plain variable, the operand most loads
// read.  Its text is the one with_operand_text gives, written here with
// the line's fixed parts joined, each spelling of the label at a known size.
// The use is noted after the line is written (the note changes nothing
// written), so that a use not met lately ends the load with its call.
template <typename Destination>
void emit_load_variable(CompileContext& ctx, Destination destination, std::string_view token,
                        OperandKind kind) {
  const VariableLabel label = variable_label_parts(token);
  if (label.prefix.empty()) {
    ctx.out.write("\tld\t", destination, ",[", label.name, "]\n");
  } else {
    ctx.out.write("\tld\t", destination, ",[_", label.name, "]\n");
  }
  note_variable_use(ctx, label, token, kind);
}

// Any operand other than a plain variable or a short decimal.  Flattened:
// the operand's text, its sink and the write are one body, not three calls
// each saving the registers of the next.
template <typename Destination>
[[gnu::flatten, gnu::noinline]] void load_other_operand_into(CompileContext& ctx, Destination destination,
                                                             std::string_view token, OperandKind kind) {
  with_operand_text(ctx, token, kind, [&](const auto&... pieces) {
    ctx.out.write("\tld\t", destination, ",", std::string_view(pieces)..., "\n");
  });
}

// The two operands most loads read, a plain variable and a short decimal
// (its text "#" and its digits, as with_operand_text gives it), take no
// call but the note of a use not met lately.
template <typename Destination>
void load_operand_into(CompileContext& ctx, Destination destination, std::string_view token,
                       OperandKind kind) {
  if (kind == ByteVariable || kind == WordVariable) {
    emit_load_variable(ctx, destination, token, kind);
    return;
  }
  if ((kind == ByteConstant || kind == WordConstant) && operand_detail::is_short_decimal(token)) {
    ctx.out.write("\tld\t", destination, ",#", token, "\n");
    return;
  }
  load_other_operand_into(ctx, destination, token, kind);
}

}  // namespace

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token,
                       OperandKind kind) {
  load_operand_into(ctx, destination, token, kind);
}

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token) {
  load_operand_into(ctx, destination, token, classify_operand(token));
}

namespace emit_detail {

template <size_t Size>
void emit_load_operand_sized(CompileContext& ctx, const char* destination, std::string_view token,
                             OperandKind kind) {
  load_operand_into(ctx, SizedName<Size>{destination}, token, kind);
}

template void emit_load_operand_sized<1>(CompileContext&, const char*, std::string_view, OperandKind);
template void emit_load_operand_sized<2>(CompileContext&, const char*, std::string_view, OperandKind);

}  // namespace emit_detail

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
