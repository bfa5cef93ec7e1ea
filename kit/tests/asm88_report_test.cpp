// The report as it is written piece by piece, and the compact statements
// behind it: long data lists, long lines and names, line numbers of any
// width, and a source of 300000 lines.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

// A listing line's start: the number in six columns and two blanks.
std::string numbered(int line) {
  char text[32];
  std::snprintf(text, sizeof text, "%6d  ", line);
  return text;
}

// "C 000008  01 02 ..." for the bytes [from, from + 8) of a run placed at `address`.
std::string continuation(const std::vector<uint8_t>& bytes, size_t from, uint32_t address) {
  char place[32];
  std::snprintf(place, sizeof place, "        C %06X  ", static_cast<unsigned>(address + from));
  std::vector<uint8_t> run(bytes.begin() + static_cast<long>(from),
                           bytes.begin() + static_cast<long>(std::min(bytes.size(), from + 8)));
  return place + hex_text(run) + "\n";
}

TEST(Asm88Report, ALongDataListContinuesEightBytesALine) {
  for (size_t count : {255u, 256u, 300u, 1000u}) {
    std::vector<uint8_t> expected;
    std::string line = "\tdb\t";
    for (size_t i = 0; i < count; ++i) {
      const unsigned value = (i * 7 + 3) % 256;
      expected.push_back(static_cast<uint8_t>(value));
      line += (i ? "," : "") + std::to_string(value);
    }
    const Assembly assembly = assemble("\tnop\n" + line + "\n");
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
    std::vector<uint8_t> code = code_bytes(assembly);
    ASSERT_EQ(code.size(), count + 1) << count;
    EXPECT_EQ(std::vector<uint8_t>(code.begin() + 1, code.end()), expected) << count;
    const std::vector<uint8_t> first(expected.begin(), expected.begin() + 8);
    EXPECT_NE(assembly.report.find(numbered(2) + "C 000001  " + hex_text(first) + "     " + line + "\n"),
              std::string::npos)
        << count;
    std::string runs;
    for (size_t from = 8; from < count; from += 8) runs += continuation(expected, from, 1);
    EXPECT_NE(assembly.report.find(line + "\n" + runs + "\n"), std::string::npos) << count;
  }
}

TEST(Asm88Report, LongLinesAndNamesKeepTheirColumns) {
  const std::string comment = "; " + std::string(300, 'c');
  const std::string name = "far_" + std::string(200, 'n');
  const Assembly assembly = assemble(name + ":\tnop\t" + comment + "\n\tjr\t" + name + "\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_NE(assembly.report.find(numbered(1) + "C 000000  FF                          " + name + ":\tnop\t" +
                                 comment + "\n"),
            std::string::npos)
      << assembly.report;
  // A name past its 23 columns is followed by one blank.
  EXPECT_NE(assembly.report.find(name + " code      000000    prog.ms(1)          prog.ms(2)\n"),
            std::string::npos)
      << assembly.report;
}

TEST(Asm88Report, LineNumbersOfAnyWidth) {
  for (int line : {1, 9, 10, 99, 100, 99999, 100000, 999999, 1000000, 1234567, 99999999}) {
    const Assembly assembly = assemble("#line " + std::to_string(line) + "\n\tnop\n");
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
    EXPECT_NE(assembly.report.find("\n" + numbered(line) + "C 000000  FF        "), std::string::npos)
        << line << "\n"
        << assembly.report;
  }
}

// A source longer than 2^18 lines assembles, and each line's bytes keep
// their line record.
TEST(Asm88Report, ASourceOfThreeHundredThousandLines) {
  constexpr int kLines = 300000;
  std::string source;
  std::vector<uint8_t> expected;
  for (int i = 0; i < kLines; ++i) {
    source += "\tld\ta,#" + std::to_string(i % 256) + "\n";
    expected.push_back(0xB0);
    expected.push_back(static_cast<uint8_t>(i % 256));
  }
  const Assembly assembly = assemble(source);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(code_bytes(assembly), expected);
  ASSERT_EQ(assembly.object->lines.size(), static_cast<size_t>(kLines));
  EXPECT_EQ(assembly.object->lines.back().line, kLines);
  EXPECT_EQ(assembly.object->lines.back().offset, 2u * (kLines - 1));
  EXPECT_NE(assembly.report.find(numbered(kLines) + "C 0927BE  B0 DF"), std::string::npos);
}

}  // namespace
}  // namespace kit::asm88_test
