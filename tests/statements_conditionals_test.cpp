// IF, ELSEIF, ELSE and ENDIF: golden lines for every operator and width,
// the block labels, and what each failure leaves written.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/options.h"
#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

using test::expect_golden;
using test::Golden;

// One row of the operator table: the jump of the GOTO form, the jump of the
// THEN form, and whether the operands are loaded the other way round.
struct OperatorRow {
  // Operator as written in the source text; the tests also use it as the case name.
  const char* op;
  // True where the right operand goes into the first register. The compare leaves carry set when
  // the first register is below the second, so A <= 1 is tested as "not 1 < A": load 1, then A,
  // and the condition holds on nc.
  bool swaps;
  // Also the condition of the conditional call that GOSUB writes.
  const char* jump_if_true;
  // The opposite condition, because THEN has to jump over its block when the comparison fails.
  const char* jump_if_false;
};

// Two flags cover all the operators: z for equality and c for order. The swap turns > into < and
// <= into >=, so A > 1 becomes 1 < A and holds on c.
const OperatorRow kOperators[] = {
    {"=", false, "z", "nz"}, {"<>", false, "nz", "z"}, {"<", false, "c", "nc"},  {"<=", true, "nc", "c"},
    {"=<", true, "nc", "c"}, {">=", false, "nc", "c"}, {"=>", false, "nc", "c"}, {">", true, "c", "nc"},
};

// The same compare lines must come before all three forms; only the last line differs. Each row
// expects 15000$, so label numbers have to start afresh with each compiled text.
TEST(StatementsIf, EveryOperatorInByteWidth) {
  for (const OperatorRow& row : kOperators) {
    std::string op = row.op;
    // With a swap the constant lands in a and the variable in b; the compare itself stays cp a,b.
    Lines compare = row.swaps ? Lines{"\tld\ta,#1", "\tld\tb,[_A]"} : Lines{"\tld\ta,[_A]", "\tld\tb,#1"};
    compare.push_back("\tcp\ta,b");

    Lines jump = compare;
    jump.push_back(std::string("\tjr\t") + row.jump_if_true + ",_L");
    expect_golden({op.c_str(), ("IF A " + op + " 1 GOTO L").c_str(), jump});

    Lines call = compare;
    call.push_back(std::string("\tcar\t") + row.jump_if_true + ",_100");
    expect_golden({op.c_str(), ("IF A " + op + " 1 GOSUB 100").c_str(), call});

    Lines block = compare;
    block.push_back(std::string("\tjr\t") + row.jump_if_false + ",15000$");
    expect_golden({op.c_str(), ("IF A " + op + " 1 THEN").c_str(), block});
  }
}

// The % variable takes the 16-bit pair ba and hl in place of a and b, while the swap and the jump
// conditions stay as in the byte table.
TEST(StatementsIf, EveryOperatorInWordWidth) {
  for (const OperatorRow& row : kOperators) {
    std::string op = row.op;
    Lines block =
        row.swaps ? Lines{"\tld\tba,#1000", "\tld\thl,[_N]"} : Lines{"\tld\tba,[_N]", "\tld\thl,#1000"};
    block.push_back("\tcp\tba,hl");
    block.push_back(std::string("\tjr\t") + row.jump_if_false + ",15000$");
    expect_golden({op.c_str(), ("IF N% " + op + " 1000 THEN").c_str(), block});
  }
  expect_golden({"word GOTO",
                 "IF N% >= 1000 GOTO DONE",
                 {"\tld\tba,[_N]", "\tld\thl,#1000", "\tcp\tba,hl", "\tjr\tnc,_DONE"}});
}

TEST(StatementsIf, StringComparisons) {
  // The operands' addresses go into ix and iy in the order written, and the jump tests z after the
  // call. For S$[2] the index is multiplied by the element size, 2 * 33 = 66, and added to the
  // address of _S.
  test::Compiled c = test::compile_text("IF S$ = \"YES\" GOTO OK\nIF \"NO\" <> S$[2] THEN\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tld\tix,#_S",
                        "\tld\tiy,#_STR000\t;\"YES\"",
                        "\tcar\t__strcmp",
                        "\tjr\tz,_OK",
                        "\tld\tix,#_STR001\t;\"NO\"",
                        "\tld\tiy,#_S",
                        "\tld\tl,#2",
                        "\tld\ta,#33",
                        "\tmlt",
                        "\tadd\tiy,hl",
                        "\tcar\t__strcmp",
                        "\tjr\tz,15000$",
                    }));
  // Two calls to __strcmp still give a single external line.
  EXPECT_EQ(c.library, (Lines{"external\t__strcmp"}));
  EXPECT_EQ(c.result, ErrorCode::None);
}

