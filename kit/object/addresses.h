// Physical and logical addresses of the S1C88 code space.  Code runs at
// logical 0000h-7FFFh (bank 0, common) or 8000h-FFFFh (the bank in CB);
// a physical address is 24 bits.
#pragma once

#include <cstdint>

namespace kit::object {

constexpr uint32_t kAddressSpace = 0x1000000;
constexpr uint32_t kBankSize = 0x8000;
constexpr uint32_t kPageSize = 0x10000;

constexpr uint32_t physical(uint64_t address) { return uint32_t(address & (kAddressSpace - 1)); }
constexpr uint32_t bank_of(uint32_t physical_address) { return physical_address / kBankSize; }
constexpr uint32_t page_of(uint32_t physical_address) { return physical_address / kPageSize; }

// Bank 0 is seen at the same logical address; every other bank at 8000h up.
constexpr uint32_t logical_code_address(uint32_t physical_address) {
  return physical_address < kBankSize ? physical_address : (kBankSize | (physical_address & (kBankSize - 1)));
}

}  // namespace kit::object
