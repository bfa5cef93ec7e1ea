// Every kit tool answers --help with its manual page and status 0.
#include <gtest/gtest.h>

#include "kit/tests/chain_support.h"

namespace kit {
namespace {

TEST(ToolHelp, EveryToolHasAPage) {
  for (const char* tool : {"spp88", "asm88", "link88", "hex88", "lib88"}) {
    chain_test::ProgramResult run = chain_test::run_program(
        {{chain_test::kit_tool(tool), "--help"}, chain_test::fresh_scratch_folder(), "", ""});
    EXPECT_EQ(run.status, 0) << tool;
    EXPECT_EQ(run.output.rfind(std::string("NAME\n  ") + tool + " - ", 0), 0u) << tool << ": " << run.output;
    EXPECT_NE(run.output.find("SYNOPSIS\n"), std::string::npos) << tool;
  }
}

}  // namespace
}  // namespace kit
