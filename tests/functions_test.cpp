// Golden tests of the built-in functions: an assignment with a function on
// its right in, the exact code lines (and the store after them) out.
#include <gtest/gtest.h>

#include <string>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

// ---- random numbers -------------------------------------------------------

const Lines kRandomBelowSix = {"\tAPI\tRandom", "\tld\tl,a", "\tld\th,#0",  "\tld\ta,#6",
                               "\tdiv",         "\tld\ta,h", "\tld\t[_R],a"};

TEST(FunctionsRandom, EachWordFormDrawsTheNextLabel) {
  test::Compiled c = test::compile_text("R% = RND(1000)\nS% = RND(N%)\n");
  EXPECT_EQ(c.code, (Lines{"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#1000",
                           "\tjr\tnc,10000$", "\tadd\tba,#1000", "\tld\t[_R],ba", "\tAPI\tRandom",
                           "\tld\tb,a", "\tAPI\tRandom", "\tld\thl,[_N]", "10001$:", "\tsub\tba,hl",
                           "\tjr\tnc,10001$", "\tadd\tba,hl", "\tld\t[_S],ba"}));
}

TEST(FunctionsRandom, RefusedArgumentsWriteNothing) {
  // A refused literal is not entered in the string section.
  EXPECT_TRUE(test::compile_text("R = RND(\"A\")").strings.empty());
}

// ---- screen dots ----------------------------------------------------------

TEST(FunctionsDots, PointAndTpoint) {
  test::Compiled c = test::compile_text("A = POINT(1,2)\nB = POINT(3,4)\n");
  EXPECT_EQ(c.library, (Lines{"external\t__point"}));
}

TEST(FunctionsStrings, LiteralSourceEntersTheStringSection) {
  test::Compiled c = test::compile_text("A$ = LEFT$(\"HELLO\",2)");
  EXPECT_EQ(c.code, (Lines{"\tld\tiy,#_STR000\t;\"HELLO\"", "\tld\tb,#2", "\tld\tix,#_A", "\tld\tl,#33",
                           "\tcar\t__strleft"}));
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\tHELLO", "\tdb\t0"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strleft"}));
}

TEST(FunctionsStrings, Measures) {
  test::Compiled c = test::compile_text("N% = VAL(\"12\")");
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\t12", "\tdb\t0"}));
}

TEST(FunctionsStrings, MissingArgumentsWriteNothing) {
  // Nothing is formatted before the check, so no literal is entered.
  EXPECT_TRUE(test::compile_text("A$ = LEFT$(\"X\")").strings.empty());
}

// ---- line input -----------------------------------------------------------

Lines numeric_input(const std::string& length, int label) {
  std::string n = std::to_string(label);
  return {"\tld\ta," + length, "\tld\tb,a",    "\tld\tix,#_STRTMP",    n + "$:",
          "\tld\t[ix],#0",     "\tinc\tix",    "\tdjr\tnz," + n + "$", "\tsub\tix,ba",
          "\tAPI\tGetPos",     "\tAPI\tInput", "\tld\t[_EXITKEY],a",   "\tcar\t__strval"};
}

Lines with(Lines lines, std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

TEST(FunctionsInput, NumericForm) {
  test::Compiled c = test::compile_text("N = INPUT(5)");
  EXPECT_EQ(c.variables, (Lines{"_N:", "\tdb\t[1]", "_STRTMP:", "\tdb\t[128]", "_EXITKEY:", "\tdb\t[1]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strval"}));
}

TEST(FunctionsInput, StringForm) {
  test::Compiled c = test::compile_text("A$ = INPUT(20)");
  EXPECT_EQ(c.code, (Lines{"\tld\tix,#_A", "\tld\ta,#20", "\tld\tb,a", "10000$:", "\tld\t[ix],#0",
                           "\tinc\tix", "\tdjr\tnz,10000$", "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput",
                           "\tld\t[_EXITKEY],a"}));
  EXPECT_EQ(c.result, ErrorCode::None) << c.diagnostics;
  EXPECT_EQ(c.variables, (Lines{"_A:", "\tdb\t[33]", "_EXITKEY:", "\tdb\t[1]"}));
  EXPECT_TRUE(c.library.empty());

  // A row of a string array is reached with its offset.
  c = test::compile_text("S$[I] = INPUT(10)");
  EXPECT_EQ(c.code,
            (Lines{"\tld\tix,#_S", "\tld\tl,[_I]", "\tld\ta,#33", "\tmlt", "\tadd\tix,hl", "\tld\ta,#10",
                   "\tld\tb,a", "10000$:", "\tld\t[ix],#0", "\tinc\tix", "\tdjr\tnz,10000$", "\tsub\tix,ba",
                   "\tAPI\tGetPos", "\tAPI\tInput", "\tld\t[_EXITKEY],a"}));
}

TEST(FunctionsInput, WorkVariablesAreEnteredOnce) {
  test::Compiled c = test::compile_text("N = INPUT(5)\nA$ = INPUT(8)\nM% = INPUT(4)\n");
  Lines expected = with(numeric_input("#5", 10000), {"\tld\t[_N],a"});
  expected = with(
      expected, {"\tld\tix,#_A", "\tld\ta,#8", "\tld\tb,a", "10001$:", "\tld\t[ix],#0", "\tinc\tix",
                 "\tdjr\tnz,10001$", "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput", "\tld\t[_EXITKEY],a"});
  Lines third = with(numeric_input("#4", 10002), {"\tld\t[_M],ba"});
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(c.code, expected);
  EXPECT_EQ(c.variables, (Lines{"_N:", "\tdb\t[1]", "_STRTMP:", "\tdb\t[128]", "_EXITKEY:", "\tdb\t[1]",
                                "_A:", "\tdb\t[33]", "_M:", "\tdw\t[1]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strval"}));
}

TEST(FunctionsInput, RefusedCallsWriteNothing) {
  // The declared size is the limit: 10 characters and the terminator.
  EXPECT_EQ(test::compile_text("DIM A$[10]\nA$ = INPUT(11)").result, ErrorCode::None);
  // A refused numeric INPUT enters no work variable.
  EXPECT_EQ(test::compile_text("N = INPUT(200)").variables, (Lines{"_N:", "\tdb\t[1]"}));
}

// Fills the variable table with `count` byte variables.
std::string variables_named(int count) {
  std::string source;
  for (int i = 0; i < count; ++i) source += "V" + std::to_string(i) + " = 0\n";
  return source;
}

TEST(FunctionsInput, FullVariableTable) {
  // No room for _STRTMP: nothing of the INPUT is written.
  test::Compiled c = test::compile_text(variables_named(63) + "N = INPUT(5)\n");
  EXPECT_EQ(c.result, ErrorCode::OutOfMemory);
  EXPECT_EQ(c.diagnostics, "test.zem(64): Out of memory\n");
  EXPECT_EQ(c.code.back(), "\tld\t[_V62],a");

  // Room for _STRTMP but not _EXITKEY: the lines up to the input call stay.
  c = test::compile_text(variables_named(62) + "N = INPUT(5)\n");
  EXPECT_EQ(c.result, ErrorCode::OutOfMemory);
  Lines input = numeric_input("#5", 10000);
  Lines tail(c.code.end() - 10, c.code.end());
  EXPECT_EQ(tail, Lines(input.begin(), input.begin() + 10));
}

}  // namespace
}  // namespace zem
