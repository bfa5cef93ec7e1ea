#include "kit/asm88/report.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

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
  explicit Writer(const ReportSink& sink) : sink_(sink), buffer_(kPieceBytes + kRoom, '\0') {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

  char* room() {
    if (used_ + kRoom > buffer_.size()) flush();
    return buffer_.data() + used_;
  }
  void done(const char* end) { used_ = static_cast<size_t>(end - buffer_.data()); }

  void text(std::string_view text) {
    if (text.size() > kLongText) {
      flush();
      sink_(text);
      return;
    }
    char* at = room();
    std::copy(text.begin(), text.end(), at);
    done(at + text.size());
  }

  void flush() {
    if (used_ > 0) sink_(std::string_view(buffer_.data(), used_));
    used_ = 0;
  }

 private:
  const ReportSink& sink_;
  std::string buffer_;
  size_t used_ = 0;
};

char* put(char* at, std::string_view text) { return std::copy(text.begin(), text.end(), at); }

// At least `digits` hex digits (at most 16), upper case.
char* put_hex(char* at, uint64_t value, int digits) {
  if (digits == 6 && value < 0x1000000) {  // places and offsets: the common case, a byte at a time
    std::memcpy(at, &kPairs.hex[2 * (value >> 16)], 2);
    std::memcpy(at + 2, &kPairs.hex[2 * ((value >> 8) & 0xFF)], 2);
    std::memcpy(at + 4, &kPairs.hex[2 * (value & 0xFF)], 2);
    return at + 6;
  }
  char buffer[16];
  int length = 0;
  do {
    buffer[15 - length++] = kHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int zeros = length; zeros < digits; ++zeros) *at++ = '0';
  return std::copy(buffer + 16 - length, buffer + 16, at);
}

char* put_byte(char* at, uint8_t byte) {
  std::memcpy(at, &kPairs.hex[2 * size_t{byte}], 2);
  return at + 2;
}

// Blanks up to `column` bytes after `start`; none once past it.
char* pad_to(char* at, const char* start, size_t column) {
  const char* end = start + column;
  while (at < end) *at++ = ' ';
  return at;
}

char section_letter(SectionKind kind) { return kind == SectionKind::Code ? 'C' : 'D'; }

char* put_place(char* at, const Statement& statement, uint32_t offset) {
  *at++ = section_letter(statement.placed_in());
  *at++ = ' ';
  return put_hex(at, statement.address + offset, 6);
}

char* put_byte_run(char* at, std::span<const uint8_t> bytes, size_t from) {
  const size_t end = std::min(bytes.size(), from + kBytesPerLine);
  for (size_t i = from; i < end; ++i) {
    if (i != from) *at++ = ' ';
    at = put_byte(at, bytes[i]);
  }
  return at;
}

// The line number right-aligned in six columns, then two blanks.
char* put_line_number(char* at, int line) {
  if (line >= 0 && line < 1000000) {
    std::fill_n(at, 8, ' ');
    char* digits = at + 6;
    while (line >= 10) {
      digits -= 2;
      std::memcpy(digits, &kPairs.decimal[static_cast<size_t>(2 * (line % 100))], 2);
      line /= 100;
    }
    if (line > 0 || digits == at + 6) *--digits = static_cast<char>('0' + line);
    return at + 8;
  }
  const auto result = std::to_chars(at, at + 16, line);
  std::memcpy(result.ptr, "  ", 2);
  return result.ptr + 2;
}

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

void write_listing_line(Writer& out, const SourceText& source, const Assembler& assembler,
                        const ListedStatement& listed) {
  const Statement& statement = listed.statement;
  const SourceLine& line = source.lines[statement.line];
  char* const start = put_line_number(out.room(), line.where.line);
  std::memcpy(start, kBlanks, kPlaceWidth + kContentsWidth);
  if (statement.placed) put_place(start, statement, 0);
  if (char* end = put_contents(out, start + kPlaceWidth, assembler, listed)) {
    out.done(std::max(end, start + kPlaceWidth + kContentsWidth));
  }
  const std::string_view text = source.line_text(line);
  char* at = nullptr;
  if (text.size() <= kLongText) {
    at = put(out.room(), text);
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
  assembler.for_each_listed([&](const ListedStatement& listed) {
    const int line_file = source.lines[listed.statement.line].where.file;
    if (line_file != file) {
      file = line_file;
      out.text("--- ");
      out.text(source.files[static_cast<size_t>(file)]);
      out.text("\n");
    }
    write_listing_line(out, source, assembler, listed);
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
  const char* start = at;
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

void write_cross_reference(Writer& out, const SourceText& source, const CrossReferenceTable& table) {
  // By name, the first eight bytes compared as one number.
  struct Key {
    uint64_t prefix;
    const CrossReference* row;
  };
  std::vector<Key> keys;
  keys.reserve(table.rows.size());
  for (const CrossReference& row : table.rows) {
    uint64_t prefix = 0;
    for (size_t i = 0; i < 8; ++i) {
      prefix = prefix << 8 | (i < row.name.size() ? static_cast<unsigned char>(row.name[i]) : 0u);
    }
    keys.push_back({prefix, &row});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.prefix != b.prefix ? a.prefix < b.prefix : a.row->name < b.row->name;
  });
  out.text("\nCross reference\n");
  write_padded(out, "name", 24);
  write_padded(out, "place", 10);
  write_padded(out, "value", 10);
  write_padded(out, "defined", 20);
  out.text("used\n");
  for (const Key& key : keys) {
    const CrossReference& row = *key.row;
    if (row.name.size() > kLongText) out.text(row.name);
    char* at = out.room();
    if (row.name.size() <= kLongText) at = pad_to(put(at, row.name), at, 23);
    const char* start = at;
    *at++ = ' ';
    at = put(at, row.place);
    if (row.global) at = put(at, " g");
    at = pad_to(at, start, 11);
    if (std::string_view(row.place) != "imported") at = put_hex(at, static_cast<uint32_t>(row.value), 6);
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
