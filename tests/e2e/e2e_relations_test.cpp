// Comparisons, FOR loops and nested IF blocks, run: whole programs with the
// screens they must show, and generated comparisons whose outcomes are
// drawn as dots and checked against the same relations computed here.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kit/tests/chain_support.h"

namespace e2e {
namespace {

struct ProgramCase {
  const char* name;
  std::string source;
  std::vector<std::string> screen;  // the 3 rows
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class E2eRelationProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(E2eRelationProgram, ShowsTheExpectedScreen) {
  const ProgramCase& c = GetParam();
  const SimulatorRun run = compile_and_run(c.source);
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen, c.screen);
}

// "IF l op r THEN" / PRINT "T"; / ENDIF, for each comparison of the list:
// the row of T and . shows which held.
std::string comparisons(const std::vector<std::string>& conditions) {
  std::string source;
  for (const std::string& condition : conditions) {
    source += "IF " + condition + " THEN\nPRINT \"T\";\nELSE\nPRINT \".\";\nENDIF\n";
  }
  return source;
}

// A loop that counts its passes in C% and then prints the count and the
// variable.
std::string counted_loop(const std::string& variable, const std::string& start, const std::string& end) {
  return "C% = 0\nFOR " + variable + " = " + start + " TO " + end + "\nC% = C% + 1\nNEXT\nPRINT C%;\nPRINT " +
         variable + "\n";
}

// n IF blocks, one inside the other, the innermost with an ELSEIF chain:
// the branch that runs prints its letter, and each block prints its
// depth's letter after the inner ones.
std::string nested_blocks(int n, int value) {
  std::string source = "A = " + std::to_string(value) + "\n";
  for (int i = 0; i < n; ++i) source += "IF A > 0 THEN\n";
  source +=
      "IF A = 1 THEN\nPRINT \"1\";\nELSEIF A = 2 THEN\nPRINT \"2\";\nELSEIF A = 3 THEN\nPRINT \"3\";\nELSE\n"
      "PRINT \"E\";\nENDIF\n";
  for (int i = 0; i < n; ++i) {
    source += "ENDIF\nPRINT \"" + std::string(1, static_cast<char>('A' + i)) + "\";\n";
  }
  return source;
}

const ProgramCase kPrograms[] = {
    {"LessOrEqualTo255HoldsForAByteOf255",
     "A = 255\n" + comparisons({"A <= 255", "A =< 255", "255 >= A"}),
     {"TTT", "", ""}},
    {"GreaterWithAByteOf255",
     "A = 0\nB = 255\n" + comparisons({"A > B", "B > A", "B > 254", "255 > B", "A > 0", "1 > A"}),
     {".TT..T", "", ""}},
    {"WordsAt65535",
     "N% = 65535\nM% = 0\n" + comparisons({"N% <= 65535", "M% > N%", "N% > M%", "N% > 65534", "65535 > N%",
                                           "M% <= 0", "N% >= 65535", "N% < 65535", "M% < 1"}),
     {"T.TT.TT.T", "", ""}},
    {"MixedWidthsAtTheByteEdge",
     "A = 255\nN% = 256\n" + comparisons({"A < N%", "A <= N%", "A > N%", "N% > A", "N% <= A", "A >= 256",
                                          "A <= 256", "255 < N%", "A = 255", "N% <> 256"}),
     {"TT.T..TTT.", "", ""}},
    {"ByteLoopTo255", counted_loop("I", "250", "255"), {"   6 0", "", ""}},
    {"ByteLoopOverEveryValue", counted_loop("I", "0", "255"), {" 256 0", "", ""}},
    {"ByteLoopFrom255To255", counted_loop("I", "255", "255"), {"   1 0", "", ""}},
    {"WordLoopTo65535", counted_loop("W%", "65530", "65535"), {"   6   0", "", ""}},
    {"WordLoopFrom65535To65535", counted_loop("W%", "65535", "65535"), {"   1   0", "", ""}},
    {"WordLoopPast255", counted_loop("W%", "250", "260"), {"  11 261", "", ""}},
    {"NoPassWhenTheStartIsAboveTheEnd", counted_loop("I", "6", "5"), {"   0 6", "", ""}},
    {"NoPassFrom255To0", counted_loop("I", "255", "0"), {"   0255", "", ""}},
    {"NoPassInAWordLoop", counted_loop("W%", "1000", "999"), {"   01000", "", ""}},
    {"NormalEndLeavesEndPlusOne", counted_loop("I", "1", "10"), {"  1011", "", ""}},
    {"OnePassFromZeroToZero", counted_loop("I", "0", "0"), {"   1 1", "", ""}},
    // N's neighbour M must not be read as N's high byte.
    {"ByteBoundOfAWordLoopIsWidened", "N = 10\nM = 1\n" + counted_loop("I%", "1", "N"), {"  10  11", "", ""}},
    {"ByteStartOfAWordLoopIsWidened",
     "N = 250\nM = 1\n" + counted_loop("I%", "N", "260"),
     {"  11 261", "", ""}},
    {"ByteArrayBoundsOfAWordLoop",
     "DIM T[3]\nT[1] = 254\nT[2] = 255\n" + counted_loop("I%", "T[1]", "T[2]"),
     {"   2 256", "", ""}},
    {"WordBoundOfAByteLoopEndsAfter255", counted_loop("I", "250", "300"), {"   6 0", "", ""}},
    // The bound is read at every pass.
    {"ABodyThatMovesTheBound",
     "E = 3\nC% = 0\nFOR I = 1 TO E\nC% = C% + 1\nE = 5\nNEXT\nPRINT C%;\nPRINT I\n",
     {"   5 6", "", ""}},
    {"SixteenNestedBlocksWithElseifs", nested_blocks(15, 2), {"2ABCDEFGHIJKLMNO", "", ""}},
    {"SixteenNestedBlocksTheElseBranch", nested_blocks(15, 9), {"EABCDEFGHIJKLMNO", "", ""}},
};

INSTANTIATE_TEST_SUITE_P(E2e, E2eRelationProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) {
                           return std::string(info.param.name);
                         });

// ---- Generated comparisons ----

enum class Relation { Equal, Different, Less, LessOrEqual, Greater, GreaterOrEqual };

struct Token {
  const char* text;
  Relation relation;
};

// Every spelling; "=<" and "=>" are the same relations as "<=" and ">=".
constexpr Token kTokens[] = {
    {"=", Relation::Equal},        {"<>", Relation::Different},      {"<", Relation::Less},
    {"<=", Relation::LessOrEqual}, {">", Relation::Greater},         {">=", Relation::GreaterOrEqual},
    {"=<", Relation::LessOrEqual}, {"=>", Relation::GreaterOrEqual},
};

bool holds(Relation relation, unsigned left, unsigned right) {
  switch (relation) {
    case Relation::Equal: return left == right;
    case Relation::Different: return left != right;
    case Relation::Less: return left < right;
    case Relation::LessOrEqual: return left <= right;
    case Relation::Greater: return left > right;
    case Relation::GreaterOrEqual: return left >= right;
  }
  return false;
}

// How one side of a comparison is written: a constant, a variable, or an
// element of the byte array T.
enum class Form { Constant, Variable, Element };

struct Side {
  bool word;
  Form form;
  unsigned value;
};

struct Comparison {
  Side left;
  Side right;
  Token token;
  int shape;  // 0, 1: THEN block; 2: GOTO; 3: GOSUB
};

// The dots of the LCD's top 8 rows: one comparison each.  A program of this
// many is about 22 KB of code, which fits below the end of the code's bank.
constexpr size_t kColumns = 96;
constexpr size_t kRows = 32;
constexpr size_t kDots = kColumns * 8;

unsigned pick_value(std::mt19937& rng, bool word) {
  static const unsigned kByteEdges[] = {0, 1, 2, 99, 100, 127, 128, 254, 255};
  static const unsigned kWordEdges[] = {0, 1, 255, 256, 257, 25599, 25600, 32767, 32768, 65534, 65535};
  switch (rng() % 4) {
    case 0:
      return word ? kWordEdges[rng() % std::size(kWordEdges)] : kByteEdges[rng() % std::size(kByteEdges)];
    case 1: return rng() % (word ? 600 : 256);  // near the byte edge
    default: return rng() % (word ? 65536 : 256);
  }
}

Side pick_side(std::mt19937& rng) {
  Side side{};
  side.word = rng() % 2 == 0;
  unsigned form = rng() % (side.word ? 2 : 3);
  side.form = static_cast<Form>(form);
  side.value = pick_value(rng, side.word);
  return side;
}

Comparison pick_comparison(std::mt19937& rng) {
  Comparison c{};
  c.left = pick_side(rng);
  c.right = pick_side(rng);
  // A third of the pairs lie next to each other or are equal, where the
  // ordering relations part.
  if (rng() % 3 == 0) {
    unsigned limit = c.right.word ? 65535 : 255;
    int delta = static_cast<int>(rng() % 3) - 1;
    long value = static_cast<long>(c.left.value) + delta;
    if (value >= 0 && value <= static_cast<long>(limit)) c.right.value = static_cast<unsigned>(value);
  }
  c.token = kTokens[rng() % std::size(kTokens)];
  c.shape = static_cast<int>(rng() % 4);
  return c;
}

// The operand text; a variable or element is stored first.
std::string operand(const Side& side, bool left, std::string& stores) {
  std::string value = std::to_string(side.value);
  switch (side.form) {
    case Form::Constant: return value;
    case Form::Variable: {
      std::string name = side.word ? (left ? "C%" : "D%") : (left ? "A" : "B");
      stores += name + " = " + value + "\n";
      return name;
    }
    case Form::Element: {
      std::string name = left ? "T[1]" : "T[2]";
      stores += name + " = " + value + "\n";
      return name;
    }
  }
  return value;
}

std::string condition_text(const Comparison& c, std::string& stores) {
  std::string left = operand(c.left, true, stores);
  std::string right = operand(c.right, false, stores);
  return left + " " + c.token.text + " " + right;
}

// The program: comparison k sets the dot (k % 96, k / 96) when it holds.
std::string program(const std::vector<Comparison>& cases) {
  std::ostringstream source;
  source << "DIM T[3]\nGOTO CASES\nDOT:\nTPSET X, Y\nRETURN\nCASES:\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::string x = std::to_string(k % kColumns);
    const std::string y = std::to_string(k / kColumns);
    std::string stores;
    const std::string condition = condition_text(cases[k], stores);
    source << stores;
    switch (cases[k].shape) {
      case 2:
        source << "IF " << condition << " GOTO Y" << k << "\nGOTO N" << k << "\nY" << k << ":\nTPSET " << x
               << ", " << y << "\nN" << k << ":\n";
        break;
      case 3: source << "X = " << x << "\nY = " << y << "\nIF " << condition << " GOSUB DOT\n"; break;
      default: source << "IF " << condition << " THEN\nTPSET " << x << ", " << y << "\nENDIF\n"; break;
    }
  }
  return source.str();
}

