// Operand classes and their assembler texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/symbol_tables.h"

namespace zem {

struct CompileContext;

// True when the first byte is #, %, $, a backquote or a digit.
bool is_constant_token(std::string_view token);
// The constant's 16-bit value; an empty token counts as 65535.
uint16_t constant_value(std::string_view token);
OperandKind classify_operand(std::string_view token);
// An underscore and the token's leading name characters (suffix and
// subscript dropped); a token that begins with an underscore keeps it alone.
std::string variable_label(std::string_view token);

// The same label in two parts, (prefix + name), without a copy: operands
// are formatted for almost every line.
struct VariableLabel {
  std::string_view prefix;  // "_", or empty for a name that begins with one
  std::string_view name;
};
VariableLabel variable_label_parts(std::string_view token);

// The text of a literal token between its quotes, escapes as written.
std::string_view literal_text(std::string_view token);
// The characters of the expression operators.
bool is_operator_char(char c);

// The variable's label, noting the use in ctx.uses; a name met before as
// another kind is warned about once.
std::string use_variable(CompileContext& ctx, std::string_view token);
// The same for a token of a known kind: an array named alone (PUT@, SETPATTERN).
std::string use_variable(CompileContext& ctx, std::string_view token, OperandKind kind);
// Notes the use of a variable operand of that kind as use_variable does.
void note_variable_use(CompileContext& ctx, VariableLabel label, std::string_view token, OperandKind kind);
// A jump target's assembler name, noting the use in ctx.uses.
std::string use_label(CompileContext& ctx, std::string_view text);

// The token as an assembler operand: an immediate, [label] or #label.  A
// string literal is entered in the string table each time it is formatted.
std::string format_operand(CompileContext& ctx, std::string_view token);
// The same for a token whose class is known: `kind` is classify_operand(token).
std::string format_operand(CompileContext& ctx, std::string_view token, OperandKind kind);
// A string literal that GPRINTS draws, under -O: its entry in the string
// table under the drawn text's label, which the glyph table may rewrite.
std::string format_drawn_text(CompileContext& ctx, std::string_view token);
// The operand text of subscript n (0 or 1), or empty when there is none.
std::string array_index_operand(CompileContext& ctx, std::string_view token, int n);
// The decimal row size of the array or string variable, registering it with
// its default size when it is new.
std::string row_size_text(CompileContext& ctx, std::string_view token);

// True for the subscript texts of a constant zero: "#0" and "#00h".
bool is_constant_zero(std::string_view operand_text);

}  // namespace zem
