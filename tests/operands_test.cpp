#include <gtest/gtest.h>

#include "codegen/emit.h"
#include "core/context.h"
#include "frontend/operands.h"

namespace zem {
namespace {

struct OperandsFixture : ::testing::Test {
  Output out;
  CompileContext ctx{out};
};

TEST(OperandsClassify, Kinds) {
  struct Case {
    const char* token;
    OperandKind kind;
  } cases[] = {
      {"255", ByteConstant},
      {"256", WordConstant},
      {"$FF", ByteConstant},
      {"$100", WordConstant},
      {"65536", ByteConstant},
      {"#KBD_ALPHA", ByteConstant},
      {"#1000", ByteConstant},
      {"%1", WordConstant},
      {"`A`", ByteConstant},
      {"-1", ByteVariable},
      {"+", ByteVariable},
      {"", ByteVariable},
      {"A", ByteVariable},
      {"A%", WordVariable},
      {"A$", StringVariable},
      {"\"X\"", StringLiteral},
      {"T[3]", ArrayElement},
      {"A$[3]", StringVariable},
      {"T[3]$", ArrayElement},
      {"N%[1]", WordVariable},
      {"_TMP$", StringVariable},
      {"4294967296", ByteConstant},
      {"4294967552", WordConstant},
      // Digits compared as written, and those that must be read first.
      {"99", ByteConstant},
      {"300", WordConstant},
      {"1000", WordConstant},
      {"0255", ByteConstant},
      {"0256", WordConstant},
      {"25x", ByteConstant},
      {"260x", WordConstant},
      {"0", ByteConstant},
      // A short constant's class is told by its first byte and size; a
      // sign after the dollar is read, so $-1 is all ones.
      {"9", ByteConstant},
      {"1+", ByteConstant},
      {"$F", ByteConstant},
      {"$", ByteConstant},
      {"$-1", WordConstant},
      // Longer hex constants: their digits as written, or the value read.
      {"$ffff", WordConstant},
      {"$F005", WordConstant},
      {"$0FF", ByteConstant},
      {"$00100", WordConstant},
      {"$1G", ByteConstant},
      {"$10000", ByteConstant},
      {"$10100", WordConstant},
      {"#", ByteConstant},
      {"%", WordConstant},
      {"`", ByteConstant},
      // The first byte that is no name character decides, at the start too.
      {"[1]", ArrayElement},
      {"A+B$", ByteVariable},
      {"AB$C", StringVariable},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_operand(c.token), c.kind) << c.token;
}

TEST(OperandsClassify, Labels) {
  EXPECT_EQ(variable_label("_TMP$"), "_TMP");
  EXPECT_EQ(variable_label("X1%"), "_X1");
  EXPECT_EQ(variable_label("T[1,2]"), "_T");
  EXPECT_EQ(variable_label("-"), "_");
}

TEST_F(OperandsFixture, FormatOperand) {
  struct Case {
    const char* token;
    const char* text;
  } cases[] = {
      {"10", "#10"},
      {"$1F", "#01fh"},
      {"`A`", "#'A'"},
      {"%MAXLEN", "#MAXLEN"},
      {"#KBD_ALPHA", "#KBD_ALPHA"},
      {"COUNT", "[_COUNT]"},
      {"N%", "[_N]"},
      {"NAME$", "#_NAME"},
      {"T[2]", "#_T"},
      {"65536", "#0"},
      {"$0", "#00h"},
      {"-5", "[_]"},
      {"70000", "#4464"},
      {"4294967296", "#0"},  // any length of digits keeps its low 16 bits
      {"4294967551", "#255"},
      {"18446744073709551617", "#1"},
      {"$123456789", "#06789h"},
      // Digits written as their value is are copied; others are read first.
      {"0", "#0"},
      {"9999", "#9999"},
      {"007", "#7"},
      {"12A", "#12"},
      {"5", "#5"},
      {"42", "#42"},
      {"123", "#123"},
      {"00", "#0"},
      {"1+2", "#1"},
      {"1A2", "#1"},  // a stray byte at each place of three and four digits
      {"12+3", "#12"},
      {"123A", "#123"},
      {"0123", "#123"},
      {"10000", "#10000"},
      {"$ffff", "#0ffffh"},
      {"$aB9", "#0ab9h"},
      {"$0FF", "#0ffh"},
      {"$00", "#00h"},
      {"$G", "#00h"},
      {"$", "#00h"},
      {"\"HELLO\"", "#_STR000\t;\"HELLO\""},
      {"\"a\\\"b\"", "#_STR001\t;\"a\\\"b\""},
      {"\"open", "#_STR002\t;\"open\""},
  };
  for (const auto& c : cases) EXPECT_EQ(format_operand(ctx, c.token), c.text) << c.token;
  EXPECT_EQ(ctx.symbols.strings(), (std::vector<std::string>{"HELLO", "a\\\"b", "open"}));
}

TEST(OperandsFormat, ConstantsGluedToAnOperatorAreWarnedAbout) {
  // Digits that are the whole token are copied without the check; any
  // other decimal token is checked, short or long.
  struct Case {
    const char* token;
    const char* text;
    bool warned;
  } cases[] = {
      {"12", "#12", false},
      {"9999", "#9999", false},
      {"1+2", "#1", true},
      {"0+1", "#0", true},
      {"1234+5", "#1234", true},
      {"007-1", "#7", true},
      {"#A+B", "#A+B", false},
      {"`+`", "#'+'", false},
      // Digits with a byte after them that neither goes on with a name nor
      // begins an operator keep their value and need no warning; a $ or %
      // is looked past.
      {"3)", "#3", false},
      {"9999]", "#9999", false},
      {"07)", "#7", false},
      {"12345)", "#12345", false},
      {"5$", "#5", false},
      {"5$+1", "#5", true},
      {"1%*2", "#1", true},
      // A hex value's own digits, and hex digits with an operator after the
      // dollar or among them.
      {"$F005", "#0f005h", false},
      {"$F+1", "#0fh", false},
      {"$+1", "#01h", true},
  };
  for (const auto& c : cases) {
    Output output;
    CompileContext context{output};
    EXPECT_EQ(format_operand(context, c.token), c.text) << c.token;
    const bool warned =
        !context.warnings.empty() && context.warnings[0].message.find(" reads as ") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.token;
  }
}

TEST_F(OperandsFixture, LongLiteralIsHeldWhole) {
  std::string text(200, 'x');
  EXPECT_EQ(format_operand(ctx, "\"" + text + "\""), "#_STR000\t;\"" + text + "\"");
}

TEST_F(OperandsFixture, LiteralMergingFollowsTheSwitch) {
  EXPECT_EQ(format_operand(ctx, "\"A\""), format_operand(ctx, "\"A\""));
  ctx.options.merge_strings = false;
  EXPECT_NE(format_operand(ctx, "\"A\""), format_operand(ctx, "\"A\""));
}

TEST_F(OperandsFixture, LiteralEntryNumbersHaveThreeDigitsOrMore) {
  struct Case {
    int entries_before;
    const char* text;
  } cases[] = {
      {9, "#_STR009\t;\"new\""},   {10, "#_STR010\t;\"new\""},
      {99, "#_STR099\t;\"new\""},  {100, "#_STR100\t;\"new\""},
      {511, "#_STR511\t;\"new\""}, {512, "#_STR512\t;\"new\""},  // the full table: the line fails
  };
  for (const auto& c : cases) {
    Output output;
    CompileContext context{output};
    for (int i = 0; i < c.entries_before; ++i) context.symbols.add_string(std::to_string(i), true);
    EXPECT_EQ(format_operand(context, "\"new\""), c.text) << c.entries_before;
  }
}

// The load writes the operand's text straight into its line: the same text,
// and the same entries and uses, as format_operand makes.  A destination
// written as a literal of one or two bytes takes its own way, others the
// general one.
TEST(OperandsEmit, LoadWritesTheFormattedText) {
  const char* tokens[] = {"10",   "$1F",   "`A`",  "%MAXLEN",   "#KBD_ALPHA", "COUNT",    "N%",
                          "_TMP", "NAME$", "T[2]", "\"HELLO\"", "\"open",     "\"HELLO\""};
  using Load = void (*)(CompileContext&, std::string_view);
  struct Case {
    const char* destination;
    Load load;
  } cases[] = {
      {"a", [](CompileContext& c, std::string_view token) { emit_load_operand(c, "a", token); }},
      {"ba", [](CompileContext& c, std::string_view token) { emit_load_operand(c, "ba", token); }},
      {"[hl]", [](CompileContext& c, std::string_view token) { emit_load_operand(c, "[hl]", token); }},
      {"iy", [](CompileContext& c,
                std::string_view token) { emit_load_operand(c, std::string_view("iy"), token); }},
  };
  for (const Case& c : cases) {
    Output loads;
    CompileContext emitted{loads};
    Output unused;
    CompileContext formatted{unused};
    std::string expected;
    for (const char* token : tokens) {
      c.load(emitted, token);
      expected += std::string("\tld\t") + c.destination + "," + format_operand(formatted, token) + "\n";
    }
    EXPECT_EQ(loads.text(), expected) << c.destination;
    EXPECT_EQ(emitted.symbols.strings(), formatted.symbols.strings()) << c.destination;
    const auto messages = [](const CompileContext& context) {
      std::vector<std::string> texts;
      for (const Warning& warning : context.warnings) texts.push_back(warning.message);
      return texts;
    };
    EXPECT_EQ(messages(emitted), messages(formatted)) << c.destination;
    EXPECT_EQ(messages(emitted).size(), 1u) << c.destination;  // the literal without its closing quote
  }
}

TEST_F(OperandsFixture, FullStringTableFailsTheLine) {
  for (int i = 0; i < 512; ++i) ctx.symbols.add_string(std::to_string(i), true);
  format_operand(ctx, "\"new\"");
  EXPECT_EQ(ctx.operand_error, ErrorCode::OutOfMemory);
}

TEST_F(OperandsFixture, ArrayIndexOperand) {
  EXPECT_EQ(array_index_operand(ctx, "T[1,2]", 0), "#1");
  EXPECT_EQ(array_index_operand(ctx, "T[1,2]", 1), "#2");
  EXPECT_EQ(array_index_operand(ctx, "T[5]", 1), "");
  EXPECT_EQ(array_index_operand(ctx, "T", 0), "");
  EXPECT_EQ(array_index_operand(ctx, "T[I, J]", 1), "[_J]");
  EXPECT_EQ(array_index_operand(ctx, "T[#5]", 0), "#5]");  // a raw immediate keeps the bracket
  EXPECT_EQ(array_index_operand(ctx, "T[`A`]", 0), "#'A'");
  EXPECT_EQ(array_index_operand(ctx, "T[`A`]", 1), "");
}

// Both subscripts read in one pass are the ones read one at a time.
TEST(OperandsSubscripts, BothAtOnceAsOneAtATime) {
  // The last two: a subscript's text too long to be held without a string,
  // and a list too long to be copied on the stack.
  const std::string tokens[] = {"T[1,2]",
                                "T[5]",
                                "T",
                                "T[I, J]",
                                "T[#5]",
                                "T[`A`]",
                                "T[`A`,3]",
                                "T[]",
                                "T[,2]",
                                "S$[3]",
                                "T[1,2,3]",
                                "T[\"A\",B]",
                                "T[\"" + std::string(60, 'x') + "\",B]",
                                "T[1," + std::string(70, 'Y') + "]"};
  for (const std::string& token : tokens) {
    Output one_out;
    CompileContext one{one_out};
    const std::string first = array_index_operand(one, token, 0);
    const std::string second = array_index_operand(one, token, 1);
    Output both_out;
    CompileContext both{both_out};
    const Subscripts subscripts = array_subscript_operands(both, token);
    EXPECT_EQ(subscripts.first.view(), first) << token;
    EXPECT_EQ(subscripts.second.view(), second) << token;
  }
  Output out;
  CompileContext ctx{out};
  const Subscripts subscripts = array_subscript_operands(ctx, "T[I, J]");
  EXPECT_EQ(subscripts.first.view(), "[_I]");
  EXPECT_EQ(subscripts.second.view(), "[_J]");
  const Subscripts long_text = array_subscript_operands(ctx, "T[\"" + std::string(60, 'x') + "\",B]");
  EXPECT_EQ(long_text.first.view(), "#_STR000\t;\"" + std::string(60, 'x') + "\"");
  EXPECT_EQ(long_text.second.view(), "[_B]");
  const Subscripts long_list = array_subscript_operands(ctx, "T[1," + std::string(70, 'Y') + "]");
  EXPECT_EQ(long_list.first.view(), "#1");
  EXPECT_EQ(long_list.second.view(), "[_" + std::string(70, 'Y') + "]");
}

TEST_F(OperandsFixture, RowSizeRegistersTheVariable) {
  ctx.symbols.add_variable(ByteVariable, "_X", 0, 0);
  EXPECT_EQ(row_size_text(ctx, "S$[1]"), "33");
  EXPECT_EQ(row_size_text(ctx, "T[1,2]"), "11");
  EXPECT_EQ(ctx.symbols.variables().size(), 3u);
}

TEST_F(OperandsFixture, RowSizeWithFullTableFailsTheLine) {
  for (int i = 0; i < 64; ++i) ctx.symbols.add_variable(ByteVariable, "_V" + std::to_string(i), 0, 0);
  row_size_text(ctx, "T[1,1]");
  EXPECT_EQ(ctx.operand_error, ErrorCode::OutOfMemory);
}

TEST_F(OperandsFixture, UsesOfOneLabelMeetWhateverWayItIsWritten) {
  // A and the compiler's _A are one label; A% and A$ name it as other kinds.
  // The uses are listed by label, each with its first use's text.
  ctx.options.warnings = true;
  note_variable_use(ctx, variable_label_parts("A"), "A", ByteVariable);
  EXPECT_EQ(use_variable(ctx, "_A", ByteVariable), "_A");
  EXPECT_TRUE(ctx.warnings.empty());
  EXPECT_FALSE(enter_used_variable(ctx, "A%", WordVariable).failed());
  ASSERT_EQ(ctx.warnings.size(), 1u);
  EXPECT_NE(ctx.warnings[0].message.find("A% is a word, but line"), std::string::npos);
  use_variable(ctx, "_AB$", StringVariable);
  note_variable_use(ctx, variable_label_parts("-"), "-", ByteVariable);
  std::vector<std::string> listed;
  ctx.uses.for_each_variable([&](std::string_view label, const NameUse& use) {
    listed.push_back(std::string(label) + " " + use.text);
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"_A A", "_AB _AB$", "_ -"}));
  EXPECT_EQ(ctx.symbols.variables().at(0).name, "_A");
}

// Whether uses are kept or not, entering a used variable finds the same
// entries: with uses kept, the use's record holds the entry it found.
struct EnteringUsedVariables : OperandsFixture, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    ctx.options.warnings = GetParam();
    ctx.options.run_tools = GetParam();
  }
};