// Compiles with the data at E000h, so that the code may fill its bank: 28 KB
// from 1000h, where the default data address leaves it 12 KB.
std::filesystem::path compile_large(const std::string& source) {
  namespace chain_test = kit::chain_test;
  const std::filesystem::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(folder / "prog.zem", source);
  const std::string library = (std::filesystem::path(KIT_BIN_DIR).parent_path() / "lib").string();
  const chain_test::ProgramResult zem = chain_test::run_program(
      {{ZEM_BINARY, "-ad", "0e000h", "-l", library, "prog.zem"}, folder, "", KIT_BIN_DIR});
  EXPECT_EQ(zem.status, 0) << zem.output << zem.error;
  return folder;
}

class E2eGeneratedComparisons : public ::testing::TestWithParam<int> {};

// Each program holds one comparison for each dot of the LCD's top rows; the
// seed is fixed, so every run checks the same cases.
TEST_P(E2eGeneratedComparisons, EveryDotShowsWhetherItsRelationHolds) {
  std::mt19937 rng(static_cast<unsigned>(1400 + GetParam()));
  std::vector<Comparison> cases;
  for (size_t k = 0; k < kDots; ++k) cases.push_back(pick_comparison(rng));

  const SimulatorRun run = simulate(compile_large(program(cases)), {"--dots"});
  ASSERT_EQ(run.status, 0) << run.error;
  ASSERT_EQ(run.screen.size(), 3u + kRows);  // the text screen, then the dots
  int wrong = 0;
  size_t held = 0;
  for (size_t k = 0; k < kDots; ++k) {
    const Comparison& c = cases[k];
    const bool expected = holds(c.token.relation, c.left.value, c.right.value);
    const bool shown = run.screen[3 + k / kColumns][k % kColumns] == '#';
    held += expected ? 1u : 0u;
    if (shown != expected && ++wrong <= 20) {
      std::string stores;
      const std::string condition = condition_text(c, stores);
      ADD_FAILURE() << "case " << k << " (shape " << c.shape << "): " << stores << "IF " << condition
                    << " should " << (expected ? "hold" : "not hold");
    }
  }
  EXPECT_EQ(wrong, 0);
  for (size_t row = kDots / kColumns; row < kRows; ++row) {
    EXPECT_EQ(run.screen[3 + row], std::string(kColumns, '.')) << "row " << row;
  }
  // Both outcomes occur, so a screen of all dots or none fails above.
  EXPECT_GT(held, kDots / 5);
  EXPECT_LT(held, kDots * 4 / 5);
}

INSTANTIATE_TEST_SUITE_P(E2e, E2eGeneratedComparisons, ::testing::Range(0, 40));

}  // namespace
}  // namespace e2e
