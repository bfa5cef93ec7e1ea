// Writing assembler lines and generated labels.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/output.h"
#include "core/text.h"

namespace zem {

// The text, then a line end.
void emit_line(Output& out, std::string_view text);
// "\tAPI\t%s": a call of a device service.
void emit_api_call(Output& out, std::string_view service);
// "\tld\t%s,#%s": the value is given without its number sign.
void emit_load_immediate(Output& out, std::string_view reg, std::string_view value);
// "\tld\t%s,%s": destination first.
void emit_load(Output& out, std::string_view destination, std::string_view source);
// The same with the token's operand text (as format_operand makes it)
// written straight into the line.
void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token,
                       OperandKind kind);
void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token);

// "%d$:" and the rest of its line (an instruction after the label, or
// nothing), then a line end.
void emit_label_definition(Output& out, int number, std::string_view rest = "");
// "\t<mnemonic>\t<condition>,%d$", or without the condition and its comma
// when it is empty: a jump to a generated label.
void emit_jump(Output& out, std::string_view mnemonic, std::string_view condition, int number);
// "%d$"
std::string label_reference(int number);

}  // namespace zem