TEST(StatementsIf, SyntaxErrorsWriteNothing) {
  const char* cases[] = {
      "IF A = 1 PRINT",    // no form word
      "IF A = 1",          // nothing after the condition
      "IF A=1 THEN",       // the operator must stand apart
      "IF A == 1 THEN",    // second character not in the table
      "IF A =! 1 GOTO X",  // the same
      "IF A ! 1 GOTO X",   // first character not in the table
      "IF A >< 1 THEN",   "IF",
  };
  for (const char* source : cases) {
    test::Compiled c = test::compile_text(std::string(source) + "\nIF B = 2 THEN\n");
    EXPECT_EQ(c.diagnostics, "test.zem(1): Syntax error\n") << source;
    // No label was drawn: the next IF gets the first one.
    EXPECT_EQ(c.code, (Lines{"\tld\ta,[_B]", "\tld\tb,#2", "\tcp\ta,b", "\tjr\tnz,15000$"})) << source;
  }
  // Only the first two characters of the operator are looked at.
  expect_golden(
      {"<=X is <=", "IF A <=X 1 GOTO L", {"\tld\ta,#1", "\tld\tb,[_A]", "\tcp\ta,b", "\tjr\tnc,_L"}});
}

TEST(StatementsIf, FailedStringOrderingUsesItsLabelButOpensNoLevel) {
  test::Compiled c = test::compile_text("IF S$ >= T$ THEN\nIF A = 1 THEN\nENDIF\nENDIF\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tld\tix,#_S",
                        "\tld\tiy,#_T",
                        "\tcar\t__strcmp",
                        "\tld\ta,[_A]",
                        "\tld\tb,#1",
                        "\tcp\ta,b",
                        "\tjr\tnz,15001$",
                        "15001$:",
                    }));
  EXPECT_EQ(c.diagnostics, "test.zem(1): Type mismatch error\ntest.zem(4): Endif without if error\n");
}

// The warning about a comparison of a variable with a constant that holds
// for every value of the variable's width, or for none, checked for every
// operator against the relation tried on each value the variable can hold.
bool holds(std::string_view op, long x, long c) {
  if (op == "=") return x == c;
  if (op == "<>") return x != c;
  if (op == "<") return x < c;
  if (op == "<=" || op == "=<") return x <= c;
  if (op == ">=" || op == "=>") return x >= c;
  // Only > is left here; an operator added to kOperators needs its own line above, or it would be
  // judged as >.
  return x > c;
}

TEST(StatementsIf, ConstantConditionWarningForEveryOperator) {
  struct Width {
    const char* variable;
    long top;
    // The values sit at the ends of the variable's range, next to them and, for the byte variable,
    // beyond it: A < 256 holds for every byte, A = 256 for none.
    std::vector<long> constants;
  };
  const Width widths[] = {
      {"A", 255, {0, 1, 128, 254, 255, 256, 1000}},
      {"N%", 65535, {0, 1, 255, 256, 65534, 65535}},
  };
  for (const Width& width : widths) {
    for (const OperatorRow& row : kOperators) {
      for (long c : width.constants) {
        bool any_true = false;
        bool any_false = false;
        // Tries every value from 0 to top, both included, and notes which outcomes occur. A >= 0
        // sets only any_true, A < 0 only any_false, and A <= 254 sets both because of 255.
        for (long x = 0; x <= width.top; ++x) (holds(row.op, x, c) ? any_true : any_false) = true;
        const std::string condition = std::string(width.variable) + " " + row.op + " " + std::to_string(c);
        BuildOptions options;
        test::Compiled compiled = test::compile_text("IF " + condition + " THEN\nENDIF\n", options);
        // The warning has to quote the condition just as it was built here, blanks included, to be
        // found.
        const bool warned = compiled.diagnostics.find(condition + " never holds") != std::string::npos ||
                            compiled.diagnostics.find(condition + " always holds") != std::string::npos;
        // A warning is due exactly when one of the two outcomes did not occur.
        EXPECT_EQ(warned, !(any_true && any_false)) << condition << "\n" << compiled.diagnostics;
        if (warned) {
          EXPECT_NE(compiled.diagnostics.find(any_true ? "always holds" : "never holds"), std::string::npos)
              << condition;
        }
      }
    }
  }
}

