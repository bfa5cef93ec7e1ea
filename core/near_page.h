// The byte variables optimized code reaches through BR ("[br:_X]": two
// bytes and three cycles, against four and five for "[_X]").  They come
// first in the program's data, which starts the data area, so their page is
// the data area's first page, known while the code is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/symbol_tables.h"

namespace zem {

class NearPage {
 public:
  explicit NearPage(uint16_t data_offset);

  // The high byte of the data area's first address: what BR holds.
  unsigned page() const { return page_; }
  bool holds(std::string_view label) const;
  // True when `label` is reached through BR: it already was, or it is a
  // scalar variable of the table and its first byte still surely lies in
  // the page, whatever later lines store into the variables taken before it.
  bool admit(std::string_view label, const SymbolTables& symbols);
  bool can_admit(std::string_view label, const SymbolTables& symbols) const;
  // In the order they were taken: the order of their storage.
  const std::vector<std::string>& labels() const { return labels_; }

 private:
  unsigned page_;
  unsigned room_;  // the bytes from the data area's start to the end of its page
  std::vector<std::string> labels_;
};

}  // namespace zem
