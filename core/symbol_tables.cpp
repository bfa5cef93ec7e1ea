/*
 * Enters names and literals into vectors, each paired with an index from text to number. For
 * variables the index number is used directly as the position in the vector, so both must grow
 * together, and the limits are tested before either is touched. String literals may repeat when
 * merging is off, so their index numbers go through first_strings_ to reach a position.
 */
#include "core/symbol_tables.h"

#include <algorithm>
#include <cstring>

namespace zem {

TableEntry SymbolTables::enter_variable(OperandKind kind, std::string_view name, int16_t first,
                                        int16_t second) {
  // Sizes (10, 0) become no rows and a row size of 10, while (3, 10) stay as given.
  if (second == 0) {
    second = first;  // a single size is the row size
    first = 0;
  }
  if (second > kMaxRowSize) return {ErrorCode::SubscriptOutOfRange};
  if (variables_.size() >= kMaxVariables) return {ErrorCode::OutOfMemory};
  // Still zero here means that no size was given at all.
  if (second == 0) second = kind == ArrayElement ? 11 : kind == StringVariable ? kDefaultStringSize : 0;
  bool added = false;
  if (!name.empty() && name[0] == '_') {
    variable_index_.intern(name.substr(1), added);
  } else {
    variable_index_.intern(key_without_underscore(name), added);
  }
  variables_.push_back(VariableEntry{kind, std::string(name), first, second});
  return {ErrorCode::None, static_cast<int>(variables_.size() - 1)};
}

TableEntry SymbolTables::enter_variable_after_underscore(OperandKind kind, std::string_view name) {
  return enter_variable(kind, std::string("_").append(name), 0, 0);
}

int SymbolTables::find_without_underscore(std::string_view label) const {
  const uint32_t id = variable_index_.find(key_without_underscore(label));
  return id == NameTable::kNone ? -1 : static_cast<int>(id);
}

void SymbolTables::note_store(int index, int16_t bytes) {
  VariableEntry& entry = variables_[static_cast<size_t>(index)];
  entry.stored = std::max(entry.stored, bytes);
}

// Entering "A", "A", "B" without merging makes entries 0, 1 and 2, but the index numbers only "A"
// and "B", so first_strings_ holds 0 and 2. A later merge of "B" finds number 1 and returns entry
// 2.
TableEntry SymbolTables::add_string(std::string_view text, bool merge) {
  if (merge) {
    const uint32_t id = string_index_.find(text);
    if (id != NameTable::kNone) return {ErrorCode::None, first_strings_[id]};
  }
  if (strings_.size() >= kMaxStrings) return {ErrorCode::OutOfMemory};
  const int index = static_cast<int>(strings_.size());
  strings_.emplace_back(text);
  bool added = false;
  string_index_.intern(text, added);
  if (added) first_strings_.push_back(index);
  return {ErrorCode::None, index};
}

// A name beyond the table's size is not entered; the count says so.
void SymbolTables::enter_external(std::string_view name) {
  if (externals_.size() >= kMaxExternals) return;
  bool added = false;
  external_index_.intern(name, added);
  externals_.emplace_back(name);
}

}  // namespace zem
