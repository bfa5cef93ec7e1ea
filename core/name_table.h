// Names interned once: their bytes in blocks of one arena, found through a
// flat hash table of numbers, so that a program of many labels costs a few
// bytes a name rather than a string and a map node each.
#pragma once

#include <bit>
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
      if (const uint32_t* id = remembered(key)) {
        added = false;
        return *id;
      }
      const uint32_t id = intern_in_table(name, added);
      remember(key, id);
      return id;
    }
    return intern_in_table(name, added);
  }
  // The name's number, or kNone.
  uint32_t find(std::string_view name) const {
    Key key;
    if (pack(name, key)) {
      if (const uint32_t* id = remembered(key)) return *id;
    }
    return find_in_table(name);
  }
  // The number of a name met lately, or null: no call and no search of the
  // table, for the uses that are nearly always of a name met a line ago.
  const uint32_t* find_recent(std::string_view name) const {
    Key key;
    return pack(name, key) ? remembered(key) : nullptr;
  }
  std::string_view name(uint32_t id) const { return name_at(places_[id]); }
  uint32_t size() const { return static_cast<uint32_t>(places_.size()); }

 private:
  // A name is stored as its size and its bytes, the size in one byte below
  // kLongName, else kLongName and four bytes; a block holds whole names.
  static constexpr size_t kBlockBits = 14;
  static constexpr size_t kBlockSize = size_t{1} << kBlockBits;
  static constexpr unsigned char kLongName = 255;
  // A name of at most fifteen bytes as two words, read a word or half a word
  // at a time, so that a short name met again is found by a compare or two
  // in recent_, a cache of pairs in front of the table: a program names the
  // same few variables, labels and routines on line after line.
  static constexpr size_t kPackedBytes = 15;
  static constexpr size_t kRecentBits = 8;
  // The head holds the first eight bytes (or all of a shorter name); the
  // tail the bytes after them and, in its top byte, the size, which no
  // packed name has as 255.
  static constexpr uint64_t kNoTail = UINT64_MAX;
  struct Key {
    uint64_t head = 0;
    uint64_t tail = kNoTail;
    bool operator==(const Key&) const = default;
  };
  // Two names and their numbers.
  struct RecentPair {
    Key keys[2];
    uint32_t ids[2] = {0, 0};
  };
  static uint64_t load(const char* p, size_t bytes) {
    uint64_t word = 0;
    std::memcpy(&word, p, bytes);
    return word;
  }
  // A name of four to eight bytes is its first and last four, overlapping
  // in the middle; below four bytes its first, middle and last byte; above
  // eight its last eight bytes hold the rest.
  static bool pack(std::string_view name, Key& key) {
    const size_t size = name.size();
    const char* p = name.data();
    // Tested from the shortest, the sizes of the variables a program names
    // most often.
    if (size < 4) {
      key.head = size == 0 ? 0
                           : static_cast<unsigned char>(p[0]) |
                                 uint64_t{static_cast<unsigned char>(p[size / 2])} << 8 |
                                 uint64_t{static_cast<unsigned char>(p[size - 1])} << 16;
    } else if (size <= 8) {
      key.head = load(p, 4) | load(p + size - 4, 4) << 32;
    } else if (size <= kPackedBytes) {
      key.head = load(p, 8);
    } else {
      return false;
    }
    uint64_t tail = uint64_t{size} << 56;
    if (size > 8) {
      const uint64_t last = load(p + size - 8, 8);
      const unsigned seen = static_cast<unsigned>(8 * (16 - size));  // the head's bytes among the last
      tail |= std::endian::native == std::endian::little ? last >> seen : last << seen >> seen;
    }
    key.tail = tail;
    return true;
  }
  // The pair of recent_ a key may be in: two names whose keys meet in one
  // pair, as happens among a program's few routines, are both kept.
  RecentPair& recent_pair(const Key& key) const {
    const uint64_t mixed = (key.head ^ std::rotl(key.tail, 23)) * 0x9e3779b97f4a7c15ULL;
    return recent_[static_cast<size_t>(mixed >> (64 - kRecentBits + 1))];
  }
  const uint32_t* remembered(const Key& key) const {
    const RecentPair& pair = recent_pair(key);
    if (pair.keys[0] == key) return &pair.ids[0];
    if (pair.keys[1] == key) return &pair.ids[1];
    return nullptr;
  }
  void remember(std::string_view name, uint32_t id) const;
  void remember(const Key& key, uint32_t id) const;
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
  mutable RecentPair recent_[size_t{1} << (kRecentBits - 1)];
};

}  // namespace zem
