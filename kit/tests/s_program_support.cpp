/*
 * Turns one assembler source into a linked image by running the tools in a fixed order, since each
 * step reads the file left by the step before.
 */
#include "s_program_support.h"

#include <gtest/gtest.h>

#include <vector>

#include "chain_support.h"

namespace kit::chain_test {

namespace fs = std::filesystem;

BuiltProgram build_s_program(const std::string& source) {
  BuiltProgram built{fresh_scratch_folder(), {}};
  write_text(built.folder / "prog.s", source);
  const auto tool = [&](std::vector<std::string> arguments, const std::string& input = "") {
    arguments[0] = kit_tool(arguments[0]);
    std::string input_file;
    if (!input.empty()) {
      input_file = (built.folder / "prog.lcm").string();
      write_text(input_file, input);
    }
    // A non-zero status is recorded with EXPECT, so the later tools still run and the paths come
    // back even from a failed build.
    const ProgramResult run = run_program({arguments, built.folder, input_file, ""});
    EXPECT_EQ(run.status, 0) << arguments[0] << ": " << run.error;
  };
  tool({"spp88", "-o", "prog.ms", "prog.s"});
  tool({"asm88", "prog.ms"});
  // The slot of user 1 (as zem.o makes it) comes from a second object.
  write_text(
      built.folder / "slot.s",
      "        external __zemMain\n        code\n        dw lod __zemMain\n        db pod __zemMain,0\n");
  tool({"spp88", "-o", "slot.ms", "slot.s"});
  tool({"asm88", "slot.ms"});
  // link88 takes its commands from prog.lcm here: slot.o's code goes to 0x100210, prog.o's code to
  // 0x101000 and its data to 0x104000.
  tool({"link88"}, "-o prog.a\n+code -p0x100210\nslot.o\n+code -p0x101000 +data -p0x104000\nprog.o\n");
  tool({"hex88", "-o", "prog.psa", "prog.a"});
  built.image = built.folder / "prog.psa";
  return built;
}

}  // namespace kit::chain_test
