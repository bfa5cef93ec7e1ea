// Small text helpers: printf-style formatting into a std::string (for the
// fixed line formats of the generated code, the command file and the
// summary) and file-name extensions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zem {

std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Copies size bytes.  Most copies are of a few bytes (a piece of a line of
// code, a source line): two overlapping fixed-size copies cost less than a
// call, and longer ones go sixteen bytes at a time.
[[gnu::always_inline]] inline void copy_bytes(char* to, const char* from, size_t size) {
  if (size >= 16) {
    for (size_t at = 0; at + 16 < size; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else {
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
  }
}

// Sixteen bytes looked at together: the scans over whole lines take their
// common bytes a block at a time.  A comparison gives a mask, -1 in each
// byte where it holds.
using ByteBlock = signed char __attribute__((vector_size(16)));
inline constexpr size_t kBlockBytes = sizeof(ByteBlock);

inline ByteBlock load_block(const char* p) {
  ByteBlock block;
  std::memcpy(&block, p, kBlockBytes);
  return block;
}

// How many bytes come before the first one marked in the mask
// (kBlockBytes when none is).
inline size_t bytes_before_mark(ByteBlock mask) {
#if defined(__SSE2__)
  // One bit a byte in a general register: the search is a single count.
  using CharBlock = char __attribute__((vector_size(16)));
  const unsigned bits = static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<CharBlock>(mask))) |
                        (1u << kBlockBytes);
  return static_cast<size_t>(std::countr_zero(bits));
#else
  uint64_t halves[2];
  std::memcpy(halves, &mask, sizeof halves);
  if (halves[0] != 0) return static_cast<size_t>(std::countr_zero(halves[0])) / 8;
  if (halves[1] != 0) return 8 + static_cast<size_t>(std::countr_zero(halves[1])) / 8;
  return kBlockBytes;
#endif
}

// The name with everything after its last dot replaced by the extension
// (given without the dot).  A name without a dot gets the dot and extension.
std::string replace_extension(std::string_view name, std::string_view extension);

}  // namespace zem
