// The built zem program driving fake tools: exit status, the console lines
// without a controlling terminal (they go to the standard error it started
// with) and under a pseudo-terminal (they reach the terminal while standard
// output and error are files).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "tests/program_runner.h"
#include "tests/toolchain_fixture.h"

namespace zem {
namespace {

using testing::kDefaultSummary;
using testing::ProgramRun;
using testing::read_file;
using testing::write_file;

class ToolchainProgram : public testing::ToolchainFolder {
 protected:
  ProgramRun run_without_terminal(std::vector<std::string> arguments) {
    return testing::run_without_terminal(root_, std::move(arguments));
  }
  ProgramRun run_under_terminal(std::vector<std::string> arguments) {
    return testing::run_under_terminal(root_, std::move(arguments));
  }
};

const std::string kObjectRunConsole =
    "LINK88:\nHEX88:\n" + std::string(kDefaultSummary) + "  No fatal error(s)\n";

TEST_F(ToolchainProgram, ConsoleLinesReachTheTerminalWhileStreamsAreFiles) {
  write_file(work_ / "prog.o", "object\n");
  ProgramRun run = run_under_terminal({"prog.o"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.terminal, kObjectRunConsole);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error.find("LINK88:"), std::string::npos) << run.error;
  EXPECT_EQ(run.error.find("fatal"), std::string::npos) << run.error;
  EXPECT_TRUE(testing::fs::exists(work_ / "prog.psa"));
}

// A failed stage's own messages reach the terminal too, after its header,
// and nothing of them is left on the streams.
TEST_F(ToolchainProgram, AFailedStagesMessagesReachTheTerminal) {
  write_file(work_ / "prog.o", "object\n");
  make_tool_fail("link88", "exit 1");
  ProgramRun run = run_under_terminal({"prog.o"});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.terminal, "LINK88:\nlink88 says hello\nlink88 complains\n  Fatal error(s)\n");
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error.find("link88"), std::string::npos) << run.error;
}

// A tool's message about a line of the generated file is given again at
// the source line that wrote it, in the user's terms, on the terminal; the
// compiler's warning of the same cause is on standard output.  The fake
// assembler names the .s line that reads N, as the real one would.
TEST_F(ToolchainProgram, AToolsMessageIsGivenAtTheSourceLineOnTheTerminal) {
  write_file(work_ / "prog.zem", "CLS\nPRINT N\n");
  make_tool_fail("asm88",
                 "n=$(grep -n '\\[_N\\]' prog.s | head -n 1 | cut -d: -f1)\n"
                 "echo \"prog.s($n): Undefined symbol _N\" >&2\nexit 1");
  ProgramRun run = run_under_terminal({"prog.zem"});
  EXPECT_EQ(run.status, 255);
  const std::string source = read_file(work_ / "prog.s");
  const size_t read_at = source.find("[_N]");
  ASSERT_NE(read_at, std::string::npos) << source;
  const long s_line = 1 + std::count(source.begin(), source.begin() + static_cast<long>(read_at), '\n');
  EXPECT_EQ(run.terminal, "\nZEM:\nSPP88:\nASM88:\nasm88 says hello\nasm88 complains\nprog.s(" +
                              std::to_string(s_line) +
                              "): Undefined symbol _N\nprog.zem(2): N is read but never assigned\n"
                              "  Fatal error(s)\n");
  EXPECT_EQ(run.output, "prog.zem(2): warning: N is read but never assigned\n");
}

struct ProgramCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* failing_tool;      // or nullptr
  bool without_runtime_library;  // zem.lib nowhere to be found
  int status;
  std::string error_ends_with;  // empty: not checked
  std::vector<std::string> error_lacks;
};

// Shows the case by its name in test output.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class ToolchainProgramStatus : public ToolchainProgram, public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ToolchainProgramStatus, ExitStatusAndConsoleOnStandardError) {
  const ProgramCase& c = GetParam();
  write_file(work_ / "prog.o", "object\n");
  if (c.failing_tool) make_tool_fail(c.failing_tool, "exit 1");
  if (c.without_runtime_library) testing::fs::remove(work_ / "zem.lib");

  ProgramRun run = run_without_terminal(c.arguments);
  EXPECT_EQ(run.status, c.status);
  if (!c.error_ends_with.empty()) {
    EXPECT_TRUE(run.error.ends_with(c.error_ends_with)) << run.error;
  }
  for (const std::string& text : c.error_lacks) {
    EXPECT_EQ(run.error.find(text), std::string::npos) << text << " in:\n" << run.error;
  }
  EXPECT_EQ(run.output, "");
}

const ProgramCase kProgramCases[] = {
    {"AllStagesSucceed", {"prog.o"}, nullptr, false, 0, kObjectRunConsole, {}},
    {"ConverterFails",
     {"prog.o"},
     "hex88",
     false,
     255,
     "LINK88:\nHEX88:\nhex88 says hello\nhex88 complains\n  Fatal error(s)\n",
     {"USER:"}},
    {"MissingLibraryQuiet",
     {"prog.o"},
     nullptr,
     true,
     255,
     "Library file not found: zem.lib (searched: .)\n  Fatal error(s)\n",
     {"LINK88:"}},
    {"MissingLibraryVerbose",
     {"-v", "prog.o"},
     nullptr,
     true,
     255,
     "Library file not found: zem.lib (searched: .)\n  Fatal error(s)\n",
     {"LINK88:"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ToolchainProgramStatus, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zem
