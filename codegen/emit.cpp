#include "codegen/emit.h"

namespace zem {

void emit_line(Output& out, std::string_view text) { out.write(text, "\n"); }

void emit_api_call(Output& out, std::string_view service) { out.write("\tAPI\t", service, "\n"); }

void emit_load_immediate(Output& out, std::string_view reg, std::string_view value) {
  out.write("\tld\t", reg, ",#", value, "\n");
}

void emit_load(Output& out, std::string_view destination, std::string_view source) {
  out.write("\tld\t", destination, ",", source, "\n");
}

std::string label_definition(int number) { return std::to_string(number) + "$:"; }

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