TEST(StatementsIfBlocks, WorkedExample) {
  // When A is 1 the first branch leaves through two jumps: ELSEIF sent it to 15001$, and ELSE
  // places that label just before its own jump to 15003$. 15000$ and 15002$ are where a failed
  // condition goes on to the next test or to the ELSE part.
  test::Compiled c =
      test::compile_text("IF A = 1 THEN\nB = 1\nELSEIF A = 2 THEN\nB = 2\nELSE\nB = 3\nENDIF\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tld\ta,[_A]", "\tld\tb,#1",      "\tcp\ta,b",  "\tjr\tnz,15000$", "\tld\ta,#1",
                        "\tld\t[_B],a", "\tjr\t15001$",    "15000$:",    "\tld\ta,[_A]",    "\tld\tb,#2",
                        "\tcp\ta,b",    "\tjr\tnz,15002$", "\tld\ta,#2", "\tld\t[_B],a",    "15001$:",
                        "\tjr\t15003$", "15002$:",         "\tld\ta,#3", "\tld\t[_B],a",    "15003$:",
                    }));
  EXPECT_EQ(c.result, ErrorCode::None);
}

// The label lines of a chain, with each condition's lines left out.
Lines label_lines(const Lines& code) {
  Lines labels;
  for (const std::string& line : code) {
    // The dollar sign marks both the definitions and the jumps to them. Jumps to the program's own
    // labels, such as _X, have none and drop out, which the GOTO case below relies on.
    if (line.find('$') != std::string::npos) labels.push_back(line);
  }
  return labels;
}

TEST(StatementsIfBlocks, ChainsAndNesting) {
  struct Case {
    const char* name;
    const char* source;
    Lines labels;
    ErrorCode result = ErrorCode::None;
  } cases[] = {
      {"IF ENDIF", "IF A = 1 THEN\nENDIF\n", {"\tjr\tnz,15000$", "15000$:"}},
      {"IF ELSE ENDIF",
       "IF A = 1 THEN\nELSE\nENDIF\n",
       {"\tjr\tnz,15000$", "\tjr\t15001$", "15000$:", "15001$:"}},
      {"ENDIF after ELSEIF defines two labels",
       "IF A = 1 THEN\nELSEIF A = 2 THEN\nENDIF\n",
       {"\tjr\tnz,15000$", "\tjr\t15001$", "15000$:", "\tjr\tnz,15002$", "15002$:", "15001$:"}},
      {"two ELSEIFs",
       "IF A = 1 THEN\nELSEIF A = 2 THEN\nELSEIF A = 3 THEN\nENDIF\n",
       {"\tjr\tnz,15000$", "\tjr\t15001$", "15000$:", "\tjr\tnz,15002$", "15001$:", "\tjr\t15003$",
        "15002$:", "\tjr\tnz,15004$", "15004$:", "15003$:"}},
      {"a second ELSE follows the same rule",
       "IF A = 1 THEN\nELSE\nELSE\nENDIF\n",
       {"\tjr\tnz,15000$", "\tjr\t15001$", "15000$:", "\tjr\t15002$", "15001$:", "15002$:"}},
      {"nested block closes first",
       "IF A = 1 THEN\nIF A = 2 THEN\nELSE\nENDIF\nENDIF\n",
       {"\tjr\tnz,15000$", "\tjr\tnz,15001$", "\tjr\t15002$", "15001$:", "15002$:", "15000$:"}},
      {"a GOTO form inside a block opens nothing",
       "IF A = 1 THEN\nIF A = 2 GOTO X\nENDIF\nENDIF\n",
       {"\tjr\tnz,15000$", "15000$:"},
       ErrorCode::EndifWithoutIf},
  };
  // Comparing jumps and definitions in order also checks nesting: the inner block's 15001$ and
  // 15002$ must both be defined before the outer 15000$.
  for (const Case& c : cases) {
    test::Compiled compiled = test::compile_text(c.source);
    EXPECT_EQ(label_lines(compiled.code), c.labels) << c.name;
    EXPECT_EQ(compiled.result, c.result) << c.name;
  }
}

