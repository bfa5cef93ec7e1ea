/*
 * Turns record text into word lists and typed values, and bytes and strings back into text, with a
 * ParseError thrown at the first malformed item. LineReader cuts out a line and split_words breaks
 * it up, leaving a leading '"' on each quoted word. string_word and plain_word test that mark to
 * tell strings from keywords and numbers, and both number readers go through plain_word. ByteRun
 * carries state across records, so begin must come before add, and finish closes the run.
 */
#include "kit/object/text_records.h"

#include <algorithm>
#include <charconv>
#include <new>

#include "kit/base/hex.h"

namespace kit::object {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr size_t kBytesPerLine = 32;

using base::hex_digit;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A quoted string from `at` (just past the opening quote) through its
// closing quote, into `word` with its leading '"'; `at` ends past it.
void unquote(std::string_view line, size_t& at, std::string& word) {
  word = '"';
  for (;;) {
    // The run of plain characters up to the next quote or escape goes in whole.
    const size_t stop = line.find_first_of("\"\\", at);
    if (stop == std::string_view::npos) throw ParseError{"unterminated string"};
    word.append(line.substr(at, stop - at));
    at = stop + 1;
    if (line[stop] == '"') break;
    // A backslash can be the line's last character, so this check must come before the read below.
    if (at >= line.size()) throw ParseError{"unterminated string"};
    char e = line[at++];
    if (e == '"' || e == '\\') {
      word += e;
    } else if (e == 'x' && at + 1 < line.size() && hex_digit(line[at]) >= 0 && hex_digit(line[at + 1]) >= 0) {
      // Both digits are required: \x41 gives 4 * 16 + 1 = 65, the letter A.
      word += char(hex_digit(line[at]) * 16 + hex_digit(line[at + 1]));
      at += 2;
    } else {
      throw ParseError{"bad escape in string"};
    }
  }
  // A blank or the line's end must follow the closing quote, so "a"b is refused rather than split
  // in two.
  if (at < line.size() && !is_blank(line[at])) throw ParseError{"text after string"};
}

void split_words(std::string_view line, Words& words) {
  words.clear();
  size_t at = 0;
  while (at < line.size()) {
    if (is_blank(line[at])) {
      ++at;
    } else if (line[at] == '"') {
      ++at;
      unquote(line, at, words.emplace_back());
    } else {
      size_t end = at;
      while (end < line.size() && !is_blank(line[end])) ++end;
      const std::string_view word = line.substr(at, end - at);
      // A quote may only open a word; ab"c" is an error.
      if (word.find('"') != std::string_view::npos) throw ParseError{"stray quote"};
      words.emplace_back(word);
      at = end;
    }
  }
}

}  // namespace

std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Unsigned, so that a byte such as E9h shifts to 14 and indexes kDigits properly; as a negative
  // char it would index outside the table.
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c >= 0x7f) {
      out += "\\x";
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

void write_bytes(std::string& out, const std::vector<uint8_t>& bytes) {
  // Seventy bytes make lines of 32, 32 and 6; an empty vector writes nothing.
  for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    out += "bytes ";
    size_t end = std::min(bytes.size(), at + kBytesPerLine);
    for (size_t i = at; i < end; ++i) {
      out += kDigits[bytes[i] >> 4];
      out += kDigits[bytes[i] & 15];
    }
    out += "\n";
  }
}

Words LineReader::next() {
  Words words;
  next(words);
  return words;
}

bool LineReader::next(Words& words) {
  words.clear();
  while (at_ < text_.size()) {
    size_t end = text_.find('\n', at_);
    // The last line may lack a newline; at_ then lands one past the size, and the loop test still
    // ends the reading.
    if (end == std::string::npos) end = text_.size();
    std::string_view line(text_.data() + at_, end - at_);
    at_ = end + 1;
    // Counted before the checks below and for blank lines too, so line() names the line that
    // failed.
    ++line_;
    if (line.find('\0') != std::string_view::npos) throw ParseError{"binary data"};
    split_words(line, words);
    if (!words.empty()) return true;
  }
  return false;
}

