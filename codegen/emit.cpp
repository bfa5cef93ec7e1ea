#include "codegen/emit.h"

#include "frontend/operands.h"

namespace zem {

void emit_line(Output& out, std::string_view text) { out.write(text, "\n"); }

void emit_api_call(Output& out, std::string_view service) { out.write("\tAPI\t", service, "\n"); }

void emit_load_immediate(Output& out, std::string_view reg, std::string_view value) {
  out.write("\tld\t", reg, ",#", value, "\n");
}

void emit_load(Output& out, std::string_view destination, std::string_view source) {
  out.write("\tld\t", destination, ",", source, "\n");
}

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

std::string label_definition(int number) { return std::to_string(number) + "$:"; }

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
