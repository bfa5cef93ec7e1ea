#include "codegen/emit.h"

#include "frontend/operands.h"

namespace zem {

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token,
                       OperandKind kind) {
  if (kind == ByteVariable || kind == WordVariable) {
    const VariableLabel label = variable_label_parts(token);
    note_variable_use(ctx, label, token, kind);
    ctx.out.write("\tld\t", destination, label.prefix.empty() ? ",[" : ",[_", label.name, "]\n");
    return;
  }
  emit_load(ctx.out, destination, format_operand(ctx, token, kind));
}

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token) {
  emit_load_operand(ctx, destination, token, classify_operand(token));
}

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
