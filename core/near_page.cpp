#include "core/near_page.h"

#include <algorithm>

namespace zem {

namespace {

// The most a scalar's storage can grow to: a string stored under its name
// makes it a string of the default size.
constexpr unsigned kWidestScalar = static_cast<unsigned>(std::max<int>(kDefaultStringSize, 2));

}  // namespace

NearPage::NearPage(uint16_t data_offset) : page_(data_offset >> 8), room_(256 - (data_offset & 0xFFu)) {}

bool NearPage::holds(std::string_view label) const {
  return std::find(labels_.begin(), labels_.end(), label) != labels_.end();
}

bool NearPage::admit(std::string_view label, const SymbolTables& symbols) {
  if (holds(label)) return true;
  if (!can_admit(label, symbols)) return false;
  labels_.emplace_back(label);
  return true;
}

bool NearPage::can_admit(std::string_view label, const SymbolTables& symbols) const {
  if (holds(label)) return true;
  int index = symbols.find_variable(label);
  if (index < 0) return false;
  const VariableEntry& entry = symbols.variables()[static_cast<size_t>(index)];
  if (entry.kind != ByteVariable && entry.kind != WordVariable) return false;
  // The next one starts after every earlier one at its widest.
  return kWidestScalar * labels_.size() < room_;
}

}  // namespace zem