std::string string_word(const Words& words, size_t index, std::string_view what) {
  // An empty quoted string is held as a lone '"', so it passes here and yields an empty result.
  if (index >= words.size() || words[index].empty() || words[index][0] != '"') {
    throw ParseError{"expected a quoted " + std::string(what)};
  }
  return words[index].substr(1);
}

const std::string& plain_word(const Words& words, size_t index, std::string_view what) {
  if (index >= words.size() || (!words[index].empty() && words[index][0] == '"')) {
    throw ParseError{"expected " + std::string(what)};
  }
  return words[index];
}

uint32_t hex_word(const Words& words, size_t index, std::string_view what) {
  const std::string& word = plain_word(words, index, what);
  uint32_t value = 0;
  auto result = std::from_chars(word.data(), word.data() + word.size(), value, 16);
  // from_chars stops at the first character it can't use, so the end pointer must be compared: 12G
  // and 0x12 both fail here. 100000000 fails through ec, being too big for 32 bits.
  if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size()) {
    throw ParseError{"bad " + std::string(what) + " '" + word + "'"};
  }
  return value;
}

int32_t decimal_word(const Words& words, size_t index, std::string_view what) {
  const std::string& word = plain_word(words, index, what);
  int32_t value = 0;
  // A leading minus is accepted, a leading plus is not.
  auto result = std::from_chars(word.data(), word.data() + word.size(), value, 10);
  if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size()) {
    throw ParseError{"bad " + std::string(what) + " '" + word + "'"};
  }
  return value;
}

void expect_count(const Words& words, size_t count) {
  // The count includes the keyword, and the message subtracts it. The words must not be empty,
  // since words[0] is read.
  if (words.size() != count) {
    throw ParseError{"'" + words[0] + "' record needs " + std::to_string(count - 1) + " fields"};
  }
}

bool is_magic(const Words& words, std::string_view magic) {
  // Comparing words ignores extra blanks between them, whereas starts_with_line needs the exact
  // text.
  return words.size() == 2 && words[0] + " " + words[1] == magic;
}

bool starts_with_line(const std::string& text, std::string_view magic) {
  if (text.compare(0, magic.size(), magic) != 0) return false;
  // The character after the magic must end the line, or ZEMOBJ 12 would pass for ZEMOBJ 1.
  return text.size() == magic.size() || text[magic.size()] == '\n' || text[magic.size()] == '\r';
}

void ByteRun::begin(std::vector<uint8_t>* target, uint32_t length) {
  // The vector is borrowed and must stay in place until finish. It should start empty, because add
  // and finish measure progress by its whole size.
  target_ = target;
  length_ = length;
  // Only what a few lines could hold: the length is the file's claim, and
  // the bytes lines that follow are what it has.
  target_->reserve(std::min<uint32_t>(length, 4096));
}

void ByteRun::add(const Words& words) {
  expect_count(words, 2);
  if (!target_) throw ParseError{"bytes outside a chunk"};
  const std::string& digits = plain_word(words, 1, "hex bytes");
  if (digits.size() % 2 != 0) throw ParseError{"odd number of hex digits"};
  // Checked against the total of all lines so far, before this line adds anything.
  if (target_->size() + digits.size() / 2 > length_) throw ParseError{"more bytes than the chunk length"};
  for (size_t i = 0; i < digits.size(); i += 2) {
    int high = hex_digit(digits[i]);
    int low = hex_digit(digits[i + 1]);
    if (high < 0 || low < 0) throw ParseError{"bad hex digit in bytes"};
    target_->push_back(uint8_t(high * 16 + low));
  }
}

void ByteRun::finish() {
  // With no run open this does nothing, so a caller need not test open() first.
  if (!target_) return;
  if (target_->size() != length_) throw ParseError{"fewer bytes than the chunk length"};
  target_ = nullptr;
}

}  // namespace kit::object
