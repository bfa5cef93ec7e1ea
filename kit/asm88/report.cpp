#include "kit/asm88/report.h"

#include <algorithm>
#include <array>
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

// Two characters at a time: the hex digits of a byte, the decimal digits of 0 to 99.
struct DigitPairs {
  std::array<char, 512> hex{};
  std::array<char, 200> decimal{};
  constexpr DigitPairs() {
    for (size_t i = 0; i < 256; ++i) {
      hex[2 * i] = kHexDigits[i >> 4];
      hex[2 * i + 1] = kHexDigits[i & 15];
    }
    for (size_t i = 0; i < 100; ++i) {
      decimal[2 * i] = static_cast<char>('0' + i / 10);
      decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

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
    char* at = room();
    std::memcpy(at, text.data(), text.size());
    done(at + text.size());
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

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

char* put_byte(char* at, uint8_t byte) {
  std::memcpy(at, &kPairs.hex[2 * size_t{byte}], 2);
  return at + 2;
}

// Six hex digits, a byte at a time: places and offsets, the common case.
inline char* put_offset(char* at, uint32_t value) {
  put_byte(at, static_cast<uint8_t>(value >> 16));
  put_byte(at + 2, static_cast<uint8_t>(value >> 8));
  return put_byte(at + 4, static_cast<uint8_t>(value));
}

// At least `digits` hex digits (at most 16), upper case.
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
// goes with the blank after it, and the end is the last byte's.
char* put_byte_run(char* at, std::span<const uint8_t> bytes, size_t from) {
  const size_t end = std::min(bytes.size(), from + kBytesPerLine);
  if (end <= from) return at;
  for (size_t i = from; i < end; ++i) {
    at = put_byte(at, bytes[i]);
    *at++ = ' ';
  }
  return at - 1;
}

// The listing's line numbers, right-aligned in six columns and followed by
// two blanks.  Listed lines mostly follow each other, so the last number's
// text is kept and counted up in place.
class LineNumberColumn {
 public:
  char* put(char* at, int line) {
    if (line == next_ && next_ > 0) {
      count_up();
    } else if (line >= 0 && line < kLimit) {
      format(line);
    } else {
      next_ = 0;
      char* end = std::to_chars(at, at + 16, line).ptr;
      *end++ = ' ';
      *end++ = ' ';
      return end;
    }
    next_ = line + 1 < kLimit ? line + 1 : 0;
    std::memcpy(at, text_.data(), text_.size());
    return at + text_.size();
  }

 private:
  static constexpr int kLimit = 1000000;  // six digits

  void format(int line) {
    text_.fill(' ');
    char* digits = text_.data() + 6;
    while (line >= 10) {
      digits -= 2;
      std::memcpy(digits, &kPairs.decimal[static_cast<size_t>(2 * (line % 100))], 2);
      line /= 100;
    }
    if (line > 0 || digits == text_.data() + 6) *--digits = static_cast<char>('0' + line);
  }

  // The number before is below the limit, so some digit in the six columns
  // is no 9 (or a blank before them).
  void count_up() {
    char* digit = text_.data() + 5;
    while (*digit == '9') *digit-- = '0';
    *digit = *digit == ' ' ? '1' : static_cast<char>(*digit + 1);
  }

  std::array<char, 8> text_{};
  int next_ = 0;  // the line whose number follows the text kept; 0 for none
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
  const Value& value = listed.equ_value;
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
// than `readable_end`.
char* put_line_text(char* at, std::string_view text, const char* readable_end) {
  constexpr size_t kBlock = 16;
  const size_t blocks = (text.size() + kBlock - 1) / kBlock;
  if (static_cast<size_t>(readable_end - text.data()) < blocks * kBlock) return put(at, text);
  for (size_t block = 0; block < blocks; ++block) {
    std::memcpy(at + block * kBlock, text.data() + block * kBlock, kBlock);
  }
  return at + text.size();
}

// One statement's listing line, and the lines its bytes continue on.
void write_listing_line(Writer& out, LineNumberColumn& numbers, const SourceText& source,
                        const SourceLine& line, const Assembler& assembler, const ListedStatement& listed) {
  const Statement& statement = listed.statement;
  char* const start = numbers.put(out.room(), line.where.line);
  std::memcpy(start, kBlanks, kPlaceWidth + kContentsWidth);
  if (statement.placed) put_place(start, statement, 0);
  if (char* end = put_contents(out, start + kPlaceWidth, assembler, listed)) {
    out.done(std::max(end, start + kPlaceWidth + kContentsWidth));
  }
  // The span of the text is one the source reader made: within the text.
  const std::string_view text(source.text.data() + line.begin, line.length);
  char* at = nullptr;
  if (text.size() <= kLongText) {
    at = put_line_text(out.room(), text, source.text.data() + source.text.size());
  } else {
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
  // The lines are held in a local: the text written may alias any member.
  const SourceLine* const lines = source.lines.data();
  assembler.for_each_listed([&](const ListedStatement& listed) {
    const SourceLine& line = lines[listed.statement.line];
    if (line.where.file != file) {
      file = line.where.file;
      out.text("--- ");
      out.text(source.files[static_cast<size_t>(file)]);
      out.text("\n");
    }
    write_listing_line(out, numbers, source, line, assembler, listed);
  });
}

// `text` and blanks up to `width` columns.
void write_padded(Writer& out, std::string_view text, size_t width) {
  out.text(text);
  if (text.size() < width) out.text(std::string_view("                        ", width - text.size()));
}

// The file of a place, as the diagnostics name it.
std::string_view file_of(const SourceText& source, Location where) {
  const bool known = where.file >= 0 && static_cast<size_t>(where.file) < source.files.size();
  return known ? std::string_view(source.files[static_cast<size_t>(where.file)]) : "?";
}

// "file(line)" and blanks up to `width` columns, for a file name of at most
// kLongText bytes.
char* put_where(char* at, std::string_view file, Location where, size_t width) {
  char* const start = at;
  at = put(at, file);
  *at++ = '(';
  at = std::to_chars(at, at + 16, where.line).ptr;
  *at++ = ')';
  return pad_to(at, start, width);
}

// The same, written to `out` whatever the file name's length.
void write_where(Writer& out, const SourceText& source, Location where, size_t width) {
  const std::string_view file = file_of(source, where);
  if (file.size() <= kLongText) {
    out.done(put_where(out.room(), file, where, width));
    return;
  }
  out.text(file);
  out.done(put_where(out.room(), "", where, width > file.size() ? width - file.size() : 0));
}

// The first eight bytes of a name as one number, the first byte highest
// (a shorter name is padded with zeros, which no name holds): numbers
// compare as the names' beginnings do.
uint64_t name_prefix(std::string_view name) {
  std::array<unsigned char, 8> bytes{};
  std::memcpy(bytes.data(), name.data(), std::min(name.size(), bytes.size()));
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

void write_cross_reference(Writer& out, const SourceText& source, const CrossReferenceTable& table) {
  out.text("\nCross reference\n");
  write_padded(out, "name", 24);
  write_padded(out, "place", 10);
  write_padded(out, "value", 10);
  write_padded(out, "defined", 20);
  out.text("used\n");
  for (const NameKey& key : rows_by_name(table)) {
    const CrossReference& row = *key.row;
    if (row.name.size() > kLongText) out.text(row.name);
    char* at = out.room();
    if (row.name.size() <= kLongText) at = pad_to(put(at, row.name), at, 23);
    char* const start = at;
    *at++ = ' ';
    at = put(at, row.place);
    if (row.global) at = put(at, " g");
    at = pad_to(at, start, 11);
    if (row.place != "imported") at = put_hex(at, static_cast<uint32_t>(row.value), 6);
    at = pad_to(at, start, 21);
    const std::string_view defined_in = row.defined ? file_of(source, row.where) : "";
    if (!row.defined) {
      at = pad_to(at, at, 20);
    } else if (defined_in.size() <= kLongText) {
      at = put_where(at, defined_in, row.where, 20);
    } else {
      out.done(at);
      write_where(out, source, row.where, 20);
      at = out.room();
    }
    for (uint32_t use = 0; use < row.uses; ++use) {
      if (use > 0) *at++ = ' ';
      out.done(at);
      write_where(out, source, table.places[row.first_use + use], 0);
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
