// The zem program's own messages and exit statuses.
#include <gtest/gtest.h>

#include "driver/command_line.h"
#include "tests/program_runner.h"
#include "tests/toolchain_fixture.h"

namespace zem {
namespace {

using testing::ProgramRun;
using testing::read_file;
using testing::write_file;

// Runs the zem program on small sources and checks its exit status, its messages and the tools it
// started. The ZEM variable supplies extra switches, so it is cleared before and after each test;
// a value left from the shell or an earlier test would change the outcome. A typical test writes
// prog.zem into work_, calls run, then compares the two output streams, calls() and the files left
// behind.
class DriverProgram : public testing::ToolchainFolder {
 protected:
  void SetUp() override {
    ToolchainFolder::SetUp();
    unsetenv("ZEM");
  }
  void TearDown() override {
    unsetenv("ZEM");
    ToolchainFolder::TearDown();
  }
  ProgramRun run(std::vector<std::string> arguments) {
    return testing::run_without_terminal(root_, std::move(arguments));
  }
};

const std::string kBannerText = kBanner;

// The refused numbers lie outside the printed ranges: user 5 against a maximum of 4, code offset
// 800h against a minimum of 1000h. The offset x is not a number.
TEST_F(DriverProgram, UsageAndSwitchErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string error;
  } cases[] = {
      {{}, 254, kBannerText + kUsage},
      {{"-q", "prog"}, 254, kBannerText + kUsage},
      {{"-u5", "prog"}, 255, kBannerText + "User application number error, 1 <= number <= 4\n"},
      {{"-ac800", "prog"}, 255, kBannerText + "Code area offset error, 1000h <= offset < 0f000h\n"},
      {{"-a", "x", "prog"}, 255, kBannerText + "Data area offset error, 1000h <= offset < 0f000h\n"},
  };
  for (const auto& c : cases) {
    ProgramRun r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.output, "");
  }
  EXPECT_EQ(calls(), "");
}

TEST_F(DriverProgram, MissingSourceIsFileNotFound) {
  ProgramRun r = run({"absent"});
  EXPECT_EQ(r.status, 156);
  EXPECT_EQ(r.error, kBannerText + "\nZEM:\nFile not found");
  EXPECT_FALSE(std::filesystem::exists(work_ / "absent.s"));
}

TEST_F(DriverProgram, OutputThatCannotBeCreatedLeavesTheSource) {
  write_file(work_ / "prog.zem", "A = 1\n");
  // A directory under the output's name makes creating prog.s fail while the source itself can
  // still be read.
  std::filesystem::create_directory(work_ / "prog.s");
  ProgramRun r = run({"prog"});
  EXPECT_EQ(r.status, 156);
  EXPECT_EQ(r.error, kBannerText + "\nZEM:\nFile not found");
  EXPECT_EQ(read_file(work_ / "prog.zem"), "A = 1\n");
}

TEST_F(DriverProgram, FaultyLinesGiveDiagnosticsAndNoTools) {
  write_file(work_ / "prog.zem", "A = 1\nB=2\n\nGOTO X\nA = \"X\"\n");
  ProgramRun r = run({"prog"});
  // 248 is -8, the type mismatch code of the last faulty line, held in eight bits: 256 - 8.
  EXPECT_EQ(r.status, 248);
  EXPECT_EQ(r.output,
            "prog.zem(2): Syntax error\nprog.zem(5): Type mismatch error\n"
            "prog.zem(4): warning: label X is never defined\n");
  EXPECT_EQ(r.error, kBannerText + "\nZEM:\n");
  EXPECT_EQ(calls(), "");
  EXPECT_TRUE(std::filesystem::exists(work_ / "prog.s"));
}

TEST_F(DriverProgram, SwitchesFromTheEnvironment) {
  write_file(work_ / "prog.zem", "A = 1\n");
  setenv("ZEM", "-s", 1);
  ProgramRun r = run({"prog"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.error, kBannerText + "\nZEM:\n  No fatal error(s)\n");
  // With -s the run ends after writing prog.s, so no tool is called.
  EXPECT_EQ(calls(), "");
  EXPECT_NE(read_file(work_ / "prog.s").find("\tld\t[_A],a\n"), std::string::npos);
}

TEST_F(DriverProgram, CleanCompileRunsTheToolChain) {
  write_file(work_ / "prog.zem", "A = 1\n");
  ProgramRun r = run({"prog"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(calls().find("spp88 [-o] [prog.ms] [prog.s]"), std::string::npos);
  EXPECT_NE(r.error.find("  No fatal error(s)\n"), std::string::npos);
}

TEST_F(DriverProgram, WriteErrorIsNotACleanCompile) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  write_file(work_ / "prog.zem", "A = 1\n");
  // Opening /dev/full succeeds but writing to it fails, which leads to the write error instead of
  // the creation error; both exit with 156.
  std::filesystem::create_symlink("/dev/full", work_ / "prog.s");
  ProgramRun r = run({"prog"});
  EXPECT_EQ(r.status, 156);
  EXPECT_EQ(r.error, kBannerText + "\nZEM:\nCannot write prog.s\n");
  EXPECT_EQ(calls(), "");
}

}  // namespace
}  // namespace zem
