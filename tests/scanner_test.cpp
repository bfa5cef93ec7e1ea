#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "frontend/scanner.h"

namespace zem {
namespace {

struct PrepareCase {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(ScannerPrepareLine, Cases) {
  const PrepareCase cases[] = {
      {"blanks, case and comment", "  print \"Hello, World\" ' greet", "PRINT \"Hello, World\""},
      {"apostrophe inside literal stays", "print \"it's\" + x", "PRINT \"it's\" + X"},
      {"apostrophe between backquotes is a character", "a = `'` + b ' c", "A = `'` + B"},
      {"backquoted letter keeps its case", "a = `x`", "A = `x`"},
      {"backslash between backquotes is a character", "if b = `\\` then x", "IF B = `\\` THEN X"},
      {"double quote between backquotes is a character", "print `\"`; ' comment", "PRINT `\"`;"},
      {"backquote between backquotes is a character", "a = ``` + b", "A = ``` + B"},
      {"character constants in a data row", "data `\"`, `'`, `\\`, x ' c", "DATA `\"`, `'`, `\\`, X"},
      {"backquote inside a literal", "print \"`a\" ' c", "PRINT \"`a\""},
      {"character constant at the end", "a = `b", "A = `b"},
      {"comment alone", "   ' only a comment", ""},
      {"empty", "", ""},
      {"trailing control bytes go", "goto x\r\n", "GOTO X"},
      {"high bytes at the end stay", "a = \x81", "A = \x81"},
      {"second byte of a double-byte char is not changed", "\x82\x61x", "\x82\x61X"},
      {"backslash protects the next byte outside quotes", "\\abc", "\\aBC"},
      {"katakana left alone", "\xb1\x62", "\xb1\x42"},
      {"escaped quote keeps literal open", "print \"a\\\"b'c\" 'x", "PRINT \"a\\\"b'c\""},
      {"lead byte last ends the pass", "abc\x81", "ABC\x81"},
      {"cut at a NUL byte", std::string("ab\0cd", 5), "AB"},
  };
  for (const PrepareCase& c : cases) {
    std::string line = c.input;
    prepare_line(line);
    EXPECT_EQ(line, c.expected) << c.name;
    // In place, with its line end and the next line after it, as in the
    // reader's buffer: the next line's bytes stay as they were.
    const std::string next = "next line, still lower case 'x\n";
    std::string buffer = c.input + "\n" + next;
    PreparedLine in_place;
    in_place.prepare_in_place(buffer.data(), c.input.size() + 1);
    EXPECT_EQ(in_place.view(), c.expected) << c.name << ", in place";
    EXPECT_EQ(std::string(in_place.c_str()), c.expected) << c.name << ", in place";
    EXPECT_EQ(buffer.substr(c.input.size() + 1), next) << c.name << ", in place";
  }
}

// The same cases through one PreparedLine, whose buffer keeps the bytes of
// the longer lines before: they must never show through.
TEST(ScannerPrepareLine, ReusedBufferKeepsNothingOfEarlierLines) {
  PreparedLine line;
  const std::pair<std::string, std::string> cases[] = {
      {"print \"a long literal, longer than one block of bytes\" ' and a comment",
       "PRINT \"a long literal, longer than one block of bytes\""},
      {"x", "X"},
      {"", ""},
      {"  goto l1\n", "GOTO L1"},
      {"a = b  ' c d e f g h i j k l m n o p q r s t u v w x y z", "A = B"},
      {"  ", ""},
  };
  for (const auto& [input, expected] : cases) {
    line.prepare(input);
    EXPECT_EQ(line.view(), expected) << input;
    EXPECT_EQ(std::string(line.c_str()), expected) << input;
  }
}

// The common bytes are taken several at a time: whatever byte ends that
// run, at whatever place, the bytes before it and after it come out as
// they would one by one.
TEST(ScannerPrepareLine, RunEndsAtAnyPlace) {
  struct Tail {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Tail tails[] = {
      {"literal", "\"ab\" c", "\"ab\" C"},
      {"literal longer than a run", "\"abcdefghijklmnopqrstuvwxyz\" z", "\"abcdefghijklmnopqrstuvwxyz\" Z"},
      {"two literals", "\"a\"b\"c\"d", "\"a\"B\"c\"D"},
      {"open literal", "\"ab", "\"ab"},
      {"literal with an escape", "\"a\\\"b\" c", "\"a\\\"b\" C"},
      // The lead byte takes the closing quote with it: what follows is
      // still inside the literal for the upper-casing.
      {"lead byte in a literal", "\"\x82\" x", "\"\x82\" x"},
      {"apostrophe as a character", "`'` b", "`'` B"},
      {"character constant cut short", "`a", "`a"},
      {"character constant", "`a` b", "`a` B"},
      {"comment", "' ab", ""},
      {"tab", "\tb", "\tB"},
      {"katakana", "\xb1z", "\xb1Z"},
      {"lead byte", "\x82\x61z", "\x82\x61Z"},
      {"escape", "\\ab", "\\aB"},
      {"NUL", std::string("\0ab", 3), ""},
      {"line end", "\n", ""},
      {"nothing", "", ""},
  };
  PreparedLine line;
  for (const Tail& tail : tails) {
    for (size_t before = 1; before <= 40; ++before) {
      // Lower-case letters and other common bytes, in a pattern that puts
      // every kind at every place of a run.
      std::string head, upper;
      for (size_t i = 0; i < before; ++i) {
        const char c = "az_$%[]{}~ !#@^|"[i % 16];
        head += c;
        upper += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
      }
      std::string expected = upper + tail.expected;
      while (!expected.empty() && static_cast<unsigned char>(expected.back()) <= 0x20) expected.pop_back();
      line.prepare(head + tail.input);
      EXPECT_EQ(line.view(), expected) << tail.name << " after " << before << " bytes";
    }
  }
}

std::vector<std::string> operands(const char* text) {
  std::vector<std::string> tokens;
  Cursor cursor = text;
  while (*cursor) {
    Cursor before = cursor;
    tokens.emplace_back(next_operand(cursor));
    if (cursor == before) break;  // a separator that is never skipped
  }
  return tokens;
}

TEST(ScannerTokens, NextOperandSplitsAtBlanksAndCommas) {
  EXPECT_EQ(operands("A, B ,C"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(operands("TBL[I, J] + 1"), (std::vector<std::string>{"TBL[I, J]", "+", "1"}));
  EXPECT_EQ(operands("\"a, (b)\" X"), (std::vector<std::string>{"\"a, (b)\"", "X"}));
  EXPECT_EQ(operands("`a` B"), (std::vector<std::string>{"`a`", "B"}));
  EXPECT_EQ(operands("T[1"), (std::vector<std::string>{"T[1"}));
  // A closing bracket alone continues the token; the first one ends a group.
  EXPECT_EQ(operands("A]B, T[A][B (C)] D"), (std::vector<std::string>{"A]B", "T[A][B (C)]", "D"}));
  EXPECT_EQ(operands("T[[1, 2] ,3]4 X"), (std::vector<std::string>{"T[[1, 2]", "3]4", "X"}));
  // Only a token's first byte opens a literal or a character constant.
  EXPECT_EQ(operands("A\"B C\" X`Y` Z"), (std::vector<std::string>{"A\"B", "C\"", "X`Y`", "Z"}));
  EXPECT_EQ(operands("\"open"), (std::vector<std::string>{"\"open"}));
}

TEST(ScannerTokens, ParenthesisIsNeverSkipped) {
  const char* text = "LEFT$(A$,3)";
  Cursor cursor = text;
  EXPECT_EQ(next_operand(cursor), "LEFT$");
  EXPECT_EQ(*cursor, '(');
  EXPECT_EQ(next_operand(cursor), "");
  EXPECT_EQ(*cursor, '(');
}

TEST(ScannerTokens, NextWordStopsOnComma) {
  const char* text = "A, B ,C";
  Cursor cursor = text;
  EXPECT_EQ(next_word(cursor), "A");
  EXPECT_EQ(*cursor, ',');
  EXPECT_EQ(next_word(cursor), "");
}

TEST(ScannerTokens, EscapedQuoteInLiteral) {
  const char* text = "\"a\\\"b\", X";
  Cursor cursor = text;
  EXPECT_EQ(next_operand(cursor), "\"a\\\"b\"");
  EXPECT_STREQ(cursor, "X");
}

TEST(ScannerTokens, ControlByteEndsTokenWithoutProgress) {
  const char* text =
      "A\x01"
      "B";
  Cursor cursor = text;
  EXPECT_EQ(next_operand(cursor), "A");
  EXPECT_EQ(next_operand(cursor), "");
  EXPECT_EQ(*cursor, '\x01');
}

TEST(ScannerTokens, BackquoteAtLineEnd) {
  const char* text = "`a";
  Cursor cursor = text;
  EXPECT_EQ(next_operand(cursor), "`a");
  EXPECT_EQ(*cursor, '\0');
}

TEST(ScannerTokens, SkipStringLiteral) {
  const char* closed = "\"ab\"c";
  EXPECT_STREQ(skip_string_literal(closed), "c");
  const char* backslash_last = "\"ab\\";
  EXPECT_EQ(*skip_string_literal(backslash_last), '\0');
}

}  // namespace
}  // namespace zem
