// FOR ... TO and NEXT: byte and word loops, nesting, and the failures with
// what they leave written.
#include <gtest/gtest.h>

#include <string>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

using test::expect_golden;
using test::Golden;

// The test at the top loads the limit into a and compares it with the counter in b, so carry means
// the counter has passed 10 and the loop ends. The jump back relies on a still holding the new
// counter. It is taken only on nz, so a byte counter that wraps from 255 to 0 also leaves the
// loop.
TEST(StatementsFor, WorkedExample) {
  test::Compiled c = test::compile_text("FOR I = 1 TO 10\nNEXT\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tld\ta,#1",
                        "\tld\t[_I],a",
                        "20000$:",
                        "\tld\tb,a",
                        "\tld\ta,#10",
                        "\tcp\ta,b",
                        "\tjr\tc,20001$",
                        "\tld\ta,[_I]",
                        "\tinc\ta",
                        "\tld\t[_I],a",
                        "\tjr\tnz,20000$",
                        "20001$:",
                    }));
  EXPECT_EQ(c.variables, (Lines{"_I:", "\tdb\t[1]"}));
  EXPECT_EQ(c.result, ErrorCode::None);
}

TEST(StatementsFor, WordLoopNextCountsTheWord) {
  test::Compiled c = test::compile_text("FOR N% = 1 TO 1000\nNEXT\n");
  // NEXT writes five lines, and here they are the end of the code.
  Lines next(c.code.end() - 5, c.code.end());
  EXPECT_EQ(next, (Lines{"\tld\tba,[_N]", "\tinc\tba", "\tld\t[_N],ba", "\tjr\tnz,20000$", "20001$:"}));
}

TEST(StatementsFor, StringVariableCountsInItsFirstByte) {
  test::Compiled c = test::compile_text("FOR S$ = 1 TO 3\n");
  EXPECT_EQ(c.code[1], "\tld\t[_S],a");
  EXPECT_EQ(c.variables, (Lines{"_S:", "\tdb\t[33]"}));
}

TEST(StatementsFor, NestedLoopsCloseInnermostFirst) {
  test::Compiled c =
      test::compile_text("FOR I = 1 TO 2\nFOR J = 1 TO 3\nNEXT J\nNEXT I\nFOR K = 0 TO 1\nNEXT\n");
  Lines labels;
  for (const std::string& line : c.code) {
    // Local labels and the jumps to them are the lines that contain a dollar sign. K gets 20004,
    // since numbers of closed loops are not used again.
    if (line.find('$') != std::string::npos) labels.push_back(line);
  }
  EXPECT_EQ(labels, (Lines{"20000$:", "\tjr\tc,20001$", "20002$:", "\tjr\tc,20003$", "\tjr\tnz,20002$",
                           "20003$:", "\tjr\tnz,20000$", "20001$:", "20004$:", "\tjr\tc,20005$",
                           "\tjr\tnz,20004$", "20005$:"}));
}

TEST(StatementsFor, FifteenLevelsAndNoMore) {
  std::string source;
  for (int i = 0; i < 16; ++i) source += "FOR I = 1 TO 2\n";
  for (int i = 0; i < 16; ++i) source += "NEXT\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics, "test.zem(16): Next without for error\ntest.zem(32): Next without for error\n");
  EXPECT_EQ(c.code.size(), 15u * 7 + 15 * 5);
  // The 16th FOR drew no labels: the innermost loop is the 15th.
  Lines first_next(c.code.begin() + 15 * 7 + 3, c.code.begin() + 15 * 7 + 5);
  EXPECT_EQ(first_next, (Lines{"\tjr\tnz,20028$", "20029$:"}));
  EXPECT_EQ(c.code.back(), "20001$:");
}

TEST(StatementsFor, FullVariableTable) {
  std::string source;
  for (int i = 0; i < 64; ++i) source += "V" + std::to_string(i) + " = 1\n";
  source += "FOR I = 1 TO 2\nFOR V1 = 1 TO 2\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics, "test.zem(65): Out of memory\n");
  // Nothing of the failed loop is written; the next one, on a known
  // variable, has the labels after the ones the failed loop used.
  Lines tail(c.code.end() - 7, c.code.end());
  EXPECT_EQ(tail.front(), "\tld\ta,#1");
  EXPECT_EQ(tail[2], "20002$:");
  // The 64 assignments give two lines each, and only the loop on V1 adds its seven.
  EXPECT_EQ(c.code.size(), 64u * 2 + 7);
}

}  // namespace
}  // namespace zem
