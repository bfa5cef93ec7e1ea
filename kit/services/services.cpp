/*
 * Finds a service row by its vector through a lazily built table, and spells key masks as text.
 */
#include "kit/services/services.h"

#include <array>

namespace kit::services {

const ServiceInfo* service_at(uint8_t vector) {
  static const std::array<const ServiceInfo*, 256> by_vector = [] {
    std::array<const ServiceInfo*, 256> table{};
    // The table keeps pointers into the generated rows, so these must have static storage.
    for (const ServiceInfo& service : all_services()) table[service.vector()] = &service;
    return table;
  }();
  return by_vector[vector];
}

std::string key_bit_names(uint8_t bits) {
  std::string names;
  for (const KeyBit& bit : key_bits()) {
    // Names follow row order; bits without a row are skipped.
    if (bits & bit.value) names += (names.empty() ? "" : "|") + std::string(bit.name);
  }
  return names;
}

}  // namespace kit::services
