// The pieces shared by the text formats of object, library and absolute
// files: one record a line, words separated by blanks, strings quoted,
// numbers in hex, byte runs as `bytes` lines of hex pairs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/object/object_file.h"

namespace kit::object {

struct ParseError {
  std::string message;
};

using Words = std::vector<std::string>;

std::string quoted(std::string_view text);  // with \\, \" and \xHH escapes

// `bytes` lines of at most 32 bytes each.
void write_bytes(std::string& out, const std::vector<uint8_t>& bytes);

// The lines of a text, read one record at a time with their numbers.
class LineReader {
 public:
  explicit LineReader(const std::string& text) : text_(text) {}
  // The next non-blank line's words (a quoted string is one word, kept with
  // a leading '"' so it is never taken for a keyword); empty at the end.
  Words next();
  // The same into `words`, whose room is kept from line to line, so that a
  // file of many records is read without a vector made for each; false at
  // the end, with `words` empty.
  bool next(Words& words);
  int line() const { return line_; }

 private:
  const std::string& text_;
  size_t at_ = 0;
  int line_ = 0;
};

std::string string_word(const Words& words, size_t index, std::string_view what);
const std::string& plain_word(const Words& words, size_t index, std::string_view what);
uint32_t hex_word(const Words& words, size_t index, std::string_view what);
int32_t decimal_word(const Words& words, size_t index, std::string_view what);
void expect_count(const Words& words, size_t count);
bool is_magic(const Words& words, std::string_view magic);

// A symbol's place as every text file writes it, and read back: undefined
// only where the file may hold undefined symbols (objects).
std::string_view place_name(SymbolPlace place);
SymbolPlace place_word(const Words& words, size_t index, bool undefined_allowed);
bool starts_with_line(const std::string& text, std::string_view magic);

// Reads a file's magic line, then gives every record up to `end` to
// `record`; `what` names the file kind in the messages ("object file").
// Room for the words of the longest record, a relocation's, made once.
constexpr size_t kRecordWords = 10;

template <typename Record>
void read_records(LineReader& lines, std::string_view magic, std::string_view what, Record record) {
  Words words;
  words.reserve(kRecordWords);
  lines.next(words);
  if (!is_magic(words, magic)) {
    throw ParseError{"not an " + std::string(what) + " (no '" + std::string(magic) + "' line)"};
  }
  for (;;) {
    if (!lines.next(words)) throw ParseError{std::string(what) + " ends without 'end'"};
    if (words[0] == "end") {
      expect_count(words, 1);
      return;
    }
    record(words);
  }
}

// Collects the `bytes` lines that follow a chunk header of a given length.
class ByteRun {
 public:
  void begin(std::vector<uint8_t>* target, uint32_t length);
  bool open() const { return target_ != nullptr; }
  void add(const Words& words);  // a `bytes` record
  void finish();                 // throws when bytes are missing

 private:
  std::vector<uint8_t>* target_ = nullptr;
  uint32_t length_ = 0;
};

// Runs a parse, turning a ParseError into "line N: message" in `error`;
// `lines` is what the parse reads, which knows its line.
template <typename Parse, typename Lines>
auto guarded(Parse parse, const Lines& lines, std::string& error) -> std::optional<decltype(parse())> {
  try {
    return parse();
  } catch (const ParseError& failure) {
    if (failure.message.rfind("line ", 0) == 0) {
      error = failure.message;
    } else {
      error = "line " + std::to_string(lines.line()) + ": " + failure.message;
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  }
  return std::nullopt;
}

}  // namespace kit::object
