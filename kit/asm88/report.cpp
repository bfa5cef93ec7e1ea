#include "kit/asm88/report.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <utility>

#include "kit/base/hex.h"

namespace kit::asm88 {

using object::SectionKind;

namespace {

using base::hex;

// Bytes shown on one listing line; longer runs continue below.
constexpr size_t kBytesPerLine = 8;
// The text gathered before it goes to the sink, and the room every piece of
// a line may take without asking (a line's text, or a long name, goes as a
// piece of its own).
constexpr size_t kPieceBytes = size_t{64} << 10;
constexpr size_t kRoom = 512;
constexpr size_t kLongText = 128;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Digits from tables, several at a time: the hex digits of a byte and of
// twelve bits, each followed by blanks to four characters (stored as one
// word: the blanks land where blanks belong or where the next digits go),
// and the decimal digits of 0 to 99.
struct DigitTables {
  std::array<char, 1024> hex_blank{};
  std::array<char, 4 * 4096> triple_blank{};
  std::array<char, 200> decimal{};
  constexpr DigitTables() {
    for (size_t i = 0; i < 256; ++i) {
      hex_blank[4 * i] = kHexDigits[i >> 4];
      hex_blank[4 * i + 1] = kHexDigits[i & 15];
      hex_blank[4 * i + 2] = hex_blank[4 * i + 3] = ' ';
    }
    for (size_t i = 0; i < 4096; ++i) {
      triple_blank[4 * i] = kHexDigits[i >> 8];
      triple_blank[4 * i + 1] = kHexDigits[(i >> 4) & 15];
      triple_blank[4 * i + 2] = kHexDigits[i & 15];
      triple_blank[4 * i + 3] = ' ';
    }
    for (size_t i = 0; i < 100; ++i) {
      decimal[2 * i] = static_cast<char>('0' + i / 10);
      decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitTables kDigits;

// The report's text, handed to the sink in pieces.  A line is formatted
// straight into the buffer: room() gives a place with kRoom bytes free.
class Writer {
 public:
  explicit Writer(const ReportSink& sink)
      : sink_(sink), buffer_(kPieceBytes + kRoom, '\0'), at_(buffer_.data()), full_(at_ + kPieceBytes) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

  char* room() {
    if (at_ > full_) flush();
    return at_;
  }
  void done(char* end) { at_ = end; }

  void text(std::string_view text) {
    if (text.size() > kLongText) {
      flush();
      sink_(text);
      return;
    }
    done(std::copy(text.begin(), text.end(), room()));
  }

  void flush() {
    const auto used = static_cast<size_t>(at_ - buffer_.data());
    if (used > 0) sink_(std::string_view(buffer_.data(), used));
    at_ = buffer_.data();
  }

 private:
  const ReportSink& sink_;
  std::string buffer_;
  char* at_;          // the end of the text gathered
  char* const full_;  // past it, the room may be less than kRoom
};

// Copies `text`: an empty one may have no data at all, which std::copy
// takes and memcpy may not.
char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

// Six hex digits of a value below 2^24, and a blank after them that the
// caller writes over or wants: places and offsets, the common case.
inline char* put_offset(char* at, uint32_t value) {
  std::memcpy(at, &kDigits.triple_blank[4 * size_t{value >> 12}], 4);
  std::memcpy(at + 3, &kDigits.triple_blank[4 * size_t{value & 0xFFF}], 4);
  return at + 6;
}

// At least `digits` hex digits (at most 16), upper case; six of them as
// put_offset writes them.
char* put_hex(char* at, uint64_t value, int digits) {
  if (digits == 6 && value < 0x1000000) return put_offset(at, static_cast<uint32_t>(value));
  char buffer[16];
  int length = 0;
  do {
    buffer[15 - length++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int zeros = length; zeros < digits; ++zeros) *at++ = '0';
  return std::copy(buffer + 16 - length, buffer + 16, at);
}

// The two decimal digits of 0 to 99 as they lie in memory.
uint64_t decimal_pair(uint32_t value) {
  uint16_t pair = 0;
  std::memcpy(&pair, &kDigits.decimal[2 * size_t{value}], 2);
  return pair;
}

// A line number in decimal.  One from 1 to 10^8 - 1 (every line the source
// reader gives) is made as eight digits in one word, two at a time, and
// moved past its leading zeros; eight bytes are written.  Others, and
// every number where the first character is not the lowest byte, go
// through to_chars.
char* put_line(char* at, int line) {
  constexpr int kEightDigits = 100000000;
  if constexpr (std::endian::native == std::endian::little) {
    if (line > 0 && line < kEightDigits) {
      const auto value = static_cast<uint32_t>(line);
      const uint32_t high = value / 10000, low = value % 10000;
      uint64_t digits = decimal_pair(high / 100) | decimal_pair(high % 100) << 16 |
                        decimal_pair(low / 100) << 32 | decimal_pair(low % 100) << 48;
      const int zeros = std::countr_zero(digits ^ 0x3030303030303030) / 8;  // the leading '0's
      digits >>= 8 * zeros;
      std::memcpy(at, &digits, sizeof digits);
      return at + 8 - zeros;
    }
  }
  return std::to_chars(at, at + 16, line).ptr;
}

// Blanks up to `column` bytes after `start`; none once past it.  The blanks
// are written as one block (the room of a line holds it) and the end is
// moved past those wanted.
constexpr size_t kMostPadding = 32;
constexpr char kPadding[kMostPadding + 1] = "                                ";

char* pad_to(char* at, char* start, size_t column) {
  std::memcpy(at, kPadding, kMostPadding);
  return std::max(at, start + column);
}

char section_letter(SectionKind kind) { return kind == SectionKind::Code ? 'C' : 'D'; }

char* put_place(char* at, const Statement& statement, uint32_t offset) {
  *at++ = section_letter(statement.placed_in());
  *at++ = ' ';
  const uint32_t place = statement.address + offset;
  return place < 0x1000000 ? put_offset(at, static_cast<uint32_t>(place)) : put_hex(at, place, 6);
}

// The bytes [from, from + 8) as "XX XX ...", written over blanks: each byte
// goes with the blanks after it, and the end is the last byte's.
char* put_byte_run(char* at, std::span<const uint8_t> bytes, size_t from) {
  const size_t end = std::min(bytes.size(), from + kBytesPerLine);
  if (end <= from) return at;
  for (size_t i = from; i < end; ++i, at += 3) std::memcpy(at, &kDigits.hex_blank[4 * size_t{bytes[i]}], 4);
  return at - 1;
}

// The listing's line numbers, right-aligned in six columns and followed by
// two blanks.  Listed lines mostly follow each other, so the last number's
// text is kept as one word, and the next is one more in its units digit,
// or in its tens with the units from 9 to 0; a carry further is formatted.
class LineNumberColumn {
 public:
  char* put(char* at, int line) {
    if (line == next_ && digit(kUnitsShift) != '9') {
      text_ += kUnit;
    } else if (line == next_ && digit(kTensShift) >= '0' && digit(kTensShift) < '9') {
      text_ += kTen - 9 * kUnit;  // the units from 9 to 0, one more ten
    } else if (line >= 0 && line < kLimit) {
      format(line);
    } else {
      text_ = kNoText;
      char* end = std::to_chars(at, at + 16, line).ptr;
      *end++ = ' ';
      *end++ = ' ';
      return end;
    }
    next_ = line + 1;
    std::memcpy(at, &text_, sizeof text_);
    return at + sizeof text_;
  }

 private:
  static constexpr int kLimit = 1000000;  // six digits
  // The units and tens digits, the sixth and fifth characters, as memcpy
  // lays the word out.
  static constexpr bool kLittle = std::endian::native == std::endian::little;
  static constexpr int kUnitsShift = kLittle ? 40 : 16;
  static constexpr int kTensShift = kLittle ? 32 : 24;
  static constexpr uint64_t kUnit = uint64_t{1} << kUnitsShift;
  static constexpr uint64_t kTen = uint64_t{1} << kTensShift;
  // A text whose units digit is a 9 is never counted up: the first line,
  // and one after a number wider than the column, are formatted.
  static constexpr uint64_t kNoText = uint64_t{'9'} << kUnitsShift;

  char digit(int shift) const { return static_cast<char>(text_ >> shift & 0xFF); }

  void format(int line) {
    char text[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    char* digits = text + 6;
    while (line >= 10) {
      digits -= 2;
      std::memcpy(digits, &kDigits.decimal[static_cast<size_t>(2 * (line % 100))], 2);
      line /= 100;
    }
    if (line > 0 || digits == text + 6) *--digits = static_cast<char>('0' + line);
    std::memcpy(&text_, text, sizeof text_);
  }

  uint64_t text_ = kNoText;
  int next_ = 0;  // the line whose number is one more than the text's
};

// The middle column: bytes, reserved room or an equ's value.  Only the name
// of an imported value can be long: it goes to `out` as a piece of its own,
// and the result is null.
char* put_contents(Writer& out, char* at, const Assembler& assembler, const ListedStatement& listed) {
  const Statement& statement = listed.statement;
  if (statement.kind == StatementKind::Reserve && statement.size > 0) {
    *at++ = '[';
    at = put_hex(at, statement.size, 1);
    return put(at, "h bytes]");
  }
  if (!statement.equ_known) {
    at = put_byte_run(at, listed.bytes, 0);
    return statement.relocated ? put(at, " r") : at;
  }
  at = put(at, "= ");
  const Value& value = *listed.equ_values;
  if (value.base == Value::Base::Section) {
    *at++ = section_letter(value.section);
    *at++ = ' ';
    return put_hex(at, static_cast<uint64_t>(value.offset), 6);
  }
  if (value.base == Value::Base::Absolute) return put_hex(at, static_cast<uint32_t>(value.offset), 8);
  const std::string_view name = assembler.symbol_name(value.symbol);
  if (name.size() <= kLongText) return put(at, name);
  out.done(at);
  out.text(name);
  return nullptr;
}

// The columns before the text are written over blanks: the place in 10
// columns, the contents in 28 (or more when they are longer).
constexpr size_t kPlaceWidth = 10;
constexpr size_t kContentsWidth = 28;
constexpr char kBlanks[] = "                                      ";
static_assert(sizeof kBlanks - 1 == kPlaceWidth + kContentsWidth);

// A line's text of at most kLongText bytes, copied 16 bytes at a time: the
// room takes the last block's spill, and the source is read no further
// than `readable_end`.  Most lines take one block.
char* put_line_text(char* at, std::string_view text, const char* readable_end) {
  constexpr size_t kBlock = 16;
  const auto readable = static_cast<size_t>(readable_end - text.data());
  if (text.size() <= kBlock && readable >= kBlock) {
    std::memcpy(at, text.data(), kBlock);
    return at + text.size();
  }
  const size_t blocks = (text.size() + kBlock - 1) / kBlock;
  if (readable < blocks * kBlock) return put(at, text);
  for (size_t block = 0; block < blocks; ++block) {
    std::memcpy(at + block * kBlock, text.data() + block * kBlock, kBlock);
  }
  return at + text.size();
}

// One statement's listing line, and the lines its bytes continue on.  The
// room of the line's start holds the text as well, unless the contents
// went to `out` as a piece of their own.
void write_listing_line(Writer& out, LineNumberColumn& numbers, std::string_view text,
                        const char* readable_end, int line_number, const Assembler& assembler,
                        const ListedStatement& listed) {
  const Statement& statement = listed.statement;
  char* const start = numbers.put(out.room(), line_number);
  std::memcpy(start, kBlanks, kPlaceWidth + kContentsWidth);
  if (statement.placed) put_place(start, statement, 0);
  char* at = put_contents(out, start + kPlaceWidth, assembler, listed);
  at = at ? std::max(at, start + kPlaceWidth + kContentsWidth) : out.room();
  if (text.size() <= kLongText) {
    at = put_line_text(at, text, readable_end);
  } else {
    out.done(at);
    out.text(text);
    at = out.room();
  }
  *at++ = '\n';
  for (size_t from = kBytesPerLine; from < listed.bytes.size(); from += kBytesPerLine) {
    std::memcpy(at, kBlanks, 8 + kPlaceWidth);
    put_place(at + 8, statement, static_cast<uint32_t>(from));
    at = put_byte_run(at + 8 + kPlaceWidth, listed.bytes, from);
    *at++ = '\n';
    out.done(at);
    at = out.room();
  }
  out.done(at);
}

void write_listing(Writer& out, const SourceText& source, const Assembler& assembler) {
  out.text("\nListing (C code, D data; offsets in the section; r: completed by the linker)\n");
  int file = -1;
  LineNumberColumn numbers;
  // The source is held in locals: the text written may alias any member.
  // The lines' spans are the source reader's, within the text.
  const SourceLine* const lines = source.lines.data();
  const char* const text = source.text.data();
  const char* const text_end = text + source.text.size();
  assembler.for_each_listed([&](const ListedStatement& listed) {
    const SourceLine& line = lines[listed.statement.line];
    if (line.where.file != file) {
      file = line.where.file;
      out.text("--- ");
      out.text(source.files[static_cast<size_t>(file)]);
      out.text("\n");
    }
    write_listing_line(out, numbers, std::string_view(text + line.begin, line.length), text_end,
                       line.where.line, assembler, listed);
  });
}

// `text` and blanks up to `width` columns.
void write_padded(Writer& out, std::string_view text, size_t width) {
  out.text(text);
  if (text.size() < width) out.text(std::string_view("                        ", width - text.size()));
}

// Where a place begins, "file(", for every file of the source and "?("
// for a place in none, as the diagnostics name them.  Each is kept with
// room after it, so that it is copied in 16-byte blocks.
class PlaceStarts {
 public:
  explicit PlaceStarts(const std::vector<std::string>& files) {
    starts_.reserve(files.size() + 1);
    for (const std::string& file : files) add(file);
    add("?");
  }

  std::string_view of(Location where) const {
    const bool known = where.file >= 0 && static_cast<size_t>(where.file) + 1 < starts_.size();
    const std::string& start = starts_[known ? static_cast<size_t>(where.file) : starts_.size() - 1];
    return std::string_view(start.data(), start.size() - kBlock);
  }

  // The start, copied a block at a time: one of at most kLongText bytes.
  static char* put(char* at, std::string_view start) {
    for (size_t done = 0; done < start.size(); done += kBlock) {
      std::memcpy(at + done, start.data() + done, kBlock);
    }
    return at + start.size();
  }

 private:
  static constexpr size_t kBlock = 16;

  void add(std::string_view file) {
    std::string start(file);
    start += '(';
    start.append(kBlock, ' ');
    starts_.push_back(std::move(start));
  }

  std::vector<std::string> starts_;
};

// "file(line)" and blanks up to `width` columns, for a start of at most
// kLongText bytes.
inline char* put_where(char* at, std::string_view start, int line, size_t width) {
  char* const first = at;
  at = PlaceStarts::put(at, start);
  at = put_line(at, line);
  *at++ = ')';
  return pad_to(at, first, width);
}

// The same, written to `out` whatever the start's length; a long one goes
// as a piece of its own, and what follows it is not padded.
void write_where(Writer& out, const PlaceStarts& starts, Location where, size_t width) {
  const std::string_view start = starts.of(where);
  if (start.size() <= kLongText) {
    out.done(put_where(out.room(), start, where.line, width));
    return;
  }
  out.text(start);
  out.done(put_where(out.room(), "", where.line, 0));
}

// The first eight bytes of a name as one number, the first byte highest
// (a shorter name is padded with zeros, which no name holds): numbers
// compare as the names' beginnings do.
uint64_t name_prefix(std::string_view name) {
  std::array<unsigned char, 8> bytes{};
  std::copy_n(name.begin(), std::min(name.size(), bytes.size()), bytes.begin());
  uint64_t prefix = 0;
  for (const unsigned char byte : bytes) prefix = prefix << 8 | byte;
  return prefix;
}

struct NameKey {
  uint64_t prefix;
  const CrossReference* row;
};

// The keys by prefix, a byte at a time from the lowest, each pass keeping
// the order of the one before: keys of one prefix stay in the table's
// order.  A byte that all keys share takes no pass.
void sort_by_prefix(std::vector<NameKey>& keys) {
  constexpr size_t kBytes = 8;
  std::array<std::array<uint32_t, 256>, kBytes> counts{};
  for (const NameKey& key : keys) {
    for (size_t byte = 0; byte < kBytes; ++byte) ++counts[byte][(key.prefix >> (8 * byte)) & 0xFF];
  }
  std::vector<NameKey> sorted(keys.size());
  for (size_t byte = 0; byte < kBytes; ++byte) {
    std::array<uint32_t, 256>& starts = counts[byte];
    if (starts[(keys.front().prefix >> (8 * byte)) & 0xFF] == keys.size()) continue;
    uint32_t next = 0;
    for (uint32_t& start : starts) next += std::exchange(start, next);
    for (const NameKey& key : keys) sorted[starts[(key.prefix >> (8 * byte)) & 0xFF]++] = key;
    keys.swap(sorted);
  }
}

// The table's rows by name; rows of one name in the table's order.
std::vector<NameKey> rows_by_name(const CrossReferenceTable& table) {
  std::vector<NameKey> keys;
  keys.reserve(table.rows.size());
  for (const CrossReference& row : table.rows) keys.push_back({name_prefix(row.name), &row});
  if (keys.empty()) return keys;
  sort_by_prefix(keys);
  // Names that share their first eight bytes, by the rest.
  for (auto run = keys.begin(); run != keys.end();) {
    const auto end =
        std::find_if(run + 1, keys.end(), [&](const NameKey& key) { return key.prefix != run->prefix; });
    if (end - run > 1) {
      std::stable_sort(run, end,
                       [](const NameKey& a, const NameKey& b) { return a.row->name < b.row->name; });
    }
    run = end;
  }
  return keys;
}

// The words of the place column, each padded with blanks to eight
// characters so that one eight-byte copy writes any of them.
struct PlaceWord {
  const char* padded;
  size_t length;
};
constexpr std::array<PlaceWord, 4> kPlaceWords = {{
    {"code    ", 4},  // CrossReference::Place::Code
    {"data    ", 4},  // Data
    {"absolute", 8},  // Absolute
    {"imported", 8},  // Imported
}};

char* put_place_word(char* at, CrossReference::Place place) {
  const PlaceWord& word = kPlaceWords[static_cast<size_t>(place)];
  std::memcpy(at, word.padded, 8);
  return at + word.length;
}

void write_cross_reference(Writer& out, const SourceText& source, const CrossReferenceTable& table) {
  out.text("\nCross reference\n");
  write_padded(out, "name", 24);
  write_padded(out, "place", 10);
  write_padded(out, "value", 10);
  write_padded(out, "defined", 20);
  out.text("used\n");
  const PlaceStarts starts(source.files);
  for (const NameKey& key : rows_by_name(table)) {
    const CrossReference& row = *key.row;
    if (row.name.size() > kLongText) out.text(row.name);
    char* at = out.room();
    if (row.name.size() <= kLongText) at = pad_to(put(at, row.name), at, 23);
    char* const start = at;
    *at++ = ' ';
    at = put_place_word(at, row.place);
    if (row.global) at = put(at, " g");
    at = pad_to(at, start, 11);
    if (row.place != CrossReference::Place::Imported) {
      const auto value = static_cast<uint32_t>(row.value);
      at = value < 0x1000000 ? put_offset(at, value) : put_hex(at, value, 6);
    }
    at = pad_to(at, start, 21);
    if (!row.defined) {
      at = pad_to(at, at, 20);
    } else if (const std::string_view defined_in = starts.of(row.where); defined_in.size() <= kLongText) {
      at = put_where(at, defined_in, row.where.line, 20);
    } else {
      out.done(at);
      write_where(out, starts, row.where, 20);
      at = out.room();
    }
    for (uint32_t use = 0; use < row.uses; ++use) {
      if (use > 0) *at++ = ' ';
      out.done(at);
      write_where(out, starts, table.places[row.first_use + use], 0);
      at = out.room();
    }
    *at++ = '\n';
    out.done(at);
  }
}

}  // namespace

void write_report(const std::string& input_name, const SourceText& source, const Diagnostics& diagnostics,
                  const Assembler& assembler, ReportOptions options, const ReportSink& sink) {
  Writer out(sink);
  out.text("asm88 report for ");
  out.text(input_name);
  out.text("\n");
  for (const std::string& line : diagnostics.lines()) {
    out.text(line);
    out.text("\n");
  }
  if (options.listing) write_listing(out, source, assembler);
  if (options.cross_reference) write_cross_reference(out, source, assembler.cross_reference());
  out.text("\ncode " + hex(assembler.code_size(), 6) + "h bytes, data " + hex(assembler.data_size(), 6) +
           "h bytes, " + std::to_string(diagnostics.error_count()) + " error(s)\n");
}

std::string make_report(const std::string& input_name, const SourceText& source,
                        const Diagnostics& diagnostics, const Assembler& assembler, ReportOptions options) {
  std::string text;
  write_report(input_name, source, diagnostics, assembler, options,
               [&](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace kit::asm88
