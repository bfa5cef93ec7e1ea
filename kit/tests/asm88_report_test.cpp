// The report as it is written piece by piece, and the compact statements
// behind it: long data lists, long lines and names, line numbers of any
// width and counted up across every carry, line texts of every length,
// bytes and places in their columns, the cross reference in name order
// with places of any width, and a source of 300000 lines.
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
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

// The report's lines from the one after `header` up to the first empty one.
std::vector<std::string> section_lines(const std::string& report, const std::string& header) {
  std::vector<std::string> lines;
  const size_t start = report.find(header + "\n");
  if (start == std::string::npos) return lines;
  std::istringstream in(report.substr(start + header.size() + 1));
  for (std::string line; std::getline(in, line) && !line.empty();) lines.push_back(line);
  return lines;
}

// The listing's lines, without the "--- file" lines.
std::vector<std::string> listing_lines(const std::string& report) {
  std::vector<std::string> lines =
      section_lines(report, "Listing (C code, D data; offsets in the section; r: completed by the linker)");
  std::erase_if(lines, [](const std::string& line) { return line.rfind("--- ", 0) == 0; });
  return lines;
}

// Runs of lines after `#line` markers: each listed line's number is
// counted up from its marker, in its units or its tens, and formatted
// afresh where a carry goes further, the column grows past six digits, or
// the numbers jump.
TEST(Asm88Report, LineNumbersCountUpAcrossEveryCarry) {
  const std::vector<std::vector<std::pair<int, int>>> cases = {
      {{1, 12}},
      {{15, 10}, {95, 10}, {9995, 10}},
      {{999985, 20}},
      {{99995, 10}},
      {{999995, 10}, {7, 3}},
      {{999999, 1}, {999999, 2}, {5, 1}},
      {{12345678, 3}, {100, 2}, {99, 2}},
  };
  for (const auto& runs : cases) {
    std::string source;
    std::vector<int> expected;
    for (const auto& [first, count] : runs) {
      source += "#line " + std::to_string(first) + "\n";
      for (int i = 0; i < count; ++i) {
        source += "\tnop\n";
        expected.push_back(first + i);
      }
    }
    const Assembly assembly = assemble(source);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
    const std::vector<std::string> lines = listing_lines(assembly.report);
    ASSERT_EQ(lines.size(), expected.size()) << assembly.report;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].substr(0, numbered(expected[i]).size()), numbered(expected[i])) << lines[i];
    }
  }
}

// A line's text is copied in blocks: every length around a block's and
// the long-text limit, and a last line that ends the file without a line
// end, so that a block would pass the file's last byte.
TEST(Asm88Report, LineTextsOfEveryLengthAndAtTheFileEnd) {
  std::vector<std::string> texts;
  for (size_t length : {5u, 15u, 16u, 17u, 31u, 32u, 33u, 127u, 128u, 129u, 300u}) {
    texts.push_back("\tnop\t;" + std::string(length - 5, 'c'));
  }
  const std::vector<std::string> lasts = {"\tnop", "\tnop\t;" + std::string(11, 'e'),
                                          "\tnop\t;" + std::string(40, 'e')};
  for (const std::string& last : lasts) {
    std::string source;
    for (const std::string& text : texts) source += text + "\n";
    source += last;  // no line end
    const Assembly assembly = assemble(source);
    ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
    const std::vector<std::string> lines = listing_lines(assembly.report);
    ASSERT_EQ(lines.size(), texts.size() + 1) << assembly.report;
    for (size_t i = 0; i <= texts.size(); ++i) {
      const std::string& text = i < texts.size() ? texts[i] : last;
      char place[16];
      std::snprintf(place, sizeof place, "C %06zX  ", i);
      EXPECT_EQ(lines[i], numbered(static_cast<int>(i + 1)) + place + "FF" + std::string(26, ' ') + text);
    }
  }
}

