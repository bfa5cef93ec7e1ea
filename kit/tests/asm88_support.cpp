/*
 * Writes an assembler source into a folder, runs the assembler there as a child process, gathers
 * its streams, report and parsed object into one Assembly, and turns code bytes into and out of
 * spaced hex so that tests can compare them.
 */
#include "asm88_support.h"

#include <sstream>

#include <gtest/gtest.h>

#include "kit/base/hex.h"

namespace kit::asm88_test {

namespace fs = std::filesystem;

Assembly assemble_in(const fs::path& folder, const std::string& source) {
  chain_test::write_text(folder / "prog.ms", source);
  Assembly assembly;
  assembly.folder = folder;
  assembly.run = chain_test::run_program(
      {{chain_test::kit_tool("asm88"), "-all", "-l", "-x", "-c", "prog.ms"}, folder, "", ""});
  assembly.report = chain_test::read_text(folder / "prog.e");
  // Without prog.o, object and object_error both stay empty; a missing prog.e reads as an empty
  // report.
  if (fs::exists(folder / "prog.o")) {
    assembly.object = object::read_object(chain_test::read_text(folder / "prog.o"), assembly.object_error);
  }
  return assembly;
}

Assembly assemble(const std::string& source) {
  return assemble_in(chain_test::fresh_scratch_folder(), source);
}

std::vector<uint8_t> code_bytes(const Assembly& assembly) {
  if (!assembly.object) {
    ADD_FAILURE() << "no object: " << assembly.run.error << assembly.object_error;
    return {};
  }
  const object::Section& code = assembly.object->code;
  if (code.chunks.empty()) return {};
  // These checks are non-fatal because googletest's ASSERT macros need a function returning void;
  // a second chunk fails the test, but the first is still returned.
  EXPECT_EQ(code.chunks.size(), 1u);
  EXPECT_EQ(code.chunks[0].offset, 0u);
  return code.chunks[0].bytes;
}

std::vector<uint8_t> bytes_of(const std::string& hex) {
  std::vector<uint8_t> bytes;
  std::istringstream in(hex);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
  return bytes;
}

std::string hex_text(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (uint8_t byte : bytes) {
    if (!text.empty()) text += ' ';
    text += base::hex(byte, 2);
  }
  return text;
}

}  // namespace kit::asm88_test
