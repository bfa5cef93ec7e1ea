#include <gtest/gtest.h>

#include "core/symbol_tables.h"
#include "frontend/names.h"

namespace zem {
namespace {

TEST(SymbolsVariables, SameLabelFindsTheFirstEntry) {
  SymbolTables t;
  EXPECT_EQ(t.add_variable(true, ByteVariable, "_A", 0, 0), 0);
  EXPECT_EQ(t.add_variable(true, WordVariable, "_A", 0, 0), 0);
  ASSERT_EQ(t.variables().size(), 1u);
  EXPECT_EQ(t.variables()[0].kind, ByteVariable);
}

TEST(SymbolsVariables, DefaultSizes) {
  SymbolTables t;
  t.add_variable(false, StringVariable, "_S", 0, 0);
  t.add_variable(false, ArrayElement, "_T", 0, 0);
  t.add_variable(false, WordVariable, "_W", 0, 0);
  EXPECT_EQ(t.variables()[0].row_size, 33);
  EXPECT_EQ(t.variables()[1].row_size, 11);
  EXPECT_EQ(t.variables()[2].row_size, 0);
}

TEST(SymbolsVariables, RowSizeLimit) {
  struct Case { int16_t first, second; int result; int16_t rows, row_size; } cases[] = {
      {0, 128, 0, 0, 128},
      {0, 129, SubscriptOutOfRange, 0, 0},
      {300, 5, 0, 300, 5},   // rows are not limited
      {20, 0, 0, 0, 20},     // a single size is the row size
  };
  for (const auto& c : cases) {
    SymbolTables t;
    EXPECT_EQ(t.add_variable(true, ArrayElement, "_M", c.first, c.second), c.result);
    EXPECT_EQ(t.last_variable_index, c.result);
    if (c.result == 0) {
      EXPECT_EQ(t.variables()[0].rows, c.rows);
      EXPECT_EQ(t.variables()[0].row_size, c.row_size);
    } else {
      EXPECT_TRUE(t.variables().empty());
    }
  }
}

TEST(SymbolsVariables, SixtyFifthVariableIsOutOfMemory) {
  SymbolTables t;
  for (int i = 0; i < 64; ++i) ASSERT_EQ(t.add_variable(true, ByteVariable, "_V" + std::to_string(i), 0, 0), i);
  EXPECT_EQ(t.add_variable(true, ByteVariable, "_NEW", 0, 0), OutOfMemory);
  EXPECT_EQ(t.last_variable_index, OutOfMemory);
  EXPECT_EQ(t.add_variable(true, ByteVariable, "_V7", 0, 0), 7);  // existing names still found
  // Without the remember flag the index is left alone.
  EXPECT_EQ(t.add_variable(false, ByteVariable, "_V9", 0, 0), 9);
  EXPECT_EQ(t.last_variable_index, 7);
}

TEST(SymbolsStrings, MergingAndLimit) {
  SymbolTables t;
  EXPECT_EQ(t.add_string("HI", true), 0);
  EXPECT_EQ(t.add_string("HI", true), 0);
  EXPECT_EQ(t.add_string("HI", false), 1);
  for (int i = 2; i < 512; ++i) ASSERT_EQ(t.add_string(std::to_string(i), true), i);
  EXPECT_EQ(t.add_string("one more", true), OutOfMemory);
  EXPECT_EQ(t.add_string("HI", true), 0);
}

TEST(SymbolsExternals, EnteredOnce) {
  SymbolTables t;
  EXPECT_EQ(t.add_external("__strcpy"), 1);
  EXPECT_EQ(t.add_external("__strcat"), 2);
  EXPECT_EQ(t.add_external("__strcpy"), 2);
  EXPECT_EQ(t.externals(), (std::vector<std::string>{"__strcpy", "__strcat"}));
}

TEST(SymbolsNames, LabelName) {
  EXPECT_EQ(label_name("100"), "100");
  EXPECT_EQ(label_name("LOOP"), "_LOOP");
  EXPECT_EQ(label_name("LOOP:"), "_LOOP:");
  EXPECT_EQ(label_name(""), "_");
  std::string long_label(300, 'X');
  EXPECT_EQ(label_name(long_label), "_" + long_label);  // held whole
}

TEST(SymbolsNames, ExpandEscapes) {
  struct Case { const char* in; std::string out; } cases[] = {
      {"A\\$41", "AA"},
      {"\\n", "n"},
      {"\\\\", ""},
      {"\\\"", "\""},
      {"a\\$4", "a\x04"},
      {"a\\$", "a"},
      {"x\\$00y", "x"},  // a zero byte ends the text
      {"\\$4142", "A42"},
      {"end\\", "end"},
  };
  for (const auto& c : cases) EXPECT_EQ(expand_escapes(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace zem
