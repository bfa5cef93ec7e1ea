#include "kit/asm88/report.h"

#include <algorithm>
#include <charconv>

#include "kit/base/hex.h"

namespace kit::asm88 {

using object::ObjectFile;
using object::SectionKind;

namespace {

// Bytes shown on one listing line; longer runs continue below.
constexpr size_t kBytesPerLine = 8;
// The text gathered before it goes to the sink.
constexpr size_t kPieceBytes = size_t{64} << 10;

using base::hex;

// The report's text, handed to the sink in pieces.
class Writer {
 public:
  explicit Writer(const ReportSink& sink) : sink_(sink) { text_.reserve(kPieceBytes + 4096); }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  ~Writer() { flush(); }

  Writer& operator<<(std::string_view text) {
    text_.append(text);
    return *this;
  }
  Writer& operator<<(char c) {
    text_.push_back(c);
    return *this;
  }

  // `digits` hex digits at least, upper case.
  void hex_digits(uint64_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    char buffer[16];
    int length = 0;
    do {
      buffer[15 - length++] = kDigits[value & 0xF];
      value >>= 4;
    } while (value != 0);
    if (length < digits) text_.append(static_cast<size_t>(digits - length), '0');
    text_.append(buffer + 16 - length, static_cast<size_t>(length));
  }

  // Spaces up to `column` characters after `start`; none when past it.
  void pad_to(size_t start, size_t column) {
    if (text_.size() < start + column) text_.append(start + column - text_.size(), ' ');
  }
  size_t mark() const { return text_.size(); }

  // At the end of a line: passes the text on once there is enough of it.
  void line_done() {
    if (text_.size() >= kPieceBytes) flush();
  }

  void flush() {
    if (!text_.empty()) sink_(text_);
    text_.clear();
  }

 private:
  const ReportSink& sink_;
  std::string text_;
};

char section_letter(SectionKind kind) { return kind == SectionKind::Code ? 'C' : 'D'; }

void write_place(Writer& out, const Statement& statement, uint32_t offset) {
  out << section_letter(statement.placed_in) << ' ';
  out.hex_digits(statement.address + offset, 6);
}

void write_byte_run(Writer& out, std::span<const uint8_t> bytes, size_t from) {
  for (size_t i = from; i < bytes.size() && i < from + kBytesPerLine; ++i) {
    if (i != from) out << ' ';
    out.hex_digits(bytes[i], 2);
  }
}

void write_value(Writer& out, const Assembler& assembler, const Value& value) {
  switch (value.base) {
    case Value::Base::Section:
      out << section_letter(value.section) << ' ';
      out.hex_digits(static_cast<uint64_t>(value.offset), 6);
      return;
    case Value::Base::External: out << assembler.symbol_name(value.symbol); return;
    case Value::Base::Absolute: break;
  }
  out.hex_digits(static_cast<uint32_t>(value.offset), 8);
}

// The middle column: bytes, reserved room or an equ's value.
void write_contents(Writer& out, const Assembler& assembler, const ListedStatement& listed) {
  const Statement& statement = listed.statement;
  if (statement.kind == StatementKind::Reserve && statement.size > 0) {
    out << '[';
    out.hex_digits(statement.size, 1);
    out << "h bytes]";
  } else if (statement.equ_known) {
    out << "= ";
    write_value(out, assembler, listed.equ_value);
  } else {
    write_byte_run(out, listed.bytes, 0);
    if (statement.relocated) out << " r";
  }
}

// The line number right-aligned in six columns, then two blanks.
void write_line_number(Writer& out, int line) {
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, line);
  const size_t length = static_cast<size_t>(result.ptr - buffer);
  if (length < 6) out << std::string_view("      ", 6 - length);
  out << std::string_view(buffer, length) << "  ";
}

void write_listing(Writer& out, const SourceText& source, const Assembler& assembler) {
  out << "\nListing (C code, D data; offsets in the section; r: completed by the linker)\n";
  int file = -1;
  assembler.for_each_listed([&](const ListedStatement& listed) {
    const Statement& statement = listed.statement;
    const SourceLine& line = source.lines[statement.line];
    if (line.where.file != file) {
      file = line.where.file;
      out << "--- " << source.files[static_cast<size_t>(file)] << '\n';
    }
    write_line_number(out, line.where.line);
    const size_t start = out.mark();
    if (statement.placed) write_place(out, statement, 0);
    out.pad_to(start, 10);
    write_contents(out, assembler, listed);
    out.pad_to(start, 38);
    out << source.line_text(line) << '\n';
    for (size_t from = kBytesPerLine; from < listed.bytes.size(); from += kBytesPerLine) {
      out << "        ";
      const size_t place = out.mark();
      write_place(out, statement, static_cast<uint32_t>(from));
      out.pad_to(place, 10);
      write_byte_run(out, listed.bytes, from);
      out << '\n';
    }
    out.line_done();
  });
}

void write_padded(Writer& out, std::string_view text, size_t width) {
  const size_t start = out.mark();
  out << text;
  out.pad_to(start, width);
}

void write_cross_reference(Writer& out, const Diagnostics& diagnostics, std::vector<CrossReference> table) {
  std::sort(table.begin(), table.end(),
            [](const CrossReference& a, const CrossReference& b) { return a.name < b.name; });
  out << "\nCross reference\n";
  write_padded(out, "name", 24);
  write_padded(out, "place", 10);
  write_padded(out, "value", 10);
  write_padded(out, "defined", 20);
  out << "used\n";
  for (const CrossReference& row : table) {
    const bool imported = std::string_view(row.place) == "imported";
    write_padded(out, row.name, 23);
    out << ' ';
    const size_t place = out.mark();
    out << row.place;
    if (row.global) out << " g";
    out.pad_to(place, 10);
    const size_t value = out.mark();
    if (!imported) out.hex_digits(static_cast<uint32_t>(row.value), 6);
    out.pad_to(value, 10);
    write_padded(out, row.defined ? diagnostics.where(row.where) : std::string(), 20);
    bool first = true;
    for (const Location& used : row.references) {
      if (!first) out << ' ';
      first = false;
      out << diagnostics.where(used);
    }
    out << '\n';
    out.line_done();
  }
}

}  // namespace

void write_report(const std::string& input_name, const SourceText& source, const Diagnostics& diagnostics,
                  const Assembler& assembler, ReportOptions options, const ReportSink& sink) {
  Writer out(sink);
  out << "asm88 report for " << input_name << '\n';
  for (const std::string& line : diagnostics.lines()) {
    out << line << '\n';
    out.line_done();
  }
  if (options.listing) write_listing(out, source, assembler);
  if (options.cross_reference) write_cross_reference(out, diagnostics, assembler.cross_reference());
  const ObjectFile& object = assembler.object();
  out << "\ncode " << hex(object.code.size, 6) << "h bytes, data " << hex(object.data.size, 6) << "h bytes, "
      << std::to_string(diagnostics.error_count()) << " error(s)\n";
}

std::string make_report(const std::string& input_name, const SourceText& source,
                        const Diagnostics& diagnostics, const Assembler& assembler, ReportOptions options) {
  std::string text;
  write_report(input_name, source, diagnostics, assembler, options,
               [&](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace kit::asm88
