// Whole programs: Velora B source compiled by zem, linked with the run-time
// files, run by zemsim with a key script, and the text screen compared.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

// One row of the table below, listed as name, source, keys, screen in the order of the fields,
// because the cases are built by position. The source and keys go into the run, the screen is what
// must come out of it, and the name serves only to label the test and its failure messages.
struct ProgramCase {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores, or GoogleTest rejects the suite when it registers the tests.
  const char* name;
  // The program as adjacent literals joined into one text. Each literal ends its own line with \n,
  // and leaving one out would run two statements together on a single line.
  std::string source;
  // Empty for a program that reads no input. Enter is written "\\n" in C++, so the script holds a
  // backslash and an n, not a newline character: "BOB\\n41\\n2500\\n" answers three INPUT calls in
  // turn, and EXITKEY prints 13 after the second.
  std::string keys;
  // Rows carry no trailing blanks, and an unused row is "". Leading blanks count, since numbers
  // are padded on the left: a byte takes at least two places and a word variable at least four. So
  // 5 shows as " 5", 100 as "100", and N% = 42 as "  42".
  std::vector<std::string> screen;  // the 3 rows
};

// A case prints as its name in failure messages.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

// Empty, because the cases share no set-up. It exists to give the suite its name and to supply
// GetParam(), and each ProgramCase handed to the suite becomes a test of its own.
class E2eProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(E2eProgram, ShowsTheExpectedScreen) {
  // A reference is enough here: GoogleTest keeps the parameter alive for the whole test, so the
  // strings need no copy.
  const ProgramCase& c = GetParam();
  // The screen is compared after the run, so a case must leave everything it checks on the three
  // rows at its end. Typed characters count too: with BOB as input, the prompt, the typed text and
  // the PRINT after it make "NAME?BOB/BOB".
  const SimulatorRun run = compile_and_run(c.source, c.keys);
  // EXPECT rather than ASSERT lets the test go on to the screen after a bad status, so that one
  // failure report carries both the error text and what was shown.
  EXPECT_EQ(run.status, 0) << run.error;
  // Compares the number of rows as well as their text, so a case that fills two rows still needs
  // "" for the third. In StringFunctions the row "20000 530" is three items without separators:
  // the text 20000, its length 5 padded to " 5", and 30, the width of HELLO.
  EXPECT_EQ(run.screen, c.screen);
}

// PRINT x; keeps the cursor after the item, so several values share a row.
INSTANTIATE_TEST_SUITE_P(E2e, E2eProgram,
                         ::testing::Values(ProgramCase{"Loops",
                                                       "FOR I = 6 TO 5\n"
                                                       "PRINT \"X\";\n"
                                                       "NEXT\n"
                                                       "PRINT I;\n"
                                                       "PRINT \"/\";\n"
                                                       "FOR J = 1 TO 10\n"
                                                       "NEXT\n"
                                                       "PRINT J\n"
                                                       "FOR K = 1 TO 3\n"
                                                       "PRINT K;\n"
                                                       "NEXT\n"
                                                       "PRINT\n"
                                                       "FOR W% = 299 TO 301\n"
                                                       "NEXT\n"
                                                       "PRINT W%\n",
                                                       "",
                                                       {" 6/11", " 1 2 3", " 302"}},
                                           ProgramCase{"PrintNumbers",
                                                       "PRINT 5;\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT 99;\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT 100\n"
                                                       "PRINT 1234;\n"
                                                       "PRINT \"/\";\n"
                                                       "N% = 42\n"
                                                       "PRINT N%;\n"
                                                       "PRINT \"/\";\n"
                                                       "M% = 305\n"
                                                       "PRINT M%\n"
                                                       "Z = 0\n"
                                                       "PRINT Z;\n"
                                                       "PRINT 255\n",
                                                       "",
                                                       {" 5/99/100", "1234/  42/ 305", " 0255"}},
                                           ProgramCase{"StringConcatenation",
                                                       "A$ = \"AB\"\n"
                                                       "B$ = \"CD\"\n"
                                                       "C$ = A$ + B$\n"
                                                       "PRINT C$\n"
                                                       "A$ = B$ + A$\n"
                                                       "PRINT A$;\n"
                                                       "PRINT C$\n"
                                                       "C$ = C$ + \"!\"\n"
                                                       "C$ = C$ + C$\n"
                                                       "PRINT C$\n",
                                                       "",
                                                       {"ABCD", "CDABABCD", "ABCD!ABCD!"}},
                                           ProgramCase{"IfElseifElse",
                                                       "FOR I = 1 TO 4\n"
                                                       "IF I = 1 THEN\n"
                                                       "PRINT \"A\";\n"
                                                       "ELSEIF I = 2 THEN\n"
                                                       "PRINT \"B\";\n"
                                                       "ELSEIF I < 4 THEN\n"
                                                       "PRINT \"C\";\n"
                                                       "ELSE\n"
                                                       "PRINT \"D\";\n"
                                                       "ENDIF\n"
                                                       "NEXT\n"
                                                       "PRINT\n"
                                                       "A$ = \"XY\"\n"
                                                       "IF A$ = \"XY\" THEN\n"
                                                       "PRINT \"EQ\";\n"
                                                       "ENDIF\n"
                                                       "IF A$ <> \"XY\" THEN\n"
                                                       "PRINT \"NE\";\n"
                                                       "ENDIF\n"
                                                       "N% = 1000\n"
                                                       "IF N% >= 1000 GOTO BIG\n"
                                                       "PRINT \"SMALL\";\n"
                                                       "BIG:\n"
                                                       "PRINT \"!\"\n",
                                                       "",
                                                       {"ABCD", "EQ!", ""}},
                                           ProgramCase{"ReadAfterRestore",
                                                       "A = 0\n"
                                                       "B% = 0\n"
                                                       "C = 0\n"
                                                       "RESTORE SECOND\n"
                                                       "READ A\n"
                                                       "RESTORE FIRST\n"
                                                       "READ C, B%\n"
                                                       "PRINT A;\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT C;\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT B%\n"
                                                       "RESTORE FIRST\n"
                                                       "READ A\n"
                                                       "PRINT A\n"
                                                       "END\n"
                                                       "FIRST:\n"
                                                       "DATA 7\n"
                                                       "DATA% 1234\n"
                                                       "SECOND:\n"
                                                       "DATA 9\n",
                                                       "",
                                                       {" 9/ 7/1234", " 7", ""}},
                                           ProgramCase{"InputOfTextAndNumber",
                                                       "PRINT \"NAME?\";\n"
                                                       "A$ = INPUT(10)\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT A$\n"
                                                       "N = INPUT(5)\n"
                                                       "M = N + 1\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT M;\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT EXITKEY\n"
                                                       "P% = INPUT(6)\n"
                                                       "P% = P% + 1\n"
                                                       "PRINT \"/\";\n"
                                                       "PRINT P%;\n",
                                                       "BOB\\n41\\n2500\\n",
                                                       {"NAME?BOB/BOB", "41/42/13", "2500/2501"}},
                                           ProgramCase{"StringFunctions",
                                                       "A$ = \"HELLO\"\n"
                                                       "B$ = LEFT$(A$,2)\n"
                                                       "C$ = RIGHT$(A$,3)\n"
                                                       "D$ = MID$(A$,2,3)\n"
                                                       "PRINT B$;\n"
                                                       "PRINT C$;\n"
                                                       "PRINT D$\n"
                                                       "N% = 20000\n"
                                                       "E$ = STR$(N%)\n"
                                                       "L = LEN(E$)\n"
                                                       "W = TEXTWIDTH(A$)\n"
                                                       "PRINT E$;\n"
                                                       "PRINT L;\n"
                                                       "PRINT W\n"
                                                       "V% = VAL(E$)\n"
                                                       "V% = V% + 1\n"
                                                       "PRINT V%\n",
                                                       "",
                                                       {"HELLOELL", "20000 530", "20001"}}),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           // Without this function the tests would be numbered 0, 1, 2 and so on,
                           // and inserting a case would shift the numbers of those after it. The
                           // name is turned into a std::string because GoogleTest expects one from
                           // a name generator.
                           return std::string(info.param.name);
                         });

