// Golden tests of the built-in functions: an assignment with a function on
// its right in, the exact code lines (and the store after them) out.
#include <gtest/gtest.h>

#include <string>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

using test::expect_golden;
using test::Golden;

void expect_goldens(std::initializer_list<Golden> cases) {
  for (const Golden& g : cases) expect_golden(g);
}

// ---- keys and timer -------------------------------------------------------

TEST(FunctionsKeys, ServiceCalls) {
  expect_goldens({
      {"GETCHAR", "K = GETCHAR", {"\tAPI\tGetChar", "\tld\t[_K],a"}},
      {"GETCHAR with parentheses", "K = GETCHAR()", {"\tAPI\tGetChar", "\tld\t[_K],a"}},
      {"READKEY", "K = READKEY", {"\tAPI\tReadKey", "\tld\t[_K],a"}},
      {"SENSEKEY", "K = SENSEKEY()", {"\tAPI\tSenseKey", "\tld\t[_K],a"}},
      {"TIMER", "T = TIMER", {"\tAPI\tWaitTimer", "\tld\t[_T],a"}},
      {"byte into a word target", "K% = GETCHAR", {"\tAPI\tGetChar", "\tld\tb,#0", "\tld\t[_K],ba"}},
      {"into an array element", "T[I] = READKEY",
       {"\tAPI\tReadKey", "\tld\tiy,#_T", "\tld\tl,[_I]", "\tld\t[iy+l],a"}},
  });
}

TEST(FunctionsKeys, InkeyChoosesTheServiceWhenCompiling) {
  expect_goldens({
      {"1 waits", "K = INKEY(1)", {"\tAPI\tInKeyS", "\tld\t[_K],a"}},
      {"0 does not", "K = INKEY(0)", {"\tAPI\tInKey", "\tld\t[_K],a"}},
      {"a variable reads as 0", "K = INKEY(X)", {"\tAPI\tInKey", "\tld\t[_K],a"}},
      {"empty reads as 0", "K = INKEY()", {"\tAPI\tInKey", "\tld\t[_K],a"}},
      {"a sign is read", "K = INKEY(-1)", {"\tAPI\tInKeyS", "\tld\t[_K],a"}},
      {"only the low 16 bits count", "K = INKEY(65536)", {"\tAPI\tInKey", "\tld\t[_K],a"}},
      {"no argument list", "K = INKEY", {}, ErrorCode::SyntaxError},
      {"argument without parentheses", "K = INKEY 1", {}, ErrorCode::SyntaxError},
  });
}

// ---- random numbers -------------------------------------------------------

const Lines kRandomBelowSix = {"\tAPI\tRandom", "\tld\tl,a", "\tld\th,#0", "\tld\ta,#6", "\tdiv", "\tld\ta,h",
                               "\tld\t[_R],a"};

TEST(FunctionsRandom, ByteForm) {
  expect_goldens({
      {"constant", "R = RND(6)", kRandomBelowSix},
      {"text after the call is not compiled", "R = RND(6) + 1", kRandomBelowSix},
      {"byte variable", "R = RND(N)",
       {"\tAPI\tRandom", "\tld\tl,a", "\tld\th,#0", "\tld\ta,[_N]", "\tdiv", "\tld\ta,h", "\tld\t[_R],a"}},
      {"hex constant", "R = RND($10)",
       {"\tAPI\tRandom", "\tld\tl,a", "\tld\th,#0", "\tld\ta,#010h", "\tdiv", "\tld\ta,h", "\tld\t[_R],a"}},
  });
}

TEST(FunctionsRandom, WordForm) {
  expect_goldens({
      {"constant", "R% = RND(1000)",
       {"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#1000", "\tjr\tnc,10000$",
        "\tadd\tba,#1000", "\tld\t[_R],ba"}},
      {"printed as a signed word", "R% = RND(40000)",
       {"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#-25536", "\tjr\tnc,10000$",
        "\tadd\tba,#-25536", "\tld\t[_R],ba"}},
      {"raw word immediate keeps its name", "R% = RND(%MAXR)",
       {"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#MAXR", "\tjr\tnc,10000$",
        "\tadd\tba,#MAXR", "\tld\t[_R],ba"}},
      {"word variable", "R% = RND(N%)",
       {"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "\tld\thl,[_N]", "10000$:", "\tsub\tba,hl",
        "\tjr\tnc,10000$", "\tadd\tba,hl", "\tld\t[_R],ba"}},
      {"word into a byte target keeps the low byte", "R = RND(300)",
       {"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#300", "\tjr\tnc,10000$",
        "\tadd\tba,#300", "\tld\t[_R],a"}},
  });
}

