// Golden tests of assignments: a source line in, the exact code lines out.
#include <gtest/gtest.h>

#include <string>

#include "codegen/array.h"
#include "codegen/emit.h"
#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

using test::expect_golden;
using test::Golden;

TEST(CodegenEmit, LineShapes) {
  Output out;
  emit_load_immediate(out, "ix", "_STRTMP");
  emit_api_call(out, "Locate");
  emit_load(out, "[_N]", "ba");
  emit_line(out, "");
  EXPECT_EQ(out.text(), "\tld\tix,#_STRTMP\n\tAPI\tLocate\n\tld\t[_N],ba\n\n");
}

TEST(CodegenEmit, LabelDigitsAreDecimal) {
  // Every value a 16-bit label counter can hold (it wraps to negative
  // numbers), and the edges of the five-digit shortcut beyond it.
  auto expect_decimal = [](int number) {
    char buffer[emit_detail::kLabelDigits];
    EXPECT_EQ(emit_detail::label_digits(buffer, number), std::to_string(number));
  };
  for (int number = -32768; number <= 32767; ++number) expect_decimal(number);
  for (int number : {99999, 100000, 123456, -99999, -100000}) expect_decimal(number);
}

TEST(CodegenArrays, RowSizeComesFromTheTable) {
  // An array first met in a two-subscript access is entered with 11 bytes.
  test::Compiled c = test::compile_text("X = M[2,3]");
  EXPECT_EQ(c.variables, (Lines{"_X:", "\tdb\t[1]", "_M:", "\tdb\t[11]"}));
}

TEST(CodegenArrays, SameStringIsOneLabelAndOneRow) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"A$", "A$", true},   {"A$", "_A$", true},    {"_A$", "A$", true},  // both are _A
      {"_A$", "_A$", true}, {"A$", "B$", false},    {"AB$", "A$", false},   {"_AB$", "A$", false},
      {"_B$", "A$", false}, {"A$[0]", "A$", true},  {"A$[1]", "A$", false}, {"A$[I]", "A$[I]", true},
      {"A", "A", false},    {"A$", "\"A\"", false},
  };
  for (const auto& c : cases) {
    Output out;
    CompileContext ctx{out};
    EXPECT_EQ(same_string(ctx, c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

TEST(CodegenExpressions, WorkBufferAndLibrary) {
  test::Compiled c = test::compile_text("A$ = B$ + A$\nC$ = D$ + C$");
  EXPECT_EQ(c.variables, (Lines{"_A:", "\tdb\t[33]", "_STRTMP:", "\tdb\t[128]", "_C:", "\tdb\t[33]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strcpy", "external\t__strcat"}));
}

TEST(CodegenExpressions, FailedAssignmentToConstantStillEntersLabel) {
  test::Compiled c = test::compile_text("5 = 1");
  EXPECT_EQ(c.variables, (Lines{"_5:"}));
}

}  // namespace
}  // namespace zem
