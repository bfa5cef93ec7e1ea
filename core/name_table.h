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
  uint32_t intern(std::string_view name, bool& added) {
    uint64_t key = 0;
    if (pack(name, key)) {
      const Recent& recent = recent_[recent_slot(key)];
      if (recent.key == key) {
        added = false;
        return recent.id;
      }
    }
    return intern_in_table(name, added);
  }
  // The name's number, or kNone.
  uint32_t find(std::string_view name) const {
    uint64_t key = 0;
    if (pack(name, key)) {
      const Recent& recent = recent_[recent_slot(key)];
      if (recent.key == key) return recent.id;
    }
    return find_in_table(name);
  }
  std::string_view name(uint32_t id) const { return name_at(places_[id]); }
  uint32_t size() const { return static_cast<uint32_t>(places_.size()); }

 private:
  // A name is stored as its size and its bytes, the size in one byte below
  // kLongName, else kLongName and four bytes; a block holds whole names.
  static constexpr size_t kBlockBits = 14;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
  static constexpr unsigned char kLongName = 255;
  // A name of at most seven bytes as one word (its bytes and its size), so
  // that a short name met again is found by one compare in recent_, a
  // direct-mapped cache in front of the table: a program names the same
  // few variables and labels on line after line.
  static constexpr size_t kPackedBytes = 7;
  static constexpr size_t kRecentBits = 8;
  static constexpr uint64_t kNoKey = UINT64_MAX;  // above every packed name
  struct Recent {
    uint64_t key = kNoKey;
    uint32_t id = 0;
  };
  static bool pack(std::string_view name, uint64_t& key) {
    if (name.size() > kPackedBytes) return false;
    uint64_t packed = name.size();
    for (unsigned char c : name) packed = packed << 8 | c;
    key = packed;
    return true;
  }
  static size_t recent_slot(uint64_t key) {
    return static_cast<size_t>((key * 0x9e3779b97f4a7c15ULL) >> (64 - kRecentBits));
  }
  void remember(std::string_view name, uint32_t id) const;
  uint32_t intern_in_table(std::string_view name, bool& added);
  uint32_t find_in_table(std::string_view name) const;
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
  mutable Recent recent_[size_t{1} << kRecentBits];
};

}  // namespace zem
