// A program built from one .s file through spp88, asm88, link88 and hex88,
// with a user slot pointing at __zemMain, and its debug file beside it.
#pragma once

#include <filesystem>
#include <string>

namespace kit::chain_test {

struct BuiltProgram {
  std::filesystem::path folder;
  std::filesystem::path image;  // prog.psa; prog.dbg beside it
};

// Builds `source` as prog.s in a fresh folder; the test fails when a tool
// does.
BuiltProgram build_s_program(const std::string& source);

}  // namespace kit::chain_test
