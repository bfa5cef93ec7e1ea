/*
 * Reads an absolute file line by line and writes its chunk contents as S-records, refusing the
 * file at the first rule it breaks. Converter pulls split lines from WordLines, picks a handler by
 * the first word, and empties the shared `records_` string into the output after each record. A
 * `chunk` opens a run, `bytes` lines fill it, and the next record of another kind, or `end`,
 * closes it. Failed checks throw ParseError, which convert_absolute turns into a false result.
 */
#include "kit/hex88/convert.h"

#include <new>
#include <optional>
#include <string_view>

#include "kit/base/hex.h"
#include "kit/hex88/srecords.h"
#include "kit/object/addresses.h"
#include "kit/object/text_records.h"

namespace kit::hex88 {

namespace {

using object::ParseError;
using object::Words;

constexpr std::string_view kAbsoluteMagic = "ZEMABS 1";
constexpr std::string_view kWhat = "absolute file";

// The words of the input's lines, counted as read.
class WordLines {
 public:
  explicit WordLines(base::InputLines& input) : input_(input) {}

  // The next non-blank line's words; empty at the end.
  Words next() {
    std::string_view text;
    while (input_.next(text)) {
      // Blank lines count too, so line() agrees with the numbering of the input itself.
      ++line_;
      line_text_.assign(text);
      object::LineReader reader(line_text_);
      Words words = reader.next();
      if (!words.empty()) return words;
    }
    // Since blank lines are skipped above, an empty list can only mean the end of the input;
    // convert() relies on that.
    return {};
  }
  int line() const { return line_; }

 private:
  base::InputLines& input_;
  std::string line_text_;
  int line_ = 0;
};

void check_section(const Words& words, size_t index) {
  const std::string& word = object::plain_word(words, index, "a section");
  if (word != "code" && word != "data") throw ParseError{"unknown section '" + word + "'"};
}

void check_place(const Words& words, size_t index) { object::place_word(words, index, false); }

uint32_t address_word(const Words& words, size_t index, std::string_view what) {
  uint32_t value = object::hex_word(words, index, what);
  // The limit itself is refused: the last usable address is one below it.
  if (value >= object::kAddressSpace) {
    throw ParseError{std::string(what) + " beyond the 24-bit address space"};
  }
  return value;
}

// The records of an absolute file, each checked and turned into S-records
// as it is read.
class Converter {
 public:
  Converter(WordLines& lines, const std::string& header, base::OutputStream& out)
      : lines_(lines), out_(out), writer_(records_, header) {}

  void convert() {
    if (!object::is_magic(lines_.next(), kAbsoluteMagic)) {
      throw ParseError{"not an " + std::string(kWhat) + " (no '" + std::string(kAbsoluteMagic) + "' line)"};
    }
    for (;;) {
      Words words = lines_.next();
      if (words.empty()) throw ParseError{std::string(kWhat) + " ends without 'end'"};
      if (words[0] == "end") {
        object::expect_count(words, 1);
        break;
      }
      record(words);
      // Emptying the string loses nothing, because bytes still short of a full record wait in the
      // writer's own buffer.
      out_.write(records_);
      records_.clear();
    }
    // `end` never reaches record(), so the last chunk has to be closed here, before the S8 record.
    finish_chunk();
    if (!lines_.next().empty()) throw ParseError{"text after 'end'"};
    writer_.finish(entry_.value_or(0));
    out_.write(records_);
  }

 private:
  void record(const Words& words) {
    const std::string& keyword = words[0];
    // Must come before finish_chunk(): a `bytes` line continues the open chunk, while any other
    // keyword ends it.
    if (keyword == "bytes") return bytes(words);
    finish_chunk();
    if (keyword == "entry") return entry(words);
    if (keyword == "area") return area(words);
    if (keyword == "chunk") return chunk(words);
    if (keyword == "symbol") return symbol(words);
    throw ParseError{"unknown record '" + keyword + "'"};
  }

  void entry(const Words& words) {
    object::expect_count(words, 2);
    if (entry_) throw ParseError{"entry given twice"};
    entry_ = address_word(words, 1, "entry");
  }

