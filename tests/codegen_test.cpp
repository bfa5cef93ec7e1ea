// Golden tests of assignments: a source line in, the exact code lines out.
#include <gtest/gtest.h>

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

TEST(CodegenArrays, ElementAccess) {
  const Golden cases[] = {
      {"one subscript into a", "X = T[5]", {"\tld\tiy,#_T", "\tld\tl,#5", "\tld\ta,[iy+l]", "\tld\t[_X],a"}},
      {"constant zero", "X = T[0]", {"\tld\tiy,#_T", "\tld\ta,[iy]", "\tld\t[_X],a"}},
      {"hex zero", "X = T[$0]", {"\tld\tiy,#_T", "\tld\ta,[iy]", "\tld\t[_X],a"}},
      {"store into element", "T[I] = 7",
       {"\tld\ta,#7", "\tld\tiy,#_T", "\tld\tl,[_I]", "\tld\t[iy+l],a"}},
      {"two subscripts", "X = M[2,3]",
       {"\tpush\ta", "\tld\tl,#2", "\tld\ta,#11", "\tmlt", "\tpop\ta", "\tadd\thl,#_M", "\tld\tiy,hl",
        "\tld\tl,#3", "\tld\ta,[iy+l]", "\tld\t[_X],a"}},
      {"second subscript zero", "X = M[2,0]",
       {"\tpush\ta", "\tld\tl,#2", "\tld\ta,#11", "\tmlt", "\tpop\ta", "\tadd\thl,#_M", "\tld\ta,[hl]",
        "\tld\t[_X],a"}},
      {"first subscript zero", "X = M[0,3]", {"\tld\tiy,#_M", "\tld\tl,#3", "\tld\ta,[iy+l]", "\tld\t[_X],a"}},
      {"variable zero still multiplies", "X = M[Z,1]",
       {"\tpush\ta", "\tld\tl,[_Z]", "\tld\ta,#11", "\tmlt", "\tpop\ta", "\tadd\thl,#_M", "\tld\tiy,hl",
        "\tld\tl,#1", "\tld\ta,[iy+l]", "\tld\t[_X],a"}},
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(CodegenArrays, RowSizeComesFromTheTable) {
  // An array first met in a two-subscript access is entered with 11 bytes.
  test::Compiled c = test::compile_text("X = M[2,3]");
  EXPECT_EQ(c.variables, (Lines{"_X:", "\tdb\t[1]", "_M:", "\tdb\t[11]"}));
}

TEST(CodegenArrays, StringRowAddress) {
  const Golden cases[] = {
      {"plain string", "A$ = S$", {"\tld\tiy,#_S", "\tld\tix,#_A", "\tcar\t__strcpy"}},
      {"row zero", "A$ = S$[0]", {"\tld\tiy,#_S", "\tld\tix,#_A", "\tcar\t__strcpy"}},
      {"row two", "A$ = S$[2]",
       {"\tld\tiy,#_S", "\tld\tl,#2", "\tld\ta,#33", "\tmlt", "\tadd\tiy,hl", "\tld\tix,#_A", "\tcar\t__strcpy"}},
      {"target row", "S$[I] = \"X\"",
       {"\tld\tiy,#_STR000\t;\"X\"", "\tld\tix,#_S", "\tld\tl,[_I]", "\tld\ta,#33", "\tmlt", "\tadd\tix,hl",
        "\tcar\t__strcpy"}},
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(CodegenExpressions, SingleOperands) {
  const Golden cases[] = {
      {"byte constant", "A = 5", {"\tld\ta,#5", "\tld\t[_A],a"}},
      {"word constant", "A% = 300", {"\tld\tba,#300", "\tld\t[_A],ba"}},
      {"byte into word widens", "A% = 1", {"\tld\ta,#1", "\tld\tb,#0", "\tld\t[_A],ba"}},
      {"word into byte keeps the low byte", "A = B%", {"\tld\tba,[_B]", "\tld\t[_A],a"}},
      {"literal", "A$ = \"X\"", {"\tld\tiy,#_STR000\t;\"X\"", "\tld\tix,#_A", "\tcar\t__strcpy"}},
      {"no blanks makes one token", "B = C+1", {"\tld\ta,[_C]", "\tld\t[_B],a"}},
      {"blank only before =", "A =5", {"\tld\ta,#5", "\tld\t[_A],a"}},
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(CodegenExpressions, Operators) {
  const Golden cases[] = {
      {"byte add", "B = C + 1", {"\tld\ta,[_C]", "\tld\tb,#1", "\tadd\ta,b", "\tld\t[_B],a"}},
      {"road of one line", "N% = C + 1000",
       {"\tld\ta,[_C]", "\tld\tb,#0", "\tld\thl,#1000", "\tadd\tba,hl", "\tld\t[_N],ba"}},
      {"word minus byte widens the byte", "N% = W% - C",
       {"\tld\tba,[_W]", "\tld\tl,[_C]", "\tld\th,#0", "\tsub\tba,hl", "\tld\t[_N],ba"}},
      {"byte product is a word", "X = 3 * 4",
       {"\tld\ta,#3", "\tld\tb,#4", "\tld\tl,b", "\tmlt", "\tld\tba,hl", "\tld\t[_X],a"}},
      {"word product", "X% = Y% * Z%", {"\tld\tba,[_Y]", "\tld\thl,[_Z]", "\tmlt", "\tld\tba,hl", "\tld\t[_X],ba"}},
      {"byte remainder", "X = 7 % 3",
       {"\tld\ta,#7", "\tld\tb,#3", "\tld\tl,a", "\tld\th,#0", "\tld\ta,b", "\tdiv", "\tld\ta,h", "\tld\tb,#0",
        "\tld\t[_X],a"}},
      {"byte quotient", "X = 7 / 3",
       {"\tld\ta,#7", "\tld\tb,#3", "\tld\tl,a", "\tld\th,#0", "\tld\ta,b", "\tdiv", "\tld\ta,l", "\tld\tb,#0",
        "\tld\t[_X],a"}},
      {"word quotient", "X% = Y% / 10",
       {"\tld\tba,[_Y]", "\tld\tl,#10", "\tld\th,#0", "\tex\tba,hl", "\tdiv", "\tld\ta,l", "\tld\tb,#0",
        "\tld\t[_X],ba"}},
      {"byte and", "X = A & B", {"\tld\ta,[_A]", "\tld\tb,[_B]", "\tand\ta,b", "\tld\t[_X],a"}},
      {"byte xor", "X = A ^ B", {"\tld\ta,[_A]", "\tld\tb,[_B]", "\txor\ta,b", "\tld\t[_X],a"}},
      {"word or", "X% = A% | 300",
       {"\tld\tba,[_A]", "\tld\thl,#300", "\tpush\tb", "\tld\tb,l", "\tor\ta,b", "\tld\tl,a", "\tpop\ta",
        "\tld\tb,h", "\tor\ta,b", "\tld\tb,a", "\tld\ta,l", "\tld\t[_X],ba"}},
      {"array element second", "X = A + T[1]",
       {"\tld\ta,[_A]", "\tld\tiy,#_T", "\tld\tl,#1", "\tld\tb,[iy+l]", "\tadd\ta,b", "\tld\t[_X],a"}},
      {"array element beside a word", "X% = A% + T[1]",
       {"\tld\tba,[_A]", "\tld\tiy,#_T", "\tld\tl,#1", "\tld\tl,[iy+l]", "\tld\th,#0", "\tadd\tba,hl",
        "\tld\t[_X],ba"}},
      {"unknown operator leaves the first", "A = B # C", {"\tld\ta,[_B]", "\tld\tb,[_C]", "\tld\t[_A],a"}},
      {"rest of the line not read", "A = B + C + D", {"\tld\ta,[_B]", "\tld\tb,[_C]", "\tadd\ta,b", "\tld\t[_A],a"}},
      {"missing second operand", "A = B +", {"\tld\ta,[_B]", "\tld\tb,[_]", "\tadd\ta,b", "\tld\t[_A],a"}},
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(CodegenExpressions, Concatenation) {
  const Golden cases[] = {
      {"target is neither operand", "A$ = B$ + C$",
       {"\tld\tix,#_B", "\tld\tiy,#_C", "\tld\thl,iy", "\tld\tiy,ix", "\tld\tix,#_A", "\tcar\t__strcpy",
        "\tld\tiy,hl", "\tcar\t__strcat"}},
      {"target is the left operand", "A$ = A$ + B$", {"\tld\tix,#_A", "\tld\tiy,#_B", "\tcar\t__strcat"}},
      {"target is the right operand", "A$ = B$ + A$",
       {"\tld\tix,#_B", "\tld\tiy,#_A", "\tld\thl,iy", "\tld\tiy,ix", "\tld\tix,#_STRTMP", "\tcar\t__strcpy",
        "\tld\tiy,hl", "\tcar\t__strcat", "\tld\tix,hl", "\tld\tiy,#_STRTMP", "\tcar\t__strcpy"}},
      {"literal and variable", "A$ = \"X\" + B$",
       {"\tld\tix,#_STR000\t;\"X\"", "\tld\tiy,#_B", "\tld\thl,iy", "\tld\tiy,ix", "\tld\tix,#_A",
        "\tcar\t__strcpy", "\tld\tiy,hl", "\tcar\t__strcat"}},
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(CodegenExpressions, WorkBufferAndLibrary) {
  test::Compiled c = test::compile_text("A$ = B$ + A$\nC$ = D$ + C$");
  EXPECT_EQ(c.variables, (Lines{"_A:", "\tdb\t[33]", "_STRTMP:", "\tdb\t[128]", "_C:", "\tdb\t[33]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strcpy", "external\t__strcat"}));
}

TEST(CodegenExpressions, TypeMismatchKeepsWhatWasWritten) {
  const Golden cases[] = {
      {"string minus string", "A$ = B$ - C$", {"\tld\tix,#_B", "\tld\tiy,#_C"}, ErrorCode::TypeMismatch},
      {"string plus number", "A = B$ + 1", {"\tld\tix,#_B"}, ErrorCode::TypeMismatch},
      {"number plus string", "A = 1 + B$", {"\tld\ta,#1"}, ErrorCode::TypeMismatch},
      {"string into byte", "A = \"X\"", {"\tld\tiy,#_STR000\t;\"X\""}, ErrorCode::TypeMismatch},
      {"number into string", "A$ = 5", {"\tld\ta,#5"}, ErrorCode::TypeMismatch},
      {"store into a constant", "5 = 1", {"\tld\ta,#1"}, ErrorCode::TypeMismatch},
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(CodegenExpressions, FailedAssignmentToConstantStillEntersLabel) {
  test::Compiled c = test::compile_text("5 = 1");
  EXPECT_EQ(c.variables, (Lines{"_5:"}));
}

}  // namespace
}  // namespace zem