// The contents column: byte runs of every length up to a continuation,
// the linker's mark after them, places across the digits' groups, room
// and equ values.
TEST(Asm88Report, BytesAndPlacesKeepTheirColumns) {
  const Assembly assembly = assemble(
      "\texternal\text\n"
      "\torg\t0FFDh\n"
      "\tdb\t1\n"
      "\tdb\t1,2\n"
      "\tdb\t1,2,3,4,5,6,7\n"
      "\tdb\t1,2,3,4,5,6,7,8\n"
      "\tdb\t1,2,3,4,5,6,7,8,9\n"
      "\tdw\text,1,2,3\n"
      "\tdw\text,1,2,3,4\n"
      "\tdb\t[100h]\n"
      "here\tequ\t$+3\n"
      "big\tequ\t0ABCDEF12h\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(listing_lines(assembly.report),
            (std::vector<std::string>{
                "     1                                        \texternal\text",
                "     2                                        \torg\t0FFDh",
                "     3  C 000FFD  01                          \tdb\t1",
                "     4  C 000FFE  01 02                       \tdb\t1,2",
                "     5  C 001000  01 02 03 04 05 06 07        \tdb\t1,2,3,4,5,6,7",
                "     6  C 001007  01 02 03 04 05 06 07 08     \tdb\t1,2,3,4,5,6,7,8",
                "     7  C 00100F  01 02 03 04 05 06 07 08     \tdb\t1,2,3,4,5,6,7,8,9",
                "        C 001017  09",
                "     8  C 001018  00 00 01 00 02 00 03 00 r   \tdw\text,1,2,3",
                "     9  C 001020  00 00 01 00 02 00 03 00 r   \tdw\text,1,2,3,4",
                "        C 001028  04 00",
                "    10  C 00102A  [100h bytes]                \tdb\t[100h]",
                "    11            = C 00112D                  here\tequ\t$+3",
                "    12            = ABCDEF12                  big\tequ\t0ABCDEF12h",
            }));
}

// The cross reference's rows of the symbols in name order, byte by byte:
// names that share their first eight bytes or are the beginning of
// another, of every case, and one past the long-text limit.
TEST(Asm88Report, TheCrossReferenceIsInNameOrder) {
  std::vector<std::string> names = {
      "p",      "pr",      "P",        "Z9",        "_x",        "x1",         "X1",
      "zz",     "prefix_", "prefix__", "prefix__a", "prefix__b", "prefix__ab", "prefix_a",
      "prefiy", "prefix",  "abcdefgh", "abcdefghi", "abcdefgg",  "abcdefgi",   "q",
  };
  names.push_back(std::string(150, 'q'));
  names.push_back(std::string(150, 'q') + "r");
  for (int i = 0; i < 300; ++i) names.push_back("L" + std::to_string((i * 7919) % 1000));
  std::string source;
  for (const std::string& name : names) source += name + ":\tnop\n";
  const Assembly assembly = assemble(source);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  const std::vector<std::string> rows =
      section_lines(assembly.report, "name                    place     value     defined             used");
  std::vector<std::string> listed;
  for (const std::string& row : rows) listed.push_back(row.substr(0, row.find(' ')));
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
}

// The places of definitions and uses: line numbers of every width, up to
// and past eight digits, in files of short and long names.
TEST(Asm88Report, CrossReferencePlacesOfAnyWidth) {
  const std::string long_file = std::string(140, 'f') + ".s";
  const Assembly assembly = assemble(
      "#line 1 \"a.s\"\n"
      "one:\tnop\n"
      "#line 9\n"
      "\tjr\tone\n"
      "\tjr\tone\n"
      "#line 99999998\n"
      "wide:\tnop\n"
      "\tjr\twide\n"
      "\tjr\twide\n"
      "\tjr\twide\n"
      "#line 1234567 \"" +
      long_file +
      "\"\n"
      "\tjr\tone\n"
      "far:\tjr\twide\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(
      section_lines(assembly.report, "name                    place     value     defined             used"),
      (std::vector<std::string>{
          "far                     code      00000E    " + long_file + "(1234568)",
          "one                     code      000000    a.s(1)              a.s(9) a.s(10) " + long_file +
              "(1234567)",
          "wide                    code      000005    a.s(99999998)       a.s(99999999) a.s(100000000) "
          "a.s(100000001) " +
              long_file + "(1234568)",
      }));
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
