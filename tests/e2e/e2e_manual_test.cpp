// Results the manual states for cases it used to leave open: VAL of odd
// texts, READ before RESTORE and a byte READ from a word row, the cursor of
// a program that starts without CLS, and what --screen prints for 5Ch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

// VAL reads the leading decimal digits after any blanks, modulo 65536;
// a text without them is 0.
unsigned val_of(const std::string& text) {
  size_t i = text.find_first_not_of(' ');
  unsigned long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = (value * 10 + (text[i] - '0')) % 65536;
  }
  return static_cast<unsigned>(value);
}

TEST(E2eManual, ValOfOddTexts) {
  for (const std::string text : {"", "12AB", " 42", "65536", "99999", "-5", "007"}) {
    const SimulatorRun run = compile_and_run("CLS\nA% = VAL(\"" + text + "\")\nPRINT A%\n");
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.screen, (std::vector<std::string>{printed_word(val_of(text)), "", ""}))
        << '"' << text << '"';
  }
}

// The data pointer's word starts as the simulator's memory does, 0, so a
// READ before any RESTORE reads address 0 of the program's page (10h).
TEST(E2eManual, ReadBeforeRestoreReadsFromAddressZero) {
  const SimulatorRun run = compile_and_run("CLS\nA = 1\nPOKE $10, 0, 123\nREAD A\nPRINT A\nEND\nDATA 7\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen, (std::vector<std::string>{"123", "", ""}));
}

// A byte READ takes one byte of a DATA% row: the low byte, then the high.
TEST(E2eManual, ByteReadFromAWordRowTakesItsBytesInTurn) {
  const SimulatorRun run = compile_and_run(
      "CLS\nA = 0\nRESTORE D\nREAD A\nPRINT A\nREAD A\nPRINT A\nEND\nD:\n"
      "DATA% 300\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen,
            (std::vector<std::string>{std::to_string(300 % 256), " " + std::to_string(300 / 256), ""}));
}

// Without CLS a program starts with an empty text screen and the cursor at
// row 0, column 0.
TEST(E2eManual, WithoutClsTheCursorStartsAtTheTopLeft) {
  const SimulatorRun run = compile_and_run("PRINT \"X\"\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen, (std::vector<std::string>{"X", "", ""}));
}

// --screen prints each cell's byte: 5Ch is a backslash there, whatever the
// font draws for it.
TEST(E2eManual, TheScreenPrintsTheByte5CAsABackslash) {
  const SimulatorRun run = compile_and_run("CLS\nPUTCHAR $5C\nPRINT \"\\$5C\"\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen, (std::vector<std::string>{"\\\\", "", ""}));
}

}  // namespace
}  // namespace e2e
