// Reaching into byte arrays and string rows.
#pragma once

#include <string_view>

#include "codegen/emit.h"
#include "core/context.h"
#include "frontend/operands.h"

namespace zem {

// Loads reg from the element of a byte array (T[I] or T[I,J]: a token that
// classify_operand calls an ArrayElement); with an empty reg, stores
// register a into it.  Changes iy and hl; a and b survive.
void access_array_element(CompileContext& ctx, std::string_view token, std::string_view reg);

// Loads reg with the address of the variable, or of its row for a first
// subscript that is not the constant zero.  Changes a and hl.
void load_operand_address(CompileContext& ctx, std::string_view token, std::string_view reg);
// The same for a token whose class is known: `kind` is classify_operand(token).
void load_operand_address(CompileContext& ctx, std::string_view token, std::string_view reg,
                          OperandKind kind);

namespace array_detail {
// load_operand_address for a register pair's name, two bytes.
void load_pair_address(CompileContext& ctx, std::string_view token, const char* reg, OperandKind kind);
}  // namespace array_detail

// The same for a register written as a literal, as nearly every caller
// writes it: a pair's name is copied at its known size.
template <size_t N>
inline void load_operand_address(CompileContext& ctx, std::string_view token, const char (&reg)[N],
                                 OperandKind kind) {
  if constexpr (N == 3) {
    array_detail::load_pair_address(ctx, token, reg, kind);
  } else {
    load_operand_address(ctx, token, std::string_view(reg, N - 1), kind);
  }
}
template <size_t N>
inline void load_operand_address(CompileContext& ctx, std::string_view token, const char (&reg)[N]) {
  load_operand_address(ctx, token, reg, classify_operand(token));
}

// True when load_operand_address adds a row offset for the token (a first
// subscript that is not the constant zero), so changes a and hl.
bool has_row_offset(CompileContext& ctx, std::string_view token);

// True when both parts name one label: "_" + "A" is "" + "_A".
bool same_label(VariableLabel a, VariableLabel b);

// True when both tokens surely name the same string: the same variable and
// the same row (a missing subscript is row 0).
bool same_string(CompileContext& ctx, std::string_view a, std::string_view b);

// Loads reg with the address of a string operand: a string variable or a row
// of a string array with its row offset (changing a and hl), anything else
// as its operand text.
void load_string_operand(CompileContext& ctx, std::string_view token, std::string_view reg);

// Loads reg, a register of one byte written as a literal, with the room of
// a string target (the bytes the string routines may write there, its
// terminator included), so no store runs past it.  Inline, so that the
// register's name is copied at its known size.
inline void load_string_room(CompileContext& ctx, const AssignmentTarget& target, const char (&reg)[2]) {
  emit_load_number(ctx.out, std::string_view(reg, 1), ctx.symbols.string_room(target.entry));
}

}  // namespace zem
