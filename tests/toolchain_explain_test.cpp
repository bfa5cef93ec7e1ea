// The tools' messages said again at the source line: which .s lines map to
// which source lines, which messages are put in the user's terms, and which
// are left alone.
#include <gtest/gtest.h>

#include <string>

#include "toolchain/explain.h"

namespace zem {
namespace {

// prog.s lines 1-17 are the header, 18-19 come from line 2, 20-24 from line
// 5 (its first line a label), 25 on are the trailer.
SourceMap example_map() {
  SourceMap map;
  map.source_name = "prog.zem";
  map.lines.begin(18, 1);  // line 1 wrote nothing: its run gives way
  map.lines.begin(18, 2);
  map.lines.begin(20, 5);
  map.lines.begin(25, 0);
  map.symbols["_N"] = {0, "N is read but never assigned"};
  map.symbols["15000$"] = {3, "IF without ENDIF"};
  return map;
}

struct ExplainCase {
  const char* name;
  const char* said;
  const char* expected;
};

// GoogleTest finds this by the argument's type; without it a failing case would be shown as raw
// bytes.
void PrintTo(const ExplainCase& c, std::ostream* out) { *out << c.name; }

const ExplainCase kCases[] = {
    {"UnknownMessageKeepsItsText", "prog.s(19): Something odd\n", "prog.zem(2): Something odd\n"},
    {"FirstLineOfARun", "prog.s(20): Something odd\n", "prog.zem(5): Something odd\n"},
    {"LastLineOfARun", "prog.s(24): Something odd\n", "prog.zem(5): Something odd\n"},
    {"HeaderLineMapsToNothing", "prog.s(17): Something odd\n", ""},
    {"TrailerLineMapsToNothing", "prog.s(30): Something odd\n", ""},
    {"SymbolNoteTakesTheMappedLine", "prog.s(21): Undefined symbol _N\n",
     "prog.zem(5): N is read but never assigned\n"},
    {"SymbolNoteWithItsOwnLine", "prog.s(19): Undefined symbol 15000$\n", "prog.zem(3): IF without ENDIF\n"},
    {"SymbolWithoutNote", "prog.s(19): Undefined symbol _Q\n", "prog.zem(2): Undefined symbol _Q\n"},
    {"TrailerLineNamesAnEarlierOne", "prog.s(40): Symbol _Q defined twice (first at prog.s(22))\n",
     "prog.zem(5): Symbol _Q defined twice (first at prog.s(22))\n"},
    {"ByteOperandTooLarge", "prog.s(18): Operand out of range: 300 does not fit in 8 bits\n",
     "prog.zem(2): the value 300 does not fit in a byte (0 to 255)\n"},
    {"WordOperandLeftAlone", "prog.s(18): Operand out of range: 70000 does not fit in 16 bits\n",
     "prog.zem(2): Operand out of range: 70000 does not fit in 16 bits\n"},
    {"OtherFilesAreLeftAlone", "api.inc(3): Something odd\nprog.ss(19): x\nprog.s(x): y\n", ""},
    {"SameLineOnce", "prog.s(18): Undefined symbol _N\nprog.s(19): Undefined symbol _N\n",
     "prog.zem(2): N is read but never assigned\n"},
    {"CodeIntoDataArea",
     "link88: data of lib/zemux.o (104000h-104188h) overlaps code of prog.o (101000h-1073A6h)\n"
     "link88: data of prog.o (104189h-104189h) overlaps code of prog.o (101000h-1073A6h)\n",
     "prog.zem: the program is too large: its code takes 25511 bytes (1000h to 73A6h) and reaches the data "
     "area at 4000h; move the data area above it with -ad, for example -ad 7400\n"},
    {"CodeFillsThePage",
     "link88: data of prog.o (104000h-104010h) overlaps code of prog.o (101000h-10F0FFh)\n",
     "prog.zem: the program is too large: its code takes 57600 bytes (1000h to F0FFh) and reaches the data "
     "area at 4000h; it does not fit in one card page\n"},
};

class ToolMessages : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ToolMessages, AreGivenAtTheSourceLine) {
  const ExplainCase& c = GetParam();
  EXPECT_EQ(explain_tool_messages(c.said, example_map(), "prog.s", BuildOptions{}), c.expected);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ToolMessages, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zem
