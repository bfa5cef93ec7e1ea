#include "core/symbol_tables.h"

#include <algorithm>
#include <cstring>

namespace zem {

TableEntry SymbolTables::add_variable(OperandKind kind, std::string_view name, int16_t first,
                                      int16_t second) {
  if (int found = find_variable(name); found >= 0) return {ErrorCode::None, found};
  if (second == 0) {
    second = first;  // a single size is the row size
    first = 0;
  }
  if (second > kMaxRowSize) return {ErrorCode::SubscriptOutOfRange};
  if (variables_.size() >= kMaxVariables) return {ErrorCode::OutOfMemory};
  if (second == 0) second = kind == ArrayElement ? 11 : kind == StringVariable ? kDefaultStringSize : 0;
  bool added = false;
  variable_index_.intern(name, added);
  variables_.push_back(VariableEntry{kind, std::string(name), first, second});
  return {ErrorCode::None, static_cast<int>(variables_.size() - 1)};
}

int SymbolTables::find_variable(std::string_view name) const {
  const uint32_t id = variable_index_.find(name);
  return id == NameTable::kNone ? -1 : static_cast<int>(id);
}

void SymbolTables::note_store(int index, int16_t bytes) {
  VariableEntry& entry = variables_[static_cast<size_t>(index)];
  entry.stored = std::max(entry.stored, bytes);
}

int16_t SymbolTables::string_room(int index) {
  const VariableEntry& entry = variables_[static_cast<size_t>(index)];
  if (entry.kind == StringVariable || entry.kind == ArrayElement) return entry.row_size;
  note_store(index, kDefaultStringSize);
  return kDefaultStringSize;
}

TableEntry SymbolTables::add_string(std::string_view text, bool merge) {
  std::string key(text);
  if (merge) {
    auto found = string_index_.find(key);
    if (found != string_index_.end()) return {ErrorCode::None, found->second};
  }
  if (strings_.size() >= kMaxStrings) return {ErrorCode::OutOfMemory};
  int index = static_cast<int>(strings_.size());
  strings_.push_back(key);
  string_index_.emplace(std::move(key), index);
  return {ErrorCode::None, index};
}

int SymbolTables::add_external(std::string_view name) {
  for (const std::string& entry : externals_) {
    if (entry == name) return static_cast<int>(externals_.size());
  }
  if (externals_.size() < kMaxExternals) externals_.emplace_back(name);
  return static_cast<int>(externals_.size());
}

}  // namespace zem
