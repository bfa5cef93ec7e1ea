// DIM, DATA, DATA%, READ and RESTORE.
#include <gtest/gtest.h>

#include <string>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

using test::expect_golden;
using test::Golden;

// A DIM bound is the highest subscript, so the storage holds one element more: A[3,4] reserves
// 4*5, and $1F, which is 31, reserves 32. The last three rows show that first use fixes an entry:
// T[1] = 5 enters T with 11 elements, and the later DIM T[50] neither enlarges it nor reports an
// error.
TEST(StatementsDim, Sizes) {
  struct Case {
    const char* source;
    Lines variables;
  } cases[] = {
      {"DIM A[10]", {"_A:", "\tdb\t[11]"}},
      {"DIM A[3,4]", {"_A:", "\tdb\t[4*5]"}},
      {"DIM S$[20]", {"_S:", "\tdb\t[21]"}},
      {"DIM S$[5,20]", {"_S:", "\tdb\t[6*21]"}},
      {"DIM A[127]", {"_A:", "\tdb\t[128]"}},
      {"DIM A[200,5]", {"_A:", "\tdb\t[201*6]"}},  // only the row size is limited
      {"DIM A[ 2 , 3 ]", {"_A:", "\tdb\t[3*4]"}},
      {"DIM A[$1F]", {"_A:", "\tdb\t[32]"}},
      {"DIM A[`A`]", {"_A:", "\tdb\t[66]"}},
      {"DIM S$", {"_S:", "\tdb\t[33]"}},  // no bounds: the default size
      // A name already in the table keeps its entry.
      {"A = 1\nDIM A[10]", {"_A:", "\tdb\t[1]"}},
      {"DIM T[5]\nDIM T[9]", {"_T:", "\tdb\t[6]"}},
      {"T[1] = 5\nDIM T[50]", {"_T:", "\tdb\t[11]"}},
  };
  for (const Case& c : cases) {
    test::Compiled compiled = test::compile_text(c.source);
    EXPECT_EQ(compiled.variables, c.variables) << c.source;
    EXPECT_EQ(compiled.result, ErrorCode::None) << c.source << "\n" << compiled.diagnostics;
  }
  // DIM only reserves storage, so nothing is written where the statement stands.
  EXPECT_TRUE(test::compile_text("DIM A[3,4]").code.empty());
}

// The limit falls on the elements of a row: bound 127 gives 128 and passes in the test above,
// bound 128 gives 129 and fails. With two bounds the second one sets the row, so A[3,128] fails
// while A[200,5] passes.
TEST(StatementsDim, Errors) {
  struct Case {
    const char* source;
    ErrorCode result;
  } cases[] = {
      {"DIM A", ErrorCode::TypeMismatch},
      {"DIM A%[10]", ErrorCode::TypeMismatch},
      {"DIM 5", ErrorCode::TypeMismatch},
      {"DIM \"X\"", ErrorCode::TypeMismatch},
      {"DIM", ErrorCode::TypeMismatch},
      {"DIM A[128]", ErrorCode::SubscriptOutOfRange},
      {"DIM A[3,128]", ErrorCode::SubscriptOutOfRange},
      {"DIM A[40000,2]", ErrorCode::SubscriptOutOfRange},  // rows beyond a signed 16-bit count
      {"DIM A[N]", ErrorCode::IllegalFunctionCall},        // a size must be a number
      {"DIM A[#SIZE]", ErrorCode::IllegalFunctionCall},
      {"DIM A[2,N]", ErrorCode::IllegalFunctionCall},
      {"DIM A[10], B[5]", ErrorCode::SyntaxError},  // one declaration a line
  };
  for (const Case& c : cases) {
    test::Compiled compiled = test::compile_text(c.source);
    EXPECT_EQ(compiled.result, c.result) << c.source;
    // A rejected DIM leaves no partial entry: in A[10], B[5] even the well-formed first part adds
    // no variable.
    EXPECT_TRUE(compiled.variables.empty()) << c.source;
    EXPECT_TRUE(compiled.code.empty()) << c.source;
  }
}

TEST(StatementsDim, FullVariableTable) {
  std::string source;
  for (int i = 0; i < 64; ++i) source += "V" + std::to_string(i) + " = 1\n";
  source += "DIM T[5]\nDIM V7[5]\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics, "test.zem(65): Out of memory\n");
}

// A DATA row alone enters the read pointer as a one-word variable, without waiting for a READ or
// RESTORE.
TEST(StatementsData, Rows) {
  test::Compiled c = test::compile_text("DATA 1\n");
  EXPECT_EQ(c.variables, (Lines{"_DATAPTR:", "\tdw\t[1]"}));
}

