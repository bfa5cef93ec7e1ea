#include "codegen/emit.h"

#include "frontend/operands.h"

namespace zem {

namespace {

// "\tld\t<destination>,[<label>]": a plain variable, the operand most loads
// read.  Its text is the one with_operand_text gives, written here with
// the line's fixed parts joined, each spelling of the label at a known size.
// Out of line: inlined, it made the frame of every other load heavier.
[[gnu::noinline]] void emit_load_variable(CompileContext& ctx, std::string_view destination,
                                          std::string_view token, OperandKind kind) {
  const VariableLabel label = variable_label_parts(token);
  note_variable_use(ctx, label, token, kind);
  if (label.prefix.empty()) {
    ctx.out.write("\tld\t", destination, ",[", label.name, "]\n");
  } else {
    ctx.out.write("\tld\t", destination, ",[_", label.name, "]\n");
  }
}

}  // namespace

// Flattened: the operand's text, its sink and the write are one body, not
// three calls each saving the registers of the next.
[[gnu::flatten]] void emit_load_operand(CompileContext& ctx, std::string_view destination,
                                        std::string_view token, OperandKind kind) {
  if (kind == ByteVariable || kind == WordVariable) {
    emit_load_variable(ctx, destination, token, kind);
    return;
  }
  with_operand_text(ctx, token, kind, [&](const auto&... pieces) {
    ctx.out.write("\tld\t", destination, ",", std::string_view(pieces)..., "\n");
  });
}

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token) {
  emit_load_operand(ctx, destination, token, classify_operand(token));
}

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
