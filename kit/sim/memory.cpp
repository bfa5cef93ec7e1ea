/*
 * Allocates the zeroed store and gives the host word, block and fill access to it, past any
 * attached I/O port.
 */
#include "kit/sim/memory.h"

#include <cstring>
#include <new>

namespace kit::sim {

Memory::Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kSize + kScratchSize, 1))) {
  if (!bytes_) throw std::bad_alloc();
}

uint16_t Memory::peek_word(uint32_t address) const {
  // peek() masks each address, so a word at FFFFFFh takes its high byte from 000000h.
  return static_cast<uint16_t>(peek(address) | peek(address + 1) << 8);
}

void Memory::poke_word(uint32_t address, uint16_t value) {
  poke(address, static_cast<uint8_t>(value));
  poke(address + 1, static_cast<uint8_t>(value >> 8));
}

void Memory::load(uint32_t address, std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) poke(address++, byte);
}

void Memory::fill(uint8_t value) { std::memset(bytes_.get(), value, kSize); }

}  // namespace kit::sim
