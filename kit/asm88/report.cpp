#include "kit/asm88/report.h"

#include <algorithm>
#include <cstdio>

#include "kit/base/hex.h"

namespace kit::asm88 {

using object::ObjectFile;
using object::SectionKind;

namespace {

// Bytes shown on one listing line; longer runs continue below.
constexpr size_t kBytesPerLine = 8;

using base::hex;

char section_letter(SectionKind kind) { return kind == SectionKind::Code ? 'C' : 'D'; }

std::string place_text(const ListingEntry& entry, uint32_t offset) {
  return std::string(1, section_letter(entry.section)) + " " + hex(entry.address + offset, 6);
}

std::string padded(std::string text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string byte_run(const std::vector<uint8_t>& bytes, size_t from) {
  std::string text;
  for (size_t i = from; i < bytes.size() && i < from + kBytesPerLine; ++i) {
    if (!text.empty()) text += ' ';
    text += hex(bytes[i], 2);
  }
  return text;
}

std::string value_text(const Value& value) {
  switch (value.base) {
    case Value::Base::Section:
      return std::string(1, section_letter(value.section)) + " " +
             hex(static_cast<uint64_t>(value.offset), 6);
    case Value::Base::External: return value.symbol;
    case Value::Base::Absolute: break;
  }
  return hex(static_cast<uint32_t>(value.offset), 8);
}

// The middle column: bytes, reserved room or an equ's value.
std::string contents_text(const ListingEntry& entry) {
  if (entry.reserved > 0) return "[" + hex(entry.reserved, 1) + "h bytes]";
  if (entry.equ_known) return "= " + value_text(entry.equ_value);
  std::string text = byte_run(entry.bytes, 0);
  if (entry.relocated) text += " r";
  return text;
}

void write_listing(std::string& out, const SourceText& source, const std::vector<std::string>& files,
                   const std::vector<ListingEntry>& listing) {
  out += "\nListing (C code, D data; offsets in the section; r: completed by the linker)\n";
  int file = -1;
  for (const ListingEntry& entry : listing) {
    const SourceLine& line = source.lines[entry.line];
    if (line.where.file != file) {
      file = line.where.file;
      out += "--- " + files[static_cast<size_t>(file)] + "\n";
    }
    char number[16];
    std::snprintf(number, sizeof number, "%6d  ", line.where.line);
    const std::string place = entry.placed ? place_text(entry, 0) : "";
    out += number + padded(place, 10) + padded(contents_text(entry), 28) + line.text + "\n";
    for (size_t from = kBytesPerLine; from < entry.bytes.size(); from += kBytesPerLine) {
      out += "        " + padded(place_text(entry, static_cast<uint32_t>(from)), 10) +
             byte_run(entry.bytes, from) + "\n";
    }
  }
}

std::string locations(const Diagnostics& diagnostics, const std::vector<Location>& places) {
  std::string text;
  for (const Location& place : places) {
    if (!text.empty()) text += ' ';
    text += diagnostics.where(place);
  }
  return text;
}

void write_cross_reference(std::string& out, const Diagnostics& diagnostics,
                           std::vector<CrossReference> table) {
  std::sort(table.begin(), table.end(),
            [](const CrossReference& a, const CrossReference& b) { return a.name < b.name; });
  out += "\nCross reference\n";
  out += padded("name", 24) + padded("place", 10) + padded("value", 10) + padded("defined", 20) + "used\n";
  for (const CrossReference& row : table) {
    const std::string place = row.place + (row.global ? " g" : "");
    const std::string value = row.place == "imported" ? "" : hex(static_cast<uint32_t>(row.value), 6);
    const std::string defined = row.defined ? diagnostics.where(row.where) : "";
    out += padded(row.name, 23) + " " + padded(place, 10) + padded(value, 10) + padded(defined, 20) +
           locations(diagnostics, row.references) + "\n";
  }
}

}  // namespace

std::string make_report(const std::string& input_name, const SourceText& source,
                        const Diagnostics& diagnostics, const Assembler& assembler, ReportOptions options) {
  std::string out = "asm88 report for " + input_name + "\n";
  for (const std::string& line : diagnostics.lines()) out += line + "\n";
  if (options.listing) write_listing(out, source, source.files, assembler.listing());
  if (options.cross_reference) write_cross_reference(out, diagnostics, assembler.cross_reference());
  const ObjectFile& object = assembler.object();
  out += "\ncode " + hex(object.code.size, 6) + "h bytes, data " + hex(object.data.size, 6) + "h bytes, " +
         std::to_string(diagnostics.error_count()) + " error(s)\n";
  return out;
}

}  // namespace kit::asm88
