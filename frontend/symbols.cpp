/*
 * Fills the tables of variables, string literals and run-time routines, and rewrites label and
 * literal text. Entries are only appended, never moved or removed, so an index returned for a
 * variable or string stays valid. A full variable or string table is reported as a negative code
 * in place of the index.
 */
#include "frontend/symbols.h"

#include <algorithm>
#include <cstring>

#include "frontend/numbers.h"

namespace zem {

int SymbolTables::add_variable(bool remember, OperandKind kind, std::string_view name,
                               int16_t first, int16_t second) {
  int result = -1;
  for (size_t i = 0; i < variables_.size(); ++i) {
    // The first entry of a name wins: a later call gets its index, and the kind and sizes passed
    // then are ignored.
    if (variables_[i].name == name) {
      result = static_cast<int>(i);
      break;
    }
  }
  if (result < 0) {
    // Sizes (20, 0) become 0 rows of 20 bytes, while (5, 20) stays 5 rows of 20.
    if (second == 0) {
      second = first;  // a single size is the row size
      first = 0;
    }
    if (second > kMaxRowSize) {
      result = SubscriptOutOfRange;
    } else if (variables_.size() >= kMaxVariables) {
      result = OutOfMemory;
    } else {
      if (second == 0) second = kind == ArrayElement ? 11 : kind == StringVariable ? 33 : 0;
      variables_.push_back(VariableEntry{kind, std::string(name), first, second});
      result = static_cast<int>(variables_.size() - 1);
    }
  }
  // A negative error code is remembered too.
  if (remember) last_variable_index = static_cast<int16_t>(result);
  return result;
}

int SymbolTables::add_string(std::string_view text, bool merge) {
  std::string key(text);
  if (merge) {
    auto found = string_index_.find(key);
    if (found != string_index_.end()) return found->second;
  }
  if (strings_.size() >= kMaxStrings) return OutOfMemory;
  int index = static_cast<int>(strings_.size());
  strings_.push_back(key);
  // emplace keeps an existing key, so after an unmerged duplicate, merging still finds the first
  // entry.
  string_index_.emplace(std::move(key), index);
  return index;
}

int SymbolTables::add_external(std::string_view name) {
  for (const std::string& entry : externals_) {
    if (entry == name) return static_cast<int>(externals_.size());
  }
  if (externals_.size() < kMaxExternals) externals_.emplace_back(name);
  return static_cast<int>(externals_.size());
}

std::string label_name(std::string_view text) {
  if (!text.empty() && text[0] >= '0' && text[0] <= '9') return std::string(text);
  std::string result = "_";
  result += text;
  return result;
}

std::string expand_escapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    // The character after a dropped backslash is examined on the next pass, so a doubled backslash
    // vanishes entirely.
    ++i;
    if (i < text.size() && text[i] == '$') {
      // For \$41, i is at the dollar sign and end is two digits on, giving byte 0x41; text that
      // ends early shortens the digits.
      size_t end = std::min(text.size(), i + 3);
      std::string digits(text.substr(i + 1, end - (i + 1)));
      out += static_cast<char>(parse_long32(digits.c_str(), 16) & 0xff);
      i = end;
    }
  }
  // A byte of value 0 ends the text.
  out.resize(strlen(out.c_str()));
  return out;
}

}  // namespace zem