TEST(FunctionsRandom, EachWordFormDrawsTheNextLabel) {
  test::Compiled c = test::compile_text("R% = RND(1000)\nS% = RND(N%)\n");
  EXPECT_EQ(c.code, (Lines{"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#1000",
                           "\tjr\tnc,10000$", "\tadd\tba,#1000", "\tld\t[_R],ba", "\tAPI\tRandom", "\tld\tb,a",
                           "\tAPI\tRandom", "\tld\thl,[_N]", "10001$:", "\tsub\tba,hl", "\tjr\tnc,10001$",
                           "\tadd\tba,hl", "\tld\t[_S],ba"}));
}

TEST(FunctionsRandom, RefusedArgumentsWriteNothing) {
  expect_goldens({
      {"string literal", "R = RND(\"A\")", {}, ErrorCode::TypeMismatch},
      {"string variable", "R = RND(A$)", {}, ErrorCode::TypeMismatch},
      {"array element", "R = RND(T[1])", {}, ErrorCode::IllegalFunctionCall},
      {"no argument list", "R = RND 6", {}, ErrorCode::SyntaxError},
  });
  // A refused literal is not entered in the string section.
  EXPECT_TRUE(test::compile_text("R = RND(\"A\")").strings.empty());
}

// ---- screen dots ----------------------------------------------------------

TEST(FunctionsDots, PointAndTpoint) {
  expect_goldens({
      {"TPOINT asks the device", "T = TPOINT(X,Y)", {"\tld\tl,[_X]", "\tld\th,[_Y]", "\tAPI\tPoint", "\tld\t[_T],a"}},
      {"POINT calls the library", "T = POINT(3, 4)", {"\tld\tl,#3", "\tld\th,#4", "\tcar\t__point", "\tld\t[_T],a"}},
      {"empty", "T = TPOINT()", {}, ErrorCode::IllegalFunctionCall},
      {"one coordinate", "T = TPOINT(3)", {}, ErrorCode::IllegalFunctionCall},
      {"second coordinate empty", "T = POINT(3,)", {}, ErrorCode::IllegalFunctionCall},
      {"no argument list", "T = POINT", {}, ErrorCode::IllegalFunctionCall},
  });
  test::Compiled c = test::compile_text("A = POINT(1,2)\nB = POINT(3,4)\n");
  EXPECT_EQ(c.library, (Lines{"external\t__point"}));
}

// ---- strings --------------------------------------------------------------

TEST(FunctionsStrings, CopiesWriteStraightIntoTheTarget) {
  expect_goldens({
      {"LEFT$", "A$ = LEFT$(B$,3)", {"\tld\tiy,#_B", "\tld\tb,#3", "\tld\tix,#_A", "\tcar\t__strleft"}},
      {"RIGHT$ with a variable count", "A$ = RIGHT$(B$, N)",
       {"\tld\tiy,#_B", "\tld\tb,[_N]", "\tld\tix,#_A", "\tcar\t__strright"}},
      {"MID$", "A$ = MID$(B$,2,N)",
       {"\tld\tiy,#_B", "\tld\ta,#2", "\tld\tb,[_N]", "\tld\tix,#_A", "\tcar\t__strmid"}},
      {"STR$ of a byte variable widens", "A$ = STR$(N)",
       {"\tld\ta,[_N]", "\tld\tb,#0", "\tld\tix,#_A", "\tcar\t__valstr"}},
      {"STR$ of a word variable", "A$ = STR$(N%)", {"\tld\tba,[_N]", "\tld\tix,#_A", "\tcar\t__valstr"}},
      {"STR$ of a byte constant", "A$ = STR$(7)", {"\tld\tba,#7", "\tld\tix,#_A", "\tcar\t__valstr"}},
      {"STR$ of a word constant", "A$ = STR$(1000)", {"\tld\tba,#1000", "\tld\tix,#_A", "\tcar\t__valstr"}},
  });
}

