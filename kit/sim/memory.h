// The S1C88's 24-bit physical address space: 16 MB, flat, bytes.  Words are
// little-endian (low byte first).  Page 0 F000h-FFFFh is the I/O area: when
// an I/O port is attached, the processor's reads and writes there go to the
// port instead of the store, so the device can see and answer them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

namespace kit::sim {

// The device side of the I/O area.  `address` is the physical address
// (00F000h-00FFFFh).
class IoPort {
 public:
  virtual ~IoPort() = default;
  virtual uint8_t io_read(uint32_t address) = 0;
  virtual void io_write(uint32_t address, uint8_t value) = 0;
};

class Memory {
 public:
  static constexpr uint32_t kSize = 1u << 24;
  static constexpr uint32_t kAddressMask = kSize - 1;
  static constexpr uint32_t kIoFirst = 0x00F000;
  static constexpr uint32_t kIoLast = 0x00FFFF;

  Memory();
  // The processor keeps a pointer to its memory: no copies, no moves.
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;

  // Routes the I/O area to `port`; nullptr makes it plain storage again.
  // The port must outlive its attachment.
  void attach_io(IoPort* port) { io_ = port; }
  IoPort* io() const { return io_; }

  static bool is_io(uint32_t address) { return (address & 0xFFF000u) == kIoFirst; }

  // The processor's accesses: the I/O area goes through the port.
  uint8_t read(uint32_t address) {
    address &= kAddressMask;
    if (is_io(address) && io_) return io_->io_read(address);
    return bytes_[address];
  }
  void write(uint32_t address, uint8_t value) {
    address &= kAddressMask;
    if (is_io(address) && io_) {
      io_->io_write(address, value);
      return;
    }
    bytes_[address] = value;
  }

  // The store itself, for the processor's fast paths, which must still send
  // the I/O area (is_io) to read() and write().  Fixed for the Memory's life.
  // kScratchSize bytes follow it that no address reaches: the processor puts
  // there the bytes of an instruction it read from the I/O port.
  uint8_t* store() { return bytes_.get(); }
  static constexpr uint32_t kScratchSize = 8;

  // The host's accesses (loaders, the device itself, a debugger): always the
  // store, never the port, so they have no side effects.
  uint8_t peek(uint32_t address) const { return bytes_[address & kAddressMask]; }
  void poke(uint32_t address, uint8_t value) { bytes_[address & kAddressMask] = value; }
  uint16_t peek_word(uint32_t address) const;
  void poke_word(uint32_t address, uint16_t value);

  // Copies `bytes` to consecutive physical addresses from `address`; bytes
  // past the top of the space wrap to 000000h.
  void load(uint32_t address, std::span<const uint8_t> bytes);

  // Sets every byte of the store to `value`.
  void fill(uint8_t value);

 private:
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  // Zeroed on allocation: the system gives untouched pages lazily, so a
  // Memory costs only what a program uses.
  std::unique_ptr<uint8_t[], Free> bytes_;
  IoPort* io_ = nullptr;
};

}  // namespace kit::sim
