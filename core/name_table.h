// Names interned once: their bytes in blocks of one arena, found through a
// flat hash table of numbers, so that a program of many labels costs a few
// bytes a name rather than a string and a map node each.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zem {

class NameTable {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // The name's number (0, 1, ... in the order first met), entering it when
  // it is new; `added` says whether it was.
  uint32_t intern(std::string_view name, bool& added);
  // The name's number, or kNone.
  uint32_t find(std::string_view name) const;
  std::string_view name(uint32_t id) const { return name_at(places_[id]); }
  uint32_t size() const { return static_cast<uint32_t>(places_.size()); }

 private:
  // A name is stored as its size and its bytes, the size in one byte below
  // kLongName, else kLongName and four bytes; a block holds whole names.
  static constexpr size_t kBlockBits = 14;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
  static constexpr unsigned char kLongName = 255;
  [[gnu::always_inline]] static uint64_t hash(std::string_view name);
  std::string_view name_at(uint32_t place) const;
  // Whether the name stored at that place is this one, without a call for
  // the short names a program uses.
  [[gnu::always_inline]] bool stored_name_is(uint32_t place, std::string_view name) const;
  // The slot that holds the name, or the empty slot where it would go.
  [[gnu::always_inline]] size_t slot_of(std::string_view name, uint64_t hash) const;
  uint32_t store(std::string_view name);
  void grow();

  std::vector<uint32_t> places_;  // by number: block << kBlockBits | offset
  std::vector<uint32_t> slots_;   // number + 1, 0 for an empty slot
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_used_ = kBlockSize;  // bytes used of the last block (a long name fills its own)
};

}  // namespace zem