// RND(n) gives 0 to n - 1: 200 draws of RND(6) and of RND(1000) never leave
// the range, and the largest byte drawn reaches 5.  (Byte and word
// variables of one name share a label, so the two results are R and S%.)
TEST(E2eRandom, RndStaysWithinItsRange) {
  // BAD counts the draws of both kinds that fall outside their range, and MX keeps the largest R
  // seen. Both are set to 0 before the loop because its body reads them. MX is needed beside BAD:
  // a generator that returned 0 each time would leave BAD at 0 but could not raise MX to 5. With
  // even draws, 200 of them would all miss 5 with a chance of about (5/6)^200, roughly 1 in 10^16.
  const std::string source =
      "BAD = 0\n"
      "MX = 0\n"
      "FOR I = 1 TO 200\n"
      "R = RND(6)\n"
      "IF R >= 6 THEN\n"
      "BAD = BAD + 1\n"
      "ENDIF\n"
      "IF R > MX THEN\n"
      "MX = R\n"
      "ENDIF\n"
      "S% = RND(1000)\n"
      "IF S% >= 1000 THEN\n"
      "BAD = BAD + 1\n"
      "ENDIF\n"
      "NEXT\n"
      "PRINT BAD;\n"
      "PRINT MX\n";
  // Compiled once, outside the loop, since only the seed differs between the runs. All three
  // simulations use this same folder.
  const auto folder = compile(source);
  // The seeds are text because they are passed on as option values for the simulator, not used as
  // numbers here.
  for (const char* seed : {"1", "2", "12345"}) {
    // The option and its value are two separate entries of the list. The program reads no input,
    // so no key script is given.
    const SimulatorRun run = simulate(folder, {"--seed", seed});
    // A failure here does not end the loop, so the remaining seeds are still run and reported.
    EXPECT_EQ(run.status, 0) << run.error;
    // " 0 5" is BAD as " 0" followed by MX as " 5". A draw of 6 would change both halves, since it
    // raises BAD and becomes the new MX. The parentheses around the vector are needed because the
    // preprocessor would otherwise take the commas inside the braces as separators between macro
    // arguments. The seed is added to the message because the loop runs the same check for each
    // one.
    EXPECT_EQ(run.screen, (std::vector<std::string>{" 0 5", "", ""})) << "seed " << seed;
  }
}

}  // namespace
}  // namespace e2e
