// Writing assembler lines and generated labels.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/context.h"
#include "core/output.h"
#include "core/text.h"
#include "frontend/operands.h"

namespace zem {

// These four are written where they are called, so that the copies of
// literal operands (registers, most values) take fixed sizes.
// The text, then a line end.
inline void emit_line(Output& out, std::string_view text) { out.write(text, "\n"); }
// "\tAPI\t%s": a call of a device service.
inline void emit_api_call(Output& out, std::string_view service) { out.write("\tAPI\t", service, "\n"); }
// "\tld\t%s,#%s": the value is given without its number sign.
inline void emit_load_immediate(Output& out, std::string_view reg, std::string_view value) {
  out.write("\tld\t", reg, ",#", value, "\n");
}
// "\tld\t%s,%s": destination first.
inline void emit_load(Output& out, std::string_view destination, std::string_view source) {
  out.write("\tld\t", destination, ",", source, "\n");
}
// The same with the token's operand text (as format_operand makes it)
// written straight into the line.
void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token,
                       OperandKind kind);
void emit_load_operand(CompileContext& ctx, std::string_view destination, std::string_view token);

namespace emit_detail {
// A register's name of a size known where it is written, so that its copy
// takes no size test.
template <size_t Size>
struct SizedName {
  const char* text;
  operator std::string_view() const { return std::string_view(text, Size); }  // NOLINT: a name, as a view
};

// emit_load_operand for a destination of Size bytes, 1 or 2.
template <size_t Size>
void emit_load_operand_sized(CompileContext& ctx, const char* destination, std::string_view token,
                             OperandKind kind);
}  // namespace emit_detail

// The same for a destination written as a literal, as nearly every caller
// writes it: a register's name of one or two bytes is copied at its known
// size.
template <size_t N>
inline void emit_load_operand(CompileContext& ctx, const char (&destination)[N], std::string_view token,
                              OperandKind kind) {
  if constexpr (N == 2 || N == 3) {
    emit_detail::emit_load_operand_sized<N - 1>(ctx, destination, token, kind);
  } else {
    emit_load_operand(ctx, std::string_view(destination, N - 1), token, kind);
  }
}
template <size_t N>
inline void emit_load_operand(CompileContext& ctx, const char (&destination)[N], std::string_view token) {
  emit_load_operand(ctx, destination, token, classify_operand(token));
}

namespace emit_detail {

// Room for any int in decimal, with some to spare: at 16 bytes GCC's
// bounds check takes the piece copies of Output::write to run past it.
inline constexpr size_t kLabelDigits = 32;

// "00" to "99": two digits a lookup.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The number (a label's, a size) in decimal, in the buffer given.  Every
// counter of generated labels starts at five digits and most sizes have
// one or two, so those are written straight, without counting digits.
inline std::string_view label_digits(char (&buffer)[kLabelDigits], int number) {
  if (number >= 10000 && number <= 99999) {
    const auto value = static_cast<unsigned>(number);
    const unsigned low = value % 10000;
    buffer[0] = static_cast<char>('0' + value / 10000);
    std::memcpy(buffer + 1, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(buffer + 3, kDigitPairs + 2 * (low % 100), 2);
    return std::string_view(buffer, 5);
  }
  if (number >= 0 && number <= 99) {  // sizes and small values
    const auto value = static_cast<unsigned>(number);
    const size_t size = value < 10 ? 1 : 2;
    std::memcpy(buffer, kDigitPairs + 2 * value + 2 - size, 2);
    return std::string_view(buffer, size);
  }
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, number).ptr;
  return std::string_view(buffer, static_cast<size_t>(end - buffer));
}

}  // namespace emit_detail

// "%d$:" and the rest of its line (an instruction after the label, or
// nothing), then a line end.
inline void emit_label_definition(Output& out, int number, std::string_view rest = "") {
  char buffer[emit_detail::kLabelDigits];
  out.write(emit_detail::label_digits(buffer, number), "$:", rest, "\n");
}
// "\t<mnemonic>\t<condition>,%d$", or without the condition and its comma
// when it is empty: a jump to a generated label.
inline void emit_jump(Output& out, std::string_view mnemonic, std::string_view condition, int number) {
  char buffer[emit_detail::kLabelDigits];
  out.write("\t", mnemonic, "\t", condition, condition.empty() ? "" : ",",
            emit_detail::label_digits(buffer, number), "$\n");
}

// "\tld\t%s,#%d": a number in decimal.
inline void emit_load_number(Output& out, std::string_view reg, int value) {
  char buffer[emit_detail::kLabelDigits];
  out.write("\tld\t", reg, ",#", emit_detail::label_digits(buffer, value), "\n");
}

// "%d$"
std::string label_reference(int number);

}  // namespace zem
