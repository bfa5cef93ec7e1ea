// The assembler output's writes, line count and line map, checked against
// texts and counts made another way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include "core/output.h"

namespace zem {
namespace {

// Bytes near the line end and with the top bit set are where a wrong
// bit trick would miscount.
TEST(OutputLines, CountLineEndsAgreesWithCountingByteByByte) {
  std::mt19937 random(20261220);
  const char bytes[] = {'\n', '\x0b', '\x09', '\x8a', '\0', '\x7f', '\xff', 'A', '\x0a', '\x01'};
  for (int round = 0; round < 2000; ++round) {
    std::string text(random() % 70, ' ');
    for (char& c : text) c = bytes[random() % sizeof bytes];
    EXPECT_EQ(count_line_ends(text), std::count(text.begin(), text.end(), '\n')) << round;
  }
}

// Pieces are copied by size class: every size around the classes' bounds,
// alone and several in one write, comes out whole.
TEST(OutputWrites, PiecesOfEverySizeArriveWhole) {
  std::string expected;
  Output out;
  for (size_t size = 0; size <= 50; ++size) {
    std::string piece;
    for (size_t i = 0; i < size; ++i) piece += static_cast<char>('a' + (size + i) % 26);
    out.write(piece);
    out.write(piece, "-", piece);
    expected += piece + piece + "-" + piece;
  }
  EXPECT_EQ(out.text(), expected);
}

// The map's lines are counted across the flushes of a file's buffer.
TEST(OutputLines, TheMapNamesTheSourceLineOfEveryOutputLineAcrossFlushes) {
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  std::vector<long> writer;  // the source line of each output line, as written
  LineMap map;
  {
    Output out(file);
    out.keep_line_map();
    out.write("; header\n");
    writer.push_back(0);
    for (long source_line = 1; source_line <= 3000; ++source_line) {
      out.begin_source_line(source_line);
      const int lines = static_cast<int>(source_line % 4);  // some lines write nothing
      for (int i = 0; i < lines; ++i) {
        out.write("\tld\t");
        out.write(std::string(static_cast<size_t>(source_line % 50), 'x'));
        out.write("\n");
        writer.push_back(source_line);
      }
    }
    out.begin_source_line(0);
    out.write("\tend\n");
    writer.push_back(0);
    out.flush();
    map = out.take_line_map();
  }
  fclose(file);
  for (size_t i = 0; i < writer.size(); ++i) {
    EXPECT_EQ(map.source_line_of(static_cast<long>(i + 1)), writer[i]) << "output line " << i + 1;
  }
}

}  // namespace
}  // namespace zem
