#include "codegen/emit.h"

#include "frontend/operands.h"

namespace zem {

namespace {

using emit_detail::SizedName;

// "\tld\t<destination>,[<label>]": a plain variable, the operand most loads
// read.  Its text is the one with_operand_text gives, written here with
// the line's fixed parts joined, each spelling of the label at a known size.
// Inlined into each load of a known destination size, where the frame is
// the same for every class of operand.
template <typename Destination>
void emit_load_variable(CompileContext& ctx, Destination destination, std::string_view token,
                        OperandKind kind) {
  const VariableLabel label = variable_label_parts(token);
  note_variable_use(ctx, label, token, kind);
  if (label.prefix.empty()) {
    ctx.out.write("\tld\t", destination, ",[", label.name, "]\n");
  } else {
    ctx.out.write("\tld\t", destination, ",[_", label.name, "]\n");
  }
}

// Flattened: the operand's text, its sink and the write are one body, not
// three calls each saving the registers of the next.
template <typename Destination>
[[gnu::flatten]] void load_operand_into(CompileContext& ctx, Destination destination, std::string_view token,
                                        OperandKind kind) {
  if (kind == ByteVariable || kind == WordVariable) {
    emit_load_variable(ctx, destination, token, kind);
    return;
  }
  with_operand_text(ctx, token, kind, [&](const auto&... pieces) {
    ctx.out.write("\tld\t", destination, ",", std::string_view(pieces)..., "\n");
  });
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
