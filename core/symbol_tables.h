// The three symbol tables: variables, string literals and run-time routines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/kinds.h"
#include "core/name_table.h"

namespace zem {

struct VariableEntry {
  OperandKind kind;
  std::string name;    // the assembler label, such as _A
  int16_t rows;        // rows of a two-dimensional array, else 0
  int16_t row_size;    // bytes in one row (or of a string); 0 for scalars
  int16_t stored = 0;  // the bytes of the widest store the program makes to it
};

inline constexpr size_t kMaxVariables = 64;
inline constexpr size_t kMaxStrings = 512;
inline constexpr size_t kMaxExternals = 128;
inline constexpr int kMaxRowSize = 128;
inline constexpr int16_t kDefaultStringSize = 33;

// The compiler's own variables, which the program does not name: READ's
// data pointer, the work string of joins and number conversions, and the
// key that ended an INPUT.
inline constexpr std::string_view kDataPointerLabel = "_DATAPTR";
inline constexpr std::string_view kWorkStringLabel = "_STRTMP";
inline constexpr std::string_view kExitKeyLabel = "_EXITKEY";
inline bool is_compiler_variable(std::string_view label) {
  return label == kDataPointerLabel || label == kWorkStringLabel || label == kExitKeyLabel;
}

// Where a name was entered, or why it could not be.
struct TableEntry {
  ErrorCode error = ErrorCode::None;
  int index = -1;  // the entry's position when error is None
  bool failed() const { return error != ErrorCode::None; }
};

// A variable's label begins with an underscore: "_" and the name, or the
// compiler's own label.
class SymbolTables {
 public:
  // Finds the entry of that label, or makes one: Subscript out of range
  // when the row size is above 128, Out of memory when the table is full.
  TableEntry add_variable(OperandKind kind, std::string_view name, int16_t first, int16_t second) {
    if (int found = find_variable(name); found >= 0) return {ErrorCode::None, found};
    return enter_variable(kind, name, first, second);
  }
  // The same for the label given without its underscore, such as a name as
  // written, which then need not be copied to be looked up; no sizes.
  TableEntry add_variable_after_underscore(OperandKind kind, std::string_view name) {
    const uint32_t id = variable_index_.find(name);
    if (id != NameTable::kNone) return {ErrorCode::None, static_cast<int>(id)};
    return enter_variable_after_underscore(kind, name);
  }
  // The entry of that label, or -1.
  int find_variable(std::string_view name) const {
    if (name.empty() || name[0] != '_') return find_without_underscore(name);
    const uint32_t id = variable_index_.find(name.substr(1));
    return id == NameTable::kNone ? -1 : static_cast<int>(id);
  }
  // Records a store of that many bytes into the entry: the variable section
  // gives it at least that many.
  void note_store(int index, int16_t bytes);
  // The bytes a string stored into the entry may take, its terminator
  // included: the row size of a string or array, or the default string's
  // size for a scalar, which then grows to hold it.  Inline: every string
  // routine's call loads it.
  int16_t string_room(int index) {
    const VariableEntry& entry = variables_[static_cast<size_t>(index)];
    if (entry.kind == StringVariable || entry.kind == ArrayElement) return entry.row_size;
    note_store(index, kDefaultStringSize);
    return kDefaultStringSize;
  }
  // The entry of the literal's text (merging finds an equal text), or Out
  // of memory when the table is full.
  TableEntry add_string(std::string_view text, bool merge);
  // Enters a run-time routine name once; returns the count of names.
  int add_external(std::string_view name) {
    if (external_index_.find(name) == NameTable::kNone) enter_external(name);
    return static_cast<int>(externals_.size());
  }

  const std::vector<VariableEntry>& variables() const { return variables_; }
  const std::vector<std::string>& strings() const { return strings_; }
  const std::vector<std::string>& externals() const { return externals_; }

 private:
  // The entry of a label not yet in the table.
  TableEntry enter_variable(OperandKind kind, std::string_view name, int16_t first, int16_t second);
  TableEntry enter_variable_after_underscore(OperandKind kind, std::string_view name);
  // variable_index_ holds a label after its underscore; a label without
  // one is held after a NUL byte, which no name holds, so that "A" and "_A"
  // stay two entries.
  static std::string key_without_underscore(std::string_view label) {
    return std::string(1, '\0').append(label);
  }
  [[gnu::noinline]] int find_without_underscore(std::string_view label) const;
  void enter_external(std::string_view name);

  std::vector<VariableEntry> variables_;
  NameTable variable_index_;  // the labels of variables_ after their underscore, numbered as its entries
  std::vector<std::string> strings_;
  NameTable string_index_;          // each text once
  std::vector<int> first_strings_;  // by number in string_index_: the text's first entry
  std::vector<std::string> externals_;
  NameTable external_index_;  // the names of externals_, numbered as its entries
};

}  // namespace zem