TEST(FunctionsStrings, LiteralSourceEntersTheStringSection) {
  test::Compiled c = test::compile_text("A$ = LEFT$(\"HELLO\",2)");
  EXPECT_EQ(c.code, (Lines{"\tld\tiy,#_STR000\t;\"HELLO\"", "\tld\tb,#2", "\tld\tix,#_A", "\tcar\t__strleft"}));
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\tHELLO", "\tdb\t0"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strleft"}));
}

TEST(FunctionsStrings, Measures) {
  expect_goldens({
      {"LEN", "N = LEN(A$)", {"\tld\tix,#_A", "\tcar\t__strlen", "\tld\t[_N],a"}},
      {"LEN of a literal", "N = LEN(\"ABC\")", {"\tld\tix,#_STR000\t;\"ABC\"", "\tcar\t__strlen", "\tld\t[_N],a"}},
      {"VAL", "N% = VAL(A$)", {"\tld\tix,#_A", "\tcar\t__strval", "\tld\t[_N],ba"}},
      {"VAL of a string row", "N% = VAL(S$[2])",
       {"\tld\tix,#_S", "\tld\tl,#2", "\tld\ta,#33", "\tmlt", "\tadd\tix,hl", "\tcar\t__strval", "\tld\t[_N],ba"}},
      {"VAL of row zero", "N% = VAL(S$[0])", {"\tld\tix,#_S", "\tcar\t__strval", "\tld\t[_N],ba"}},
      {"VAL of a literal", "N% = VAL(\"12\")", {"\tld\tix,#_STR000\t;\"12\"", "\tcar\t__strval", "\tld\t[_N],ba"}},
      {"TEXTWIDTH", "W = TEXTWIDTH(A$)", {"\tld\tix,#_A", "\tcar\t__textwidth", "\tld\t[_W],a"}},
      {"TEXTWIDTH into a word", "W% = TEXTWIDTH(A$)",
       {"\tld\tix,#_A", "\tcar\t__textwidth", "\tld\tb,#0", "\tld\t[_W],ba"}},
  });
  test::Compiled c = test::compile_text("N% = VAL(\"12\")");
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\t12", "\tdb\t0"}));
}

TEST(FunctionsStrings, MissingArgumentsWriteNothing) {
  expect_goldens({
      {"LEFT$ empty", "A$ = LEFT$()", {}, ErrorCode::SyntaxError},
      {"LEFT$ without count", "A$ = LEFT$(B$)", {}, ErrorCode::SyntaxError},
      {"RIGHT$ with an empty count", "A$ = RIGHT$(B$,)", {}, ErrorCode::SyntaxError},
      {"MID$ without start", "A$ = MID$(B$)", {}, ErrorCode::SyntaxError},
      {"MID$ without count", "A$ = MID$(B$,2)", {}, ErrorCode::SyntaxError},
      {"STR$ empty", "A$ = STR$()", {}, ErrorCode::SyntaxError},
      {"STR$ of a string", "A$ = STR$(B$)", {}, ErrorCode::SyntaxError},
      {"STR$ of a literal", "A$ = STR$(\"5\")", {}, ErrorCode::SyntaxError},
      {"STR$ of an array element", "A$ = STR$(T[1])", {}, ErrorCode::SyntaxError},
      {"LEN empty", "N = LEN()", {}, ErrorCode::SyntaxError},
      {"VAL empty", "N% = VAL()", {}, ErrorCode::SyntaxError},
      {"TEXTWIDTH empty", "W = TEXTWIDTH()", {}, ErrorCode::SyntaxError},
      {"no argument list", "A$ = LEFT$ B$,3", {}, ErrorCode::SyntaxError},
      {"LEN without parentheses", "N = LEN A$", {}, ErrorCode::SyntaxError},
  });
  // Nothing is formatted before the check, so no literal is entered.
  EXPECT_TRUE(test::compile_text("A$ = LEFT$(\"X\")").strings.empty());
}

TEST(FunctionsStrings, StringResultNeedsAStringTarget) {
  expect_goldens({
      {"LEFT$ into a byte", "N = LEFT$(B$,3)", {}, ErrorCode::TypeMismatch},
      {"RIGHT$ into a word", "N% = RIGHT$(B$,3)", {}, ErrorCode::TypeMismatch},
      {"MID$ into an array element", "T[1] = MID$(B$,2,3)", {}, ErrorCode::TypeMismatch},
      {"STR$ into a byte", "N = STR$(5)", {}, ErrorCode::TypeMismatch},
  });
}

