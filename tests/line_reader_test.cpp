#include "compiler/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace zem {
namespace {

// The pieces worked out another way: each line with its end, cut into
// reads of at most 255 bytes.
std::vector<std::string> expected_pieces(const std::string& text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    for (size_t at = start; at < end; at += LineReader::kMaxRead) {
      pieces.push_back(text.substr(at, std::min(LineReader::kMaxRead, end - at)));
    }
    start = end;
  }
  return pieces;
}

// At most one piece more than expected: a reader that starts over at its
// end must fail, not loop.
std::vector<std::string> views_read(LineReader& reader, size_t expected) {
  std::vector<std::string> pieces;
  std::string_view piece;
  while (pieces.size() <= expected && reader.read(piece)) pieces.emplace_back(piece);
  EXPECT_FALSE(reader.read(piece)) << "the end stays the end";
  return pieces;
}

std::vector<std::string> copies_read(LineReader& reader, size_t expected) {
  std::vector<std::string> pieces;
  std::string piece;
  while (pieces.size() <= expected && reader.read(piece)) pieces.push_back(piece);
  return pieces;
}

// Lines of every length from 0 to 600 bytes, so that lines and over-long
// pieces end at every place around the file buffer's end.
std::string lines_of_every_length(bool last_line_end) {
  std::string text;
  for (size_t length = 0; length <= 600; ++length) {
    for (size_t i = 0; i < length; ++i) text += static_cast<char>('a' + (i + length) % 26);
    text += '\n';
  }
  text += "last";
  if (last_line_end) text += '\n';
  return text;
}

TEST(LineReader, PiecesFromFileAndMemory) {
  for (const bool last_line_end : {true, false}) {
    const std::string text = lines_of_every_length(last_line_end);
    ASSERT_GT(text.size(), size_t{1} << 17);  // runs over the buffer twice
    const std::vector<std::string> expected = expected_pieces(text);
    {
      LineReader reader(text);
      EXPECT_EQ(views_read(reader, expected.size()), expected) << "memory, views";
    }
    {
      LineReader reader(text);
      EXPECT_EQ(copies_read(reader, expected.size()), expected) << "memory, copies";
    }
    FILE* file = tmpfile();
    ASSERT_NE(file, nullptr);
    fwrite(text.data(), 1, text.size(), file);
    rewind(file);
    LineReader reader(file);
    EXPECT_EQ(views_read(reader, expected.size()), expected) << "file, views";
    fclose(file);
  }
}

// A piece changed where the reader holds it changes nothing that is read
// after it; only whole lines within the buffer are offered, not a piece cut
// at the longest read or one gathered over the buffer's end.
TEST(LineReader, PiecesInPlaceLeaveTheRestAlone) {
  const std::string text = lines_of_every_length(true);
  const std::vector<std::string> expected = expected_pieces(text);
  FILE* file = tmpfile();
  ASSERT_NE(file, nullptr);
  fwrite(text.data(), 1, text.size(), file);
  rewind(file);
  LineReader reader(file);
  std::vector<std::string> pieces;
  LineReader::Piece piece;
  size_t in_place = 0, whole_lines = 0;
  while (pieces.size() <= expected.size() && reader.read(piece)) {
    pieces.emplace_back(piece.text);
    whole_lines += piece.text.back() == '\n';
    if (char* bytes = piece.in_place) {
      ASSERT_EQ(std::string_view(bytes, piece.text.size()), piece.text);
      ASSERT_EQ(piece.text.back(), '\n') << "a piece in place is a whole line";
      std::fill(bytes, bytes + piece.text.size(), 'Z');
      ++in_place;
    }
  }
  fclose(file);
  EXPECT_EQ(pieces, expected);
  EXPECT_GT(in_place, whole_lines * 9 / 10);
  EXPECT_LT(in_place, whole_lines) << "the lines over the buffer's end are gathered";
}

TEST(LineReader, EmptyInput) {
  LineReader reader(std::string_view{});
  std::string_view piece;
  EXPECT_FALSE(reader.read(piece));
}

}  // namespace
}  // namespace zem
