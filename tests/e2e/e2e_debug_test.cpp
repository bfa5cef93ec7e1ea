// Debugging compiled programs at their source lines: zem writes the debug
// file in the source's terms, and zemsim's debugger, driven by a script,
// stops, steps and shows variables in the language's notation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kit/tests/chain_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;

// Compiles the program, runs the debugger with the script's commands and
// returns what it said.
std::string debug(const std::string& source, const std::string& script, const std::string& keys = "") {
  // The script and prog.psa are named without a path, so both must lie in the folder compile()
  // returns, which is also handed to run_program.
  const fs::path folder = compile(source);
  chain_test::write_text(folder / "commands.txt", script);
  std::vector<std::string> arguments = {chain_test::kit_tool("zemsim"), "--debug-script", "commands.txt"};
  // Options go in front of the program name, so prog.psa is appended last. Without keys the switch
  // is left out altogether.
  if (!keys.empty()) arguments.insert(arguments.end(), {"--keys", keys});
  arguments.push_back("prog.psa");
  const chain_test::ProgramResult run = chain_test::run_program({arguments, folder, "", ""});
  // Standard output comes first and the error text after it, so positions in the result don't show
  // how the two streams interleaved.
  return run.output + run.error;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(DebugCompiled, ABreakpointInAForLoopStopsOncePerPassWithTheLoopVariable) {
  // The run and the first three continues give the four stops, each followed by a print of I. The
  // fourth continue leaves the loop, and T is printed after that.
  const std::string said = debug("T = 0\nFOR I = 1 TO 4\nT = T + I\nNEXT\nEND\n",
                                 "break 3\nrun\nprint I\ncontinue\nprint I\ncontinue\nprint I\ncontinue\n"
                                 "print I\ncontinue\nprint T\n");
  EXPECT_EQ(count_of(said, "stopped at prog.zem(3): T = T + I\n"), 4u) << said;
  std::string expected;
  for (int i = 1; i <= 4; ++i) expected += "I = " + std::to_string(i) + "\n";
  std::string printed;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    // Keeping just the "I = " lines, in order, checks the sequence 1 to 4 as well as the values.
    if (line.rfind("I = ", 0) == 0) printed += line + "\n";
  }
  EXPECT_EQ(printed, expected) << said;
  EXPECT_NE(said.find("T = 10\n"), std::string::npos) << said;  // 1 + 2 + 3 + 4
}

const char kCallingProgram[] =
    "A = 1\n"
    "GOSUB ADDTEN\n"
    "A = A + 1\n"
    "END\n"
    "ADDTEN:\n"
    "A = A + 10\n"
    "RETURN\n";

TEST(DebugCompiled, NextGoesOverAGosub) {
  const std::string said = debug(kCallingProgram, "break 2\nrun\nnext\nprint A\n");
  EXPECT_NE(said.find("stopped at prog.zem(2): GOSUB ADDTEN\n"), std::string::npos) << said;
  EXPECT_NE(said.find("stopped at prog.zem(3): A = A + 1\nA = 11\n"), std::string::npos) << said;
}

TEST(DebugCompiled, StepGoesIntoAGosubWhereShowsTheChainAndFinishReturns) {
  const std::string said = debug(kCallingProgram, "break 2\nrun\nstep\nwhere\nfinish\nprint A\n");
  EXPECT_NE(said.find("stopped at prog.zem(6): A = A + 10\n"), std::string::npos) << said;
  EXPECT_NE(said.find("#0 prog.zem(6): A = A + 10\n#1 prog.zem(2): GOSUB ADDTEN\n"), std::string::npos)
      << said;
  EXPECT_NE(said.find("A = 11\n"), std::string::npos) << said;
}

TEST(DebugCompiled, AWatchStopsEachTimeReadChangesTheVariable) {
  const std::vector<int> data = {5, 7, 9};
  std::string source = "X = 0\nRESTORE D\nFOR I = 1 TO 3\nREAD X\nNEXT\nEND\nD:\nDATA ";
  for (size_t i = 0; i < data.size(); ++i) source += (i ? ", " : "") + std::to_string(data[i]);
  source += "\n";
  // Three reads change X, so the run and two continues reach the stops 0 to 5, 5 to 7 and 7 to 9;
  // the last continue goes on from the third.
  const std::string said = debug(source, "watch X\nrun\ncontinue\ncontinue\ncontinue\n");
  int old_value = 0;
  for (int value : data) {
    const std::string change =
        "X: " + std::to_string(old_value) + " -> " + std::to_string(value) + " at prog.zem(4)";
    EXPECT_NE(said.find(change), std::string::npos) << change << "\nin:\n" << said;
    old_value = value;
  }
}

TEST(DebugCompiled, PrintAndSetEveryKindInTheLanguagesNotation) {
  const std::string said = debug(
      "A = 7\nB% = 300\nS$ = \"HI\"\nDIM T[5]\nT[3] = 9\nDIM M[2,3]\nM[1,2] = 4\nDIM R$[3,5]\n"
      "R$[2] = \"XY\"\nEND\n",
      "break 10\nrun\nprint A\nprint B%\nprint S$\nprint T[3]\nprint M[1,2]\nprint R$[2]\nset B% 4660\n"
      "print B%\n");
  for (const char* shown : {"A = 7\n", "B% = 300\n", "S$ = \"HI\"\n", "T[3] = 9\n", "M[1,2] = 4\n",
                            "R$[2] = \"XY\"\n", "B% = 4660\n"}) {
    EXPECT_NE(said.find(shown), std::string::npos) << shown << "in:\n" << said;
  }
}

TEST(DebugCompiled, AFaultNamesItsSourceLineAndTheGosubChain) {
  const fs::path folder = compile("A = 0\nGOSUB DIVIDE\nEND\nDIVIDE:\nB = 5 / A\nRETURN\n");
  const SimulatorRun run = simulate(folder);
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.error.find("  at prog.zem(5): B = 5 / A\n  called from prog.zem(2): GOSUB DIVIDE\n"),
            std::string::npos)
      << run.error;
}

}  // namespace
}  // namespace e2e
