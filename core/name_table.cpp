#include "core/name_table.h"

#include <cstring>

#include "core/text.h"

namespace zem {

namespace {

constexpr size_t kLongSizeBytes = 4;

// Whether two runs of size bytes are the same.  Names of a program's size
// take two overlapping word compares (or three bytes), like their keys,
// rather than a loop; most that differ differ in those words.
[[gnu::always_inline]] inline bool same_bytes(const char* a, const char* b, size_t size) {
  const auto word = [](const char* p, size_t bytes) {
    uint64_t value = 0;
    std::memcpy(&value, p, bytes);
    return value;
  };
  if (size > 16) return std::memcmp(a, b, size) == 0;
  if (size >= 8) return word(a, 8) == word(b, 8) && word(a + size - 8, 8) == word(b + size - 8, 8);
  if (size >= 4) return word(a, 4) == word(b, 4) && word(a + size - 4, 4) == word(b + size - 4, 4);
  return size == 0 || (a[0] == b[0] && a[size / 2] == b[size / 2] && a[size - 1] == b[size - 1]);
}

}  // namespace

// Eight bytes at a time, the last one to eight read as two overlapping
// halves, then mixed so that names that differ only in their last digits
// spread over the table's low bits.
inline uint64_t NameTable::hash(std::string_view name) {
  constexpr uint64_t kMultiplier = 0xff51afd7ed558ccdULL;
  const char* p = name.data();
  size_t left = name.size();
  uint64_t h = left * 0x9e3779b97f4a7c15ULL;
  for (; left > 8; p += 8, left -= 8) {
    h = (h ^ load(p, 8)) * kMultiplier;
    h ^= h >> 32;
  }
  uint64_t last = 0;
  if (left >= 4) {
    last = load(p, 4) | load(p + left - 4, 4) << 32;
  } else if (left > 0) {
    last = static_cast<unsigned char>(p[0]) | uint64_t{static_cast<unsigned char>(p[left / 2])} << 8 |
           uint64_t{static_cast<unsigned char>(p[left - 1])} << 16;
  }
  h = (h ^ last) * kMultiplier;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  return h ^ (h >> 29);
}

std::string_view NameTable::name_at(uint32_t place) const {
  const char* p = blocks_[place >> kBlockBits].get() + (place & (kBlockSize - 1));
  size_t size = static_cast<unsigned char>(*p++);
  if (size == kLongName) {
    uint32_t long_size;
    std::memcpy(&long_size, p, kLongSizeBytes);
    size = long_size;
    p += kLongSizeBytes;
  }
  return std::string_view(p, size);
}

inline bool NameTable::stored_name_is(uint32_t place, std::string_view name) const {
  const char* p = blocks_[place >> kBlockBits].get() + (place & (kBlockSize - 1));
  if (name.size() >= kLongName) return name_at(place) == name;
  if (static_cast<unsigned char>(*p) != name.size()) return false;
  return same_bytes(p + 1, name.data(), name.size());
}

inline size_t NameTable::slot_of(std::string_view name, uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t entry = slots_[slot];
    if (entry == 0 || stored_name_is(places_[entry - 1], name)) return slot;
  }
}

void NameTable::remember(std::string_view name, uint32_t id) const {
  Key key;
  if (pack(name, key)) remember(key, id);
}

void NameTable::remember(const Key& key, uint32_t id) const {
  // The name met last goes first; the one it displaces stays second.
  RecentPair& pair = recent_pair(key);
  if (pair.keys[0] == key) return;
  pair.keys[1] = pair.keys[0];
  pair.ids[1] = pair.ids[0];
  pair.keys[0] = key;
  pair.ids[0] = id;
}

uint32_t NameTable::find_in_table(std::string_view name) const {
  if (slots_.empty()) return kNone;
  const uint32_t entry = slots_[slot_of(name, hash(name))];
  if (entry == 0) return kNone;
  remember(name, entry - 1);
  return entry - 1;
}

uint32_t NameTable::intern_in_table(std::string_view name, bool& added) {
  // At most three slots in four are used, so that a search ends soon.
  if ((places_.size() + 1) * 4 > slots_.size() * 3) grow();
  const size_t slot = slot_of(name, hash(name));
  added = slots_[slot] == 0;
  const uint32_t id = added ? size() : slots_[slot] - 1;
  if (added) {
    places_.push_back(store(name));
    slots_[slot] = id + 1;
  }
  return id;
}

uint32_t NameTable::store(std::string_view name) {
  const size_t header = name.size() < kLongName ? 1 : 1 + kLongSizeBytes;
  const size_t need = header + name.size();
  if (block_used_ + need > kBlockSize) {
    blocks_.push_back(std::make_unique<char[]>(need > kBlockSize ? need : kBlockSize));
    block_used_ = 0;
  }
  const uint32_t place = static_cast<uint32_t>((blocks_.size() - 1) << kBlockBits | block_used_);
  char* p = blocks_.back().get() + block_used_;
  if (header == 1) {
    *p++ = static_cast<char>(name.size());
  } else {
    *p++ = static_cast<char>(kLongName);
    const auto long_size = static_cast<uint32_t>(name.size());
    std::memcpy(p, &long_size, kLongSizeBytes);
    p += kLongSizeBytes;
  }
  copy_bytes(p, name.data(), name.size());
  block_used_ = need > kBlockSize ? kBlockSize : block_used_ + need;
  return place;
}

void NameTable::grow() {
  std::vector<uint32_t> slots(slots_.empty() ? 64 : slots_.size() * 2, 0);
  slots_.swap(slots);
  const size_t mask = slots_.size() - 1;
  for (uint32_t id = 0; id < size(); ++id) {
    size_t slot = hash(name(id)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = id + 1;
  }
}

}  // namespace zem
