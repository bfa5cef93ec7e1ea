#include "codegen/emit.h"

#include <charconv>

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

namespace {

// Room for any int in decimal, with some to spare: at 16 bytes GCC's
// bounds check takes the piece copies of Output::write to run past it.
constexpr size_t kLabelDigits = 32;

// The label's number in decimal, in the buffer given.
std::string_view label_digits(char (&buffer)[kLabelDigits], int number) {
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  return std::string_view(buffer, static_cast<size_t>(end - buffer));
}

}  // namespace

void emit_label_definition(Output& out, int number, std::string_view rest) {
  char buffer[kLabelDigits];
  out.write(label_digits(buffer, number), "$:", rest, "\n");
}

void emit_jump(Output& out, std::string_view mnemonic, std::string_view condition, int number) {
  char buffer[kLabelDigits];
  out.write("\t", mnemonic, "\t", condition, condition.empty() ? "" : ",", label_digits(buffer, number),
            "$\n");
}

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