TEST(StatementsIfBlocks, SixteenLevelsAndNoMore) {
  std::string source;
  for (int i = 0; i < 17; ++i) source += "IF A = 1 THEN\n";
  for (int i = 0; i < 17; ++i) source += "ENDIF\n";
  test::Compiled c = test::compile_text(source);
  // The 17th IF is refused before it writes anything; its ENDIF is the
  // one too many.
  EXPECT_EQ(c.diagnostics, "test.zem(17): Out of memory\ntest.zem(34): Endif without if error\n");
  // The last 17 lines are the jump of the 16th IF and 16 closing labels. Any line written by the
  // refused IF would stand between them and break the comparison.
  Lines tail(c.code.end() - 17, c.code.end());
  EXPECT_EQ(tail.front(), "\tjr\tnz,15015$");
  Lines closing(tail.begin() + 1, tail.end());
  Lines expected;
  // Blocks close from the inside out, so the labels run down from 15015, the 16th one drawn, to
  // 15000.
  for (int label = 15015; label >= 15000; --label) expected.push_back(std::to_string(label) + "$:");
  EXPECT_EQ(closing, expected);
}

TEST(StatementsIfBlocks, ElseifInTheGotoFormOpensNoLevel) {
  // The lines after it belong to the chain like those after ELSE.
  test::Compiled c = test::compile_text("IF A = 1 THEN\nB = 1\nELSEIF A = 2 GOTO L\nB = 2\nENDIF\nENDIF\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tld\ta,[_A]",
                        "\tld\tb,#1",
                        "\tcp\ta,b",
                        "\tjr\tnz,15000$",
                        "\tld\ta,#1",
                        "\tld\t[_B],a",
                        "\tjr\t15001$",
                        "15000$:",
                        "\tld\ta,[_A]",
                        "\tld\tb,#2",
                        "\tcp\ta,b",
                        "\tjr\tz,_L",
                        "\tld\ta,#2",
                        "\tld\t[_B],a",
                        "15001$:",
                    }));
  EXPECT_EQ(c.diagnostics, "test.zem(6): Endif without if error\n");
}

TEST(StatementsIfBlocks, ElseifWithAFailedConditionOpensNoLevel) {
  test::Compiled c = test::compile_text("IF A = 1 THEN\nELSEIF S$ = 1 THEN\nELSE\nENDIF\nENDIF\n");
  EXPECT_EQ(c.code, (Lines{
                        "\tld\ta,[_A]",
                        "\tld\tb,#1",
                        "\tcp\ta,b",
                        "\tjr\tnz,15000$",
                        "\tjr\t15001$",
                        "15000$:",
                        "\tld\tix,#_S",
                        "\tjr\t15002$",
                        "15001$:",
                        "15002$:",
                    }));
  EXPECT_EQ(c.diagnostics, "test.zem(2): Type mismatch error\ntest.zem(5): Endif without if error\n");
}

TEST(StatementsIfBlocks, ElseifsOnAFullStackTakeNoLevel) {
  // The stack counts blocks: the innermost of 16 may have any ELSEIFs.
  std::string source;
  for (int i = 0; i < 16; ++i) source += "IF A = 1 THEN\n";
  source += "ELSEIF A = 2 THEN\nELSEIF A = 3 THEN\nELSE\n";
  for (int i = 0; i < 17; ++i) source += "ENDIF\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics, "test.zem(36): Endif without if error\n");
  // The innermost IF owns 15015$. Each ELSEIF draws two labels, an exit and a skip (15016$ and
  // 15017$, then 15018$ and 15019$), and ELSE draws 15020$ as the last exit.
  Lines expected = {"\tjr\tnz,15015$", "\tjr\t15016$", "15015$:", "\tjr\tnz,15017$",
                    "15016$:",         "\tjr\t15018$", "15017$:", "\tjr\tnz,15019$",
                    "15018$:",         "\tjr\t15020$", "15019$:", "15020$:"};
  // The 15 outer blocks had no ELSEIF, so each ENDIF places just the one label its IF drew.
  for (int label = 15014; label >= 15000; --label) expected.push_back(std::to_string(label) + "$:");
  Lines labels = label_lines(c.code);
  // Only the end of the list is compared, since the jumps of the 15 outer IFs come before it.
  EXPECT_EQ(Lines(labels.end() - static_cast<long>(expected.size()), labels.end()), expected);
}

}  // namespace
}  // namespace zem
