// The string routines of zem.lib, each called by a small program with the
// registers the compiler loads, the result read from memory and registers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_support.h"

namespace kit::runtime_test {
namespace {

// Source strings live in the code section, as the compiler's literals do;
// the target is a 160-byte variable filled with FFh before the run, so a
// missing terminator or a write past it shows.  The room given to the
// routines that write (b or l) is 0, which counts as 256: nothing here is
// cut (runtime_storage_test.cpp tests the cut).
constexpr int kTargetSize = 160;

// Reserves dst in the data section. The longest result is the 150-byte copy, which fills 151 bytes
// with its terminator and leaves nine FFh bytes behind it to be checked.
std::string target_data() { return "dst:\tdb\t[" + std::to_string(kTargetSize) + "]\n"; }

// Call this between construction and run(): it needs the built image to find dst, and after the
// run it would wipe the result.
void fill_target(RuntimeMachine& machine) {
  machine.put_bytes("dst", std::vector<uint8_t>(kTargetSize, 0xFF));
}

// The bytes of dst after the string and its terminator are still FFh.
void expect_untouched_after(RuntimeMachine& machine, size_t length) {
  const uint32_t dst = machine.address("dst");
  // dst+length is the terminator, which string_at() has already relied on, so the check starts one
  // byte later. For "HELLO, WORLD" (12 bytes) it covers dst+13 to dst+159. The ASSERT leaves only
  // this helper at the first changed byte; the calling test goes on.
  for (size_t i = length + 1; i < kTargetSize; ++i) {
    ASSERT_EQ(machine.memory().peek(dst + static_cast<uint32_t>(i)), 0xFF) << "written at dst+" << i;
  }
}

struct CopyCase {
  std::string source;
};

class RuntimeStrcpy : public ::testing::TestWithParam<CopyCase> {};

// hl gets a marker value before the call and ix and iy hold the two addresses, so a register the
// routine spoils shows up as a changed value afterwards.
TEST_P(RuntimeStrcpy, CopiesUpToTheTerminatorAndKeepsHlIxIy) {
  const std::string& source = GetParam().source;
  RuntimeMachine machine({"\tld\tiy,#src\n\tld\tix,#dst\n\tld\tb,#0\n\tld\thl,#1234h\n\tcar\t__strcpy\n",
                          string_line("src", source), target_data()});
  // The constructor has already reported a failed build. Stopping here keeps the rest of the test
  // from adding a failure for each symbol it cannot find.
  ASSERT_TRUE(machine.built());
  fill_target(machine);
  machine.run();
  EXPECT_EQ(machine.string_at("dst"), source);
  expect_untouched_after(machine, source.size());
  EXPECT_EQ(machine.regs().hl(), 0x1234);
  // address() gives the full address but ix holds only its low 16 bits: 0x104000 would be 0x4000
  // here. The page part is checked by run(), which compares XP and YP with the program page.
  EXPECT_EQ(machine.regs().ix, machine.address("dst") & 0xFFFF);
  EXPECT_EQ(machine.regs().iy, machine.address("src") & 0xFFFF);
}

// The lengths 127 and 150 lie on either side of 128, where a count or index taken as a signed byte
// would turn negative. Both are longer than 12 bytes, so their names are "127_x" and "150_y".
INSTANTIATE_TEST_SUITE_P(RuntimeSources, RuntimeStrcpy,
                         ::testing::Values(CopyCase{""}, CopyCase{"A"}, CopyCase{"HELLO, WORLD"},
                                           CopyCase{std::string(127, 'x')}, CopyCase{std::string(150, 'y')}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                           const CopyCase& c = info.param;
                           return text_part(c.source);
                         });

struct CatCase {
  std::string first;
  std::string second;
};

class RuntimeStrcat : public ::testing::TestWithParam<CatCase> {};

// __strcpy first puts the first string into dst, so __strcat finds a terminated target. hl is
// loaded only between the two calls, so its check speaks for __strcat alone, and iy is expected at
// the second string.
TEST_P(RuntimeStrcat, AppendsAndKeepsHlIxIy) {
  const CatCase& c = GetParam();
  RuntimeMachine machine(
      {"\tld\tiy,#first\n\tld\tix,#dst\n\tld\tb,#0\n\tcar\t__strcpy\n"
       "\tld\tiy,#second\n\tld\thl,#0beefh\n\tcar\t__strcat\n",
       string_line("first", c.first) + string_line("second", c.second), target_data()});
  ASSERT_TRUE(machine.built());
  fill_target(machine);
  machine.run();
  EXPECT_EQ(machine.string_at("dst"), c.first + c.second);
  expect_untouched_after(machine, c.first.size() + c.second.size());
  EXPECT_EQ(machine.regs().hl(), 0xBEEF);
  EXPECT_EQ(machine.regs().ix, machine.address("dst") & 0xFFFF);
  EXPECT_EQ(machine.regs().iy, machine.address("second") & 0xFFFF);
}

// The empty strings cover nothing to append and nothing to append to. The longest pair makes 100 +
// 40 = 140 bytes, 141 with the terminator, which still fits dst.
INSTANTIATE_TEST_SUITE_P(RuntimePairs, RuntimeStrcat,
                         ::testing::Values(CatCase{"", ""}, CatCase{"AB", ""}, CatCase{"", "CD"},
                                           CatCase{"AB", "CDE"},
                                           CatCase{std::string(100, 'a'), std::string(40, 'b')}),
                         [](const ::testing::TestParamInfo<CatCase>& info) {
                           const CatCase& c = info.param;
                           return text_part(c.first) + "_and_" + text_part(c.second);
                         });

// A$ = A$ + A$ calls __strcat with ix and iy on the same string.
TEST(RuntimeStrcatSelf, AppendsAStringToItself) {
  // The first appended byte lands on the terminator that also ends the source. A loop that simply
  // copied until it read a 0 would overtake its own end and never stop, so the length must be
  // settled beforehand. ix is not reloaded for the second call, which relies on __strcpy keeping
  // it.
  RuntimeMachine machine(
      {"\tld\tiy,#src\n\tld\tix,#dst\n\tld\tb,#0\n\tcar\t__strcpy\n\tld\tiy,#dst\n\tcar\t__strcat\n",
       string_line("src", "ABC"), target_data()});
  ASSERT_TRUE(machine.built());
  fill_target(machine);
  machine.run();
  EXPECT_EQ(machine.string_at("dst"), "ABCABC");
  expect_untouched_after(machine, 6);
}

struct CompareCase {
  std::string first;
  std::string second;
  bool equal;
  // Read only when equal is false; the equal cases carry false as a filler.
  bool first_sorts_before;
};

class RuntimeStrcmp : public ::testing::TestWithParam<CompareCase> {};

TEST_P(RuntimeStrcmp, SetsZeroWhenEqualAndCarryWhenTheFirstSortsBefore) {
  const CompareCase& c = GetParam();
  // The jump back to the system leaves the flags as the routine set them.
  RuntimeMachine machine({"\tld\tix,#first\n\tld\tiy,#second\n\tcar\t__strcmp\n",
                          string_line("first", c.first) + string_line("second", c.second), ""});
  ASSERT_TRUE(machine.built());
  machine.run();
  const uint8_t sc = machine.regs().sc;
  EXPECT_EQ((sc & sim::flag::Z) != 0, c.equal) << '"' << c.first << "\" vs \"" << c.second << '"';
  // For equal strings just the zero flag is tested, so the state of carry is left open there.
  if (!c.equal) {
    EXPECT_EQ((sc & sim::flag::C) != 0, c.first_sorts_before);
  }
  EXPECT_EQ(machine.regs().ix, machine.address("first") & 0xFFFF);
  EXPECT_EQ(machine.regs().iy, machine.address("second") & 0xFFFF);
}

// A string that is the start of another sorts before it: "AB" ends with 0 where "ABC" has 'C'. The
// last case requires bytes to be compared unsigned: C1h is 193 and sorts after 'A' (65), while as
// a signed byte it would be -63 and sort before it.
INSTANTIATE_TEST_SUITE_P(
    RuntimePairs, RuntimeStrcmp,
    ::testing::Values(CompareCase{"", "", true, false}, CompareCase{"ABC", "ABC", true, false},
                      CompareCase{"ABC", "ABD", false, true}, CompareCase{"ABD", "ABC", false, false},
                      CompareCase{"AB", "ABC", false, true}, CompareCase{"ABC", "AB", false, false},
                      CompareCase{"", "A", false, true}, CompareCase{"\xC1", "A", false, false}),
    [](const ::testing::TestParamInfo<CompareCase>& info) {
      const CompareCase& c = info.param;
      return text_part(c.first) + "_vs_" + text_part(c.second);
    });

// LEFT$, RIGHT$ and MID$: iy = source, ix = target, a = start, b = count.
struct PartCase {
  // Goes straight into the call line of the program, where the builder also finds it and declares
  // it external, so it needs its leading underscores.
  const char* routine;
  std::string source;
  int start;  // MID$ only
  // Loaded into the byte register b, so it must stay within 0 to 255.
  int count;
  std::string expected;
};

class RuntimeStringPart : public ::testing::TestWithParam<PartCase> {};

// One program shape serves all three routines: a is loaded for LEFT$ and RIGHT$ as well, with the
// 0 their cases give as start.
TEST_P(RuntimeStringPart, TakesThePartThatExists) {
  const PartCase& c = GetParam();
  RuntimeMachine machine({"\tld\tiy,#src\n\tld\tix,#dst\n\tld\ta,#" + std::to_string(c.start) +
                              "\n\tld\tb,#" + std::to_string(c.count) + "\n\tld\tl,#0\n\tcar\t" + c.routine +
                              "\n",
                          string_line("src", c.source), target_data()});
  ASSERT_TRUE(machine.built());
  fill_target(machine);
  machine.run();
  EXPECT_EQ(machine.string_at("dst"), c.expected);
  expect_untouched_after(machine, c.expected.size());
  EXPECT_EQ(machine.regs().ix, machine.address("dst") & 0xFFFF);
  EXPECT_EQ(machine.regs().iy, machine.address("src") & 0xFFFF);
}

// MID$ counts positions from 1: start 2, count 3 of "HELLO" is "ELL". Start 0 gives the same as
// start 1, a start past the end (6 or 200) gives the empty string, and a count that is too large
// stops at the end of the source, as 4, 9 gives "LO". The 143-byte source makes RIGHT$ find its
// tail beyond offset 128.
INSTANTIATE_TEST_SUITE_P(
    RuntimeCases, RuntimeStringPart,
    ::testing::Values(PartCase{"__strleft", "HELLO", 0, 0, ""}, PartCase{"__strleft", "HELLO", 0, 3, "HEL"},
                      PartCase{"__strleft", "HELLO", 0, 5, "HELLO"},
                      PartCase{"__strleft", "HELLO", 0, 255, "HELLO"}, PartCase{"__strleft", "", 0, 3, ""},
                      PartCase{"__strright", "HELLO", 0, 0, ""}, PartCase{"__strright", "HELLO", 0, 2, "LO"},
                      PartCase{"__strright", "HELLO", 0, 5, "HELLO"},
                      PartCase{"__strright", "HELLO", 0, 9, "HELLO"}, PartCase{"__strright", "", 0, 1, ""},
                      PartCase{"__strright", std::string(140, 'a') + "XYZ", 0, 3, "XYZ"},
                      PartCase{"__strmid", "HELLO", 2, 3, "ELL"},
                      PartCase{"__strmid", "HELLO", 1, 5, "HELLO"}, PartCase{"__strmid", "HELLO", 0, 2, "HE"},
                      PartCase{"__strmid", "HELLO", 4, 9, "LO"}, PartCase{"__strmid", "HELLO", 5, 1, "O"},
                      PartCase{"__strmid", "HELLO", 6, 1, ""}, PartCase{"__strmid", "HELLO", 200, 3, ""},
                      PartCase{"__strmid", "HELLO", 2, 0, ""}, PartCase{"__strmid", "", 1, 1, ""}),
    [](const ::testing::TestParamInfo<PartCase>& info) {
      const PartCase& c = info.param;
      return routine_part(c.routine) + "_" + text_part(c.source) + "_" + std::to_string(c.start) + "_" +
             std::to_string(c.count);
    });

// A$ = LEFT$(A$,n) and the like pass the same string as source and target.
TEST(RuntimeStringPartInPlace, SourceAndTargetMayBeTheSameString) {
  struct InPlace {
    const char* routine;
    int start;
    int count;
    const char* expected;
  };
  for (const InPlace& c : {InPlace{"__strleft", 0, 2, "AB"}, InPlace{"__strright", 0, 2, "EF"},
                           InPlace{"__strmid", 3, 2, "CD"}}) {
    // The string is first copied from the code section into dst, then iy is pointed at dst too,
    // while ix still holds it from the copy. MID$ 3, 2 then has to move "CD" from dst+2 down to
    // dst+0 inside one string.
    RuntimeMachine machine(
        {"\tld\tiy,#src\n\tld\tix,#dst\n\tld\tb,#0\n\tcar\t__strcpy\n\tld\tiy,#dst\n\tld\ta,#" +
             std::to_string(c.start) + "\n\tld\tb,#" + std::to_string(c.count) + "\n\tld\tl,#0\n\tcar\t" +
             c.routine + "\n",
         string_line("src", "ABCDEF"), target_data()});
    ASSERT_TRUE(machine.built());
    // There is no FFh fill or check behind the result here, because the copied "ABCDEF" already
    // occupies those bytes and its tail may remain after the shorter result.
    machine.run();
    EXPECT_EQ(machine.string_at("dst"), c.expected) << c.routine;
  }
}

// Used in both directions: __valstr must turn value into text, and __strval must turn text into
// value. The value has to fit 16 bits because it travels in ba.
struct NumberCase {
  unsigned value;
  std::string text;
};

class RuntimeValstr : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RuntimeValstr, WritesTheNumberInDecimal) {
  const NumberCase& c = GetParam();
  RuntimeMachine machine(
      {"\tld\tba,#" + std::to_string(c.value) + "\n\tld\tix,#dst\n\tld\tl,#0\n\tcar\t__valstr\n", "",
       target_data()});
  ASSERT_TRUE(machine.built());
  fill_target(machine);
  machine.run();
  EXPECT_EQ(machine.string_at("dst"), c.text);
  expect_untouched_after(machine, c.text.size());
  EXPECT_EQ(machine.regs().ix, machine.address("dst") & 0xFFFF);
}

// The pairs 255/256 and 2559/2560 (09FFh/0A00h) cross a change of the high byte, where a division
// done byte by byte must carry its remainder over. 10, 2560 and 10000 need their zeros after the
// first digit kept, while 7 must get no zeros in front.
INSTANTIATE_TEST_SUITE_P(RuntimeNumbers, RuntimeValstr,
                         ::testing::Values(NumberCase{0, "0"}, NumberCase{7, "7"}, NumberCase{10, "10"},
                                           NumberCase{255, "255"}, NumberCase{256, "256"},
                                           NumberCase{2559, "2559"}, NumberCase{2560, "2560"},
                                           NumberCase{10000, "10000"}, NumberCase{65535, "65535"}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                           const NumberCase& c = info.param;
                           return std::to_string(c.value);
                         });

class RuntimeStrval : public ::testing::TestWithParam<NumberCase> {};

TEST_P(RuntimeStrval, ReadsTheLeadingNumber) {
  const NumberCase& c = GetParam();
  RuntimeMachine machine({"\tld\tix,#src\n\tcar\t__strval\n", string_line("src", c.text), ""});
  ASSERT_TRUE(machine.built());
  machine.run();
  EXPECT_EQ(machine.regs().ba(), c.value) << '"' << c.text << '"';
  EXPECT_EQ(machine.regs().ix, machine.address("src") & 0xFFFF);
}

// Blanks and zeros in front are skipped, and reading stops at the first byte that is no digit:
// "12AB" is 12 and "3 4" is 3. "65536" is one more than ba can hold and gives 0. '/' and ':' are
// the bytes just below '0' and just above '9', so they catch a digit test that is off by one.
INSTANTIATE_TEST_SUITE_P(RuntimeTexts, RuntimeStrval,
                         ::testing::Values(NumberCase{0, ""}, NumberCase{0, "0"}, NumberCase{123, "123"},
                                           NumberCase{65535, "65535"}, NumberCase{0, "65536"},
                                           NumberCase{12, "12AB"}, NumberCase{0, "X12"},
                                           NumberCase{42, "  42"}, NumberCase{7, "007"}, NumberCase{3, "3 4"},
                                           NumberCase{0, "/"}, NumberCase{0, ":"}),
                         [](const ::testing::TestParamInfo<NumberCase>& info) {
                           const NumberCase& c = info.param;
                           return text_part(c.text);
                         });

// LEN and TEXTWIDTH: a byte result in a.
struct MeasureCase {
  const char* routine;
  std::string text;
  unsigned expected;
};

class RuntimeMeasure : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(RuntimeMeasure, ReturnsTheByteInA) {
  const MeasureCase& c = GetParam();
  RuntimeMachine machine(
      {std::string("\tld\tix,#src\n\tcar\t") + c.routine + "\n", string_line("src", c.text), ""});
  ASSERT_TRUE(machine.built());
  machine.run();
  EXPECT_EQ(machine.regs().a, c.expected) << c.routine << " of " << c.text.size() << " bytes";
  EXPECT_EQ(machine.regs().ix, machine.address("src") & 0xFFFF);
}

// Both results stop at 255 instead of wrapping: 300 bytes give 255, not 300 - 256 = 44. A
// character is 6 dots wide, so 42 of them are 252 dots and still fit the byte, while 43 would be
// 258 and give 255.
INSTANTIATE_TEST_SUITE_P(RuntimeCases, RuntimeMeasure,
                         ::testing::Values(MeasureCase{"__strlen", "", 0}, MeasureCase{"__strlen", "ABC", 3},
                                           MeasureCase{"__strlen", std::string(130, 'z'), 130},
                                           MeasureCase{"__strlen", std::string(300, 'z'), 255},
                                           MeasureCase{"__textwidth", "", 0},
                                           MeasureCase{"__textwidth", "A", 6},
                                           MeasureCase{"__textwidth", "HELLO", 30},
                                           MeasureCase{"__textwidth", std::string(42, 'W'), 252},
                                           MeasureCase{"__textwidth", std::string(43, 'W'), 255}),
                         [](const ::testing::TestParamInfo<MeasureCase>& info) {
                           const MeasureCase& c = info.param;
                           return routine_part(c.routine) + "_" + text_part(c.text);
                         });

}  // namespace
}  // namespace kit::runtime_test
