/*
 * Checks the symbol tables directly, without compiling any source, together with the helpers that
 * form labels and expand escapes. The table tests each start from an empty SymbolTables and add
 * entries in a fixed order, because an entry's index is its position and the expected numbers
 * depend on what was added before. entry_result folds a TableEntry into one number, so a single
 * comparison covers both the index and a failure. The limits are 64 variables, 512 strings and 128
 * external names, and each is tested with the table full, where known names must still be handled.
 */
#include <gtest/gtest.h>

#include "core/symbol_tables.h"
#include "frontend/names.h"

namespace zem {
namespace {

// The entry's index, or the error as its code.
int entry_result(TableEntry entry) { return entry.failed() ? static_cast<int>(entry.error) : entry.index; }

TEST(SymbolsVariables, SameLabelFindsTheFirstEntry) {
  SymbolTables t;
  EXPECT_EQ(entry_result(t.add_variable(ByteVariable, "_A", 0, 0)), 0);
  EXPECT_EQ(entry_result(t.add_variable(WordVariable, "_A", 0, 0)), 0);
  ASSERT_EQ(t.variables().size(), 1u);
  // The second call asked for a word, but the kind given first stays.
  EXPECT_EQ(t.variables()[0].kind, ByteVariable);
}

TEST(SymbolsVariables, ALabelGivenWithoutItsUnderscoreIsTheSameEntry) {
  // _A and the name A are one entry whichever is met first; __B is the
  // label of _B as written, not of B.
  SymbolTables t;
  EXPECT_EQ(entry_result(t.add_variable(ByteVariable, "_A", 0, 0)), 0);
  EXPECT_EQ(entry_result(t.add_variable_after_underscore(WordVariable, "A")), 0);
  EXPECT_EQ(entry_result(t.add_variable_after_underscore(StringVariable, "_B")), 1);
  EXPECT_EQ(t.find_variable("__B"), 1);
  EXPECT_EQ(t.find_variable("_B"), -1);
  EXPECT_EQ(entry_result(t.add_variable_after_underscore(ByteVariable, "B")), 2);
  ASSERT_EQ(t.variables().size(), 3u);
  EXPECT_EQ(t.variables()[1].name, "__B");
  // This way of adding passes no sizes, so a string gets the default one.
  EXPECT_EQ(t.variables()[1].row_size, kDefaultStringSize);
  EXPECT_EQ(t.variables()[2].name, "_B");
}

TEST(SymbolsVariables, ALabelWithoutUnderscoreIsNotTheUnderscoredOne) {
  SymbolTables t;
  // The label is stored exactly as given, so "A" stays apart from the "_A" that the next addition
  // forms from the same name.
  EXPECT_EQ(entry_result(t.add_variable(ByteVariable, "A", 0, 0)), 0);
  EXPECT_EQ(t.find_variable("_A"), -1);
  EXPECT_EQ(entry_result(t.add_variable_after_underscore(WordVariable, "A")), 1);
  EXPECT_EQ(entry_result(t.add_variable(WordVariable, "A", 0, 0)), 0);
  EXPECT_EQ(t.find_variable("A"), 0);
  EXPECT_EQ(t.find_variable("_A"), 1);
  ASSERT_EQ(t.variables().size(), 2u);
  EXPECT_EQ(t.variables()[1].name, "_A");
}

TEST(SymbolsVariables, DefaultSizes) {
  SymbolTables t;
  t.add_variable(StringVariable, "_S", 0, 0);
  t.add_variable(ArrayElement, "_T", 0, 0);
  t.add_variable(WordVariable, "_W", 0, 0);
  EXPECT_EQ(t.variables()[0].row_size, 33);
  EXPECT_EQ(t.variables()[1].row_size, 11);
  EXPECT_EQ(t.variables()[2].row_size, 0);
}

// Sizes here are element counts, not highest subscripts: the 128 allowed here is what DIM A[127]
// asks for. A single size is moved to row_size and leaves rows at 0.
TEST(SymbolsVariables, RowSizeLimit) {
  struct Case {
    int16_t first, second;
    ErrorCode result;
    int16_t rows, row_size;
  } cases[] = {
      {0, 128, ErrorCode::None, 0, 128},
      {0, 129, ErrorCode::SubscriptOutOfRange, 0, 0},
      {300, 5, ErrorCode::None, 300, 5},  // rows are not limited
      {20, 0, ErrorCode::None, 0, 20},    // a single size is the row size
  };
  for (const auto& c : cases) {
    SymbolTables t;
    TableEntry entry = t.add_variable(ArrayElement, "_M", c.first, c.second);
    EXPECT_EQ(entry.error, c.result);
    if (c.result == ErrorCode::None) {
      EXPECT_EQ(entry.index, 0);
      EXPECT_EQ(t.variables()[0].rows, c.rows);
      EXPECT_EQ(t.variables()[0].row_size, c.row_size);
    } else {
      // The size is refused before anything is entered, so the table has no half-made entry.
      EXPECT_TRUE(t.variables().empty());
    }
  }
}

TEST(SymbolsVariables, SixtyFifthVariableIsOutOfMemory) {
  SymbolTables t;
  for (int i = 0; i < 64; ++i) {
    ASSERT_EQ(entry_result(t.add_variable(ByteVariable, "_V" + std::to_string(i), 0, 0)), i);
  }
  EXPECT_EQ(t.add_variable(ByteVariable, "_NEW", 0, 0).error, ErrorCode::OutOfMemory);
  EXPECT_EQ(entry_result(t.add_variable(ByteVariable, "_V7", 0, 0)), 7);  // existing names still found
}

TEST(SymbolsStrings, MergingAndLimit) {
  SymbolTables t;
  EXPECT_EQ(entry_result(t.add_string("HI", true)), 0);
  EXPECT_EQ(entry_result(t.add_string("HI", true)), 0);
  // Without merging, the same text gets an entry of its own.
  EXPECT_EQ(entry_result(t.add_string("HI", false)), 1);
  for (int i = 2; i < 512; ++i) ASSERT_EQ(entry_result(t.add_string(std::to_string(i), true)), i);
  EXPECT_EQ(t.add_string("one more", true).error, ErrorCode::OutOfMemory);
  // A merge still works in the full table and returns the first HI, at 0, not the separate copy at
  // 1.
  EXPECT_EQ(entry_result(t.add_string("HI", true)), 0);
}

TEST(SymbolsStrings, MergingTellsLongTextsApart) {
  // Texts beyond a short key's size, and ones that differ only in the middle
  // or only in their size.
  SymbolTables t;
  const std::vector<std::string> texts = {
      "a text of some length", "a text of same length", "AAAAAAAAA", "AAAAAAAAAA",
      std::string(300, 'x'),   std::string(301, 'x')};
  for (size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(entry_result(t.add_string(texts[i], true)), int(i));
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(entry_result(t.add_string(texts[i], true)), int(i));
  EXPECT_EQ(entry_result(t.add_string(texts[0], false)), int(texts.size()));
  EXPECT_EQ(t.strings()[texts.size()], texts[0]);
}

// The result is the number of names held after the call, not a position: the repeated __strcpy
// gives 2 although it stands first.
TEST(SymbolsExternals, EnteredOnce) {
  SymbolTables t;
  EXPECT_EQ(t.add_external("__strcpy"), 1);
  EXPECT_EQ(t.add_external("__strcat"), 2);
  EXPECT_EQ(t.add_external("__strcpy"), 2);
  EXPECT_EQ(t.externals(), (std::vector<std::string>{"__strcpy", "__strcat"}));
}

// A full table reports no error. New and known names alike return 128, so the result does not tell
// whether a name was entered.
TEST(SymbolsExternals, FullTableEntersNoMoreNames) {
  SymbolTables t;
  for (int i = 0; i < 128; ++i) ASSERT_EQ(t.add_external("__r" + std::to_string(i)), i + 1);
  EXPECT_EQ(t.add_external("__beyond"), 128);
  EXPECT_EQ(t.add_external("__beyond"), 128);
  EXPECT_EQ(t.add_external("__r5"), 128);
  EXPECT_EQ(t.externals().size(), 128u);
  EXPECT_EQ(t.externals().back(), "__r127");
}

// The underscore is put in front whatever the text is: a trailing colon stays, and an empty name
// gives a lone underscore.
TEST(SymbolsNames, LabelName) {
  EXPECT_EQ(label_name("100"), "_100");
  EXPECT_EQ(label_name("1A:"), "_1A:");
  EXPECT_EQ(label_name("LOOP"), "_LOOP");
  EXPECT_EQ(label_name("LOOP:"), "_LOOP:");
  EXPECT_EQ(label_name(""), "_");
  std::string long_label(300, 'X');
  EXPECT_EQ(label_name(long_label), "_" + long_label);  // held whole
}

// After \$ at most two characters form the byte, so \$4142 gives A and leaves 42 as text. A minus
// sign counts as one of the two: \$-1b gives the byte ff, then b. With no digits, as in \$ at the
// end or \$G1, the value is zero and ends the text.
TEST(SymbolsNames, ExpandEscapes) {
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"A\\$41", "AA"},
      {"\\n", "n"},
      {"\\\\", ""},
      {"\\\"", "\""},
      {"a\\$4", "a\x04"},
      {"a\\$", "a"},
      {"x\\$00y", "x"},  // a zero byte ends the text
      {"\\$4142", "A42"},
      {"end\\", "end"},
      {"a\\$-1b",
       "a\xff"
       "b"},
      {"a\\$G1", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(expand_escapes(c.in), c.out) << c.in;
    // The length must be that of the expanded text, not of the source: A\$41 has five characters
    // and counts as 2.
    EXPECT_EQ(expanded_length(c.in), c.out.size()) << c.in;
  }
}

}  // namespace
}  // namespace zem