// ---- line input -----------------------------------------------------------

Lines numeric_input(const std::string& length, int label) {
  std::string n = std::to_string(label);
  return {"\tld\ta," + length, "\tld\tb,a", "\tld\tix,#_STRTMP", n + "$:", "\tld\t[ix],#0", "\tinc\tix",
          "\tdjr\tnz," + n + "$", "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput", "\tld\t[_EXITKEY],a",
          "\tcar\t__strval"};
}

Lines with(Lines lines, std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

TEST(FunctionsInput, NumericForm) {
  expect_goldens({
      {"byte target", "N = INPUT(5)", with(numeric_input("#5", 10000), {"\tld\t[_N],a"})},
      {"word target", "N% = INPUT(5)", with(numeric_input("#5", 10000), {"\tld\t[_N],ba"})},
      {"array element target", "T[2] = INPUT(3)",
       with(numeric_input("#3", 10000), {"\tld\tiy,#_T", "\tld\tl,#2", "\tld\t[iy+l],a"})},
      {"variable length", "N = INPUT(L)", with(numeric_input("[_L]", 10000), {"\tld\t[_N],a"})},
      {"the whole buffer", "N = INPUT(128)", with(numeric_input("#128", 10000), {"\tld\t[_N],a"})},
  });
  test::Compiled c = test::compile_text("N = INPUT(5)");
  EXPECT_EQ(c.variables, (Lines{"_N:", "\tdb\t[1]", "_STRTMP:", "\tdb\t[128]", "_EXITKEY:", "\tdb\t[1]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strval"}));
}

TEST(FunctionsInput, StringForm) {
  test::Compiled c = test::compile_text("A$ = INPUT(20)");
  EXPECT_EQ(c.code, (Lines{"\tld\tix,#_A", "\tld\ta,#20", "\tld\tb,a", "10000$:", "\tld\t[ix],#0", "\tinc\tix",
                           "\tdjr\tnz,10000$", "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput",
                           "\tld\t[_EXITKEY],a"}));
  EXPECT_EQ(c.result, ErrorCode::None) << c.diagnostics;
  EXPECT_EQ(c.variables, (Lines{"_A:", "\tdb\t[33]", "_EXITKEY:", "\tdb\t[1]"}));
  EXPECT_TRUE(c.library.empty());

  // A row of a string array is reached with its offset.
  c = test::compile_text("S$[I] = INPUT(10)");
  EXPECT_EQ(c.code, (Lines{"\tld\tix,#_S", "\tld\tl,[_I]", "\tld\ta,#33", "\tmlt", "\tadd\tix,hl", "\tld\ta,#10",
                           "\tld\tb,a", "10000$:", "\tld\t[ix],#0", "\tinc\tix", "\tdjr\tnz,10000$",
                           "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput", "\tld\t[_EXITKEY],a"}));
}

TEST(FunctionsInput, WorkVariablesAreEnteredOnce) {
  test::Compiled c = test::compile_text("N = INPUT(5)\nA$ = INPUT(8)\nM% = INPUT(4)\n");
  Lines expected = with(numeric_input("#5", 10000), {"\tld\t[_N],a"});
  expected = with(expected, {"\tld\tix,#_A", "\tld\ta,#8", "\tld\tb,a", "10001$:", "\tld\t[ix],#0", "\tinc\tix",
                             "\tdjr\tnz,10001$", "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput",
                             "\tld\t[_EXITKEY],a"});
  Lines third = with(numeric_input("#4", 10002), {"\tld\t[_M],ba"});
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(c.code, expected);
  EXPECT_EQ(c.variables, (Lines{"_N:", "\tdb\t[1]", "_STRTMP:", "\tdb\t[128]", "_EXITKEY:", "\tdb\t[1]", "_A:",
                                "\tdb\t[33]", "_M:", "\tdw\t[1]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strval"}));
}

TEST(FunctionsInput, RefusedCallsWriteNothing) {
  expect_goldens({
      {"empty", "N = INPUT()", {}, ErrorCode::SyntaxError},
      {"no argument list", "N = INPUT 5", {}, ErrorCode::SyntaxError},
      {"constant target", "5 = INPUT(3)", {}, ErrorCode::SyntaxError},
      {"longer than the number buffer", "N = INPUT(129)", {}, ErrorCode::SubscriptOutOfRange},
      {"0 would clear 256 bytes", "N = INPUT(0)", {}, ErrorCode::SubscriptOutOfRange},
      {"hex length checked too", "N = INPUT($100)", {}, ErrorCode::SubscriptOutOfRange},
      {"longer than the string", "A$ = INPUT(34)", {}, ErrorCode::SubscriptOutOfRange},
      {"longer than the declared string", "DIM A$[10]\nA$ = INPUT(12)", {}, ErrorCode::SubscriptOutOfRange},
  });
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

// ---- function results used by later statements ----------------------------

TEST(FunctionsPrograms, ResultsPrintedAndCompared) {
  expect_goldens({
      {"LEN printed",
       "N = LEN(A$)\nPRINT N",
       {"\tld\tix,#_A", "\tcar\t__strlen", "\tld\t[_N],a", "\tld\ta,[_N]", "\tld\tb,#80h", "\tAPI\tPutNum22",
        "\tAPI\tGetPos", "\tcp\th,#2", "\tjr\tz,10000$", "\tinc\th", "10000$:\tld\tl,#0", "\tAPI\tLocate"}},
      {"RND and PRINT share the local labels",
       "R% = RND(1000)\nPRINT R%;",
       {"\tAPI\tRandom", "\tld\tb,a", "\tAPI\tRandom", "10000$:", "\tsub\tba,#1000", "\tjr\tnc,10000$",
        "\tadd\tba,#1000", "\tld\t[_R],ba", "\tld\thl,[_R]", "\tld\ta,#100", "\tdiv", "\tcp\tl,#0",
        "\tjr\tz,10001$", "\tld\tb,#80h", "\tld\ta,l", "\tAPI\tPutNum22", "\tld\tb,#00h", "\tjr\t10002$",
        "10001$:", "\tld\ta,#20h", "\tAPI\tPutChar2", "\tAPI\tPutChar2", "\tld\tb,#80h", "10002$:", "\tld\ta,h",
        "\tAPI\tPutNum22"}},
      {"key polled until pressed",
       "WAITKEY:\nK = INKEY(0)\nIF K = 0 GOTO WAITKEY",
       {"_WAITKEY:", "\tAPI\tInKey", "\tld\t[_K],a", "\tld\ta,[_K]", "\tld\tb,#0", "\tcp\ta,b", "\tjr\tz,_WAITKEY"}},
      {"typed answer compared",
       "A$ = INPUT(3)\nIF A$ = \"YES\" THEN\nPRINT \"OK\";\nENDIF",
       {"\tld\tix,#_A", "\tld\ta,#3", "\tld\tb,a", "10000$:", "\tld\t[ix],#0", "\tinc\tix", "\tdjr\tnz,10000$",
        "\tsub\tix,ba", "\tAPI\tGetPos", "\tAPI\tInput", "\tld\t[_EXITKEY],a", "\tld\tix,#_A",
        "\tld\tiy,#_STR000\t;\"YES\"", "\tcar\t__strcmp", "\tjr\tnz,15000$", "\tld\tix,#_STR001\t;\"OK\"",
        "\tAPI\tPutStr2", "15000$:"}},
      {"exit key tested after a numeric input",
       "N% = INPUT(4)\nIF EXITKEY <> 13 GOSUB CANCEL",
       with(numeric_input("#4", 10000), {"\tld\t[_N],ba", "\tld\ta,[_EXITKEY]", "\tld\tb,#13", "\tcp\ta,b",
                                         "\tcar\tnz,_CANCEL"})},
      {"number and text round trip",
       "N% = VAL(A$)\nB$ = STR$(N%)\nW = TEXTWIDTH(B$)",
       {"\tld\tix,#_A", "\tcar\t__strval", "\tld\t[_N],ba", "\tld\tba,[_N]", "\tld\tix,#_B", "\tcar\t__valstr",
        "\tld\tix,#_B", "\tcar\t__textwidth", "\tld\t[_W],a"}},
  });
}

}  // namespace
}  // namespace zem
