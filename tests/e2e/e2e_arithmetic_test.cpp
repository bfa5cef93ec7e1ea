// Arithmetic and PRINT of numbers over the whole range of bytes and words:
// whole programs with their screens, and generated programs whose every
// result is checked against the same calculation in C++.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

constexpr int kZeroDivisionStatus = 5;  // zemsim's status for DIV with a = 0

struct ProgramCase {
  const char* name;
  std::string source;
  int status;
  std::vector<std::string> screen;  // the 3 rows
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class ArithmeticProgram : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ArithmeticProgram, ShowsTheExpectedScreen) {
  const ProgramCase& c = GetParam();
  const SimulatorRun run = compile_and_run(c.source);
  EXPECT_EQ(run.status, c.status) << run.error;
  EXPECT_EQ(run.screen, c.screen);
}

// PRINT x; keeps the cursor after the item, so a row holds several values.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, ArithmeticProgram,
    ::testing::Values(
        ProgramCase{"WordTimesByte", "A% = 300\nB% = A% * 2\nPRINT B%\n", 0, {" 600", "", ""}},
        ProgramCase{"WordQuotientAndRemainderPast255",
                    "A% = 25600\nB% = A% / 100\nPRINT B%\nC% = 65535 % 10\nPRINT C%\n",
                    0,
                    {" 256", "   5", ""}},
        ProgramCase{
            "WordByAWordWithAZeroLowByte", "A% = 1000\nB% = A% / 256\nPRINT B%\n", 0, {"   3", "", ""}},
        ProgramCase{"WordsFrom25600Printed",
                    "W% = 25600\nPRINT W%\nW% = 65535\nPRINT W%\n",
                    0,
                    {"25600", "65535", ""}},
        ProgramCase{"PrintEdgesBelow10000",
                    "W% = 0\nPRINT W%;\nW% = 1\nPRINT W%;\nW% = 99\nPRINT W%\n"
                    "W% = 100\nPRINT W%;\nW% = 255\nPRINT W%;\nW% = 256\nPRINT W%\n"
                    "PRINT 999;\nPRINT 1000;\nPRINT 9999\n",
                    0,
                    {"   0   1  99", " 100 255 256", " 99910009999"}},
        ProgramCase{"PrintEdgesFrom10000",
                    "PRINT 10000;\nPRINT 25599;\nPRINT 25600\n"
                    "PRINT 32767;\nPRINT 32768;\nPRINT 65534\n"
                    "W% = 65535\nPRINT W%;\nPRINT 40000\n",
                    0,
                    {"100002559925600", "327673276865534", "6553540000"}},
        ProgramCase{"ProductsModulo65536",
                    "A% = 65535\nB% = A% * A%\nPRINT B%;\nB% = 256 * 256\nPRINT B%;\nC = 255\n"
                    "B% = C * 257\nPRINT B%\nC = 200\nD% = 300\nB% = C * D%\nPRINT B%;\nB% = D% * C\n"
                    "PRINT B%;\nB% = 1000 * 1000\nPRINT B%\n",
                    0,
                    {"   1   065535", "600006000016960", ""}},
        ProgramCase{"QuotientsAndRemaindersOfEveryWidth",
                    "A% = 65535\nB% = A% / 1\nPRINT B%;\nB% = A% / 65535\nPRINT B%;\nB% = A% % 256\n"
                    "PRINT B%\nC = 200\nD% = 300\nB% = C / D%\nPRINT B%;\nB% = C % D%\nPRINT B%;\n"
                    "B% = D% / C\nPRINT B%\nB% = D% % C\nPRINT B%;\nE = C / 7\nPRINT E;\nE = C % 7\n"
                    "PRINT E;\nB% = 32767 % 32768\nPRINT B%\n",
                    0,
                    {"65535   1 255", "   0 200   1", " 10028 432767"}},
        ProgramCase{"BytesKeepTheirResults",
                    "A = 200\nB = 3\nP% = A * B\nPRINT P%;\nC = A / B\nPRINT C;\nC = A % B\nPRINT C;\n"
                    "C = A + B\nPRINT C;\nC = B - A\nPRINT C\nP% = 255 * 255\nPRINT P%\n",
                    0,
                    {" 60066 220359", "65025", ""}},
        ProgramCase{"WordByZeroStopsTheRun",
                    "PRINT \"A\"\nA% = 1000\nB% = 0\nC% = A% / B%\nPRINT \"B\"\n",
                    kZeroDivisionStatus,
                    {"A", "", ""}},
        ProgramCase{"WordRemainderByAZeroByteStopsTheRun",
                    "PRINT \"A\"\nA% = 1000\nB = 0\nC% = A% % B\nPRINT \"B\"\n",
                    kZeroDivisionStatus,
                    {"A", "", ""}},
        ProgramCase{"ByteByAZeroWordStopsTheRun",
                    "PRINT \"A\"\nA = 9\nB% = 0\nC% = A / B%\nPRINT \"B\"\n",
                    kZeroDivisionStatus,
                    {"A", "", ""}},
        ProgramCase{"ByteByZeroStopsTheRun",
                    "PRINT \"A\"\nA = 9\nB = 0\nC = A / B\nPRINT \"B\"\n",
                    kZeroDivisionStatus,
                    {"A", "", ""}}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// ---- generated programs --------------------------------------------------

// The widths of the two operands.
enum class Width { Byte, Word };

struct Operation {
  char op;
  Width left;
  Width right;
};

// Byte op byte is a byte calculation (its product a word); any word makes
// it a word calculation.
bool byte_result(const Operation& operation) {
  return operation.left == Width::Byte && operation.right == Width::Byte && operation.op != '*';
}

uint16_t expected_value(const Operation& operation, uint16_t x, uint16_t y) {
  uint32_t value = 0;
  switch (operation.op) {
    case '+': value = uint32_t{x} + y; break;
    case '-': value = uint32_t{x} - y; break;
    case '*': value = uint32_t{x} * y; break;
    case '/': value = x / y; break;
    case '%': value = x % y; break;
    case '&': value = x & y; break;
    case '^': value = x ^ y; break;
    case '|': value = x | y; break;
  }
  return static_cast<uint16_t>(byte_result(operation) ? value & 0xFF : value & 0xFFFF);
}

struct GeneratedCase {
  uint16_t x;
  uint16_t y;
  int form;  // bit 0: the left operand a constant, bit 1: the right one
};

const std::vector<uint16_t> kEdges = {0,   1,   2,    99,    100,   127,   128,   255,  256,
                                      257, 999, 1000, 25599, 25600, 32767, 32768, 65535};

uint16_t random_operand(std::mt19937& random, Width width) {
  const unsigned pick = random() % 8;
  const uint16_t edge = kEdges[random() % kEdges.size()];
  if (width == Width::Byte) {
    return static_cast<uint16_t>(pick < 2 && edge < 256 ? edge : random() % 256);
  }
  if (pick < 2) return edge;
  if (pick == 2) return static_cast<uint16_t>(random() % 256);  // a word holding a small value
  return static_cast<uint16_t>(random() % 65536);
}

// A number as an operand: a constant where its value gives it the width,
// otherwise the operand's variable.
std::string operand(uint16_t value, Width width, bool constant, const char* byte_name,
                    const char* word_name) {
  bool fits = width == Width::Byte || value >= 256;
  return constant && fits ? std::to_string(value) : width == Width::Byte ? byte_name : word_name;
}

// One program: for each case, the case number in N%, the operands, the
// result in R (a byte) or W% (a word), and the comparison with the value
// C++ computed; a difference counts in C% and leaves the case number in
// F% and the result in G%.  The screen: C%/F%/G% and "END".
std::string generated_program(const Operation& operation, const std::vector<GeneratedCase>& cases,
                              const std::vector<uint16_t>& expected) {
  std::string text = "C% = 0\nF% = 0\nG% = 0\n";
  const std::string target = byte_result(operation) ? "R" : "W%";
  for (size_t i = 0; i < cases.size(); ++i) {
    const GeneratedCase& c = cases[i];
    const std::string left = operand(c.x, operation.left, (c.form & 1) != 0, "A", "P%");
    const std::string right = operand(c.y, operation.right, (c.form & 2) != 0, "B", "Q%");
    text += "N% = " + std::to_string(i + 1) + "\n";
    if (!std::isdigit(static_cast<unsigned char>(left[0]))) text += left + " = " + std::to_string(c.x) + "\n";
    if (!std::isdigit(static_cast<unsigned char>(right[0]))) {
      text += right + " = " + std::to_string(c.y) + "\n";
    }
    text += target + " = " + left + " " + operation.op + " " + right + "\n";
    text += "IF " + target + " <> " + std::to_string(expected[i]) + " GOSUB BAD\n";
  }
  text +=
      "PRINT C%;\nPRINT \"/\";\nPRINT F%;\nPRINT \"/\";\nPRINT G%\nPRINT \"END\"\nEND\nBAD:\nC% = C% + 1\nF% "
      "= N%\nG% = " +
      target + "\nRETURN\n";
  return text;
}

// The numbers of the screen's first row.
std::vector<int> numbers_of(const std::string& row) {
  std::vector<int> numbers;
  std::string digits;
  for (char ch : row + " ") {
    if (std::isdigit(static_cast<unsigned char>(ch))) {
      digits += ch;
    } else if (!digits.empty()) {
      numbers.push_back(std::stoi(digits));
      digits.clear();
    }
  }
  return numbers;
}

std::string operator_name(char op) {
  switch (op) {
    case '+': return "Plus";
    case '-': return "Minus";
    case '*': return "Times";
    case '/': return "Over";
    case '%': return "Modulo";
    case '&': return "And";
    case '^': return "Xor";
    case '|': return "Or";
  }
  return "Op";
}

// Cases a program: the code of each stays well inside the code section.
constexpr size_t kCasesPerProgram = 200;
constexpr int kProgramsPerOperation = 4;

// Runs `cases` in one program and reports the cases the device got wrong.
void expect_all_right(const Operation& operation, const std::vector<GeneratedCase>& cases,
                      const std::vector<uint16_t>& expected) {
  const SimulatorRun run = compile_and_run(generated_program(operation, cases, expected));
  ASSERT_EQ(run.status, 0) << run.error;
  ASSERT_EQ(run.screen.size(), 3u);
  EXPECT_EQ(run.screen[1], "END");
  const std::vector<int> numbers = numbers_of(run.screen[0]);
  ASSERT_EQ(numbers.size(), 3u) << run.screen[0];
  if (numbers[0] != 0 && numbers[1] >= 1 && static_cast<size_t>(numbers[1]) <= cases.size()) {
    const GeneratedCase& c = cases[static_cast<size_t>(numbers[1] - 1)];
    ADD_FAILURE() << numbers[0] << " wrong results; the last: " << c.x << " " << operation.op << " " << c.y
                  << " gave " << numbers[2] << ", not " << expected[static_cast<size_t>(numbers[1] - 1)]
                  << " (form " << c.form << ")";
  }
  EXPECT_EQ(numbers[0], 0) << run.screen[0];
}

std::string width_name(Width width) { return width == Width::Byte ? "Byte" : "Word"; }

void PrintTo(const Operation& o, std::ostream* out) {
  *out << width_name(o.left) << ' ' << o.op << ' ' << width_name(o.right);
}

class GeneratedArithmetic : public ::testing::TestWithParam<Operation> {};

TEST_P(GeneratedArithmetic, EveryResultIsTheOneComputedInCxx) {
  const Operation& operation = GetParam();
  // A fixed seed of its own for every operation.
  std::mt19937 random(static_cast<uint32_t>(operation.op) * 131u +
                      static_cast<uint32_t>(operation.left) * 7u + static_cast<uint32_t>(operation.right));
  const bool divides = operation.op == '/' || operation.op == '%';
  for (int program = 0; program < kProgramsPerOperation; ++program) {
    std::vector<GeneratedCase> cases;
    std::vector<uint16_t> expected;
    while (cases.size() < kCasesPerProgram) {
      GeneratedCase c{random_operand(random, operation.left), random_operand(random, operation.right),
                      static_cast<int>(random() % 4)};
      if (divides && c.y == 0) continue;  // the division by zero is a case of its own
      expected.push_back(expected_value(operation, c.x, c.y));
      cases.push_back(c);
    }
    expect_all_right(operation, cases, expected);
  }
}

std::vector<Operation> every_operation() {
  std::vector<Operation> operations;
  for (char op : std::string("+-*/%&^|")) {
    for (Width left : {Width::Byte, Width::Word}) {
      for (Width right : {Width::Byte, Width::Word}) operations.push_back({op, left, right});
    }
  }
  return operations;
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, GeneratedArithmetic, ::testing::ValuesIn(every_operation()),
                         [](const ::testing::TestParamInfo<Operation>& info) {
                           const Operation& o = info.param;
                           return width_name(o.left) + operator_name(o.op) + width_name(o.right);
                         });

// The check itself: a wrong expectation shows as a wrong result.
TEST(GeneratedArithmeticCheck, ReportsAResultThatDiffers) {
  const Operation operation{'*', Width::Word, Width::Byte};
  const std::vector<GeneratedCase> cases = {{300, 2, 0}, {1000, 7, 1}, {65535, 255, 2}};
  const std::vector<uint16_t> wrong = {600, 7001, expected_value(operation, 65535, 255)};
  const SimulatorRun run = compile_and_run(generated_program(operation, cases, wrong));
  ASSERT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen, (std::vector<std::string>{"   1/   2/7000", "END", ""}));
}

// ---- PRINT of random words -----------------------------------------------

// Nine words a program, three to a row; C++ gives the places.
TEST(GeneratedPrint, EveryWordInItsPlaces) {
  std::mt19937 random(65535);
  for (int program = 0; program < 4; ++program) {
    std::string text;
    std::vector<std::string> rows(3);
    for (int i = 0; i < 9; ++i) {
      const auto value = static_cast<uint16_t>(i == 0 ? kEdges[static_cast<size_t>(program) % kEdges.size()]
                                                      : random() % 65536);
      text += "W% = " + std::to_string(value) + "\nPRINT W%" + (i % 3 == 2 ? "\n" : ";\n");
      rows[static_cast<size_t>(i / 3)] += printed_word(value);
    }
    const SimulatorRun run = compile_and_run(text);
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(run.screen, rows) << text;
  }
}

}  // namespace
}  // namespace e2e
