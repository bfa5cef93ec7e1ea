// The absolute file written by link88: every byte at its physical address,
// where each object's sections were placed, and the symbol table.  hex88
// turns it into S-records; the simulator and a disassembler read it too.
//
// Text, one record a line (numbers in hex, strings quoted as in object
// files):
//   ZEMABS 1
//   entry ADDRESS                          (only when __zemMain is defined)
//   area code|data ADDRESS SIZE "object"   (reserved storage included)
//   chunk ADDRESS LENGTH                   followed by `bytes HEX...` lines
//   symbol "name" code|data|absolute ADDRESS global|local "object"
//   end
// Chunks are in ascending address order and never overlap; the space
// between them holds no contents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/object/object_file.h"

namespace kit::object {

struct PlacedArea {
  SectionKind kind = SectionKind::Code;
  uint32_t address = 0;
  uint32_t size = 0;
  std::string object;  // the object (or library member) it came from
};

struct PlacedChunk {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
};

struct PlacedSymbol {
  std::string name;
  SymbolPlace place = SymbolPlace::Absolute;  // never Undefined
  uint32_t address = 0;                       // physical address, or the absolute value
  bool global = false;
  std::string object;
};

struct AbsoluteImage {
  std::optional<uint32_t> entry;
  std::vector<PlacedArea> areas;
  std::vector<PlacedChunk> chunks;
  std::vector<PlacedSymbol> symbols;
};

std::string write_absolute(const AbsoluteImage& image);
// nullopt with a message in `error` when the text is no absolute file.
std::optional<AbsoluteImage> read_absolute(const std::string& text, std::string& error);

}  // namespace kit::object