TEST_P(EnteringUsedVariables, FindsTheEntry) {
  // A label too long for the stack's buffer takes the same path as a short one.
  const std::string long_name(80, 'L');
  const TableEntry first = enter_used_variable(ctx, "X", ByteVariable);
  const TableEntry longer = enter_used_variable(ctx, long_name + "$", StringVariable);
  EXPECT_EQ(enter_used_variable(ctx, "X", ByteVariable).index, first.index);
  EXPECT_EQ(enter_used_variable(ctx, long_name, ByteVariable).index, longer.index);
  EXPECT_EQ(ctx.symbols.variables().at(static_cast<size_t>(longer.index)).name, "_" + long_name);
  EXPECT_EQ(ctx.symbols.variables().at(static_cast<size_t>(longer.index)).row_size, kDefaultStringSize);
}

TEST_P(EnteringUsedVariables, FindsAnEntryMadeAfterTheFirstUse) {
  // B is used before a declaration enters it with its sizes: the entry is
  // that one, not a second.
  note_variable_use(ctx, variable_label_parts("B$"), "B$", StringVariable);
  const TableEntry declared = ctx.symbols.add_variable(StringVariable, "_B", 20, 0);
  EXPECT_EQ(enter_used_variable(ctx, "B$", StringVariable).index, declared.index);
  EXPECT_EQ(enter_used_variable(ctx, "B$", StringVariable).index, declared.index);
  EXPECT_EQ(ctx.symbols.variables().size(), 1u);
  EXPECT_EQ(ctx.symbols.variables()[0].row_size, 20);
}

TEST_P(EnteringUsedVariables, AFullTableFailsEveryTime) {
  for (size_t i = 0; i < kMaxVariables; ++i) {
    ASSERT_FALSE(enter_used_variable(ctx, "V" + std::to_string(i), ByteVariable).failed());
  }
  EXPECT_EQ(enter_used_variable(ctx, "Z", ByteVariable).error, ErrorCode::OutOfMemory);
  EXPECT_EQ(enter_used_variable(ctx, "Z", ByteVariable).error, ErrorCode::OutOfMemory);
  EXPECT_EQ(enter_used_variable(ctx, "V7", ByteVariable).index, 7);
}

INSTANTIATE_TEST_SUITE_P(UsesKeptOrNot, EnteringUsedVariables, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "UsesKept" : "UsesNotKept";
                         });

}  // namespace
}  // namespace zem
