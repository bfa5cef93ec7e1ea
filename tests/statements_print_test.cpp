// PRINT and LOCATE, and a program that nests blocks in a loop.
#include <gtest/gtest.h>

#include <string>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

using test::expect_golden;
using test::Golden;

Lines newline(int label) {
  std::string n = std::to_string(label);
  return {"\tAPI\tGetPos", "\tcp\th,#2",       "\tjr\tz," + n + "$",
          "\tinc\th",      n + "$:\tld\tl,#0", "\tAPI\tLocate"};
}

Lines join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Lines kPutByte = {"\tld\tb,#80h", "\tAPI\tPutNum22"};

// A word goes to the run-time routine in hl; the two local label numbers the
// form once used stay taken, so the labels after it keep their numbers.
Lines word_form(const std::string& operand) { return {"\tld\thl," + operand, "\tcar\t__putword"}; }

TEST(StatementsPrint, WordForm) {
  test::Compiled c = test::compile_text("PRINT N%\n");
  EXPECT_EQ(c.code, join(word_form("[_N]"), newline(10002)));
  // The kind of a constant follows its value.
  expect_golden({"word constant", "PRINT 300;", word_form("#300")});
}

TEST(StatementsPrint, LocalLabelsAdvanceAcrossStatements) {
  test::Compiled c = test::compile_text("PRINT\nPRINT N%;\nPRINT\n");
  EXPECT_EQ(c.code, join(join(newline(10000), word_form("[_N]")), newline(10003)));
}

TEST(StatementsPrint, ItemsAreNotEntered) {
  test::Compiled c = test::compile_text("PRINT A\nPRINT N%\nPRINT S$\n");
  EXPECT_TRUE(c.variables.empty());
}

TEST(StatementsPrograms, BlocksNestedInALoop) {
  test::Compiled c = test::compile_text(
      "FOR I = 0 TO 9\n"
      "  IF I < 5 THEN\n"
      "    PRINT \"LOW\";\n"
      "  ELSE\n"
      "    IF I = 9 GOTO DONE\n"
      "    PRINT I\n"
      "  ENDIF\n"
      "NEXT\n"
      "DONE:\n");
  EXPECT_EQ(
      c.code,
      join(join(
               Lines{
                   "\tld\ta,#0",     "\tld\t[_I],a",    "20000$:",         "\tld\tb,a",
                   "\tld\ta,#9",     "\tcp\ta,b",       "\tjr\tc,20001$",  "\tld\ta,[_I]",
                   "\tld\tb,#5",     "\tcp\ta,b",       "\tjr\tnc,15000$", "\tld\tix,#_STR000\t;\"LOW\"",
                   "\tAPI\tPutStr2", "\tjr\t15001$",    "15000$:",         "\tld\ta,[_I]",
                   "\tld\tb,#9",     "\tcp\ta,b",       "\tjr\tz,_DONE",   "\tld\ta,[_I]",
                   "\tld\tb,#80h",   "\tAPI\tPutNum22",
               },
               newline(10000)),
           Lines{"15001$:", "\tld\ta,[_I]", "\tinc\ta", "\tld\t[_I],a", "\tjr\tnz,20000$",
                 "20001$:", "_DONE:"}));
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\tLOW", "\tdb\t0"}));
  EXPECT_EQ(c.result, ErrorCode::None);
}

}  // namespace
}  // namespace zem