TEST(StatementsData, BadItemsLeaveTheRowWithoutALineEnd) {
  struct Case {
    const char* source;
    const char* code;  // the code section up to the closing jump
  } cases[] = {
      {"DATA", "\tdb\t"},
      {"DATA% ", "\tdw\t"},
      {"DATA -1", "\tdb\t"},  // a minus sign does not start a constant
      {"DATA 1, 300", "\tdb\t1,"},
      {"DATA 1, 2, X", "\tdb\t1,2,"},
      {"DATA% 1, \"A\"", "\tdw\t1,"},
      {"DATA %W", "\tdb\t"},
  };
  for (const Case& c : cases) {
    test::Compiled compiled = test::compile_text(c.source);
    EXPECT_EQ(compiled.result, ErrorCode::IllegalFunctionCall) << c.source;
    // The next line written, the closing jump, continues the open row.
    const std::string header_end = "\tld\typ,#pod __zemMain\n\n";
    // The raw output is sliced from the end of the header to the closing jump, because the open
    // row and the jump share one line. In DATA 1, 300 the comma is already written when 300 proves
    // too large for a byte, so the slice ends in "1,".
    size_t start = compiled.output.find(header_end) + header_end.size();
    EXPECT_EQ(compiled.output.substr(start, compiled.output.find("\tjp\t[0feh]") - start), c.code)
        << c.source;
  }
}

// No slot is left for the read pointer, and the error depends on the statement: both DATA lines
// report an illegal function call, READ and RESTORE report out of memory. READ fails although its
// target V1 is known.
TEST(StatementsData, FullVariableTable) {
  std::string source;
  for (int i = 0; i < 64; ++i) source += "V" + std::to_string(i) + " = 1\n";
  source += "DATA 1\nDATA% 2\nREAD V1\nRESTORE T\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics,
            "test.zem(65): Illegual function call\ntest.zem(66): Illegual function call\n"
            "test.zem(67): Out of memory\ntest.zem(68): Out of memory\n");
  // An assignment writes two lines, a load and a store, so 128 lines mean that the four failing
  // statements wrote nothing.
  EXPECT_EQ(c.code.size(), 64u * 2);
}

// The pointer entered while there was room serves every later line, once
// the table is full too.
TEST(StatementsData, PointerEnteredBeforeTheTableFills) {
  std::string source;
  for (int i = 0; i < 63; ++i) source += "V" + std::to_string(i) + " = 1\n";
  source += "DATA 1\nV63 = 1\nDATA% 2\nREAD V1\nRESTORE T\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics, "test.zem(65): Out of memory\n");
  EXPECT_EQ(c.variables.size(), 64u * 2);
}

// Targets that nothing else assigns get their storage after every other
// variable, so the variables of a program that assigns them keep their order.
TEST(StatementsRead, TargetsNothingElseAssignsComeLast) {
  test::Compiled c = test::compile_text("READ A, B%\n");
  EXPECT_EQ(c.variables, (Lines{"_DATAPTR:", "\tdw\t[1]", "_A:", "\tdb\t[1]", "_B:", "\tdw\t[1]"}));
  // B% is assigned on the third line and takes its place there, after C. Only A waits for the end,
  // although READ names it first.
  test::Compiled assigned = test::compile_text("READ A, B%\nC = 1\nB% = 2\n");
  EXPECT_EQ(assigned.variables,
            (Lines{"_DATAPTR:", "\tdw\t[1]", "_C:", "\tdb\t[1]", "_B:", "\tdw\t[1]", "_A:", "\tdb\t[1]"}));
}

// The DATA rows lie inline in the code, so GOTO START must jump over them. READ A T[A] stores its
// targets from left to right: A receives 1 first, and the subscript then uses that new value, so 2
// goes to T[1]. The pointer stays in ix during one READ, moves by 1 for a byte and by 2 for a
// word, and is written back at the end for the next READ to load.
TEST(StatementsPrograms, TableReadBackAfterRestore) {
  test::Compiled c = test::compile_text(
      "DIM T[1]\n"
      "GOTO START\n"
      "TABLE:\n"
      "DATA 1, 2\n"
      "DATA% 300\n"
      "START:\n"
      "A = 0\n"
      "B% = 0\n"
      "RESTORE TABLE\n"
      "READ A T[A]\n"
      "READ B%\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tjr\t_START",
                        "_TABLE:",
                        "\tdb\t1,2",
                        "\tdw\t300",
                        "_START:",
                        "\tld\ta,#0",
                        "\tld\t[_A],a",
                        "\tld\ta,#0",
                        "\tld\tb,#0",
                        "\tld\t[_B],ba",
                        "\tld\thl,#_TABLE",
                        "\tld\t[_DATAPTR],hl",
                        "\tld\tix,[_DATAPTR]",
                        "\tld\ta,[ix]",
                        "\tld\t[_A],a",
                        "\tinc\tix",
                        "\tld\ta,[ix]",
                        "\tld\tiy,#_T",
                        "\tld\tl,[_A]",
                        "\tld\t[iy+l],a",
                        "\tinc\tix",
                        "\tld\t[_DATAPTR],ix",
                        "\tld\tix,[_DATAPTR]",
                        "\tld\tba,[ix]",
                        "\tld\t[_B],ba",
                        "\tadd\tix,#2",
                        "\tld\t[_DATAPTR],ix",
                    }));
  EXPECT_EQ(c.variables,
            (Lines{"_T:", "\tdb\t[2]", "_DATAPTR:", "\tdw\t[1]", "_A:", "\tdb\t[1]", "_B:", "\tdw\t[1]"}));
  EXPECT_EQ(c.result, ErrorCode::None);
}

}  // namespace
}  // namespace zem
