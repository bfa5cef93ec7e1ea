// Names interned once: their bytes in blocks of one arena, found through a
// flat hash table of numbers, so that a program of many labels costs a few
// bytes a name rather than a string and a map node each.
#pragma once

#include <cstdint>
#include <cstring>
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
    Key key;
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
    Key key;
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
  // A name of at most sixteen bytes as two words and its size, read a word
  // or half a word at a time, so that a short name met again is found by one
  // compare in recent_, a direct-mapped cache in front of the table: a
  // program names the same few variables, labels and routines on line after
  // line.
  static constexpr size_t kPackedBytes = 16;
  static constexpr size_t kRecentBits = 8;
  static constexpr uint32_t kNoSize = UINT32_MAX;  // no packed name has it
  struct Key {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint32_t size = kNoSize;
    bool operator==(const Key&) const = default;
  };
  struct Recent {
    Key key;
    uint32_t id = 0;
  };
  static uint64_t load(const char* p, size_t bytes) {
    uint64_t word = 0;
    std::memcpy(&word, p, bytes);
    return word;
  }
  // The first and the last eight (or four) bytes, overlapping in the
  // middle, hold every byte of a name of that size; below four bytes the
  // first, middle and last byte do.
  static bool pack(std::string_view name, Key& key) {
    const size_t size = name.size();
    const char* p = name.data();
    if (size > kPackedBytes) return false;
    if (size >= 8) {
      key.head = load(p, 8);
      key.tail = load(p + size - 8, 8);
    } else if (size >= 4) {
      key.head = load(p, 4);
      key.tail = load(p + size - 4, 4);
    } else if (size > 0) {
      key.head = static_cast<unsigned char>(p[0]) | uint64_t{static_cast<unsigned char>(p[size / 2])} << 8;
      key.tail = static_cast<unsigned char>(p[size - 1]);
    } else {
      key.head = 0;
      key.tail = 0;
    }
    key.size = static_cast<uint32_t>(size);
    return true;
  }
  static size_t recent_slot(const Key& key) {
    const uint64_t mixed = (key.head ^ (key.tail * 0xff51afd7ed558ccdULL) ^ key.size) * 0x9e3779b97f4a7c15ULL;
    return static_cast<size_t>(mixed >> (64 - kRecentBits));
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
