#include "codegen/emit.h"

#include "frontend/operands.h"

namespace zem {

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token,
                       OperandKind kind) {
  with_operand_text(ctx, token, kind, [&](const auto&... pieces) {
    ctx.out.write("\tld\t", destination, ",", std::string_view(pieces)..., "\n");
  });
}

void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token) {
  emit_load_operand(ctx, destination, token, classify_operand(token));
}

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
