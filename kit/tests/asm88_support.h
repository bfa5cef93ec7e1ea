// Running asm88 on a small source in a scratch folder and reading back what
// it wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chain_support.h"
#include "kit/object/object_file.h"

namespace kit::asm88_test {

struct Assembly {
  chain_test::ProgramResult run;
  std::optional<object::ObjectFile> object;  // prog.o, when written and readable
  std::string object_error;                  // why read_object refused it
  std::string report;                        // prog.e
  std::filesystem::path folder;

  bool has_object_file() const { return std::filesystem::exists(folder / "prog.o"); }
};

// Writes `source` as prog.ms into a fresh folder (with the `files` beside
// it) and runs `asm88 -all -l -x -c prog.ms` there, as the compiler does.
Assembly assemble(const std::string& source);
Assembly assemble_in(const std::filesystem::path& folder, const std::string& source);

// The bytes of the code section, which must be one chunk from offset 0.
std::vector<uint8_t> code_bytes(const Assembly& assembly);

// "CE C5 00" -> bytes.
std::vector<uint8_t> bytes_of(const std::string& hex);

std::string hex_text(const std::vector<uint8_t>& bytes);

}  // namespace kit::asm88_test