  // Areas are only checked; they put nothing into the output.
  void area(const Words& words) {
    object::expect_count(words, 5);
    check_section(words, 1);
    const uint32_t address = address_word(words, 2, "area address");
    const uint32_t size = object::hex_word(words, 3, "area size");
    // The sum is taken in 64 bits. In 32 bits, address FFFFFF plus size FFFFFFFF would wrap to
    // FFFFFE and pass.
    if (address + uint64_t(size) > object::kAddressSpace) {
      throw ParseError{"area beyond the 24-bit address space"};
    }
    object::string_word(words, 4, "object name");
  }

  void chunk(const Words& words) {
    object::expect_count(words, 3);
    const uint32_t address = address_word(words, 1, "chunk address");
    const uint32_t length = object::hex_word(words, 2, "chunk length");
    if (address + uint64_t(length) > object::kAddressSpace) {
      throw ParseError{"chunk beyond the 24-bit address space"};
    }
    // A chunk may start exactly where the last one ended: after address 100 with length 20 (hex),
    // 120 is accepted and 11F refused. This gives the writer its ascending addresses without
    // sorting.
    if (last_chunk_end_ && address < *last_chunk_end_) {
      throw ParseError{"chunk overlaps or precedes the one before"};
    }
    last_chunk_end_ = address + uint64_t(length);
    in_chunk_ = true;
    chunk_length_ = length;
    chunk_filled_ = 0;
    writer_.begin_chunk(address);
  }

  void bytes(const Words& words) {
    object::expect_count(words, 2);
    if (!in_chunk_) throw ParseError{"bytes outside a chunk"};
    const std::string& digits = object::plain_word(words, 1, "hex bytes");
    if (digits.size() % 2 != 0) throw ParseError{"odd number of hex digits"};
    // Tested before any byte of the line is added: with 2 of 3 bytes filled, the line `0A1F` (2
    // bytes) is refused whole.
    if (chunk_filled_ + digits.size() / 2 > chunk_length_) {
      throw ParseError{"more bytes than the chunk length"};
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
      const int high = base::hex_digit(digits[i]);
      const int low = base::hex_digit(digits[i + 1]);
      if (high < 0 || low < 0) throw ParseError{"bad hex digit in bytes"};
      writer_.add(uint8_t(high * 16 + low));
    }
    chunk_filled_ += digits.size() / 2;
  }

  // Does nothing when no chunk is open, so record() can call it before each other keyword.
  // Clearing `in_chunk_` makes later `bytes` lines an error until the next `chunk`.
  void finish_chunk() {
    if (!in_chunk_) return;
    if (chunk_filled_ != chunk_length_) throw ParseError{"fewer bytes than the chunk length"};
    writer_.end_chunk();
    in_chunk_ = false;
  }

  // Symbols are checked for form only and give no S-record.
  void symbol(const Words& words) {
    object::expect_count(words, 6);
    if (object::string_word(words, 1, "symbol name").empty()) throw ParseError{"empty symbol name"};
    check_place(words, 2);
    object::hex_word(words, 3, "symbol address");
    const std::string& scope = object::plain_word(words, 4, "global or local");
    if (scope != "global" && scope != "local") throw ParseError{"expected global or local"};
    object::string_word(words, 5, "object name");
  }

  WordLines& lines_;
  base::OutputStream& out_;
  std::string records_;  // written to `out_` after each input record
  // Declared after `records_` because its constructor already appends the S0 record to that
  // string.
  SrecordWriter writer_;
  std::optional<uint32_t> entry_;
  std::optional<uint64_t> last_chunk_end_;
  bool in_chunk_ = false;
  uint64_t chunk_length_ = 0;
  uint64_t chunk_filled_ = 0;
};

}  // namespace

// On failure, records of earlier lines may already have been written to `out`, so the caller must
// not commit it.
bool convert_absolute(base::InputLines& input, const std::string& header, base::OutputStream& out,
                      std::string& error) {
  WordLines lines(input);
  const auto converted = object::guarded(
      [&] {
        Converter(lines, header, out).convert();
        return true;
      },
      lines, error);
  return converted.has_value();
}

}  // namespace kit::hex88
