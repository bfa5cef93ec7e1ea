#include "codegen/emit.h"

namespace zem {

void emit_line(Output& out, std::string_view text) {
  out.write(text);
  out.write("\n");
}

void emit_api_call(Output& out, std::string_view service) {
  out.write("\tAPI\t");
  emit_line(out, service);
}

void emit_load_immediate(Output& out, std::string_view reg, std::string_view value) {
  out.write("\tld\t");
  out.write(reg);
  out.write(",#");
  emit_line(out, value);
}

void emit_load(Output& out, std::string_view destination, std::string_view source) {
  out.write("\tld\t");
  out.write(destination);
  out.write(",");
  emit_line(out, source);
}

std::string label_definition(int number) { return std::to_string(number) + "$:"; }

std::string label_reference(int number) { return std::to_string(number) + "$"; }

}  // namespace zem
