// The three symbol tables: variables, string literals and run-time routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zem {

// The class of one operand token.
enum OperandKind : int {
  ByteConstant = 0,   // a constant below 256
  WordConstant = 1,   // a constant of 256 or more
  ByteVariable = 2,   // a plain name, and anything that fits no other class
  WordVariable = 3,   // a name followed by a percent sign
  StringLiteral = 4,  // a token beginning with a double quote
  StringVariable = 5, // a name followed by a dollar sign
  ArrayElement = 6,   // a name followed by a subscript list in brackets
};

// Error codes returned by every compile routine (all negative).
enum ErrorCode : int {
  SyntaxError = -1,
  IllegalFunctionCall = -2,
  NextWithoutFor = -3,
  SubscriptOutOfRange = -4,
  OutOfMemory = -5,
  ElseWithoutIf = -6,
  EndifWithoutIf = -7,
  TypeMismatch = -8,
  FutureNotAvailable = -99,
  FileNotFound = -100,
};

// What compiled code leaves behind.
enum ValueType : int {
  ValueByte = 0,    // in register a
  ValueWord = 1,    // in ba
  ValueString = 2,  // the string's address in iy
  ValueStored = 9,  // already written into the assignment target
};

struct VariableEntry {
  OperandKind kind;
  std::string name;  // the assembler label, such as _A
  int16_t rows;      // rows of a two-dimensional array, else 0
  int16_t row_size;  // bytes in one row (or of a string); 0 for scalars
};

inline constexpr size_t kMaxVariables = 64;
inline constexpr size_t kMaxStrings = 512;
inline constexpr size_t kMaxExternals = 128;
inline constexpr int kMaxRowSize = 128;

class SymbolTables {
 public:
  // Finds the entry of that label, or makes one.  The index, -4 when the
  // row size is above 128, or -5 when the table is full.  With remember set,
  // the result is kept in last_variable_index.
  int add_variable(bool remember, OperandKind kind, std::string_view name,
                   int16_t first, int16_t second);
  // The entry number of the literal's text; merging finds an equal text.
  int add_string(std::string_view text, bool merge);
  // Enters a run-time routine name once; returns the count of names.
  int add_external(std::string_view name);

  const std::vector<VariableEntry>& variables() const { return variables_; }
  const std::vector<std::string>& strings() const { return strings_; }
  const std::vector<std::string>& externals() const { return externals_; }

  int16_t last_variable_index = 0;

 private:
  std::vector<VariableEntry> variables_;
  std::vector<std::string> strings_;
  std::unordered_map<std::string, int> string_index_;  // first entry of each text
  std::vector<std::string> externals_;
};

// A source label's assembler name: unchanged when it begins with a digit,
// else with a leading underscore.
std::string label_name(std::string_view text);

// Removes every backslash; a backslash, dollar sign and two hex digits
// become one byte.  The text ends at a resulting NUL byte.
std::string expand_escapes(std::string_view text);

}  // namespace zem
